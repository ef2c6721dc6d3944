/*
 * Drives the visibility of the player overlay with a single-shot timer and turns keys, buttons and
 * picker rows into calls on the host or the player. Player signals and user actions restart the
 * timer, and when it fires the conditions are checked again before anything hides. Actions are
 * gated by isOpen(), so a missing, deleted or closed host makes them do nothing. Pickers are built
 * as sections but stored as one flat list, whose running index links the rows given to the view
 * with choosePickerItem(). Asynchronous calls run unawaited through ignoreFailure().
 */
#include "features/player/controls/PlayerControlsController.h"

#include "l10n/Localization.h"
#include "storage/TokenStorage.h"

#include <QDebug>
#include <QQmlEngine>

namespace velto {

const Provider<PlayerControlsTimings> playerControlsTimingsProvider(QStringLiteral("playerControlsTimingsProvider"),
                                                                    [](Ref) { return PlayerControlsTimings{}; });

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kKeySeek = seconds(10);

// Player calls and preference writes are not awaited; a failure is only logged.
QCoro::Task<> ignoreFailure(QCoro::Task<> task, QString what)
{
    // The task is a by-value parameter, so the coroutine frame owns it while suspended and callers
    // may drop the returned task. An exception of the task surfaces at the co_await, which is why
    // that sits inside the try.
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Player]" << what << "failed:" << e.what();
    }
}

bool isPseudoTrack(const QString& id)
{
    // Both pickers' track lists skip these ids: they name a mode and not a real track, and the
    // subtitle section adds its own off row.
    return id == QLatin1String(kAutoTrackId) || id == QLatin1String(kNoTrackId);
}

// The title, else the language, else the id.
template <class Track>
QString trackLabel(const Track& track)
{
    // Trimming serves the blank test alone; a title that passes is returned with its spaces. A
    // title of two spaces therefore falls through to the language.
    if (track.title() && !track.title()->trimmed().isEmpty())
        return *track.title();
    if (track.language() && !track.language()->trimmed().isEmpty())
        return *track.language();
    return track.id();
}

}  // namespace

PlayerControlsController::PlayerControlsController(QObject* parent) : QObject(parent)
{
    // A single-shot QTimer is already inactive when timeout is emitted, so onHideTimer() can
    // announce the change of hideTimerActive at once.
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &PlayerControlsController::onHideTimer);
}

PlayerControlsController::~PlayerControlsController() = default;

void PlayerControlsController::componentComplete()
{
    // Read before the first possible timer start below. Without a container the default or the
    // value from setTimings() stays.
    if (Container* container = Container::of(this))
        m_timings = container->read(playerControlsTimingsProvider);
    // The page opens with the overlay shown; it starts hiding once playback runs.
    showControlsAndResetTimer();
}

void PlayerControlsController::setHost(QObject* host)
{
    if (host == m_hostObject)
        return;
    m_hostObject = host;
    // An object without the interface leaves m_host null; isOpen() is then false and the actions
    // do nothing. m_host is a raw pointer, so it must be read through host(), which first checks
    // that the object is still alive.
    m_host = qobject_cast<PlayerControlsHost*>(host);
    if (host && !m_host)
        qWarning() << "[Player] the controls' host does not implement PlayerControlsHost:" << host;
    emit hostChanged();
}

void PlayerControlsController::setPlayer(UnifiedPlayer* player)
{
    if (player == m_player)
        return;
    // Without this, a replaced player that still lives would go on moving the overlay through its
    // signals.
    for (const auto& c : std::as_const(m_playerConnections))
        disconnect(c);
    m_playerConnections.clear();
    m_player = player;
    if (player) {
        m_playerConnections = {
            connect(player, &UnifiedPlayer::playingStream, this, &PlayerControlsController::onPlaying),
            connect(player, &UnifiedPlayer::bufferingStream, this, &PlayerControlsController::onBuffering),
        };
    }
    emit playerChanged();
}

// --- showing and hiding ---

void PlayerControlsController::setShowControls(bool show)
{
    if (show == m_showControls)
        return;
    m_showControls = show;
    emit showControlsChanged();
}

void PlayerControlsController::cancelHideTimer()
{
    if (!m_hideTimer.isActive())
        return;
    m_hideTimer.stop();
    emit hideTimerActiveChanged();
}

void PlayerControlsController::startHideTimer()
{
    // A new timer always replaces the pending one.
    m_hideTimer.start(m_timings.hide);
    emit hideTimerActiveChanged();
}

void PlayerControlsController::onHideTimer()
{
    // Announced before the checks, because the timer has stopped even if the overlay stays.
    emit hideTimerActiveChanged();
    // The state may have changed since the timer started, so it is tested again here. The timer is
    // not rearmed when the overlay stays; a later playing signal, the end of buffering or a user
    // action does that.
    if (!isOpen() || !isPlaying() || isBuffering() || host()->isNextEpisodePopupVisible())
        return;
    setShowControls(false);
}

