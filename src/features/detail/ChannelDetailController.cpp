#include "features/detail/ChannelDetailController.h"

#include "base/Variant.h"
#include "features/catalogue/ChannelDetailProvider.h"
#include "features/catalogue/EpisodesProvider.h"
#include "features/detail/DetailProviders.h"
#include "features/library/WatchHistoryProvider.h"
#include "features/sources/SourceProviders.h"
#include "nav/ArgumentMap.h"
#include "nav/PlayerArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "storage/TokenStorage.h"

#include <QDebug>
#include <algorithm>

namespace velto {

// What the page shows of the chosen stream: the variant's detail when one is chosen, else the
// title's own.
struct ChannelDetailController::Shown {
    QString streamUrl;
    QString channelId;
    std::optional<ChannelSeasons> episodes;
    // The shown episodes season by season, and the key of their batch progress.
    QList<Channel> playlist;
    QString batchKey;
    bool xtreamSeries = false;
    bool variantLoading = false;
    QString variantError;
};

namespace {

// Only titles the movie database can know wait for their match.
bool waitsForMatch(const Channel& c)
{
    return !c.tmdbId() && (c.type() == QLatin1String("movie") || c.type() == QLatin1String("series"));
}

}  // namespace

ChannelDetailController::ChannelDetailController(QObject* parent) : QObject(parent)
{
    m_pollTimer.setInterval(kPollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_container)
            m_container->invalidate(channelDetailProvider(m_channelId));
    });
}

ChannelDetailController::~ChannelDetailController() = default;

void ChannelDetailController::setChannelId(const QString& id)
{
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
    m_complete = true;
    m_container = Container::of(this);
    restart();
}

void ChannelDetailController::restart()
{
    if (!m_complete || !m_container)
        return;
    m_detail.reset();
    m_opened = false;
    m_selectedVariant.reset();
    m_selectedSeason.reset();
    m_seasonFromProgressApplied = false;
    m_status = Loading;
    m_pollTimer.stop();
    m_subscriptions.clear();
    m_subscribedKeys.clear();
    m_detailSubscription = m_channelId.isEmpty() ? Subscription()
                                                 : m_container->listen(channelDetailProvider(m_channelId), [this] { m_update.schedule(); });
    update();
}

void ChannelDetailController::update()
{
    if (!m_container || m_channelId.isEmpty())
        return;
    const auto detail = m_container->read(channelDetailProvider(m_channelId));
    if (detail.hasValue() && !detail.isLoading() && !detail.hasError()) {
        m_detail = detail.value();
        m_status = Ready;
    } else if (detail.hasError() && !m_detail) {
        // Only a page that never had its detail shows the error: a failed re-fetch keeps it.
        m_status = Error;
        m_errorText = detail.errorMessage();
        qDebug().noquote() << "[DETAIL]" << m_channelId << "failed:" << m_errorText;
    }
    if (m_status == Ready && !m_opened)
        open();
    updatePolling();

    if (m_detail) {
        const Shown now = shown();
        const auto names = m_container->read(sourceNameMapProvider);
        m_showSource = m_container->read(hasMultipleSourcesProvider);
        m_sourceName = names.value(m_detail->channel().sourceId());
        m_chips = stream::qualityChips(m_detail->channel(), m_detail->qualityVariants().value_or(QualityVariantList()), names);
        chooseSeason(now);
        updatePlay(now);
        updateEpisodes(now);
        resubscribe(now);
    }
    emit changed();
}

void ChannelDetailController::open()
{
    m_opened = true;
    const auto& own = m_detail->episodes();
    if (own && !own->isEmpty())
        m_selectedSeason = std::min_element(own->begin(), own->end(), [](const auto& a, const auto& b) { return a.number < b.number; })->number;
    const auto& variants = m_detail->qualityVariants();
    if (!m_fromQuality && variants && !variants->isEmpty())
        QMetaObject::invokeMethod(this, [this] { redirectToWatchedQuality(); }, Qt::QueuedConnection);
}

void ChannelDetailController::updatePolling()
{
    const bool wanted = m_detail ? waitsForMatch(m_detail->channel()) : m_pollTimer.isActive();
    if (wanted && !m_pollTimer.isActive())
        m_pollTimer.start();
    else if (!wanted)
        m_pollTimer.stop();
}

