/*
 * Runs the live-TV page from its opening to its close. start() takes the channels and position
 * from the container, registers the channel and then creates its playback; later switches go
 * through the zapper, which calls back into performChannelSwitch. Registration is asynchronous, so
 * the coroutines check after each wait whether the page is still there and still wants the result.
 * m_exiting marks a way out in progress, m_stopped a page with nothing left to play, and m_closed
 * the final state; between them they gate keys, switches and overlays.
 */
#include "features/livetv/LiveTvPlayerController.h"

#include "base/Errors.h"
#include "l10n/Localization.h"
#include "nav/LiveTvState.h"
#include "nav/Routes.h"
#include "platform/AppLifecycleTracker.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QTimer>
#include <algorithm>

namespace velto {

// The parts begin with default timings, since no container can be read yet; start() puts in the
// configured ones.
LiveTvPlayerController::LiveTvPlayerController(QObject* parent)
    : QObject(parent), m_overlays(LiveTvTimings{}.banner), m_numberEntry(LiveTvTimings{}.digitCommit),
      m_zapper(
          LiveTvTimings{}, [this] { return m_currentIndex; }, [this] { return channelCount(); },
          [this](int target) { return performChannelSwitch(target); })
{
    connect(&m_zapper, &ChannelZapper::switchingChanged, this, &LiveTvPlayerController::onSwitchingChanged);
    connect(&m_numberEntry, &ChannelNumberEntry::committed, this, &LiveTvPlayerController::onNumberTyped);
}

LiveTvPlayerController::~LiveTvPlayerController()
{
    // Covers a page destroyed while its route is still in the stack; after an earlier close this
    // does nothing.
    close();
}

void LiveTvPlayerController::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    emit routeChanged();
    // The route and the container can arrive in either order. Both setRoute and componentComplete
    // call start(), which acts once it has the two.
    start();
}

void LiveTvPlayerController::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
    // Before the opening there are no rows or facts to translate; start() will use the stored
    // code.
    if (!m_started || m_channels.isEmpty())
        return;
    m_channelList.setChannels(m_channels, m_currentIndex, m_languageCode);
    m_channelFacts = LiveChannelFacts::of(m_channels[m_currentIndex], m_languageCode);
    emit channelFactsChanged();
}

void LiveTvPlayerController::componentComplete()
{
    m_container = Container::of(this);
    start();
}

QString LiveTvPlayerController::currentStreamUrl() const
{
    // Only the URL differs when the registry names another source; the channel's other data still
    // comes from the list.
    if (m_alternativeStreamUrl)
        return *m_alternativeStreamUrl;
    return m_channels.isEmpty() ? QString() : m_channels[m_currentIndex].streamUrl();
}

// --- opening ---

void LiveTvPlayerController::start()
{
    if (m_started || m_closed || !m_container || !m_route)
        return;
    m_started = true;
    m_router = m_container->read(routerProvider);
    m_timings = m_container->read(liveTvTimingsProvider);
    m_overlays.setBannerDuration(m_timings.banner);
    m_numberEntry.setCommitDelay(m_timings.digitCommit);
    m_zapper.setTimings(m_timings);

    AppLifecycleTracker::instance().setPlayerActive(true);
    // Remembered so that close() takes back the active mark exactly when it was set here.
    m_registeredActive = true;
    // The page is done with as soon as its route leaves the stack, whatever its view still shows.
    connect(m_router.get(), &Router::locationChanged, this, [this] {
        if (!routeInStack())
            close();
    });
    connect(m_route, &QObject::destroyed, this, [this] { close(); });

    // Read once: later writes are for the next opening.
    const LiveTvState state = m_container->read(liveTvStateProvider);
    m_channels = state.channels();
    // No registration is made on this path, so exitAsync has nothing to wait for and goes straight
    // to the pop.
    if (m_channels.isEmpty()) {
        // Nothing to play: the page shows once, then goes.
        QTimer::singleShot(0, this, [this] { exit(); });
        return;
    }
    // A stored position of 12 in a list of 5 becomes 4. The empty list has returned above, as it
    // would make the upper bound -1.
    m_currentIndex = std::clamp(state.currentIndex(), 0, channelCount() - 1);
    m_registration = std::make_unique<LiveTvRegistration>(*m_container, m_timings.stopLimit);
    m_channelList.setChannels(m_channels, m_currentIndex, m_languageCode);
    emit channelChanged();
    checkConcurrencyAndPlay();
    showBanner();
}