void PlayerControlsController::showControlsAndResetTimer()
{
    // Unlike isOpen(), this lets the overlay show while no host is set, as can be the case when
    // componentComplete() calls it.
    if (host() && host()->isClosed())
        return;
    setShowControls(true);
    if (isPlaying() && !isBuffering())
        startHideTimer();
}

void PlayerControlsController::toggleControls()
{
    // Stopped before the open check, so a pending timer ends on a closed page too.
    cancelHideTimer();
    if (!isOpen())
        return;
    setShowControls(!m_showControls);
    // Tests the state after the flip: an overlay just hidden needs no timer, and one shown while
    // paused or buffering stays until playback runs.
    if (m_showControls && isPlaying() && !isBuffering())
        startHideTimer();
}

void PlayerControlsController::onPlaying(bool playing)
{
    // A hidden overlay stays hidden when playback resumes; a visible one gets a full new delay.
    if (playing && m_showControls && isOpen())
        startHideTimer();
}

void PlayerControlsController::onBuffering(bool buffering)
{
    if (!isOpen())
        return;
    if (buffering) {
        // On-demand buffering brings the overlay up, live buffering does not. A timer already
        // pending may keep running, since onHideTimer() refuses to hide during buffering.
        if (!isLive() && !m_showControls)
            setShowControls(true);
    } else if (isPlaying() && m_showControls) {
        startHideTimer();
    }
}

// --- actions ---

void PlayerControlsController::seekHost(Duration target)
{
    ignoreFailure(host()->seekToPosition(target), QStringLiteral("seek"));
}

void PlayerControlsController::seekRelative(int seconds)
{
    if (!isOpen() || isLive())
        return;
    // The target is clamped to the playable range: at 4 s a step of -10 gives -6 s and becomes 0,
    // and at 55 s of a 60 s item a step of +10 gives 65 s and becomes 60 s. A length of zero means
    // unknown, so the upper limit is then skipped.
    Duration target = host()->effectivePosition() + std::chrono::seconds(seconds);
    if (target < Duration::zero())
        target = Duration::zero();
    const Duration length = host()->effectiveDuration();
    if (length > Duration::zero() && length < target)
        target = length;
    seekHost(target);
    showControlsAndResetTimer();
}

void PlayerControlsController::togglePlayback()
{
    if (!isOpen())
        return;
    host()->togglePlayback();
    showControlsAndResetTimer();
}

void PlayerControlsController::seekTo(qint64 positionMs)
{
    if (!isOpen())
        return;
    // Only the lower bound is applied here; the host's seekToPosition() is declared to keep the
    // target within the length.
    seekHost(milliseconds(std::max<qint64>(0, positionMs)));
    // Started even while paused, which is harmless to the overlay because onHideTimer() checks for
    // playback before hiding.
    startHideTimer();
}

bool PlayerControlsController::handleKey(int key, bool autoRepeat)
{
    // With the overlay visible the key is reported as unhandled, so these shortcuts apply to the
    // hidden state alone.
    if (autoRepeat || m_showControls || !isOpen())
        return false;
    switch (key) {
    case Qt::Key_Left:
        // On a live stream the arrow does nothing but still counts as handled. The seek itself
        // leaves the overlay hidden, unlike seekRelative().
        if (!isLive()) {
            const Duration target = host()->effectivePosition() - kKeySeek;
            seekHost(std::max(target, Duration::zero()));
        }
        return true;
    case Qt::Key_Right:
        if (!isLive()) {
            Duration target = host()->effectivePosition() + kKeySeek;
            const Duration length = host()->effectiveDuration();
            // As in seekRelative(), a zero length is unknown and must not act as a limit, or each
            // forward step would jump to 0.
            if (length > Duration::zero() && target > length)
                target = length;
            seekHost(target);
        }
        return true;
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_MediaTogglePlayPause:
        host()->togglePlayback();
        showControlsAndResetTimer();
        emit focusRequested();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        // handleKey() gets this far only with the overlay hidden, so there is nothing to close
        // first and the page is left at once.
        host()->exit();
        return true;
    default:
        // Any other key just wakes the overlay and is consumed, so its usual effect does not
        // happen on that press.
        showControlsAndResetTimer();
        emit focusRequested();
        return true;
    }
}

void PlayerControlsController::backRequested()
{
    if (!isOpen())
        return;
    if (m_showControls) {
        // The timer is stopped along with hiding, so it cannot fire later for an overlay that is
        // already gone.
        cancelHideTimer();
        setShowControls(false);
        return;
    }
    host()->exit();
}

void PlayerControlsController::exit()
{
    if (isOpen())
        host()->exit();
}

void PlayerControlsController::playNextEpisode()
{
    if (isOpen())
        host()->navigateToNextEpisode(false);
}

