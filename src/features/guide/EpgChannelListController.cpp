/*
 * Keeps the guide list's focus (a row and a programme within it) and the time window shown, and
 * turns remote keys into changes of both. Vertical keys go through rowFocused, which announces the
 * row, asks for the scroll and may load more channels. Horizontal keys step through the row's
 * merged programmes and shift or reset the window. m_focusedProgramIndex is -1 while no programme
 * is picked. What is current or live is judged against m_now, which only updateWindow reads from
 * the clock.
 */
#include "features/guide/EpgChannelListController.h"

#include "base/Clock.h"

#include <algorithm>

namespace velto {

EpgChannelListController::EpgChannelListController(QObject* parent) : QObject(parent)
{
    // The first clock reading comes before anything else, since the getters and tick work from
    // m_now and m_windowStart.
    updateWindow();
    m_tickTimer.setInterval(kTickMs);
    connect(&m_tickTimer, &QTimer::timeout, this, &EpgChannelListController::tick);
    m_tickTimer.start();
    // Both handlers read m_focusedIndex when SelectHold fires, not when the key went down.
    connect(&m_hold, &SelectHold::held, this, [this] { emit quickActionsRequested(m_focusedIndex); });
    connect(&m_hold, &SelectHold::activated, this, [this] {
        if (m_guide)
            m_guide->openChannel(m_focusedIndex);
    });
    connect(&m_hold, &SelectHold::holdIntervalChanged, this, &EpgChannelListController::timingChanged);
}

void EpgChannelListController::setGuide(TvEpgGuideController* guide)
{
    if (m_guide == guide)
        return;
    if (m_guide)
        disconnect(m_guide, nullptr, this, nullptr);
    m_guide = guide;
    if (m_guide)
        connect(m_guide, &TvEpgGuideController::channelsReplaced, this, &EpgChannelListController::onChannelsReplaced);
    emit guideChanged();
    // Adopts the new guide's focused row, or row 0 without a guide.
    onChannelsReplaced(false);
}

void EpgChannelListController::setNowText(const QString& text)
{
    if (text == m_nowText)
        return;
    m_nowText = text;
    // The text is part of rulerLabels, which notifies through windowChanged.
    emit windowChanged();
}

void EpgChannelListController::setHoldInterval(int ms)
{
    // No timingChanged here: it follows from holdIntervalChanged, connected in the constructor.
    // The tick timer has no such link, so setTickInterval emits it itself.
    m_hold.setHoldInterval(ms);
}

void EpgChannelListController::setTickInterval(int ms)
{
    m_tickTimer.setInterval(ms);
    emit timingChanged();
}

bool EpgChannelListController::atLivePosition() const
{
    // Any forward shift puts the start past this half hour, which ends the live position and stops
    // tick from re-reading the clock.
    return m_windowStart <= epg::floorToHalfHour(m_now);
}

QStringList EpgChannelListController::rulerLabels() const
{
    return epg::rulerLabels(m_windowStart, windowEnd(), atLivePosition(), m_nowText);
}

double EpgChannelListController::nowFraction() const
{
    return epg::nowFraction(m_windowStart.toMSecsSinceEpoch(), windowEnd().toMSecsSinceEpoch(), nowMs()).value_or(-1);
}

void EpgChannelListController::updateWindow()
{
    m_now = clock::now().toLocalTime();
    m_windowStart = epg::floorToHalfHour(m_now);
    emit windowChanged();
}

void EpgChannelListController::tick()
{
    // Away from the live position the window stays where the user took it.
    if (atLivePosition())
        updateWindow();
}

void EpgChannelListController::shiftWindowForward()
{
    m_windowStart = m_windowStart.addMSecs(epg::kShiftMs);
    emit windowChanged();
}

void EpgChannelListController::resetToLive()
{
    // Works from the last clock reading; once live again, the next tick refreshes it.
    m_windowStart = epg::floorToHalfHour(m_now);
    emit windowChanged();
}

std::optional<Channel> EpgChannelListController::focusedChannel() const
{
    if (!m_guide || m_focusedIndex < 0 || m_focusedIndex >= m_guide->channelCount())
        return std::nullopt;
    return m_guide->channelList().at(m_focusedIndex);
}

void EpgChannelListController::notifyFocusedProgram()
{
    const auto channel = focusedChannel();
    if (!channel)
        return;
    const QList<EpgProgram> programs = epg::allProgramsFor(*channel);
    // Stays empty when the channel has no programmes. With no programme picked, the current one is
    // reported, or the first if none is on.
    std::optional<EpgProgram> program;
    if (m_focusedProgramIndex >= 0 && m_focusedProgramIndex < programs.size()) {
        program = programs.at(m_focusedProgramIndex);
    } else if (!programs.isEmpty()) {
        const int current = epg::currentProgramIndex(programs, nowMs());
        program = programs.at(current >= 0 ? current : 0);
    }
    m_guide->channelFocused(m_focusedIndex, *channel, program);
}

void EpgChannelListController::onChannelsReplaced(bool anotherEntry)
{
    const int count = m_guide ? m_guide->channelCount() : 0;
    // With no channels the upper bound is 0 rather than -1, which keeps the clamp's range valid;
    // focusedChannel then rejects index 0 by the count.
    const int index = std::clamp(m_guide ? m_guide->focusedChannelIndex() : 0, 0, std::max(count - 1, 0));
    const int old = m_focusedIndex;
    const int oldProgram = m_focusedProgramIndex;
    m_focusedIndex = index;
    if (anotherEntry) {
        m_focusedProgramIndex = -1;
        emit positionRequested(index);
    }
    // While the list has the focus, another row taking it (a shorter list, another entry) is a
    // row gaining the focus: at its live position, with the preview and the scroll following it.
    if (index != old && count > 0 && m_guide && m_guide->focusPanel() == TvEpgGuideController::Channels) {
        // m_focusedIndex already holds the new row, so rowFocused would see no change and keep the
        // old row's programme.
        m_focusedProgramIndex = -1;
        rowFocused(index);
        return;
    }
    if (index != old || m_focusedProgramIndex != oldProgram)
        emit focusChanged();
}

void EpgChannelListController::rowFocused(int index)
{
    if (!m_guide || index < 0 || index >= m_guide->channelCount())
        return;
    const int old = m_focusedIndex;
    m_focusedIndex = index;
    // The same row taking the focus again keeps its programme, yet the signals below still go out
    // so that preview and scroll follow.
    if (old != index)
        m_focusedProgramIndex = -1;
    emit focusChanged();
    notifyFocusedProgram();
    emit scrollRequested(index);
    // With 40 channels loaded, focusing row 35 or later asks for more. Favourites never do.
    if (m_guide->hasMore() && m_guide->selectedCategoryId() != QLatin1String(TvEpgGuideController::kFavoritesId) &&
        index >= m_guide->channelCount() - kLoadMoreRows)
        m_guide->loadMore();
}

bool EpgChannelListController::up()
{
    if (m_focusedIndex > 0)
        rowFocused(m_focusedIndex - 1);
    return true;
}

bool EpgChannelListController::down()
{
    if (m_guide && m_focusedIndex < m_guide->channelCount() - 1)
        rowFocused(m_focusedIndex + 1);
    return true;
}

bool EpgChannelListController::right()
{
    const auto channel = focusedChannel();
    if (!channel)
        return true;
    const QList<EpgProgram> programs = epg::allProgramsFor(*channel);
    if (programs.isEmpty()) {
        shiftWindowForward();
        return true;
    }
    int p = m_focusedProgramIndex;
    // An unpicked programme counts as the current one, so the first press lands on the one after
    // it: with programme 1 on now, -1 becomes 1 and then 2.
    if (p < 0) {
        const int current = epg::currentProgramIndex(programs, nowMs());
        p = current >= 0 ? current : 0;
        m_focusedProgramIndex = p;
    }
    if (p < programs.size() - 1) {
        m_focusedProgramIndex = p + 1;
        const EpgProgram& next = programs.at(m_focusedProgramIndex);
        const qint64 end = windowEnd().toMSecsSinceEpoch();
        // One step of 30 minutes, however far beyond the window the programme lies.
        if (next.startTime().toMSecsSinceEpoch() > end || next.endTime().toMSecsSinceEpoch() > end)
            shiftWindowForward();
        emit focusChanged();
        notifyFocusedProgram();
        return true;
    }
    // Already at the last programme, so only the window moves on. The index may just have turned
    // from -1 into a real one, hence the signal.
    emit focusChanged();
    shiftWindowForward();
    return true;
}

bool EpgChannelListController::left()
{
    const auto channel = focusedChannel();
    if (!channel || !m_guide)
        return true;
    const QList<EpgProgram> programs = epg::allProgramsFor(*channel);
    if (!programs.isEmpty()) {
        const int current = epg::currentProgramIndex(programs, nowMs());
        int p = m_focusedProgramIndex;
        // Steps back only through programmes after the current one. With 2 on now, 4 goes to 3,
        // and the next press drops to -1 and the live window instead of picking 2.
        if (p >= 0 && p > current) {
            --p;
            if (p > current) {
                m_focusedProgramIndex = p;
                emit focusChanged();
                notifyFocusedProgram();
                return true;
            }
            m_focusedProgramIndex = -1;
            resetToLive();
            emit focusChanged();
            notifyFocusedProgram();
            return true;
        }
        // A picked programme that is current or earlier has nothing to step back to: the row
        // returns to live and the same press goes on to the categories.
        if (p >= 0) {
            m_focusedProgramIndex = -1;
            resetToLive();
            emit focusChanged();
            notifyFocusedProgram();
        }
    }
    m_guide->setFocusPanel(TvEpgGuideController::Categories);
    return true;
}

bool EpgChannelListController::escape()
{
    if (m_focusedProgramIndex <= 0)
        return false;
    m_focusedProgramIndex = -1;
    resetToLive();
    emit focusChanged();
    notifyFocusedProgram();
    return true;
}

void EpgChannelListController::selectPressed(int key)
{
    m_hold.key(key, true, false);
}

void EpgChannelListController::selectReleased(int key)
{
    m_hold.key(key, false, false);
}

}  // namespace velto