QCoro::Task<> LiveTvPlayerController::checkConcurrencyAndPlay()
{
    // The controller can be destroyed during the wait, so self is tested before any member is
    // touched.
    QPointer<LiveTvPlayerController> self(this);
    LiveTvRegistration::Outcome outcome;
    try {
        outcome = co_await m_registration->start(m_channels[m_currentIndex]);
    } catch (const std::exception&) {
        const QString reason = errorMessage(std::current_exception());
        if (self && !m_closed && !m_exiting) {
            qDebug().noquote() << "[LiveTv] no profile, nothing opened:" << reason;
            cannotStart(reason);
        }
        co_return;
    }
    if (!self || m_closed || m_exiting)
        co_return;
    if (outcome.refusal) {
        // Without a playback, this flag is what makes isLoading() false, so the spinner ends when
        // playbackChanged goes out.
        m_stopped = true;
        m_overlays.hideBanner();
        emit playbackChanged();
        emit streamBlocked(*outcome.refusal);
        co_return;
    }
    // Must be set before createPlayback, which gets its URL from currentStreamUrl().
    m_alternativeStreamUrl = outcome.alternativeStreamUrl;
    createPlayback();
}

bool LiveTvPlayerController::createPlayback()
{
    const Channel& channel = m_channels[m_currentIndex];
    std::unique_ptr<LivePlayback> playback;
    try {
        // Built in a local first: if the constructor throws, m_playback has not been touched.
        playback = std::make_unique<LivePlayback>(*m_container, currentStreamUrl(), channel.playerMediaInfo());
    } catch (const std::exception& e) {
        qDebug().noquote() << "[LiveTv] the media engine cannot start:" << e.what();
        cannotStart(QString::fromUtf8(e.what()));
        return false;
    }
    // Made during a switch: held until the switch has settled, like the one it replaces.
    playback->setHeld(m_zapper.isSwitching());
    // The next channel opens before the one it replaces goes.
    auto previous = std::exchange(m_playback, std::move(playback));
    m_playback->start();
    emit playbackChanged();
    // Goes only after playbackChanged, so listeners have been told of the new player before the
    // old one is discarded.
    LivePlayback::discard(std::move(previous));
    return true;
}

void LiveTvPlayerController::stopPlayback()
{
    m_stopped = true;
    m_overlays.closeChannelList();
    m_overlays.hideBanner();
    // The move leaves m_playback null, so listeners to playbackChanged find no player before the
    // old one is discarded.
    auto previous = std::move(m_playback);
    emit playbackChanged();
    LivePlayback::discard(std::move(previous));
}

void LiveTvPlayerController::cannotStart(const QString& reason)
{
    // Raised outside the page: the platform's language.
    ScaffoldMessenger::key().showSnackBar(contextlessLocalizations().playerCannotStart(reason));
    // Leaves without waiting for the registration to end; close() ends it once the route is off
    // the stack.
    leave();
}

// --- switching ---

void LiveTvPlayerController::switchToChannel(int index)
{
    if (!isLoading() && !m_stopped && !m_exiting && !m_closed)
        m_zapper.request(index);
}