void PlayerControlsController::playNow()
{
    if (isOpen())
        host()->navigateToNextEpisode(true);
}

void PlayerControlsController::cancelAutoPlay()
{
    if (isOpen())
        host()->cancelAutoPlay();
}

// --- the speed pill and the pickers ---

QString PlayerControlsController::formatDuration(qint64 ms)
{
    // Negative input counts as 0 and fractions of a second are cut off, so 59999 ms gives 00:59.
    // For 3725000 ms the total is 3725 s, split into 1 h, 2 min and 5 s, which gives 1:02:05.
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 secs = total % 60;
    const QString mmss = QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
    return hours >= 1 ? QStringLiteral("%1:%2").arg(hours).arg(mmss) : mmss;
}

QString PlayerControlsController::formatRate(double rate)
{
    // Starts from six decimals and strips zeros while more than one decimal is left: 0.750000
    // stops at 0.75 because it ends in 5, and 2.000000 stops at 2.0 because of the position test.
    QString text = QString::number(rate, 'f', 6);
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 2)
        text.chop(1);
    return text;
}

QString PlayerControlsController::speedLabel() const
{
    // Exact comparison works because the speed is either the initial 1.0 or a value taken
    // unchanged from kSpeeds.
    if (m_playbackSpeed == 1.0)
        return pageLocalizations().controlsPlaybackSpeed();
    return formatRate(m_playbackSpeed) + QLatin1Char('x');
}

void PlayerControlsController::setPlaybackSpeed(double speed)
{
    if (speed == m_playbackSpeed)
        return;
    m_playbackSpeed = speed;
    emit playbackSpeedChanged();
}

void PlayerControlsController::openPicker(PickerKind kind, QString title, QList<PickerSection> sections, int focusIndex)
{
    m_picker = kind;
    m_pickerTitle = std::move(title);
    m_pickerItems.clear();
    m_sections.clear();
    // Flattens the rows into m_pickerItems and keeps a header and a count for each section. The
    // count must be taken before the rows are moved out.
    for (auto& section : sections) {
        m_sections.append({section.header, int(section.items.size())});
        m_pickerItems.append(std::move(section.items));
    }
    m_pickerFocusIndex = focusIndex;
    // One signal covers the picker properties, so it comes after every field is set and the view
    // never reads a half-built picker. Closing uses the same path with kind None and no sections.
    emit pickerChanged();
}

QVariantList PlayerControlsController::pickerSections() const
{
    QVariantList out;
    // The index runs on across sections: with two audio rows, the first subtitle row has index 2.
    // The counts in m_sections add up to the size of m_pickerItems, which keeps the access below
    // in range.
    int index = 0;
    for (const auto& [header, count] : m_sections) {
        QVariantList rows;
        for (int i = 0; i < count; ++i, ++index) {
            const TrackPickerItem& item = m_pickerItems[index];
            rows.append(QVariantMap{{QStringLiteral("icon"), item.icon},
                                    {QStringLiteral("label"), item.label},
                                    {QStringLiteral("selected"), item.selected},
                                    {QStringLiteral("index"), index}});
        }
        out.append(QVariantMap{{QStringLiteral("header"), header}, {QStringLiteral("items"), rows}});
    }
    return out;
}

void PlayerControlsController::showSpeedPicker()
{
    if (!isOpen())
        return;
    cancelHideTimer();
    const AppLocalizations t = pageLocalizations();
    // The row actions are stored callbacks, so they hold a guarded pointer and do nothing once the
    // controller is gone.
    QPointer<PlayerControlsController> self(this);
    PickerSection rows;
    int focus = -1;
    for (double speed : kSpeeds) {
        const bool selected = speed == m_playbackSpeed;
        // The size before the append is the index this row is about to get.
        if (selected)
            focus = int(rows.items.size());
        rows.items.append({QStringLiteral("speed"), speed == 1.0 ? t.controlsSpeedNormal() : formatRate(speed) + QLatin1Char('x'), selected,
                           [self, speed] {
                               if (!self)
                                   return;
                               // The speed is recorded below even without a usable player, so the
                               // pill shows the choice; a failed setRate() does not undo it
                               // either.
                               if (self->usablePlayer())
                                   ignoreFailure(self->m_player->setRate(speed), QStringLiteral("speed"));
                               self->setPlaybackSpeed(speed);
                           }});
    }
    openPicker(PickerKind::Speed, t.controlsPlaybackSpeed(), {rows}, focus);
}

