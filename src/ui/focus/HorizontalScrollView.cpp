/*
 * Adopts the first Flickable among its children as the view, keeps it stretched over the whole
 * item and turns Shift+wheel into sideways jumps. A change of children leads to findView, which
 * moves the event filter and the margin connection to the new view. The filter sees the view's
 * wheel events before the view does and sends those with Shift through wheelDelta to scrollBy.
 * Positions and margins are read and written by property name.
 */
#include "ui/focus/HorizontalScrollView.h"

#include "ui/focus/TvFocus.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>

namespace velto {

namespace {

// Pixels per line of a wheel notch: the system's lines per notch times this.
constexpr qreal kPixelsPerLine = 20;

}  // namespace

HorizontalScrollView::HorizontalScrollView(QQuickItem* parent) : QQuickItem(parent) {}

qreal HorizontalScrollView::wheelDelta(const QPoint& pixelDelta, const QPoint& angleDelta)
{
    // The vertical delta, or the horizontal one when there is no vertical one. A wheel turned
    // away from the user (positive) scrolls back, to the left.
    if (!pixelDelta.isNull())
        return -(pixelDelta.y() != 0 ? pixelDelta.y() : pixelDelta.x());
    // Angles come as 120 per notch. One notch towards the user (-120) with 3 lines per notch gives
    // 1 * 3 * 20 = 60, so 60 pixels to the right.
    const int angle = angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
    return -angle / 120.0 * QGuiApplication::styleHints()->wheelScrollLines() * kPixelsPerLine;
}

bool HorizontalScrollView::scrollBy(qreal delta)
{
    if (!m_view)
        return false;
    const auto [lowest, highest] = TvFocus::scrollRange(m_view, Qt::Horizontal);
    const qreal current = m_view->property("contentX").toReal();
    const qreal next = std::clamp(current + delta, lowest, highest);
    if (next != current)
        m_view->setProperty("contentX", next);
    // True says that there is a view, not that it moved: at either end the result is the same.
    return true;
}

void HorizontalScrollView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        findView();
}

void HorizontalScrollView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    layoutView();
}

void HorizontalScrollView::findView()
{
    QQuickItem* found = nullptr;
    const auto children = childItems();
    for (QQuickItem* child : children) {
        if (child->inherits("QQuickFlickable")) {
            found = child;
            break;
        }
    }
    if (found == m_view)
        return;
    if (m_view) {
        // The old view may live on elsewhere; without this its margin changes would still call
        // keepStart, which reads the new view.
        m_view->removeEventFilter(this);
        disconnect(m_view, nullptr, this, nullptr);
    }
    m_view = found;
    if (m_view) {
        m_view->installEventFilter(this);
        // The baseline for keepStart, which needs the margin from before a change to tell whether
        // the row was at its start.
        m_leftMargin = m_view->property("leftMargin").toReal();
        connect(m_view, SIGNAL(leftMarginChanged()), this, SLOT(keepStart()));
    }
    layoutView();
    emit viewChanged();
}

void HorizontalScrollView::layoutView()
{
    if (!m_view)
        return;
    m_view->setPosition({0, 0});
    m_view->setSize(size());
}

void HorizontalScrollView::keepStart()
{
    const qreal margin = m_view->property("leftMargin").toReal();
    const qreal origin = m_view->property("originX").toReal();
    // With origin 0 and a margin going from 40 to 64, a row at -40 moves to -64, while one
    // scrolled to 200 stays at 200.
    if (qAbs(m_view->property("contentX").toReal() - (origin - m_leftMargin)) < 0.5)
        m_view->setProperty("contentX", origin - margin);
    m_leftMargin = margin;
}

bool HorizontalScrollView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ShiftModifier) {
        scrollBy(wheelDelta(wheel->pixelDelta(), wheel->angleDelta()));
        wheel->accept();
        return true;
    }
    // A plain vertical wheel belongs to the page around the row.
    if (wheel->angleDelta().x() == 0 && wheel->pixelDelta().x() == 0) {
        // Returning true keeps the event from the view, and ignoring it lets it travel on to the
        // items behind.
        wheel->ignore();
        return true;
    }
    return false;
}

}  // namespace velto
