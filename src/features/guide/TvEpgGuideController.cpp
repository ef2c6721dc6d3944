/*
 * Keeps the guide's state in step with the catalogue, category page and favourites providers.
 * Provider changes go through m_update to update(), which rebuilds categories, selection and
 * channels from what the providers hold and emits signals for the differences, then changed().
 * User actions set the selection, highlight or preview; choosing an entry runs update() at once.
 * Refreshing merely invalidates providers, and the new data comes back through the subscriptions.
 * Nothing is read before componentComplete() has found the container.
 */
#include "features/guide/TvEpgGuideController.h"

#include "base/Clock.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/guide/EpgPrograms.h"
#include "features/library/FavoritesProvider.h"
#include "nav/LiveTvNavigation.h"
#include "nav/Routes.h"

namespace velto {

namespace {

// Built from a compile-time constant, so it does not depend on the initialisation order of other
// source files.
const QString kFavorites = QString::fromLatin1(TvEpgGuideController::kFavoritesId);

}  // namespace

TvEpgGuideController::TvEpgGuideController(QObject* parent) : QObject(parent), m_channelModel(this) {}

// Before completion the flag is just stored; componentComplete() then makes the first refresh
// itself.
void TvEpgGuideController::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    if (m_complete && active)
        refreshIfNeeded(false);
}

// The preview's title is localised, so it has to be read again as well.
void TvEpgGuideController::setLanguageCode(const QString& code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
    emit previewChanged();
}

// QML passes a plain int, so values outside the enum are dropped here.
void TvEpgGuideController::setFocusPanel(int panel)
{
    if (panel != Categories && panel != Channels)
        return;
    if (m_focusPanel == panel)
        return;
    m_focusPanel = panel;
    emit focusPanelChanged();
}

void TvEpgGuideController::componentComplete()
{
    m_container = Container::of(this);
    m_complete = true;
    if (!m_container)
        return;
    // Before the first read, so that the first activation asks only once.
    if (m_active)
        refreshIfNeeded(true);
    // The subscriptions are in place before update() reads, so a change after that read is not
    // missed. The direct update() fills the state before this method returns.
    const ProviderBase* sources[] = {&liveCatalogueProvider, &favoritesListProvider};
    for (const ProviderBase* source : sources)
        m_subscriptions.push_back(m_container->listen(*source, [this] { m_update.schedule(); }));
    update();
}

void TvEpgGuideController::refreshIfNeeded(bool force)
{
    if (!m_container)
        return;
    const QDateTime now = clock::now();
    // With a refresh at 12:00:00, an activation at 12:00:44 is skipped (44000 < 45000) and one at
    // 12:00:45 goes through. A forced refresh skips the test but still restarts the interval, as
    // the time is noted below either way.
    if (!force && m_lastRefresh && m_lastRefresh->msecsTo(now) < qint64(kRefreshIntervalSeconds) * 1000)
        return;
    m_lastRefresh = now;
    m_container->invalidate(liveCatalogueProvider);
    // The selected category's pages come from a provider of their own, so invalidating the
    // catalogue is not enough. The favourites entry has no such page, and the id is empty until
    // update() has picked a category.
    if (!m_selectedId.isEmpty() && m_selectedId != kFavorites)
        m_container->invalidate(categoryPageProvider(CategoryPageKey{m_selectedId, kLiveChannelType}));
}

void TvEpgGuideController::retry()
{
    refreshIfNeeded(true);
}

void TvEpgGuideController::followPage(const std::optional<CategoryPageKey>& key)
{
    // update() calls this on each run; an unchanged key must keep its subscription instead of
    // dropping it and listening again.
    if (key == m_pageKey)
        return;
    m_pageKey = key;
    m_pageSubscription = key && m_container ? m_container->listen(categoryPageProvider(*key), [this] { m_update.schedule(); })
                                            : Subscription();
}