// Returns true only when the target channel has its player. Until the registry accepts the target,
// m_currentIndex keeps naming the channel shown, so a refusal or an error needs no position
// restored.
QCoro::Task<bool> LiveTvPlayerController::performChannelSwitch(int target)
{
    QPointer<LiveTvPlayerController> self(this);
    // Tested after each wait. The self check comes first because the other members cannot be read
    // once the controller is gone.
    const auto leaving = [&] { return !self || m_closed || m_exiting || !m_playback; };
    if (leaving())
        co_return false;
    // The channel shown plays on meanwhile; its registration ends first.
    co_await m_registration->stop();
    if (leaving())
        co_return false;

    LiveTvRegistration::Outcome outcome;
    try {
        outcome = co_await m_registration->start(m_channels[target]);
    } catch (const std::exception&) {
        const QString reason = errorMessage(std::current_exception());
        if (leaving())
            co_return false;
        qDebug().noquote() << "[LiveTv] the next channel was not registered:" << reason;
        ScaffoldMessenger::key().showSnackBar(contextlessLocalizations().playerCannotStart(reason));
        co_return false;
    }
    if (leaving())
        co_return false;

    if (outcome.refusal) {
        ScaffoldMessenger::key().showSnackBar(*outcome.refusal);
        // The channel shown takes its registration back before anything else happens.
        LiveTvRegistration::Outcome again;
        // If this throws, `again` holds no refusal and the channel shown keeps playing.
        try {
            again = co_await m_registration->start(m_channels[m_currentIndex]);
        } catch (const std::exception& e) {
            qDebug().noquote() << "[LiveTv] the channel shown was not registered again, playing unregistered:" << e.what();
        }
        if (leaving())
            co_return false;
        if (again.refusal) {
            // Nothing may play any more: the dialog tells why, then the page goes.
            stopPlayback();
            emit streamBlocked(*again.refusal);
        }
        co_return false;
    }

    // Moved before the steps below, since createPlayback, showBanner and the listeners to
    // channelChanged all read the current index.
    m_currentIndex = target;
    m_channelList.setCurrentIndex(target);
    emit channelChanged();
    // Keeps the stored position in step for a later opening; this page does not read it again.
    m_container->notifier(liveTvStateProvider).updateIndex(target);
    m_alternativeStreamUrl = outcome.alternativeStreamUrl;
    if (!createPlayback())
        co_return false;
    // Asked for before the list closes: opening the list clears the banner flag, closing it does
    // not, so the banner appears as the list goes.
    showBanner();
    m_overlays.closeChannelList();
    co_return true;
}

void LiveTvPlayerController::onSwitchingChanged()
{
    // Applies the hold to the existing player as a switch begins and lifts it at the end;
    // createPlayback covers a player made in between.
    if (m_playback)
        m_playback->setHeld(m_zapper.isSwitching());
    emit switchingChanged();
}

// Typed numbers count from 1 and positions from 0, so 7 asks for position 6.
void LiveTvPlayerController::onNumberTyped(int number)
{
    // A number that names no channel only showed the banner.
    if (number >= 1 && number <= channelCount())
        switchToChannel(number - 1);
}

// --- keys and overlays ---

