/*
 * Works out what the play button shows and which signal a press sends out. Each update() clears
 * the shown state, hands over to one of three branches by the shape of the stream, and emits
 * changed once at the end, whichever way the branch returned. The branch stores its target, and
 * play() works from that stored state alone, so a press opens what the label last promised without
 * reading the container again.
 */
#include "features/detail/PlayButtonController.h"

#include "features/catalogue/EpisodesProvider.h"
#include "features/library/WatchHistoryProvider.h"
#include "nav/ArgumentMap.h"
#include "state/Container.h"

namespace velto {

PlayButtonController::PlayButtonController(QObject* parent) : QObject(parent) {}

void PlayButtonController::update(Container& container, const Channel& title, const ShownStream& shown)
{
    // The series id, its seasons and the playlist target are not cleared: play() reads them only
    // under a kind whose branch has just set them.
    m_resumes = false;
    m_enabled = false;
    m_label.clear();
    m_seriesTarget.reset();
    m_playlist.clear();
    if (shown.xtreamSeries)
        updateSeries(container, shown);
    else if (title.type() == QLatin1String("series"))
        updatePlaylist(container, shown);
    else
        updateTitle(container, shown);
    emit changed();
}

void PlayButtonController::updateSeries(Container& container, const ShownStream& shown)
{
    // The early returns here rely on update() having set m_enabled to false, which keeps a spinner
    // or hidden button from playing.
    if (shown.variantLoading) {
        m_kind = Spinner;
        return;
    }
    const auto seasons = container.read(episodesProvider(shown.channelId));
    if (!seasons.hasValue()) {
        m_kind = Spinner;
        return;
    }
    m_seriesId = shown.channelId;
    m_seriesSeasons = seasons.value();
    // Marks or progress without a value count as none instead of holding the spinner, so the
    // target may move on a later update.
    const auto watched = container.read(watchedEpisodesProvider(shown.channelId));
    const auto progress = container.read(channelProgressProvider(shown.channelId));
    m_seriesTarget = play::seriesTarget(m_seriesSeasons, watched.hasValue() ? watched.value() : QSet<QString>(),
                                        progress.hasValue() ? std::optional<ChannelProgress>(progress.value()) : std::optional<ChannelProgress>());
    if (!m_seriesTarget) {
        m_kind = Hidden;
        return;
    }
    m_kind = Series;
    m_label = m_seriesTarget->label();
    m_resumes = m_seriesTarget->resumes;
    m_enabled = !m_seriesTarget->streamUrl.isEmpty();
}

void PlayButtonController::updatePlaylist(Container& container, const ShownStream& shown)
{
    m_playlist = shown.playlist;
    if (m_playlist.isEmpty()) {
        m_kind = Hidden;
        return;
    }
    const auto progress = container.read(batchProgressProvider(shown.batchKey));
    m_playlistTarget = play::playlistTarget(m_playlist, progress.hasValue() ? progress.value() : BatchProgressMap());
    // The index is in range: for a list that is not empty, playlistTarget() returns a place in it.
    const Channel& episode = m_playlist.at(m_playlistTarget.index);
    m_kind = Playlist;
    m_label = play::playlistLabel(episode, m_playlistTarget);
    m_resumes = m_playlistTarget.resumes;
    m_enabled = !episode.streamUrl().isEmpty();
}

void PlayButtonController::updateTitle(Container& container, const ShownStream& shown)
{
    const auto progress = container.read(channelProgressProvider(shown.channelId));
    const std::optional<ChannelProgress> known = progress.hasValue() ? std::optional<ChannelProgress>(progress.value()) : std::optional<ChannelProgress>();
    m_kind = Title;
    m_resumes = play::resumes(known);
    // known may be dereferenced because play::resumes() is true only when it holds a value; 125
    // seconds played gives "2min 05s".
    m_label = m_resumes ? play::formatResumeTime(known->progressSeconds()) : QStringLiteral("Play");
    m_enabled = !shown.streamUrl.isEmpty();
}

void PlayButtonController::play()
{
    if (!m_enabled)
        return;
    if (m_kind == Series && m_seriesTarget) {
        // The chain of the whole series goes as one map of its own store.
        const auto store = ArgumentStore::create();
        emit chainChosen(play::seriesArguments(*store, m_seriesSeasons, m_seriesId, *m_seriesTarget));
    } else if (m_kind == Playlist) {
        emit episodeChosen(m_playlist.at(m_playlistTarget.index));
    } else if (m_kind == Title) {
        emit shownStreamChosen();
    }
}

}  // namespace velto
