/*
 * Drives a title's detail page from the channel detail provider. update() is the centre: it takes
 * the settled detail or error, opens the page once per body, then derives the facts, quality
 * chips, seasons, play button and episode state from shown(), which merges the title with the
 * selected quality variant. resubscribe() then listens to just what that state needs. Choices made
 * in the play button and the seasons come back as signals and end in a player route. A changed id
 * or a failed fetch discards the body, so the next detail opens afresh.
 */
#include "features/detail/ChannelDetailController.h"

#include "features/catalogue/ChannelDetailProvider.h"
#include "features/catalogue/EpisodesProvider.h"
#include "features/detail/DetailProviders.h"
#include "features/detail/PlayTargets.h"
#include "features/library/WatchHistoryProvider.h"
#include "features/sources/SourceProviders.h"
#include "nav/ArgumentMap.h"
#include "nav/PageArguments.h"
#include "nav/PlayerArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "storage/TokenStorage.h"

#include <QDebug>

namespace velto {

namespace {

// Only titles the movie database can know wait for their match.
bool waitsForMatch(const Channel& c)
{
    // Other types and titles that already have the id answer false, which ends the polling in
    // updatePolling().
    return !c.tmdbId() && (c.type() == QLatin1String("movie") || c.type() == QLatin1String("series"));
}

}  // namespace

ChannelDetailController::ChannelDetailController(QObject* parent)
    : QObject(parent), m_facts(new TitleFacts(this)), m_playButton(new PlayButtonController(this)), m_seasons(new PlaylistSeasonsController(this))
{
    // The child controllers only report what was chosen; the routes are pushed from here, where
    // the detail and the selected variant are known.
    connect(m_playButton, &PlayButtonController::shownStreamChosen, this, &ChannelDetailController::playShownStream);
    connect(m_playButton, &PlayButtonController::episodeChosen, this, &ChannelDetailController::playEpisodeOf);
    connect(m_playButton, &PlayButtonController::chainChosen, this, &ChannelDetailController::playSeriesEpisode);
    connect(m_seasons, &PlaylistSeasonsController::episodeChosen, this, &ChannelDetailController::playEpisodeOf);
    connect(m_seasons, &PlaylistSeasonsController::seasonChosen, this, &ChannelDetailController::update);
    m_pollTimer.setInterval(kPollIntervalMs);
    // A poll only invalidates the provider; the new detail comes in through m_detailSubscription.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_container)
            m_container->invalidate(channelDetailProvider(m_channelId));
    });
}

ChannelDetailController::~ChannelDetailController() = default;

void ChannelDetailController::setRoute(RouteEntry* route)
{
    if (route == m_route)
        return;
    m_route = route;
    // Without a route the default arguments apply.
    const ChannelArguments arguments = route ? ChannelArguments::ofRoute(*route) : ChannelArguments();
    setChannelId(arguments.id);
    setFromQuality(arguments.fromQuality);
    emit inputsChanged();
}

void ChannelDetailController::setChannelId(const QString& id)
{
    // The same id must not restart the page, which would throw away the selected variant and the
    // body.
    if (id == m_channelId)
        return;
    m_channelId = id;
    emit inputsChanged();
    restart();
}

void ChannelDetailController::setFromQuality(bool on)
{
    if (on == m_fromQuality)
        return;
    m_fromQuality = on;
    emit inputsChanged();
}

void ChannelDetailController::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    // Nothing is fetched again: the play methods take the localized title when they run.
    m_facts->setLanguageCode(code);
    emit inputsChanged();
    emit changed();
}

void ChannelDetailController::setTvLayout(bool on)
{
    if (on == m_tvLayout)
        return;
    m_tvLayout = on;
    emit inputsChanged();
}

void ChannelDetailController::setPollIntervalMs(int ms)
{
    if (ms == m_pollTimer.interval())
        return;
    m_pollTimer.setInterval(ms);
    emit inputsChanged();
}

