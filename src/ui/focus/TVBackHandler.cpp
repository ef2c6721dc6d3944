#include "ui/focus/TVBackHandler.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace velto {

TVBackHandler::TVBackHandler(QQuickItem* parent) : QQuickItem(parent)
{
    // Holds the focus of everything inside, so the key arrives here whatever is focused.
    setFlag(ItemIsFocusScope);
}

void TVBackHandler::setRouter(Router* router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit routerChanged();
}

void TVBackHandler::setPageStack(QQuickItem* stack)
{
    if (stack == m_pageStack)
        return;
    m_pageStack = stack;
    emit pageStackChanged();
}

void TVBackHandler::keyPressEvent(QKeyEvent* event)
{
    if (!isBackKey(event->key())) {
        event->ignore();
        return;
    }
    event->accept();
    back();
}

// Popups (dialogs, sheets, menus) live in the window's overlay, above the pages.
bool TVBackHandler::dialogOpen() const
{
    QQuickWindow* w = window();
    QQuickItem* top = w ? w->contentItem() : nullptr;  // the window's root item
    if (!top)
        return false;
    const auto layers = top->childItems();
    for (const QQuickItem* layer : layers) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        const auto popups = layer->childItems();
        for (const QQuickItem* popup : popups)
            if (popup->isVisible() && popup->inherits("QQuickPopupItem"))
                return true;
    }
    return false;
}

bool TVBackHandler::back()
{
    if (!m_router || dialogOpen())
        return false;
    // The root page is asked too: one that refuses may answer Back itself (go Home, ask to quit).
    if (m_pageStack) {
        auto* page = m_pageStack->property("currentItem").value<QQuickItem*>();
        const QVariant canPop = page ? page->property("canPop") : QVariant();
        if (canPop.isValid() && !canPop.toBool()) {
            if (page->metaObject()->indexOfSignal("popRefused()") >= 0)
                QMetaObject::invokeMethod(page, "popRefused");
            return false;
        }
    }
    return m_router->canPop() && m_router->pop();
}

}  // namespace velto
