/*
 * Runs channel switches one after another with two single-shot timers and a coroutine. The delay's
 * timeout leads through run() to carryOut(), which awaits the supplied function and then reaches
 * finish() directly or by way of the settling timer. m_switching stays true along that path, and
 * m_pending holds the one target waiting behind it.
 */
#include "features/livetv/ChannelZapper.h"

#include <QDebug>
#include <QPointer>

namespace velto {

ChannelZapper::ChannelZapper(const LiveTvTimings& timings, std::function<int()> current, std::function<int()> count, Perform perform,
                             QObject* parent)
    : QObject(parent), m_current(std::move(current)), m_count(std::move(count)), m_perform(std::move(perform))
{
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, [this] { run(m_requested); });
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &ChannelZapper::finish);
    setTimings(timings);
}

void ChannelZapper::setTimings(const LiveTvTimings& timings)
{
    m_delay.setInterval(timings.switchDelay);
    m_settle.setInterval(timings.switchSettle);
}

void ChannelZapper::request(int target)
{
    if (m_closed)
        return;
    m_requested = target;
    m_delay.start();
}

bool ChannelZapper::isSwitchTarget(int target) const
{
    return !m_closed && target >= 0 && target < m_count() && target != m_current();
}

QCoro::Task<> ChannelZapper::run(int target)
{
    if (!isSwitchTarget(target))
        co_return;
    if (m_switching) {
        m_pending = target;
        co_return;
    }
    setSwitching(true);
    carryOut(target);
}

QCoro::Task<> ChannelZapper::carryOut(int target)
{
    // The object may be destroyed while the switch is awaited, so self is checked before a member
    // is touched again.
    QPointer<ChannelZapper> self(this);
    m_pending.reset();
    bool changed = false;
    try {
        changed = co_await m_perform(target);
    } catch (const std::exception& e) {
        // A switch that failed ends like a refused one: the channel shown stays.
        qDebug().noquote() << "[LiveTv] the channel switch failed:" << e.what();
    }
    if (!self)
        co_return;
    if (changed && !m_closed)
        m_settle.start();
    else
        finish();
}

void ChannelZapper::finish()
{
    // What was asked meanwhile follows at once, a refused switch too: the user asked for it after.
    if (const auto next = std::exchange(m_pending, std::nullopt); next && isSwitchTarget(*next)) {
        // m_switching is still true, so chained switches emit no switchingChanged between them. If
        // 3 was pending and 3 is now shown, the test above fails and switching ends.
        carryOut(*next);
        return;
    }
    setSwitching(false);
}

void ChannelZapper::close()
{
    m_closed = true;
    m_delay.stop();
    m_pending.reset();
    // Ends a switch that is settling. One still being awaited resumes in carryOut(), which skips
    // the settling once closed and lets finish() clear the flag.
    if (m_settle.isActive()) {
        m_settle.stop();
        setSwitching(false);
    }
}

void ChannelZapper::setSwitching(bool switching)
{
    if (switching == m_switching)
        return;
    m_switching = switching;
    emit switchingChanged();
}

}  // namespace velto