ChannelDetailController::Shown ChannelDetailController::shown() const
{
    Shown s;
    const Channel& title = m_detail->channel();
    s.streamUrl = m_selectedVariant ? m_selectedVariant->streamUrl() : title.streamUrl();
    s.channelId = m_selectedVariant ? m_selectedVariant->channelId() : title.id();
    s.episodes = m_detail->episodes();
    std::optional<qint64> xtreamId = title.xtreamId();
    const bool series = title.type() == QLatin1String("series");
    if (m_selectedVariant) {
        const auto variant = m_container->read(channelDetailProvider(m_selectedVariant->channelId()));
        if (variant.hasValue()) {
            if (variant.value().episodes())
                s.episodes = variant.value().episodes();
            if (variant.value().channel().xtreamId())
                xtreamId = variant.value().channel().xtreamId();
        }
        if (series && variant.isLoading() && !variant.hasValue())
            s.variantLoading = true;
        if (series && variant.hasError())
            s.variantError = variant.errorMessage();
    }
    s.xtreamSeries = series && xtreamId.has_value();
    if (!s.xtreamSeries && s.episodes) {
        s.playlist = play::orderedEpisodes(*s.episodes);
        QStringList ids;
        for (const auto& e : s.playlist)
            ids << e.id();
        s.batchKey = batchProgressKey(ids);
    }
    return s;
}

void ChannelDetailController::chooseSeason(const Shown& shown)
{
    if (shown.xtreamSeries || !shown.episodes || shown.episodes->isEmpty())
        return;
    const ChannelSeasons& seasons = *shown.episodes;
    const auto isShown = [&](qint64 n) { return std::any_of(seasons.begin(), seasons.end(), [n](const auto& s) { return s.number == n; }); };
    const qint64 lowest = std::min_element(seasons.begin(), seasons.end(), [](const auto& a, const auto& b) { return a.number < b.number; })->number;
    if (m_detail->channel().type() == QLatin1String("series") && (!m_selectedSeason || !isShown(*m_selectedSeason)))
        m_selectedSeason = lowest;
    if (m_seasonFromProgressApplied)
        return;
    const auto progress = m_container->read(batchProgressProvider(shown.batchKey));
    if (progress.isLoading() && !progress.hasValue())
        return;
    m_seasonFromProgressApplied = true;
    const BatchProgressMap map = progress.hasError() || !progress.hasValue() ? BatchProgressMap() : progress.value();
    if (const auto season = play::seasonFromProgress(seasons, map); season && isShown(*season))
        m_selectedSeason = season;
}

void ChannelDetailController::updatePlay(const Shown& shown)
{
    const Channel& title = m_detail->channel();
    m_playResumes = false;
    m_playEnabled = false;
    m_playLabel.clear();
    m_seriesTarget.reset();
    m_playlist.clear();
    if (shown.xtreamSeries) {
        if (shown.variantLoading) {
            m_playKind = PlaySpinner;
            return;
        }
        const auto seasons = m_container->read(episodesProvider(shown.channelId));
        if (!seasons.hasValue()) {
            m_playKind = PlaySpinner;
            return;
        }
        m_seriesSeasons = seasons.value();
        const auto watched = m_container->read(watchedEpisodesProvider(shown.channelId));
        const auto progress = m_container->read(channelProgressProvider(shown.channelId));
        m_seriesTarget = play::seriesTarget(m_seriesSeasons, watched.hasValue() ? watched.value() : QSet<QString>(),
                                            progress.hasValue() ? std::optional<ChannelProgress>(progress.value()) : std::optional<ChannelProgress>());
        if (!m_seriesTarget) {
            m_playKind = NoPlay;
            return;
        }
        m_playKind = PlaySeries;
        m_playLabel = m_seriesTarget->label();
        m_playResumes = m_seriesTarget->resumes;
        m_playEnabled = !m_seriesTarget->streamUrl.isEmpty();
        return;
    }
    if (title.type() == QLatin1String("series")) {
        m_playlist = shown.playlist;
        if (m_playlist.isEmpty()) {
            m_playKind = NoPlay;
            return;
        }
        const auto progress = m_container->read(batchProgressProvider(shown.batchKey));
        m_playlistTarget = play::playlistTarget(m_playlist, progress.hasValue() ? progress.value() : BatchProgressMap());
        const Channel& episode = m_playlist.at(m_playlistTarget.index);
        m_playKind = PlayPlaylist;
        m_playLabel = play::playlistLabel(episode, m_playlistTarget);
        m_playResumes = m_playlistTarget.resumes;
        m_playEnabled = !episode.streamUrl().isEmpty();
        return;
    }
    const auto progress = m_container->read(channelProgressProvider(shown.channelId));
    const std::optional<ChannelProgress> known = progress.hasValue() ? std::optional<ChannelProgress>(progress.value()) : std::optional<ChannelProgress>();
    m_playKind = PlayTitle;
    m_playResumes = play::resumes(known);
    m_playLabel = m_playResumes ? play::formatResumeTime(known->progressSeconds()) : QStringLiteral("Play");
    m_playEnabled = !shown.streamUrl.isEmpty();
}

