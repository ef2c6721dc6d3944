// The first synchronisation of a source created at onboarding, started without waiting and never
// touching the page: the account-level upload, then the names of its events (SyncEventReader's
// blocks, their data unread). "result" refreshes the sources and the catalogue; "error", or an
// upload that cannot start, deletes the source again. A stream that ends without either, or
// breaks, changes nothing.
#pragma once

#include "net/HttpClient.h"
#include "records/Source.h"
#include "state/Container.h"

#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

QCoro::Task<> syncSourceInBackground(std::shared_ptr<HttpClient> client, Source source, QPointer<Container> container,
                                     std::optional<QString> host, std::optional<QString> password, std::optional<QString> username);

// The tags of the providers a finished first synchronisation refreshes (the sources, the library,
// the catalogue and the feeds), and of those its failure refreshes (the sources).
Tags onboardingResultInvalidations();
Tags onboardingFailureInvalidations();

// The part after the upload started: reads the reply's events and acts on the first "result" or
// "error".
QCoro::Task<> followFirstSync(std::shared_ptr<HttpClient> client, QString sourceId, QPointer<Container> container, HttpResponse reply);

}  // namespace velto
