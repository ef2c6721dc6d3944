/*
 * Connects the search page to searchProvider. Typed text waits in a timer and then goes to the
 * notifier, while filter, paging and refresh calls go there directly. What comes back arrives
 * through update(), which copies the state, rebuilds the grouped sections and, when the results
 * differ, the grid cells. Watch history changes rebuild the cells alone. Nothing is connected
 * before componentComplete() has found the container, and without one the actions do nothing.
 */
#include "features/search/SearchController.h"

#include "base/Variant.h"
#include "features/library/WatchHistoryProvider.h"
#include "features/search/SearchProvider.h"
#include "l10n/Localization.h"
#include "nav/Routes.h"
#include "platform/SpeechRecognitionService.h"

namespace velto {

QHash<int, QByteArray> SearchSectionModel::roleNames() const
{
    return {{KeyRole, "sectionKey"}, {TitleRole, "title"}, {IconRole, "iconName"}, {ChannelsRole, "channels"}, {ActorsRole, "actors"}};
}

QVariant SearchSectionModel::dataOf(const SearchSection& section, int role) const
{
    const AppLocalizations t = localizationsFor(languageCode);
    const QString& key = section.key;
    switch (role) {
    case KeyRole:
        return key;
    case TitleRole:
        if (key == QLatin1String("cast"))
            return t.searchCast();
        if (key == QLatin1String("movie"))
            return t.shellMovies();
        if (key == QLatin1String("series"))
            return t.shellSeries();
        if (key == QLatin1String("live"))
            return t.shellLive();
        // The "loadMore" entry has neither a title nor an icon, so it ends up here.
        return QString();
    case IconRole:
        if (key == QLatin1String("cast"))
            return QStringLiteral("person");
        if (key == QLatin1String("movie"))
            return QStringLiteral("movie");
        if (key == QLatin1String("series"))
            return QStringLiteral("tv");
        if (key == QLatin1String("live"))
            return QStringLiteral("live_tv");
        return QString();
    case ChannelsRole:
        return toVariant(section.channels).toList();
    case ActorsRole: {
        QVariantList out;
        for (const ActorSearchResult& a : section.actors)
            out << QVariant::fromValue(a);
        return out;
    }
    }
    return {};
}

QHash<int, QByteArray> SearchResultModel::roleNames() const
{
    return {{ChannelRole, "channel"}, {ProgressRole, "progress"}, {WatchedRole, "isWatched"}};
}

// The position is part of the key because a title may come twice: id "a" at 0 and 5 gives "0:a"
// and "5:a". Appended pages leave the earlier keys as they were.
QString SearchResultModel::keyOf(const SearchCell& cell) const
{
    return QString::number(cell.index) + QLatin1Char(':') + cell.channel.id();
}

QVariant SearchResultModel::dataOf(const SearchCell& cell, int role) const
{
    switch (role) {
    case ChannelRole:
        return QVariant::fromValue(cell.channel);
    case ProgressRole:
        // An invalid QVariant tells a title without a history entry apart from one at progress 0.
        return cell.progress ? QVariant(*cell.progress) : QVariant();
    case WatchedRole:
        return cell.isWatched;
    }
    return {};
}

// Empty groups are left out. Two films, no series, one live channel and hasMore give "movie",
// "live", "loadMore". Each key occurs once at most, which lets the model use it as the row's key.
QList<SearchSection> searchSections(const SearchState& state)
{
    QList<SearchSection> out;
    if (!state.actors.isEmpty())
        out.append({QStringLiteral("cast"), {}, state.actors});
    for (const char* type : {"movie", "series", "live"}) {
        const QString key = QString::fromLatin1(type);
        QList<Channel> channels = state.ofType(key);
        if (!channels.isEmpty())
            out.append({key, std::move(channels), {}});
    }
    if (state.hasMore)
        out.append({QStringLiteral("loadMore"), {}, {}});
    return out;
}

std::vector<SearchCell> searchCells(const QList<Channel>& results, const WatchHistoryMap& history)
{
    std::vector<SearchCell> cells;
    cells.reserve(size_t(results.size()));
    for (int i = 0; i < results.size(); ++i) {
        // A title missing from the history keeps these defaults: no progress, not watched.
        SearchCell cell{i, results[i], std::nullopt, false};
        if (const auto it = history.constFind(cell.channel.id()); it != history.constEnd()) {
            cell.progress = it->ratio();
            cell.isWatched = it->isCompleted();
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

SearchController::SearchController(QObject* parent) : QObject(parent)
{
    // Single shot, and started again by each edit, so only a pause in typing fires it. With 400
    // ms, edits at 0, 300 and 600 ms lead to one search at 1000 ms, with the last text.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        if (m_container)
            m_container->notifier(searchProvider).search(m_pendingText);
    });
}

SearchController::~SearchController()
{
    // The speech service is shared and not owned by the page, so it is told to stop when the page
    // goes.
    SpeechRecognitionService::shared().stop();
}

void SearchController::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    // The section model makes its titles from its own copy of the code, which has to follow this
    // one.
    m_sections.languageCode = code;
    emit languageCodeChanged();
    emit stateChanged();
}

void SearchController::setDebounceInterval(int ms)
{
    if (ms == m_debounce.interval())
        return;
    // QTimer restarts a running timer here, so a pending search waits the whole new interval.
    m_debounce.setInterval(ms);
    emit debounceIntervalChanged();
}

QString SearchController::countText() const
{
    if (m_state.results.isEmpty())
        return {};
    const AppLocalizations t = localizationsFor(m_languageCode);
    // The wording follows the reply's total and not the loaded rows: 30 loaded of 75 reads as 75.
    return m_state.total == 1 ? t.searchOneResult() : t.searchResultCount(QString::number(m_state.total));
}

QVariantList SearchController::resultChannels() const
{
    return toVariant(m_state.results).toList();
}

void SearchController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_sections.languageCode = m_languageCode;
    m_subscriptions.push_back(m_container->listen(searchProvider, [this] { update(); }));
    m_subscriptions.push_back(m_container->listen(watchHistoryMapProvider, [this] { updateCells(); }));
    // Run once by hand, to take over the state the provider already holds.
    update();
}

