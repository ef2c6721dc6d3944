#include "ui/widgets/SelectHold.h"

#include "ui/focus/TvFocusableItem.h"

namespace velto {

SelectHold::SelectHold(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kHoldMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The hold is over: its release, if it comes here at all (what the hold opens usually
        // takes the focus, and the release with it), activates nothing, and the next press
        // starts afresh.
        m_releaseToSwallow = m_heldKey;
        m_heldKey = 0;
        emit held();
    });
}

void SelectHold::setHoldInterval(int ms)
{
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    emit holdIntervalChanged();
}

bool SelectHold::key(int key, bool pressed, bool autoRepeat)
{
    if (!TvFocusableItem::isActivationKey(key))
        return false;
    if (autoRepeat)
        return true;
    if (pressed) {
        if (m_heldKey == 0) {
            m_releaseToSwallow = 0;
            m_heldKey = key;
            m_timer.start();
        }
        return true;
    }
    if (key == m_releaseToSwallow) {
        m_releaseToSwallow = 0;
        return true;
    }
    if (key != m_heldKey)
        return true;
    m_timer.stop();
    m_heldKey = 0;
    emit activated();
    return true;
}

}  // namespace velto