void TvEpgGuideController::update()
{
    if (!m_container)
        return;
    const auto catalogue = m_container->read(liveCatalogueProvider);
    // The last data stays through a failed refresh; the error shows only without any.
    if (catalogue.hasValue()) {
        m_categories = *catalogue.valueOrNone();
        m_status = m_categories.isEmpty() ? QStringLiteral("empty") : QStringLiteral("data");
    } else {
        m_categories.clear();
        m_status = catalogue.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
    }

    QVariantList entries;
    entries.reserve(m_categories.size());
    // A category without a total shows the number of channels it carries itself.
    for (const CategoryWithChannels& category : m_categories)
        entries.append(QVariantMap{{QStringLiteral("id"), category.id()},
                                   {QStringLiteral("name"), category.name()},
                                   {QStringLiteral("count"), category.totalCount().value_or(category.channels().size())}});
    // Compared by value, so that a refresh with the same entries does not make the sidebar
    // rebuild.
    if (entries != m_categoryEntries) {
        m_categoryEntries = entries;
        emit categoriesChanged();
    }

    // The first category until the user picks one; the first again when a refresh drops it.
    const CategoryWithChannels* shown = nullptr;
    for (const CategoryWithChannels& category : m_categories)
        if (category.id() == m_selectedId)
            shown = &category;
    if (!m_categories.isEmpty() && !shown && m_selectedId != kFavorites) {
        shown = &m_categories.first();
        m_selectedId = shown->id();
        // The highlight follows a replaced selection just while the sidebar has the focus;
        // otherwise sidebarTakesFocus() brings it back later.
        if (m_focusPanel == Categories)
            setSidebarFocusedIndex(indexOfId(m_selectedId));
    }

    QList<Channel> channels;
    bool hasMore = false;
    if (m_categories.isEmpty()) {
        followPage(std::nullopt);
    } else if (m_selectedId == kFavorites) {
        followPage(std::nullopt);
        // Favourites hold other types too, so the live ones are picked out; until the provider has
        // a value the list is empty.
        for (const Channel& channel : m_container->read(favoritesListProvider).valueOrNone().value_or(QList<Channel>()))
            if (channel.type() == kLiveChannelType)
                channels << channel;
    } else {
        // shown is set here: the list is not empty and the id is not the favourites', so it was
        // either found or replaced by the first category. It points into m_categories, which must
        // not change before its last use.
        const CategoryPageKey key{shown->id(), kLiveChannelType};
        followPage(key);
        // Until the first page is there, the catalogue's own channels fill the list and hasMore
        // stays false.
        const auto page = m_container->read(categoryPageProvider(key)).valueOrNone();
        channels = page ? page->items : shown->channels();
        hasMore = page && page->hasMore;
    }
    // Set before channelsReplaced() goes out, so that its handlers read values that belong to the
    // new list.
    m_hasMore = hasMore;
    const bool anotherEntry = m_channelsEntryId != m_selectedId;
    m_channelsEntryId = m_selectedId;
    // An identical list leaves the model untouched, and with it the rows on screen.
    if (channels != m_channels) {
        m_channels = channels;
        m_channelModel.setChannels(m_channels);
        emit channelsReplaced(anotherEntry);
    }
    // Done once: when selectCategory() clears the preview after this, it stays empty until
    // channelFocused() fills it.
    if (!m_previewInitialised && !m_channels.isEmpty()) {
        m_previewInitialised = true;
        m_previewChannel = m_channels.first();
        emit previewChanged();
    }
    emit changed();
}

// Row 0 is the favourites entry, so categories start at row 1. With 3 categories, index 3 gives
// the last one, and 4 or -1 gives the favourites.
QString TvEpgGuideController::idAtIndex(int index) const
{
    if (index <= 0 || index > m_categories.size())
        return kFavorites;
    return m_categories.at(index - 1).id();
}

// The inverse of idAtIndex(); an unknown id gives 0, the same row as the favourites.
int TvEpgGuideController::indexOfId(const QString& id) const
{
    if (id == kFavorites)
        return 0;
    for (qsizetype i = 0; i < m_categories.size(); ++i)
        if (m_categories.at(i).id() == id)
            return int(i) + 1;
    return 0;
}

void TvEpgGuideController::setSidebarFocusedIndex(int index)
{
    if (index == m_sidebarFocusedIndex)
        return;
    m_sidebarFocusedIndex = index;
    emit sidebarFocusedIndexChanged();
}

