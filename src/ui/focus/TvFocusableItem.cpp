#include "ui/focus/TvFocusableItem.h"

#include <QKeyEvent>
#include <QMetaMethod>

namespace velto {

TvKeyEvent::TvKeyEvent(const QKeyEvent& event, QObject* parent)
    : QObject(parent),
      m_key(event.key()),
      m_modifiers(int(event.modifiers())),
      m_text(event.text()),
      m_autoRepeat(event.isAutoRepeat()),
      m_pressed(event.type() == QEvent::KeyPress)
{
}

TvFocusableItem::TvFocusableItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
    setActiveFocusOnTab(true);
}

void TvFocusableItem::setAutofocus(bool autofocus)
{
    if (autofocus == m_autofocus)
        return;
    m_autofocus = autofocus;
    emit autofocusChanged();
    if (isComponentComplete())
        takeAutofocus();
}

bool TvFocusableItem::isActivationKey(int key)
{
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

void TvFocusableItem::componentComplete()
{
    QQuickItem::componentComplete();
    updateTappable();
    takeAutofocus();
}

namespace {

// Whether the item lies on a page that a stack is taking away (or covering): such a page is still
// shown during its transition, and what it builds then (a list that arrives late) must not take the
// focus from the page coming in.
bool onPageLeavingStack(const QQuickItem* item)
{
    // A stack holds its pages as its own children.
    for (const QQuickItem* page = item; page; page = page->parentItem()) {
        const QQuickItem* stack = page->parentItem();
        if (stack && stack->inherits("QQuickStackView") && stack->property("currentItem").value<QQuickItem*>() != page)
            return true;
    }
    return false;
}

}  // namespace

// Autofocus acts once, when the item is first shown on the current page.
void TvFocusableItem::takeAutofocus()
{
    if (!m_autofocus || m_autofocusDone || !window() || !isVisible() || onPageLeavingStack(this))
        return;
    m_autofocusDone = true;
    forceActiveFocus(Qt::OtherFocusReason);
}

void TvFocusableItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemActiveFocusHasChanged) {
        if (value.boolValue != m_isFocused) {
            m_isFocused = value.boolValue;
            emit isFocusedChanged();
        }
    } else if ((change == ItemSceneChange || change == ItemVisibleHasChanged) && isComponentComplete()) {
        takeAutofocus();
    }
}

bool TvFocusableItem::offerToCaller(QKeyEvent* event)
{
    static const QMetaMethod keySignal = QMetaMethod::fromSignal(&TvFocusableItem::keyEvent);
    if (!isSignalConnected(keySignal))
        return false;
    TvKeyEvent offered(*event);
    emit keyEvent(&offered);
    return offered.accepted();
}

void TvFocusableItem::keyPressEvent(QKeyEvent* event)
{
    if (offerToCaller(event)) {
        event->accept();
        return;
    }
    updateTappable();
    if (!event->isAutoRepeat() && m_tappable && isActivationKey(event->key())) {
        event->accept();
        emit tap();
        return;
    }
    event->ignore();
}

void TvFocusableItem::keyReleaseEvent(QKeyEvent* event)
{
    if (offerToCaller(event)) {
        event->accept();
        return;
    }
    event->ignore();
}

void TvFocusableItem::connectNotify(const QMetaMethod& signal)
{
    QQuickItem::connectNotify(signal);
    if (signal == QMetaMethod::fromSignal(&TvFocusableItem::tap))
        updateTappable();
}

void TvFocusableItem::disconnectNotify(const QMetaMethod& signal)
{
    QQuickItem::disconnectNotify(signal);
    if (signal == QMetaMethod::fromSignal(&TvFocusableItem::tap))
        updateTappable();
}

void TvFocusableItem::updateTappable()
{
    const bool tappable = isSignalConnected(QMetaMethod::fromSignal(&TvFocusableItem::tap));
    if (tappable == m_tappable)
        return;
    m_tappable = tappable;
    emit tappableChanged();
}

}  // namespace velto
