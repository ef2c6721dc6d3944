/*
 * Feeds the statistics page from profileStatsProvider. componentComplete() finds the container and
 * subscribes; each notification runs update(), which copies the numbers and rebuilds the rows,
 * then emits the one signal that all properties share. state() is not stored but read from the
 * provider on demand, so it can report a failure while the last numbers are still held. Navigation
 * and refresh do nothing until the container is known.
 */
#include "features/stats/StatsController.h"

#include "base/Clock.h"
#include "features/stats/ProfileStatsProvider.h"
#include "nav/Routes.h"

#include <QVariantMap>

namespace velto {

namespace {

// A bar's length against the largest value; empty bars when that is below 1.
double fraction(qint64 value, qint64 max)
{
    // Converting before dividing keeps the fraction: 3 against 12 gives 0.25 where integer
    // division would give 0. The test also keeps zero out of the divisor.
    return max < 1 ? 0.0 : double(value) / double(max);
}

}  // namespace

void StatsController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_subscription = m_container->listen(profileStatsProvider, [this] { update(); });
    update();
}

StatsController::State StatsController::state() const
{
    if (!m_container)
        return Loading;
    const AsyncValue<ProfileStats> value = m_container->read(profileStatsProvider);
    // Tested before the value, so a failed refresh shows as Failed even if an earlier value
    // remains.
    if (value.hasError())
        return Failed;
    return value.hasValue() ? Loaded : Loading;
}

void StatsController::update()
{
    const AsyncValue<ProfileStats> value = m_container->read(profileStatsProvider);
    // Without a value, the numbers and rows of the last load stay as they are.
    if (value.hasValue()) {
        m_stats = value.value();
        m_genres = genreRows(*m_stats);
        m_mostWatched = titleRows(*m_stats);
        // Labels such as "today" are fixed here and change only with the next update that has a
        // value.
        m_days = dayRows(*m_stats, clock::now());
    }
    // Emitted even when no row changed, because state() may have moved between loading, failed and
    // loaded.
    emit changed();
}

bool StatsController::canGoBack() const
{
    return m_container && m_container->read(routerProvider)->canPop();
}

void StatsController::goBack()
{
    if (m_container)
        m_container->read(routerProvider)->pop();
}

void StatsController::refresh()
{
    if (m_container)
        m_container->invalidate(profileStatsProvider);
}

void StatsController::openTitle(const QString& channelId)
{
    if (m_container)
        m_container->read(routerProvider)->push(routes::channel(channelId));
}

QVariantList StatsController::genreRows(const ProfileStats& stats)
{
    qint64 max = 0;
    // The maximum covers the genres beyond the cut too, and no order is assumed: if a ninth genre
    // counts 20, a shown one with 10 gets 0.5.
    for (const GenreCount& genre : stats.favoriteGenres())
        max = std::max(max, genre.count);
    QVariantList rows;
    for (const GenreCount& genre : stats.favoriteGenres().mid(0, kGenreRows))
        rows.append(QVariantMap{{QStringLiteral("name"), genre.name},
                                {QStringLiteral("count"), genre.count},
                                {QStringLiteral("fraction"), fraction(genre.count, max)}});
    return rows;
}

QVariantList StatsController::titleRows(const ProfileStats& stats)
{
    QVariantList rows;
    // A missing poster becomes an empty string, so the page finds a string under that key in each
    // row.
    for (const WatchedChannel& title : stats.mostWatchedChannels())
        rows.append(QVariantMap{{QStringLiteral("channelId"), title.channelId},
                                {QStringLiteral("name"), title.name},
                                {QStringLiteral("posterUrl"), title.posterUrl.value_or(QString())},
                                {QStringLiteral("time"), stats::formatWatchTime(title.totalTimeSeconds)}});
    return rows;
}

QVariantList StatsController::dayRows(const ProfileStats& stats, const QDateTime& now)
{
    // Cut before the maximum is taken, unlike the genres, so the longest shown day fills its bar
    // whatever later entries hold. A list shorter than the limit is kept whole.
    const QList<DayWatchTime> shown = stats.watchTimeByDay().mid(0, kDayRows);
    qint64 max = 0;
    for (const DayWatchTime& day : shown)
        max = std::max(max, day.seconds);
    QVariantList rows;
    for (const DayWatchTime& day : shown)
        rows.append(QVariantMap{{QStringLiteral("label"), stats::formatDayLabel(day.date, now)},
                                {QStringLiteral("time"), stats::formatDayTime(day.seconds)},
                                {QStringLiteral("fraction"), fraction(day.seconds, max)}});
    return rows;
}

}  // namespace velto
