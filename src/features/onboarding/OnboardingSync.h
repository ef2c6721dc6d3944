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

// The guide step of a profile's synchronisation, for the source onboarding made, once its first
// profile exists (the first synchronisation ran before, with no profile to give a guide to): the
// guide file fetched and uploaded, then the live catalogue read again. Started without waiting;
// a failure changes nothing, as in a profile's synchronisation.
QCoro::Task<> bringFirstGuide(std::shared_ptr<HttpClient> client, QString profileId, QString sourceId, QPointer<Container> container);

// The tags of the providers a finished first synchronisation refreshes (the sources, the library,
// the catalogue and the feeds), and of those its failure refreshes (the sources).
Tags onboardingResultInvalidations();
Tags onboardingFailureInvalidations();

// The part after the upload started: reads the reply's events and acts on the first "result" or
// "error".
QCoro::Task<> followFirstSync(std::shared_ptr<HttpClient> client, QString sourceId, QPointer<Container> container, HttpResponse reply);

}  // namespace velto