// The id and index are set before update(), whose changed() announces both. An id that the
// catalogue lacks is replaced there by the first category, if there is one.
void TvEpgGuideController::selectCategory(const QString& id)
{
    if (id.isEmpty())
        return;
    m_selectedId = id;
    m_focusedChannelIndex = 0;
    // The highlight goes with the choice, a tap's too.
    setSidebarFocusedIndex(indexOfId(id));
    if (m_previewChannel) {
        m_previewChannel.reset();
        emit previewChanged();
    }
    update();
}

bool TvEpgGuideController::sidebarStep(int delta)
{
    const int target = m_sidebarFocusedIndex + delta;
    // The upper bound is inclusive, as the favourites add a row: with 3 categories the rows are 0
    // to 3, and a step down from 3 stays. This moves the highlight alone; sidebarSelect() makes
    // the choice.
    if (target >= 0 && target <= m_categories.size())
        setSidebarFocusedIndex(target);
    return true;
}

void TvEpgGuideController::sidebarTakesFocus()
{
    setSidebarFocusedIndex(std::clamp(indexOfId(m_selectedId), 0, int(m_categories.size())));
}

// Channel and programme are kept as copies, so the preview outlives a refresh that replaces the
// list. Without a programme, displayedProgram() falls back to the channel's current one.
void TvEpgGuideController::channelFocused(int index, const Channel& channel, const std::optional<EpgProgram>& program)
{
    m_focusedChannelIndex = index;
    m_previewChannel = channel;
    m_previewProgram = program;
    emit previewChanged();
}

void TvEpgGuideController::openChannel(int index)
{
    if (!m_container || index < 0 || index >= m_channels.size())
        return;
    const Channel channel = m_channels.at(index);
    navigateToLiveTv(*m_container->read(routerProvider), *m_container, channel, m_channels, channel.name());
}

QVariant TvEpgGuideController::channelAt(int index) const
{
    if (index < 0 || index >= m_channels.size())
        return {};
    return QVariant::fromValue(m_channels.at(index));
}

void TvEpgGuideController::loadMore()
{
    // The key is the one update() follows, so the added page arrives through that subscription.
    // Favourites are not paged.
    if (m_container && m_selectedId != kFavorites && !m_selectedId.isEmpty())
        m_container->notifier(categoryPageProvider(CategoryPageKey{m_selectedId, kLiveChannelType})).loadMore();
}

// The focused programme wins over the channel's current one; without a preview channel there is
// none at all.
std::optional<EpgProgram> TvEpgGuideController::displayedProgram() const
{
    if (!m_previewChannel)
        return std::nullopt;
    if (m_previewProgram)
        return m_previewProgram;
    const auto& epg = m_previewChannel->epg();
    return epg ? epg->currentProgram() : std::nullopt;
}

QString TvEpgGuideController::previewTitle() const
{
    return m_previewChannel ? m_previewChannel->localizedTitle(m_languageCode) : QString();
}

QString TvEpgGuideController::previewLogoUrl() const
{
    return m_previewChannel ? m_previewChannel->logoUrl().value_or(QString()) : QString();
}

bool TvEpgGuideController::previewLive() const
{
    // No focused programme means that the channel itself is previewed, which counts as live.
    if (!m_previewProgram)
        return true;
    return epg::isCurrent(*m_previewProgram, clock::now().toMSecsSinceEpoch());
}

QString TvEpgGuideController::previewStartTime() const
{
    const auto program = displayedProgram();
    return program ? epg::formatTime(program->startTime()) : QString();
}

QString TvEpgGuideController::previewProgramLine() const
{
    const auto program = displayedProgram();
    if (!program)
        return {};
    // All three values go into one arg() call: chained calls would also replace a "%2" that occurs
    // in the title.
    return QStringLiteral("%1  %2 - %3").arg(program->title(), epg::formatTime(program->startTime()), epg::formatTime(program->endTime()));
}

QString TvEpgGuideController::previewDescription() const
{
    const auto program = displayedProgram();
    return program ? program->description().value_or(QString()) : QString();
}

double TvEpgGuideController::previewProgress() const
{
    // The progress is that of the channel's current programme, so it is withheld while a programme
    // that is not on now is focused.
    if (!m_previewChannel || !previewLive())
        return -1;
    return m_previewChannel->currentProgramProgress(clock::now().toMSecsSinceEpoch()).value_or(-1);
}

}  // namespace velto
