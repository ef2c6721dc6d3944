// The catch-up data of the profile in use: the replayable programmes of one live channel (for a
// channel of an Xtream source, first read from the provider and posted to the backend with the
// replay form that answers) and the channels that keep an archive.
#pragma once

#include "net/xtream/CatchupProbe.h"
#include "records/CatchupProgram.h"
#include "records/Channel.h"
#include "state/Container.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

// The programme list of one channel, in the reply's order.
struct CatchupProgramsResult {
    QList<CatchupProgram> programs;

    // The reply's "programs": a list whose every element is a valid programme, or FormatError.
    static CatchupProgramsResult fromJson(const QJsonValue& reply);
};

// The reply of "/profiles/{p}/catchup/channels/{c}/info". Its "channel" must be a channel; it is
// checked, not kept.
struct CatchupChannelInfo {
    std::optional<QString> sourceId;
    std::optional<QString> xtreamId;
    std::optional<bool> isXtream;

    static CatchupChannelInfo fromJson(const QJsonValue& reply);
    // The programmes come through the provider's listings.
    bool followsXtream() const { return isXtream.value_or(false) && sourceId && xtreamId; }
};

// The provider's listings of a "get_simple_data_table" reply: their text exactly as it came, and
// the replay-form detection's probes planned from them at `nowSeconds`. An empty list when the
// reply holds none, or when the list does not read as JSON.
struct XtreamListings {
    QByteArray text = QByteArrayLiteral("[]");
    CatchupProbePlan probes;

    // Takes the body over: the text is the body's own block, trimmed to the list. No element is
    // held parsed past its own check, so that a long listing costs little more than its text.
    static XtreamListings fromReply(QByteArray body, qint64 nowSeconds);
    // The same on a worker: a listing of tens of megabytes takes a second to read.
    static QCoro::Task<XtreamListings> read(QByteArray body, qint64 nowSeconds);
};

// The body of the programme request of an Xtream channel: {"listings": <as they came>,
// "url_mode": <form>}, in that order.
QByteArray catchupProgramsBody(const XtreamListings& listings, const QString& urlMode);

// Keyed by the channel id.
extern const FutureFamily<CatchupProgramsResult, QString> catchupProgramsProvider;
// The profile's channels that keep an archive.
extern const FutureProvider<QList<Channel>> catchupChannelsProvider;

}  // namespace velto