bool LiveTvPlayerController::handleKey(int key, bool autoRepeat)
{
    // While the first registration is on the way the page has no keys of its own.
    if (isLoading() || m_closed)
        return false;
    // Keys are used up without effect while the page is leaving or has stopped.
    if (m_exiting || m_stopped)
        return true;
    const bool back = key == Qt::Key_Escape || key == Qt::Key_Back;
    if (m_overlays.isChannelListOpen()) {
        // Holding Back closes the list once. The repeats that follow find it closed and end at the
        // autoRepeat test below, so they neither hide the banner nor leave the page.
        if (back) {
            if (!autoRepeat)
                toggleChannelList();
            return true;
        }
        // The list has the rest; at its ends the arrows stay in it.
        return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    }
    // A held key acts once.
    if (autoRepeat)
        return true;
    if (const auto digit = ChannelNumberEntry::digitOfKey(key)) {
        m_numberEntry.addDigit(*digit);
        showBanner();
        return true;
    }
    // Up and Down wrap around: with 10 channels, Up from position 0 asks for 9 and Down from 9
    // asks for 0.
    const int last = channelCount() - 1;
    switch (key) {
    case Qt::Key_Up:
        // From the channel shown: presses before the switch starts all ask for the same neighbour.
        switchToChannel(m_currentIndex == 0 ? last : m_currentIndex - 1);
        return true;
    case Qt::Key_Down:
        switchToChannel(m_currentIndex == last ? 0 : m_currentIndex + 1);
        return true;
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        toggleChannelList();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        // The list is closed at this point, so a banner that was asked for is also visible; the
        // first Back hides it and the next one leaves.
        if (m_overlays.isBannerShown())
            m_overlays.hideBanner();
        else
            exit();
        return true;
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_Space:
        // m_playback is set here, because the loading and stopped cases have returned above.
        m_playback->togglePause();
        return true;
    default:
        // Other keys bring up the banner but do not prolong one already shown.
        if (!m_overlays.isBannerShown())
            showBanner();
        return true;
    }
}

void LiveTvPlayerController::toggleChannelList()
{
    if (!isLoading() && !m_stopped && !m_exiting && !m_closed)
        m_overlays.toggleChannelList();
}

void LiveTvPlayerController::showBanner()
{
    // The programme's progress moves on: the facts are taken anew each time.
    const LiveChannelFacts facts = LiveChannelFacts::of(m_channels[m_currentIndex], m_languageCode);
    // Unchanged facts raise no signal, though the banner's time still starts again.
    if (!(facts == m_channelFacts)) {
        m_channelFacts = facts;
        emit channelFactsChanged();
    }
    m_overlays.showBanner();
}

// Follows the same order as Back in handleKey, but also acts while the first registration is on
// the way.
void LiveTvPlayerController::backRequested()
{
    if (m_overlays.isChannelListOpen())
        m_overlays.toggleChannelList();
    else if (m_overlays.isBannerShown())
        m_overlays.hideBanner();
    else
        exit();
}

// --- leaving ---

void LiveTvPlayerController::exit()
{
    // The task is not awaited; the coroutine carries on by itself after this returns.
    exitAsync();
}

QCoro::Task<> LiveTvPlayerController::exitAsync()
{
    if (m_exiting || m_closed || !m_started)
        co_return;
    // Set before the wait, so a second request returns at once and a registration or switch still
    // in progress gives up when it resumes.
    m_exiting = true;
    m_zapper.close();
    m_numberEntry.close();
    if (m_playback)
        m_playback->setExiting();
    QPointer<LiveTvPlayerController> self(this);
    if (m_registration)
        co_await m_registration->stop();
    // If the page closed during the wait, its route needs no further pop.
    if (self && !m_closed)
        popRoute();
}

void LiveTvPlayerController::leave()
{
    if (!m_closed)
        popRoute();
}

bool LiveTvPlayerController::routeInStack() const
{
    return m_router && m_router->holds(m_route);
}

void LiveTvPlayerController::popRoute()
{
    if (m_router)
        m_router->popIfCurrent(m_route);
}

void LiveTvPlayerController::close()
{
    if (m_closed)
        return;
    // Set first, so that calls arriving during the steps below return at once and waiting
    // coroutines stop when they resume. The router, the route's destruction and the destructor can
    // all lead here.
    m_closed = true;
    m_zapper.close();
    m_overlays.close();
    m_numberEntry.close();
    if (m_registration)
        m_registration->close();
    if (m_registeredActive) {
        m_registeredActive = false;
        AppLifecycleTracker::instance().setPlayerActive(false);
    }
    // Kept (released) while the view may still bind to it.
    if (m_playback)
        m_playback->release();
    qDebug() << "[LiveTv] closed";
    emit closedChanged();
}

}  // namespace velto
