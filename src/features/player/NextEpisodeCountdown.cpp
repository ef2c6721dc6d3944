/*
 * Moves the page to the next item, either at once at the end or after a countdown that step() runs
 * down. The trigger percent stays 0, meaning no countdown, until loadTriggerPercent() has read it.
 * m_active is not cleared when the steps run out, so a page starts at most one countdown.
 */
#include "features/player/NextEpisodeCountdown.h"

#include "storage/TokenStorage.h"

#include <QPointer>
#include <algorithm>

namespace velto {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr qint64 kMinimumLengthSeconds = 30;

}  // namespace

NextEpisodeCountdown::NextEpisodeCountdown(PlayerControlsHost& page, QObject* parent) : QObject(parent), m_page(page)
{
    connect(&m_timer, &QTimer::timeout, this, &NextEpisodeCountdown::step);
}

QCoro::Task<> NextEpisodeCountdown::loadTriggerPercent(std::shared_ptr<TokenStorage> storage)
{
    QPointer<NextEpisodeCountdown> self(this);
    int percent = 0;
    try {
        percent = co_await storage->getNextEpisodeTriggerPercent();
    } catch (const std::exception&) {
        co_return;
    }
    if (self && !m_closed)
        m_triggerPercent = percent;
}

void NextEpisodeCountdown::check()
{
    if (!m_page.hasNextEpisode())
        return;
    if (m_page.hasReachedPlaybackEnd()) {
        m_page.navigateToNextEpisode(true);
        return;
    }
    if (m_triggerPercent <= 0 || m_active || m_cancelled)
        return;
    const qint64 lengthMs = duration_cast<milliseconds>(m_page.effectiveDuration()).count();
    if (lengthMs < kMinimumLengthSeconds * 1000)
        return;
    // An item of 2,700,000 ms with a trigger of 95 starts at 2,565,000 ms. The clamp keeps a
    // percent above 100 from placing the trigger beyond the end.
    const qint64 threshold = std::clamp<qint64>(lengthMs * m_triggerPercent / 100, 0, lengthMs);
    if (duration_cast<milliseconds>(m_page.effectivePosition()).count() < threshold)
        return;
    m_active = true;
    m_remaining = kSteps;
    emit changed();
    // Uses the interval from setStep(), which has to be set before; a QTimer's own default is 0.
    m_timer.start();
}

void NextEpisodeCountdown::step()
{
    if (m_closed) {
        m_timer.stop();
        return;
    }
    --m_remaining;
    emit changed();
    // Counting from 10, the tenth step reaches 0 and moves on, after listeners have been told of
    // the 0.
    if (m_remaining < 1) {
        m_timer.stop();
        m_page.navigateToNextEpisode(true);
    }
}

void NextEpisodeCountdown::cancel()
{
    m_timer.stop();
    m_cancelled = true;
    m_active = false;
    emit changed();
}

void NextEpisodeCountdown::close()
{
    m_closed = true;
    m_timer.stop();
}

}  // namespace velto