void SearchController::update()
{
    if (!m_container)
        return;
    const SearchState next = m_container->read(searchProvider);
    // Compared before m_state is overwritten; afterwards the two would always be equal.
    const bool resultsChanged = next.results != m_state.results;
    m_state = next;
    const QList<SearchSection> sections = searchSections(m_state);
    m_sections.setItems(std::vector<SearchSection>(sections.begin(), sections.end()));
    // updateCells() reads m_state, so it comes after the assignment. stateChanged comes last, when
    // both models match the new state.
    if (resultsChanged)
        updateCells();
    emit stateChanged();
}

void SearchController::updateCells()
{
    if (!m_container)
        return;
    // Only the grid reads the history.
    const WatchHistoryMap history = m_state.typeFilter ? m_container->read(watchHistoryMapProvider) : WatchHistoryMap();
    m_results.setItems(searchCells(m_state.results, history));
}

void SearchController::textEdited(const QString& text)
{
    m_pendingText = text;
    m_debounce.start();
}

void SearchController::clearText()
{
    m_debounce.stop();
    if (m_container)
        m_container->notifier(searchProvider).clear();
}

void SearchController::setTypeFilter(const QString& type)
{
    // An empty text becomes no filter at all, since a set but empty one would be sent as a "type"
    // parameter.
    if (m_container)
        m_container->notifier(searchProvider).setTypeFilter(type.isEmpty() ? std::nullopt : std::optional<QString>(type));
}

void SearchController::loadMore()
{
    if (m_container)
        m_container->notifier(searchProvider).loadMore();
}

void SearchController::refresh()
{
    // This repeats the query of the state, not text still waiting in the debounce. A blank query
    // leads back to the initial state.
    if (m_container)
        m_container->notifier(searchProvider).search(m_state.query);
}

void SearchController::gridScrolled(qreal offset, qreal maxOffset)
{
    // With maxOffset 1000 the next page is asked for from offset 800 on. A grid shorter than the
    // distance asks at offset 0. Repeated calls while scrolling are harmless, as the notifier
    // ignores them while a further page loads.
    if (offset >= maxOffset - kLoadMoreDistance)
        loadMore();
}

void SearchController::goBack()
{
    if (m_container)
        m_container->read(routerProvider)->pop();
}

void SearchController::openActor(qint64 personId)
{
    if (m_container)
        m_container->read(routerProvider)->push(routes::actor(personId));
}

}  // namespace velto
