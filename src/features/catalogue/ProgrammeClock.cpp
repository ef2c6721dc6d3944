/*
 * Shares one timer among the watches by counting them: the first starts it, and the last to be
 * reset stops it.
 */
#include "features/catalogue/ProgrammeClock.h"

namespace velto {

// The source is left without a connection, so its destructor does not give up the same watch a
// second time.
ProgrammeClock::Watch::Watch(Watch&& other) noexcept : m_connection(std::exchange(other.m_connection, {})) {}

ProgrammeClock::Watch& ProgrammeClock::Watch::operator=(Watch&& other) noexcept
{
    if (this != &other) {
        // When a fresh watch replaces the sole one, it is already counted here, so the count goes
        // from 2 to 1 and the timer keeps running.
        reset();
        m_connection = std::exchange(other.m_connection, {});
    }
    return *this;
}

void ProgrammeClock::Watch::reset()
{
    if (!m_connection)
        return;
    QObject::disconnect(m_connection);
    m_connection = {};
    ProgrammeClock::instance().release();
}

ProgrammeClock& ProgrammeClock::instance()
{
    // Lives as long as the process, on the UI thread, where cards are made.
    static auto* clock = new ProgrammeClock;
    return *clock;
}

ProgrammeClock::ProgrammeClock()
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ProgrammeClock::ticked);
}

ProgrammeClock::Watch ProgrammeClock::watch(QObject* context, std::function<void()> onTick)
{
    if (m_watches++ == 0)
        m_timer.start();
    return Watch(connect(this, &ProgrammeClock::ticked, context, std::move(onTick)));
}

void ProgrammeClock::release()
{
    if (--m_watches == 0)
        m_timer.stop();
}

}  // namespace velto
