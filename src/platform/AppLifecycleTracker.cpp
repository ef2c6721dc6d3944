/*
 * Counts open player pages and signals only when the count leaves or reaches zero.
 */
#include "platform/AppLifecycleTracker.h"

namespace velto {

AppLifecycleTracker& AppLifecycleTracker::instance()
{
    static AppLifecycleTracker* tracker = new AppLifecycleTracker;  // lives until the process ends
    return *tracker;
}

// A second page takes the count from 1 to 2 without a signal; a surplus close leaves it at 0.
void AppLifecycleTracker::setPlayerActive(bool active)
{
    if (active)
        ++m_activePlayerCount;
    else if (m_activePlayerCount > 0)
        --m_activePlayerCount;
    const bool now = m_activePlayerCount > 0;
    if (now == s_isPlayerActive)
        return;
    s_isPlayerActive = now;
    m_playerActive = now;
    emit playerActiveChanged(now);
}

void AppLifecycleTracker::reset()
{
    m_activePlayerCount = 0;
    s_isPlayerActive = false;
    m_playerActive = false;
}

}  // namespace velto
