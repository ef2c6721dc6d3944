// One synchronisation of a profile's source as a sequence of SyncProgress items: "fetching", then
// either one "error" item or "server_processing" followed by the backend's events as they arrive
// ("progress" phases, "done" with the counts, "error"), until the backend ends the stream. The
// source's guide file is fetched beside the upload and uploaded beside the events, never waited
// for. A cancelled token ends the sequence without a further item; a failure while reading the
// events (a time-out, a dropped connection, malformed events) ends it as an error of the sequence.
//
// Nothing starts before the sequence is first awaited; dropping it between items closes the
// backend's stream.
#pragma once

#include "net/HttpClient.h"
#include "records/Source.h"
#include "records/SyncProgress.h"

#include <memory>

#include <qcoro/qcoroasyncgenerator.h>

namespace velto {

QCoro::AsyncGenerator<SyncProgress> syncSourceWithProgress(std::shared_ptr<HttpClient> backend, QString profileId, QString sourceId,
                                                           Source source, std::shared_ptr<CancelToken> cancelToken = {});

// Whether a failure ends a synchronisation without a word: a cancellation, or anything that
// fails once the token is cancelled (a time-out never counts as a cancellation).
bool endsSilently(const std::exception_ptr& failure, const std::shared_ptr<CancelToken>& cancelToken);

}  // namespace velto