void ChannelDetailController::componentComplete()
{
    // Set before restart(), which does nothing until the component is complete and has its
    // container; ids set earlier are therefore picked up here.
    m_complete = true;
    m_container = Container::of(this);
    restart();
}

// Begins the page anew for the current id. update() runs at once because the provider may already
// hold a detail, in which case the page need not wait for a change.
void ChannelDetailController::restart()
{
    if (!m_complete || !m_container)
        return;
    discardBody();
    m_status = Loading;
    // Needed here because updatePolling() leaves the timer as it is while there is no detail; a
    // timer left running for the former title would go on under the new id.
    m_pollTimer.stop();
    m_detailSubscription = m_channelId.isEmpty() ? Subscription()
                                                 : m_container->listen(channelDetailProvider(m_channelId), [this] { m_update.schedule(); });
    update();
}

void ChannelDetailController::update()
{
    if (!m_container || m_channelId.isEmpty())
        return;
    const auto detail = m_container->read(channelDetailProvider(m_channelId));
    // Only a settled value replaces the detail. During a new fetch the former m_detail and status
    // stay, so the page does not flicker back to loading.
    if (detail.hasValue() && !detail.isLoading() && !detail.hasError()) {
        m_detail = detail.value();
        m_status = Ready;
    } else if (detail.hasError() && m_status != Error) {
        // A failed fetch, the first or a later one, shows the error; the page's body goes with
        // it, so that the next detail opens the page afresh. A fetch under way keeps the view.
        m_status = Error;
        m_errorText = detail.errorMessage();
        discardBody();
        qDebug().noquote() << "[DETAIL]" << m_channelId << "failed:" << m_errorText;
    }
    // Runs once per body: m_opened stays true through later fetches and is cleared only by
    // discardBody().
    if (m_status == Ready && !m_opened)
        open();
    // After the detail has been taken or discarded, since the decision depends on it.
    updatePolling();

    if (m_detail) {
        // Worked out once, so that the seasons, the play button, the episode state and the
        // subscriptions all follow the same stream.
        const ShownStream now = shown();
        const auto names = m_container->read(sourceNameMapProvider);
        const bool multipleSources = m_container->read(hasMultipleSourcesProvider);
        m_facts->show(m_detail->channel(), names.value(m_detail->channel().sourceId()), multipleSources);
        m_chips = stream::qualityChips(m_detail->channel(), m_detail->qualityVariants().value_or(QualityVariantList()), names);
        // The seasons and the play button are updated before resubscribe(), which asks them for
        // kind() and waitsForProgress() to decide what to listen to.
        m_seasons->update(*m_container, m_detail->channel(), now);
        m_playButton->update(*m_container, m_detail->channel(), now);
        updateEpisodes(now);
        resubscribe(now);
    }
    emit changed();
}

// Leaves m_detailSubscription in place, so that a later successful fetch still reaches the page
// after an error.
void ChannelDetailController::discardBody()
{
    m_detail.reset();
    m_facts->clear();
    m_opened = false;
    m_selectedVariant.reset();
    m_seasons->reset();
    m_episodesKind = NoEpisodes;
    m_episodesError.clear();
    // Cleared together with the keys: with the old keys kept, resubscribe() could find its list
    // unchanged and return without any subscription.
    m_subscriptions.clear();
    m_subscribedKeys.clear();
}

void ChannelDetailController::open()
{
    // Set first, so that a further update() does not open the same body again.
    m_opened = true;
    emit opened();
    m_seasons->open(m_detail->episodes());
    const auto& variants = m_detail->qualityVariants();
    // Queued because open() runs inside update(), and the redirect may select a variant, which
    // calls update() itself. A page reached with m_fromQuality set keeps the title it was opened
    // with.
    if (!m_fromQuality && variants && !variants->isEmpty())
        QMetaObject::invokeMethod(this, [this] { redirectToWatchedQuality(); }, Qt::QueuedConnection);
}

