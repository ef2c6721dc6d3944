/*
 * Derives both handled flags from the live connections, at completion and after each connect or
 * disconnect, and signals only when one differs.
 */
#include "ui/status/StatusView.h"

#include <QMetaMethod>

namespace velto {

void StatusView::componentComplete()
{
    QQuickItem::componentComplete();
    update();
}

void StatusView::connectNotify(const QMetaMethod& signal)
{
    QQuickItem::connectNotify(signal);
    update();
}

void StatusView::disconnectNotify(const QMetaMethod& signal)
{
    QQuickItem::disconnectNotify(signal);
    update();
}

// Hides QQuickItem::update(), so calls here schedule no repaint.
void StatusView::update()
{
    const bool retry = isSignalConnected(QMetaMethod::fromSignal(&StatusView::retry));
    const bool action = isSignalConnected(QMetaMethod::fromSignal(&StatusView::action));
    if (retry == m_retryHandled && action == m_actionHandled)
        return;
    m_retryHandled = retry;
    m_actionHandled = action;
    emit handlersChanged();
}

}  // namespace velto
