/*
 * Keeps the index of the slide shown and a one-shot timer that asks for the next one. The timer
 * starts when the component is complete, and advance() arms it again at each turn. An advance only
 * emits advanceTo(); the index changes when the pager reports its page through setCurrentIndex().
 */
#include "features/home/HeroSliderController.h"

#include <algorithm>

namespace velto {

HeroSliderController::HeroSliderController(QObject* parent) : QObject(parent)
{
    m_delay.setParent(this);
    m_delay.setObjectName(QStringLiteral("heroAdvance"));
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &HeroSliderController::advance);
}

void HeroSliderController::componentComplete()
{
    m_delay.start(m_interval);
}

void HeroSliderController::setItems(const QVariantList& items)
{
    m_items = items;
    emit itemsChanged();
    // A shorter list would leave the page shown past its end.
    m_current = clamped(m_current);
    // Sent even when the index stays the same, because the new list may hold another channel
    // there.
    emit currentChanged();
}

int HeroSliderController::clamped(int index) const
{
    // With five slides, 7 becomes 4 and -2 becomes 0. The inner max keeps the upper bound at 0 for
    // an empty list, since std::clamp needs bounds in order.
    return std::clamp(index, 0, std::max(count() - 1, 0));
}

void HeroSliderController::setCurrentIndex(int index)
{
    index = clamped(index);
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged();
}

QVariant HeroSliderController::currentChannel() const
{
    if (m_items.isEmpty())
        return QVariant::fromValue(nullptr);
    return m_items.at(m_current);
}

void HeroSliderController::setInterval(int ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    // Before completion the timer is idle, so the interval is only stored and componentComplete()
    // uses it.
    if (m_delay.isActive())
        m_delay.start(m_interval);
    emit intervalChanged();
}

void HeroSliderController::setMoveDuration(int ms)
{
    if (ms == m_moveDuration)
        return;
    m_moveDuration = ms;
    emit moveDurationChanged();
}

void HeroSliderController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

int HeroSliderController::neighbour(int step) const
{
    const int index = m_current + step;
    // Stops at the ends, unlike advance(), which wraps round.
    return index >= 0 && index < count() ? index : -1;
}

void HeroSliderController::advance()
{
    // Armed before the test, so the chain survives turns that are skipped because the slider is
    // hidden or has no slides.
    m_delay.start(m_interval);
    if (m_shown && count() > 0)
        emit advanceTo((m_current + 1) % count());
}

}  // namespace velto
