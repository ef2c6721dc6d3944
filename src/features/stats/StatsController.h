// The statistics page's logic: it follows `profileStatsProvider` (loading, failed, or the
// numbers, kept on screen while a refresh runs) and hands the page the texts and bar fractions
// it shows: the first 8 genres against the largest count of all, the titles, and the first 7
// days against the largest of those 7, labelled against `clock::now()`.
#pragma once

#include "features/stats/ProfileStats.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velto {

class StatsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString watchTime READ watchTime NOTIFY changed)
    Q_PROPERTY(qint64 itemsWatched READ itemsWatched NOTIFY changed)
    // 0 leaves out the episodes pill.
    Q_PROPERTY(qint64 episodesWatched READ episodesWatched NOTIFY changed)
    Q_PROPERTY(qint64 moviesWatched READ moviesWatched NOTIFY changed)
    Q_PROPERTY(qint64 seriesWatched READ seriesWatched NOTIFY changed)
    Q_PROPERTY(qint64 liveWatched READ liveWatched NOTIFY changed)
    // {name, count, fraction}, at most 8.
    Q_PROPERTY(QVariantList genres READ genres NOTIFY changed)
    // {channelId, name, posterUrl, time}, every title of the reply.
    Q_PROPERTY(QVariantList mostWatched READ mostWatched NOTIFY changed)
    // {label, time, fraction}, at most 7.
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    // Known once the page is in the tree (the router is reached through it).
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)

public:
    enum State { Loading, Failed, Loaded };
    Q_ENUM(State)

    static constexpr int kGenreRows = 8;
    static constexpr int kDayRows = 7;

    explicit StatsController(QObject* parent = nullptr) : QObject(parent) {}

    State state() const;
    QString watchTime() const { return m_stats ? m_stats->formattedWatchTime() : QString(); }
    qint64 itemsWatched() const { return m_stats ? m_stats->totalItemsWatched() : 0; }
    qint64 episodesWatched() const { return m_stats ? m_stats->episodesWatched() : 0; }
    qint64 moviesWatched() const { return m_stats ? m_stats->moviesWatched() : 0; }
    qint64 seriesWatched() const { return m_stats ? m_stats->seriesWatched() : 0; }
    qint64 liveWatched() const { return m_stats ? m_stats->liveWatched() : 0; }
    QVariantList genres() const { return m_genres; }
    QVariantList mostWatched() const { return m_mostWatched; }
    QVariantList days() const { return m_days; }

    bool canGoBack() const;
    Q_INVOKABLE void goBack();
    // The pull-to-refresh and the retry: the statistics are fetched again.
    Q_INVOKABLE void refresh();
    // The detail page of a most-watched title.
    Q_INVOKABLE void openTitle(const QString& channelId);

    // The rows the page shows of a reply, at that moment.
    static QVariantList genreRows(const ProfileStats& stats);
    static QVariantList titleRows(const ProfileStats& stats);
    static QVariantList dayRows(const ProfileStats& stats, const QDateTime& now);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    void update();

    QPointer<Container> m_container;
    Subscription m_subscription;
    std::optional<ProfileStats> m_stats;
    QVariantList m_genres;
    QVariantList m_mostWatched;
    QVariantList m_days;
};

}  // namespace velto
