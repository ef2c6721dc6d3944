// The client of a user's own Xtream-Codes provider server: the account check, the six lists a
// synchronisation uploads, a series' information, a channel's short programme table, the episode
// and replay addresses, and which of the two replay forms the server answers.
//
// Made for one operation and dropped afterwards; a copy shares the same client, and a running
// operation keeps what it needs alive, so the caller may drop its copy at any time. Failures are
// SyncFailures, except a cancellation, which stays the HTTP client's own cancel failure.
#pragma once

#include "net/HttpClient.h"
#include "net/xtream/CatchupProbe.h"
#include "net/xtream/XtreamUrls.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>

#include <qcoro/qcorotask.h>

namespace velto {

struct XtreamClientOptions {
    Milliseconds connectTimeout{30'000};
    Milliseconds receiveTimeout{120'000};
    // The pause before attempt n > 0 is this times 2^(n-1): 1 s, then 2 s.
    Milliseconds retryBaseDelay{1'000};
    // Connect and receive time-out of a replay probe.
    Milliseconds probeTimeout{5'000};
};

class XtreamClient {
public:
    // The names under which a source's replay form is stored and sent.
    static inline const QString kXtreamPath = QStringLiteral("xtream_path");
    static inline const QString kStreamingPhp = QStringLiteral("streaming_php");
    static constexpr int kDefaultAttempts = 3;
    static constexpr qint64 kProbeBytes = 1024;
    // One list of the largest catalogues (100k+ films) is tens of MB; six are read side by side.
    static constexpr qint64 kListBodyLimit = qint64(128) << 20;

    XtreamClient(QString host, QString username, QString password, std::shared_ptr<CancelToken> cancelToken = {},
                 XtreamClientOptions options = {});

    const QString& host() const;
    const QString& username() const;
    const QString& password() const;
    const std::shared_ptr<CancelToken>& cancelToken() const;

    // The login reply, after one attempt; a refused, disabled, banned or expired account fails.
    QCoro::Task<QJsonObject> authenticate() const;
    QCoro::Task<QJsonArray> getVODCategories() const;
    QCoro::Task<QJsonArray> getAllVODStreams() const;
    QCoro::Task<QJsonArray> getSeriesCategories() const;
    QCoro::Task<QJsonArray> getAllSeries() const;
    QCoro::Task<QJsonArray> getLiveCategories() const;
    QCoro::Task<QJsonArray> getAllLiveStreams() const;
    // The body of a list action's reply as it arrived (retried and failing as the lists are), for
    // the synchronisation, which passes the provider's items on byte for byte.
    QCoro::Task<QByteArray> getListBody(QString action) const;
    static inline const QString kVodCategories = QStringLiteral("get_vod_categories");
    static inline const QString kVodStreams = QStringLiteral("get_vod_streams");
    static inline const QString kSeriesCategories = QStringLiteral("get_series_categories");
    static inline const QString kSeries = QStringLiteral("get_series");
    static inline const QString kLiveCategories = QStringLiteral("get_live_categories");
    static inline const QString kLiveStreams = QStringLiteral("get_live_streams");

    // The reply when it is an object, else an empty object.
    QCoro::Task<QJsonObject> getSeriesInfo(QString seriesId) const;
    // The same reply's bytes as they arrived, members in the provider's order; "{}" when the
    // reply is not an object.
    QCoro::Task<QByteArray> getSeriesInfoBody(QString seriesId) const;
    // The reply's "epg_listings" when it is a list, else an empty list.
    QCoro::Task<QJsonArray> getSimpleDataTable(QString streamId) const;

    QString seriesStreamURL(const QString& episodeId, const QString& extension) const;
    QString timeshiftURL(const QString& streamId, qint64 durationMinutes, qint64 startSeconds) const;
    QString streamingTimeshiftURL(const QString& streamId, qint64 durationMinutes, const QDateTime& start) const;

    // Probes the planned programmes of a channel's listings (planCatchupProbes), in both replay
    // forms; "xtream_path" unless only the script form answers. Fails with the plan's fault when
    // none answers.
    QCoro::Task<QString> detectCatchupURLMode(QString streamId, CatchupProbePlan plan) const;
    // Whether the address answers with media. Reads at most the first 1024 bytes; never fails.
    QCoro::Task<bool> probeCatchupURL(QString url) const;

    // The pause before an attempt (0 for the first).
    static Milliseconds retryDelay(int attempt, Milliseconds base);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace velto
