// The watch history of a viewer profile as the backend keeps it: one entry per title played
// (`WatchHistoryItem`), the progress of one title or series (`ChannelProgress`) and of many ids at
// once (`BatchProgressEntry`), with the rules that decide when a title counts as completed or
// worth continuing and the labels of a continue-watching card.
#pragma once

#include "records/Channel.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace velto {

// Progress over duration when the duration is at least 1 s, else 0.
double progressRatio(qint64 progressSeconds, qint64 durationSeconds);

class JsonReader;

// How far a title or a series got, as every history reply writes it: the entries of the history
// and the progress of one title share it.
class WatchProgress {
    Q_GADGET
    Q_PROPERTY(qint64 progressSeconds READ progressSeconds CONSTANT)
    Q_PROPERTY(qint64 durationSeconds READ durationSeconds CONSTANT)

public:
    qint64 progressSeconds() const { return m_progressSeconds; }
    qint64 durationSeconds() const { return m_durationSeconds; }
    const std::optional<QString>& lastEpisodeId() const { return m_lastEpisodeId; }
    const std::optional<qint64>& lastSeason() const { return m_lastSeason; }
    const std::optional<qint64>& lastEpisode() const { return m_lastEpisode; }
    const std::optional<QString>& lastEpisodeTitle() const { return m_lastEpisodeTitle; }
    const std::optional<QString>& lastEpisodeStreamUrl() const { return m_lastEpisodeStreamUrl; }
    qint64 watchedEpisodeCount() const { return m_watchedEpisodeCount; }
    qint64 totalEpisodeCount() const { return m_totalEpisodeCount; }
    bool manuallyWatched() const { return m_manuallyWatched; }

    double ratio() const { return progressRatio(m_progressSeconds, m_durationSeconds); }
    // The series rule: every episode watched when the total is known, else the manual mark, else
    // (no episode counted) 90 % of the length.
    bool isSeriesCompleted() const;

protected:
    // Reads the members above; a missing or mistyped required key throws FormatError.
    void readProgress(const JsonReader& reader);

    bool operator==(const WatchProgress&) const = default;

private:
    qint64 m_progressSeconds = 0;
    qint64 m_durationSeconds = 0;
    std::optional<QString> m_lastEpisodeId;
    std::optional<qint64> m_lastSeason;
    std::optional<qint64> m_lastEpisode;
    std::optional<QString> m_lastEpisodeTitle;
    std::optional<QString> m_lastEpisodeStreamUrl;
    qint64 m_watchedEpisodeCount = 0;
    qint64 m_totalEpisodeCount = 0;
    bool m_manuallyWatched = false;
};

class WatchHistoryItem : public WatchProgress {
    Q_GADGET
    Q_PROPERTY(velto::Channel channel READ channel CONSTANT)
    Q_PROPERTY(bool isCompleted READ isCompleted CONSTANT)
    Q_PROPERTY(qint64 remainingSeconds READ remainingSeconds CONSTANT)
    Q_PROPERTY(QString remainingTimeLabel READ remainingTimeLabel CONSTANT)
    Q_PROPERTY(QVariant episodeTag READ episodeTagValue CONSTANT)

public:
    WatchHistoryItem() = default;
    // Throws FormatError when a required key is missing or a key has another type.
    static WatchHistoryItem fromJson(const QJsonObject& json);

    const Channel& channel() const { return m_channel; }
    const QDateTime& watchedAt() const { return m_watchedAt; }

    // A series by the series rule, any other title at 90 % of its length.
    bool isCompleted() const;
    bool isSeriesInProgress() const;
    bool shouldAppearInContinueWatching() const;
    // The duration minus the progress, kept within 0 and the duration.
    qint64 remainingSeconds() const;
    // "1h 5min left", "1h left", "12min left", "<1min left"; with nothing left, "3 ep. watched"
    // for a series barely started again, else empty. The same English texts in every language.
    QString remainingTimeLabel() const;
    // "S01E02", or "E07" without a season (3 digits and more stand whole), from the last episode
    // watched, else the title's own numbers; none without an episode number.
    std::optional<QString> episodeTag() const;

    bool operator==(const WatchHistoryItem&) const = default;

private:
    QVariant episodeTagValue() const;

    Channel m_channel;
    QDateTime m_watchedAt;
};

using WatchHistoryList = QList<WatchHistoryItem>;
// By the title's channel id.
using WatchHistoryMap = QHash<QString, WatchHistoryItem>;

class ChannelProgress : public WatchProgress {
    Q_GADGET
    Q_PROPERTY(bool isCompleted READ isCompleted CONSTANT)

public:
    ChannelProgress() = default;
    static ChannelProgress fromJson(const QJsonObject& json);

    // The series rule, whatever the title.
    bool isCompleted() const { return isSeriesCompleted(); }
};

struct BatchProgressEntry {
    qint64 progressSeconds = 0;
    qint64 durationSeconds = 0;
    static BatchProgressEntry fromJson(const QJsonObject& json);
    bool operator==(const BatchProgressEntry&) const = default;
};

using BatchProgressMap = QHash<QString, BatchProgressEntry>;

// "season:episode" in plain decimal (season 1, episode 10 gives "1:10").
QString watchedEpisodeKey(qint64 season, qint64 episode);
// The ids joined with "," in their order: one key, one batch request.
QString batchProgressKey(const QStringList& ids);

}  // namespace velto

Q_DECLARE_METATYPE(velto::WatchHistoryItem)
Q_DECLARE_METATYPE(velto::ChannelProgress)
