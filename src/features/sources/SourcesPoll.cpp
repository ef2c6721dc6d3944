#include "features/sources/SourcesPoll.h"

#include "features/sources/SourceProviders.h"

namespace velto {

SourcesPoll::SourcesPoll(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(kDefaultIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A read still on its way is left to land: invalidating it would discard it, and against
        // a server slower than the interval no read would ever land.
        if (m_container && !m_container->read(sourcesProvider).isLoading())
            m_container->invalidate(sourcesProvider);
    });
}

bool SourcesPoll::setInterval(int ms)
{
    if (ms == m_timer.interval())
        return false;
    m_timer.setInterval(ms);
    return true;
}

bool SourcesPoll::setActive(bool active)
{
    if (active == m_timer.isActive())
        return false;
    if (active)
        m_timer.start();
    else
        m_timer.stop();
    return true;
}

}  // namespace velto
