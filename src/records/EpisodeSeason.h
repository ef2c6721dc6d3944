// The seasons and episodes of a series as the backend answers them ("seasons"), in reply order.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

class EpisodeDetail {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(qint64 episodeNum READ episodeNum CONSTANT)
    Q_PROPERTY(qint64 season READ season CONSTANT)
    Q_PROPERTY(QString streamUrl READ streamUrl CONSTANT)

public:
    EpisodeDetail() = default;
    // Throws FormatError when a required key is missing or a key has another type.
    static EpisodeDetail fromJson(const QJsonObject& json);

    const QString& id() const { return m_id; }
    const QString& title() const { return m_title; }
    qint64 episodeNum() const { return m_episodeNum; }
    // The episode's own season number.
    qint64 season() const { return m_season; }
    // Empty when the episode cannot be played or downloaded.
    const QString& streamUrl() const { return m_streamUrl; }
    const std::optional<QString>& plot() const { return m_plot; }
    const std::optional<QString>& duration() const { return m_duration; }
    const std::optional<QString>& coverUrl() const { return m_coverUrl; }
    const std::optional<double>& rating() const { return m_rating; }

private:
    QString m_id;
    QString m_title;
    qint64 m_episodeNum = 0;
    qint64 m_season = 0;
    QString m_streamUrl;
    std::optional<QString> m_plot;
    std::optional<QString> m_duration;
    std::optional<QString> m_coverUrl;
    std::optional<double> m_rating;
};

class EpisodeSeason {
    Q_GADGET
    Q_PROPERTY(qint64 seasonNumber READ seasonNumber CONSTANT)

public:
    EpisodeSeason() = default;
    static EpisodeSeason fromJson(const QJsonObject& json);

    qint64 seasonNumber() const { return m_seasonNumber; }
    const QList<EpisodeDetail>& episodes() const { return m_episodes; }

private:
    qint64 m_seasonNumber = 0;
    QList<EpisodeDetail> m_episodes;
};

using EpisodeSeasonList = QList<EpisodeSeason>;

}  // namespace velto

Q_DECLARE_METATYPE(velto::EpisodeDetail)
Q_DECLARE_METATYPE(velto::EpisodeSeason)