void ChannelDetailController::updatePolling()
{
    // Without a detail the timer keeps its state: a title still waiting for its match goes on
    // being polled after a failed fetch, while a first load starts no polling.
    const bool wanted = m_detail ? waitsForMatch(m_detail->channel()) : m_pollTimer.isActive();
    // An active timer is not started again, since start() begins the interval anew and frequent
    // updates would keep putting the next poll off.
    if (wanted && !m_pollTimer.isActive())
        m_pollTimer.start();
    else if (!wanted)
        m_pollTimer.stop();
}

// Needs m_detail and m_container to be set. The selected variant gives the stream and the channel
// id at once; its episodes and xtreamId replace the title's only when the variant's own detail has
// them.
ShownStream ChannelDetailController::shown() const
{
    ShownStream s;
    const Channel& title = m_detail->channel();
    s.streamUrl = m_selectedVariant ? m_selectedVariant->streamUrl() : title.streamUrl();
    s.channelId = m_selectedVariant ? m_selectedVariant->channelId() : title.id();
    s.episodes = m_detail->episodes();
    std::optional<qint64> xtreamId = title.xtreamId();
    const bool series = title.type() == QLatin1String("series");
    if (m_selectedVariant) {
        // This only reads the variant's detail; resubscribe() adds the listener that brings a
        // later change back here.
        const auto variant = m_container->read(channelDetailProvider(m_selectedVariant->channelId()));
        if (variant.hasValue()) {
            if (variant.value().episodes())
                s.episodes = variant.value().episodes();
            if (variant.value().channel().xtreamId())
                xtreamId = variant.value().channel().xtreamId();
        }
        // Loading counts only while there is no value, so a variant fetched again keeps its
        // episodes on show.
        if (series && variant.isLoading() && !variant.hasValue())
            s.variantLoading = true;
        if (series && variant.hasError())
            s.variantError = variant.errorMessage();
    }
    // A series whose title or variant has an xtreamId takes its episodes from episodesProvider;
    // with neither, the episodes in the detail form the playlist.
    s.xtreamSeries = series && xtreamId.has_value();
    if (!s.xtreamSeries && s.episodes) {
        s.playlist = play::orderedEpisodes(*s.episodes);
        QStringList ids;
        for (const auto& e : s.playlist)
            ids << e.id();
        // Built from the ids in playing order, so the same episodes in the same order give the
        // same batch.
        s.batchKey = batchProgressKey(ids);
    }
    return s;
}

void ChannelDetailController::updateEpisodes(const ShownStream& shown)
{
    // Cleared first, so that an earlier variant's message does not stay beside another kind.
    m_episodesError.clear();
    if (shown.xtreamSeries) {
        // Loading is tested before the error, so a failed variant being fetched again without a
        // value shows as loading.
        if (shown.variantLoading)
            m_episodesKind = EpisodesLoading;
        else if (!shown.variantError.isEmpty()) {
            m_episodesKind = EpisodesFailed;
            m_episodesError = shown.variantError;
        } else {
            m_episodesKind = XtreamEpisodes;
        }
        return;
    }
    m_episodesKind = shown.episodes && !shown.episodes->isEmpty() ? PlaylistEpisodes : NoEpisodes;
}