void ChannelDetailController::updateEpisodes(const Shown& shown)
{
    m_episodesError.clear();
    m_seasonNumbers.clear();
    m_seasonEpisodes.clear();
    if (shown.xtreamSeries) {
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
    if (!shown.episodes || shown.episodes->isEmpty()) {
        m_episodesKind = NoEpisodes;
        return;
    }
    m_episodesKind = PlaylistEpisodes;
    for (const auto& s : *shown.episodes) {
        m_seasonNumbers << s.number;
        if (m_selectedSeason && s.number == *m_selectedSeason)
            m_seasonEpisodes = s.episodes;
    }
    std::sort(m_seasonNumbers.begin(), m_seasonNumbers.end());
}

void ChannelDetailController::resubscribe(const Shown& shown)
{
    // Every provider the page reads, by a key that names it; the subscriptions change only when
    // that list does.
    QStringList keys;
    std::vector<std::function<Subscription()>> makers;
    const auto add = [&](const QString& key, const ProviderBase& provider) {
        keys << key;
        makers.push_back([this, &provider] { return m_container->listen(provider, [this] { m_update.schedule(); }); });
    };
    add(QStringLiteral("sources"), sourceNameMapProvider);
    add(QStringLiteral("multipleSources"), hasMultipleSourcesProvider);
    if (m_selectedVariant)
        add(QStringLiteral("variant:") + m_selectedVariant->channelId(), channelDetailProvider(m_selectedVariant->channelId()));
    if (m_playKind == PlayTitle) {
        add(QStringLiteral("progress:") + shown.channelId, channelProgressProvider(shown.channelId));
    } else if (shown.xtreamSeries && !shown.variantLoading) {
        add(QStringLiteral("episodes:") + shown.channelId, episodesProvider(shown.channelId));
        add(QStringLiteral("watched:") + shown.channelId, watchedEpisodesProvider(shown.channelId));
        add(QStringLiteral("progress:") + shown.channelId, channelProgressProvider(shown.channelId));
    } else if (!shown.xtreamSeries && !shown.playlist.isEmpty() && (!m_playlist.isEmpty() || !m_seasonFromProgressApplied)) {
        add(QStringLiteral("batch:") + shown.batchKey, batchProgressProvider(shown.batchKey));
    }
    if (keys == m_subscribedKeys)
        return;
    m_subscribedKeys = keys;
    std::vector<Subscription> next;
    next.reserve(makers.size());
    for (const auto& make : makers)
        next.push_back(make());
    m_subscriptions = std::move(next);
}

QCoro::Task<> ChannelDetailController::redirectToWatchedQuality()
{
    QPointer<ChannelDetailController> self(this);
    if (!m_container)
        co_return;
    const std::optional<QString> preferred = co_await m_container->read(tokenStorageProvider)->getPreferredQuality();
    if (!self || !m_detail || !m_container)
        co_return;
    const QualityVariantList variants = m_detail->qualityVariants().value_or(QualityVariantList());
    const WatchHistoryMap history = m_container->read(watchHistoryMapProvider);
    if (const auto index = stream::openingVariant(variants, preferred, history))
        selectVariant(variants.at(*index), false);
}

void ChannelDetailController::selectQuality(int chipIndex)
{
    if (!m_detail || chipIndex < 0 || chipIndex >= m_chips.size())
        return;
    const auto& chip = m_chips.at(chipIndex);
    if (chip.isBase)
        selectVariant(std::nullopt, true);
    else
        selectVariant(m_detail->qualityVariants()->at(chip.variantIndex), true);
}

void ChannelDetailController::selectVariant(std::optional<QualityVariant> variant, bool persistPreference)
{
    if (persistPreference && m_container)
        m_container->read(tokenStorageProvider)->savePreferredQuality(variant ? std::optional<QString>(variant->quality()) : std::optional<QString>());
    m_selectedVariant = std::move(variant);
    m_seasonFromProgressApplied = false;
    update();
}

void ChannelDetailController::selectSeason(int season)
{
    if (!std::count(m_seasonNumbers.begin(), m_seasonNumbers.end(), qint64(season)))
        return;
    m_selectedSeason = season;
    // The user's choice stands: the progress no longer picks the season.
    m_seasonFromProgressApplied = true;
    update();
}

void ChannelDetailController::retry()
{
    if (m_container && !m_channelId.isEmpty())
        m_container->invalidate(channelDetailProvider(m_channelId));
}

void ChannelDetailController::refresh()
{
    if (!m_container || m_channelId.isEmpty())
        return;
    m_container->invalidate(channelDetailProvider(m_channelId));
    m_container->invalidate(episodesProvider(m_channelId));
    m_container->invalidate(creditsProvider(m_channelId));
}

void ChannelDetailController::play()
{
    if (!m_detail || !m_container || !m_playEnabled)
        return;
    const Channel& title = m_detail->channel();
    if (m_playKind == PlaySeries && m_seriesTarget) {
        // The chain of the whole series goes as one map of its own store.
        const auto store = ArgumentStore::create();
        ArgumentMap* map = play::seriesArguments(*store, m_seriesSeasons, shown().channelId, *m_seriesTarget);
        m_container->read(routerProvider)->push(routes::player(*map));
    } else if (m_playKind == PlayPlaylist) {
        const Channel& episode = m_playlist.at(m_playlistTarget.index);
        openPlayer({episode.streamUrl(), episode.localizedTitle(m_languageCode), episode.id(), {}, {}, {}});
    } else if (m_playKind == PlayTitle) {
        const Shown now = shown();
        openPlayer({now.streamUrl, title.localizedTitle(m_languageCode), now.channelId, {}, {}, {}});
    }
}

void ChannelDetailController::playEpisode(int index)
{
    if (!m_detail || index < 0 || index >= m_seasonEpisodes.size())
        return;
    const Channel& episode = m_seasonEpisodes.at(index);
    openPlayer({episode.streamUrl(), episode.localizedTitle(m_languageCode), episode.id(), {}, {}, {}});
}

void ChannelDetailController::goBack()
{
    if (m_container)
        m_container->read(routerProvider)->pop();
}

void ChannelDetailController::openPlayer(stream::PlayRequest request)
{
    if (request.streamUrl.isEmpty() || !m_container)
        return;
    const Channel& title = m_detail->channel();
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

QString ChannelDetailController::type() const { return m_detail ? m_detail->channel().type() : QString(); }

QString ChannelDetailController::title() const { return m_detail ? m_detail->channel().localizedTitle(m_languageCode) : QString(); }

QString ChannelDetailController::backdropUrl() const
{
    return m_detail ? m_detail->channel().localizedBackdropImage(m_languageCode).value_or(QString()) : QString();
}

QString ChannelDetailController::year() const
{
    return m_detail && m_detail->channel().tmdbYear() ? QString::number(*m_detail->channel().tmdbYear()) : QString();
}

QString ChannelDetailController::certification() const
{
    return m_detail ? m_detail->channel().tmdbCertification().value_or(QString()) : QString();
}

QString ChannelDetailController::runtime() const { return m_detail ? m_detail->channel().formattedRuntime().value_or(QString()) : QString(); }

QString ChannelDetailController::rating() const
{
    if (!m_detail)
        return {};
    const Channel& c = m_detail->channel();
    if (c.tmdbRating())
        return QString::number(*c.tmdbRating(), 'f', 1) + QStringLiteral(" /10");
    return c.ratingValue().value_or(QString());
}

QStringList ChannelDetailController::genres() const { return m_detail ? m_detail->channel().localizedGenreNames(m_languageCode) : QStringList(); }

QString ChannelDetailController::synopsis() const
{
    return m_detail ? m_detail->channel().localizedDescription(m_languageCode).value_or(QString()) : QString();
}

bool ChannelDetailController::matched() const { return m_detail && m_detail->channel().tmdbId().has_value(); }

QVariantList ChannelDetailController::qualityChips() const
{
    QVariantList out;
    const QString selected = m_selectedVariant ? m_selectedVariant->channelId() : QString();
    for (const auto& chip : m_chips)
        out << QVariantMap{{QStringLiteral("text"), chip.text},
                           {QStringLiteral("base"), chip.isBase},
                           {QStringLiteral("selected"), chip.isBase ? !m_selectedVariant : chip.channelId == selected}};
    return out;
}

QVariantList ChannelDetailController::seasonNumbers() const { return toVariant(m_seasonNumbers).toList(); }

QStringList ChannelDetailController::ownEpisodeIds() const
{
    QStringList ids;
    if (m_detail && m_detail->episodes())
        for (const Channel& e : play::orderedEpisodes(*m_detail->episodes()))
            ids << e.id();
    return ids;
}

QString ChannelDetailController::shownChannelId() const
{
    if (!m_detail)
        return {};
    return m_selectedVariant ? m_selectedVariant->channelId() : m_detail->channel().id();
}

QVariantList ChannelDetailController::seasonEpisodes() const { return toVariant(m_seasonEpisodes).toList(); }

}  // namespace velto
