#include "ui/widgets/SelectHold.h"

#include "ui/focus/TvFocusableItem.h"

namespace velto {

SelectHold::SelectHold(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kHoldMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_fired = true;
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
            m_heldKey = key;
            m_fired = false;
            m_timer.start();
        }
        return true;
    }
    if (key != m_heldKey)
        return true;
    m_timer.stop();
    const bool fired = m_fired;
    m_heldKey = 0;
    m_fired = false;
    if (!fired)
        emit activated();
    return true;
}

}  // namespace velto