void ChannelDetailController::resubscribe(const ShownStream& shown)
{
    // Every provider the page reads, by a key that names it; the subscriptions change only when
    // that list does.
    QStringList keys;
    // Kept as functions so that nothing is subscribed until the keys are known to differ. For a
    // title c1 whose button is of kind Title the keys are sources, multipleSources and
    // progress:c1; selecting variant c2 adds variant:c2 and turns the last into progress:c2.
    std::vector<std::function<Subscription()>> makers;
    const auto add = [&](const QString& key, const ProviderBase& provider) {
        keys << key;
        makers.push_back([this, &provider] { return m_container->listen(provider, [this] { m_update.schedule(); }); });
    };
    add(QStringLiteral("sources"), sourceNameMapProvider);
    add(QStringLiteral("multipleSources"), hasMultipleSourcesProvider);
    if (m_selectedVariant)
        add(QStringLiteral("variant:") + m_selectedVariant->channelId(), channelDetailProvider(m_selectedVariant->channelId()));
    if (m_playButton->kind() == PlayButtonController::Title) {
        add(QStringLiteral("progress:") + shown.channelId, channelProgressProvider(shown.channelId));
    } else if (shown.xtreamSeries && !shown.variantLoading) {
        // Left out while the variant's detail loads; the update that ends the loading adds these
        // three.
        add(QStringLiteral("episodes:") + shown.channelId, episodesProvider(shown.channelId));
        add(QStringLiteral("watched:") + shown.channelId, watchedEpisodesProvider(shown.channelId));
        add(QStringLiteral("progress:") + shown.channelId, channelProgressProvider(shown.channelId));
    } else if (!shown.xtreamSeries && !shown.playlist.isEmpty() && (m_playButton->kind() == PlayButtonController::Playlist || m_seasons->waitsForProgress())) {
        // Listened to only when there are episodes and either the button or the choice of season
        // needs their progress.
        add(QStringLiteral("batch:") + shown.batchKey, batchProgressProvider(shown.batchKey));
    }
    if (keys == m_subscribedKeys)
        return;
    m_subscribedKeys = keys;
    // The new subscriptions are made before the old ones are dropped, so a provider in both lists
    // is not left without a listener in between.
    std::vector<Subscription> next;
    next.reserve(makers.size());
    for (const auto& make : makers)
        next.push_back(make());
    m_subscriptions = std::move(next);
}

QCoro::Task<> ChannelDetailController::redirectToWatchedQuality()
{
    // Made before the first suspension: the controller may be deleted, or its detail discarded,
    // while the preference is read, hence the checks after it.
    QPointer<ChannelDetailController> self(this);
    if (!m_container)
        co_return;
    const std::optional<QString> preferred = co_await m_container->read(tokenStorageProvider)->getPreferredQuality();
    if (!self || !m_detail || !m_container)
        co_return;
    const QualityVariantList variants = m_detail->qualityVariants().value_or(QualityVariantList());
    const WatchHistoryMap history = m_container->read(watchHistoryMapProvider);
    // Without an index the title's own stream stays selected. The automatic choice is not saved,
    // so it cannot overwrite the quality the user picked.
    if (const auto index = stream::openingVariant(variants, preferred, history))
        selectVariant(variants.at(*index), false);
}

void ChannelDetailController::selectQuality(int chipIndex)
{
    // The m_detail check also covers the time after discardBody(), which does not empty m_chips.
    if (!m_detail || chipIndex < 0 || chipIndex >= m_chips.size())
        return;
    const auto& chip = m_chips.at(chipIndex);
    // A chip's position is not its variant's: the base chip has no variant, so the others carry
    // their own variantIndex.
    if (chip.isBase)
        selectVariant(std::nullopt, true);
    else
        selectVariant(m_detail->qualityVariants()->at(chip.variantIndex), true);
}

void ChannelDetailController::selectVariant(std::optional<QualityVariant> variant, bool persistPreference)
{
    // Choosing the base stores an empty optional, which takes the place of the quality saved
    // before.
    if (persistPreference && m_container)
        m_container->read(tokenStorageProvider)->savePreferredQuality(variant ? std::optional<QString>(variant->quality()) : std::optional<QString>());
    m_selectedVariant = std::move(variant);
    // Before update(), which passes the newly shown stream to the seasons.
    m_seasons->chooseFromProgressAgain();
    update();
}

void ChannelDetailController::retry()
{
    // The error stays on show while the fetch runs, because update() leaves Error only for a
    // settled value.
    if (m_container && !m_channelId.isEmpty())
        m_container->invalidate(channelDetailProvider(m_channelId));
}

