// The first synchronisation of a source created at onboarding, started without waiting and never
// touching the page: the account-level upload, then the names of its events. "result" refreshes
// the sources and the catalogue; "error", or an upload that cannot start, deletes the source
// again. A stream that ends without either, or breaks, changes nothing.
#pragma once

#include "net/HttpClient.h"
#include "records/Source.h"
#include "state/Container.h"

#include <QPointer>
#include <QStringDecoder>
#include <QStringList>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

QCoro::Task<> syncSourceInBackground(std::shared_ptr<HttpClient> client, Source source, QPointer<Container> container,
                                     std::optional<QString> host, std::optional<QString> password, std::optional<QString> username);

// Reads the event names of a synchronisation's event stream, chunk by chunk: blocks end with an
// empty line ("\n\n"), an "event: " line names the block, a "data: " line gives it data, and a
// block without data is skipped. The text is decoded as UTF-8 across chunks.
class SyncEventNames {
public:
    // The names of the blocks completed by this chunk, in order.
    QStringList feed(const QByteArray& chunk);

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_buffer;
};

// The tags of the providers a finished first synchronisation refreshes (the sources, the library,
// the catalogue and the feeds), and of those its failure refreshes (the sources).
Tags onboardingResultInvalidations();
Tags onboardingFailureInvalidations();

// The part after the upload started: reads the reply's events and acts on the first "result" or
// "error".
QCoro::Task<> followFirstSync(std::shared_ptr<HttpClient> client, QString sourceId, QPointer<Container> container, HttpResponse reply);

}  // namespace velto