void PlayerControlsController::showAudioAndSubtitlePicker()
{
    if (!isOpen())
        return;
    cancelHideTimer();
    const AppLocalizations t = pageLocalizations();
    QPointer<PlayerControlsController> self(this);
    // Where the chosen languages are kept; none outside a container.
    Container* container = Container::of(this);
    // The row actions capture this shared pointer, so the storage outlives the picker's
    // construction. When it is null the track still changes but no language is saved.
    const std::shared_ptr<TokenStorage> storage = container ? container->read(tokenStorageProvider) : nullptr;
    // Without a usable player the track lists come from a default UnifiedTracks, and the actions
    // check the player again when they run.
    const UnifiedTracks tracks = usablePlayer() ? m_player->tracks() : UnifiedTracks();
    const UnifiedActiveTrack active = usablePlayer() ? m_player->activeTrack() : UnifiedActiveTrack();

    PickerSection audio{t.controlsAudioHeader(), {}};
    int audioFocus = -1;
    for (const UnifiedAudioTrack& track : tracks.audio()) {
        if (isPseudoTrack(track.id()))
            continue;
        const bool selected = track.id() == active.audio().id();
        if (selected)
            audioFocus = int(audio.items.size());
        audio.items.append({QStringLiteral("audiotrack"), trackLabel(track), selected, [self, track, storage] {
                                if (!self)
                                    return;
                                if (self->usablePlayer())
                                    ignoreFailure(self->m_player->setAudioTrack(track), QStringLiteral("audio track"));
                                // A track without a language leaves the saved preference as it
                                // was.
                                if (storage && track.language() && !track.language()->isEmpty())
                                    ignoreFailure(storage->saveAudioLanguage(*track.language()), QStringLiteral("saving the audio language"));
                            }});
    }

    PickerSection subtitles{t.controlsSubtitlesHeader(), {}};
    int subtitleFocus = -1;
    const bool subtitlesOff = active.subtitle().id() == QLatin1String(kNoTrackId);
    // The off row is appended first, so its index in the section is 0 and real subtitle tracks
    // start at 1.
    if (subtitlesOff)
        subtitleFocus = 0;
    subtitles.items.append({QStringLiteral("subtitles_off"), t.controlsSubtitlesOff(), subtitlesOff, [self, storage] {
                                if (!self)
                                    return;
                                if (self->usablePlayer())
                                    ignoreFailure(self->m_player->setSubtitleTrack(UnifiedSubtitleTrack::off()), QStringLiteral("subtitles off"));
                                // Turning subtitles off is stored as the no-track id in place of a
                                // language, which keeps that choice apart from having saved
                                // nothing.
                                if (storage)
                                    ignoreFailure(storage->saveSubtitleLanguage(QString::fromLatin1(kNoTrackId)),
                                                  QStringLiteral("saving the subtitle language"));
                            }});
    for (const UnifiedSubtitleTrack& track : tracks.subtitle()) {
        if (isPseudoTrack(track.id()))
            continue;
        const bool selected = track.id() == active.subtitle().id();
        if (selected)
            subtitleFocus = int(subtitles.items.size());
        subtitles.items.append({QStringLiteral("subtitles"), trackLabel(track), selected, [self, track, storage] {
                                    if (!self)
                                        return;
                                    if (self->usablePlayer())
                                        ignoreFailure(self->m_player->setSubtitleTrack(track), QStringLiteral("subtitle track"));
                                    if (storage && track.language() && !track.language()->isEmpty())
                                        ignoreFailure(storage->saveSubtitleLanguage(*track.language()),
                                                      QStringLiteral("saving the subtitle language"));
                                }});
    }

    // The selected audio row takes the focus; a subtitle row only when there is no audio row.
    QList<PickerSection> sections;
    // The focus is an index into the flat list. Audio rows come first, so their section index fits
    // as it is; a subtitle index fits only when the audio section is left out. If no row is
    // selected, for instance because the active audio id is a pseudo track, row 0 takes the focus.
    int focus = -1;
    if (!audio.items.isEmpty()) {
        focus = audioFocus >= 0 ? audioFocus : 0;
        sections.append(std::move(audio));
    } else {
        focus = subtitleFocus >= 0 ? subtitleFocus : 0;
    }
    sections.append(std::move(subtitles));
    openPicker(PickerKind::Tracks, t.controlsAudioSubtitles(), std::move(sections), focus);
}

void PlayerControlsController::choosePickerItem(int index)
{
    if (m_picker == PickerKind::None || index < 0 || index >= m_pickerItems.size())
        return;
    // Copied out because openPicker() clears m_pickerItems, which would destroy the function
    // before it runs.
    const auto action = m_pickerItems[index].onSelect;
    openPicker(PickerKind::None, {}, {}, -1);
    // On a closed page the picker still closes, but the chosen action is dropped.
    if (!isOpen())
        return;
    if (action)
        action();
    startHideTimer();
}

void PlayerControlsController::dismissPicker()
{
    // The check avoids a pickerChanged signal when no picker is open.
    if (m_picker != PickerKind::None)
        openPicker(PickerKind::None, {}, {}, -1);
}

}  // namespace velto