// The body stays on the page meanwhile, since update() keeps the last detail during a fetch.
void ChannelDetailController::refresh()
{
    if (!m_container || m_channelId.isEmpty())
        return;
    m_container->invalidate(channelDetailProvider(m_channelId));
    m_container->invalidate(episodesProvider(m_channelId));
    m_container->invalidate(creditsProvider(m_channelId));
}

void ChannelDetailController::playShownStream()
{
    if (!m_detail || !m_container)
        return;
    // Worked out at the press, so it follows the variant selected at that moment; the episode
    // fields stay empty.
    const ShownStream now = shown();
    openPlayer({now.streamUrl, m_detail->channel().localizedTitle(m_languageCode), now.channelId, {}, {}, {}});
}

void ChannelDetailController::playEpisodeOf(const Channel& episode)
{
    // The check is needed because openPlayer() reads m_detail without testing it.
    if (m_detail)
        openPlayer({episode.streamUrl(), episode.localizedTitle(m_languageCode), episode.id(), {}, {}, {}});
}

void ChannelDetailController::playSeriesEpisode(ArgumentMap* arguments)
{
    // These arguments go to the player as they are, without choosePlayback(); the pointer must not
    // be null.
    if (m_detail && m_container)
        m_container->read(routerProvider)->push(routes::player(*arguments));
}

void ChannelDetailController::goBack()
{
    if (m_container)
        m_container->read(routerProvider)->pop();
}

// Callers make sure that m_detail is set. A request without a stream address opens nothing.
void ChannelDetailController::openPlayer(stream::PlayRequest request)
{
    if (request.streamUrl.isEmpty() || !m_container)
        return;
    const Channel& title = m_detail->channel();
    // May settle on another stream than the one requested, so the arguments below are filled from
    // its result; only isLive comes from the title.
    const stream::PlayRequest chosen = stream::choosePlayback(std::move(request), title, m_detail->qualityVariants().value_or(QualityVariantList()),
                                                              m_selectedVariant, m_tvLayout);
    PlayerArguments arguments;
    arguments.streamUrl = chosen.streamUrl;
    arguments.title = chosen.title;
    arguments.channelId = chosen.channelId;
    arguments.episodeId = chosen.episodeId;
    arguments.episodeSeason = chosen.episodeSeason;
    arguments.episodeNumber = chosen.episodeNumber;
    // A live channel plays live: never resumed, sought or kept as progress.
    arguments.isLive = title.type() == QLatin1String("live");
    m_container->read(routerProvider)->push(routes::player(arguments));
}

QVariant ChannelDetailController::channel() const { return m_detail ? QVariant::fromValue(m_detail->channel()) : QVariant(); }

QVariantList ChannelDetailController::qualityChips() const
{
    QVariantList out;
    const QString selected = m_selectedVariant ? m_selectedVariant->channelId() : QString();
    // The base chip is the selected one exactly when no variant is; the others compare channel
    // ids.
    for (const auto& chip : m_chips)
        out << QVariantMap{{QStringLiteral("text"), chip.text},
                           {QStringLiteral("base"), chip.isBase},
                           {QStringLiteral("selected"), chip.isBase ? !m_selectedVariant : chip.channelId == selected}};
    return out;
}

QStringList ChannelDetailController::ownEpisodeIds() const
{
    QStringList ids;
    // The title's own episodes in playing order, even while a variant with other episodes is
    // selected.
    if (m_detail && m_detail->episodes())
        for (const Channel& e : play::orderedEpisodes(*m_detail->episodes()))
            ids << e.id();
    return ids;
}

QString ChannelDetailController::shownChannelId() const
{
    if (!m_detail)
        return {};
    // The same choice as shown().channelId, without reading any provider.
    return m_selectedVariant ? m_selectedVariant->channelId() : m_detail->channel().id();
}

}  // namespace velto
