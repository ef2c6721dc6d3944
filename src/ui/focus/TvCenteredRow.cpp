/*
 * Steers Up and Down between rows and glides a newly entered row to its resting place. Keys that
 * reach the wrapper go through verticalTarget, which compares scene rectangles within the
 * enclosing group. Separately, the window's focus changes are watched: when the focus crosses into
 * the row, centre is queued behind the next frame and scrolls the nearest vertical Flickable. The
 * first child takes its width from the wrapper and gives its height back as the implicit height.
 */
#include "ui/focus/TvCenteredRow.h"

#include "ui/focus/TvFocus.h"
#include "ui/theme/Responsive.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <algorithm>

namespace velto {

namespace {

// Every focusable item under `item` but `except`, in the order of the item tree.
void collectFocusable(const QQuickItem* item, const QQuickItem* except, QList<QQuickItem*>& out)
{
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible())
            continue;
        // Only the excepted item itself is left out; focusable items inside it are still gathered.
        if (child != except && TvFocus::isFocusable(child))
            out.append(child);
        collectFocusable(child, except, out);
    }
}

// The group the rows belong to: the nearest one around the wrapper, never the row itself.
QQuickItem* enclosingScope(const QQuickItem* item)
{
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        if (TvFocus::isScope(p))
            return p;
    return nullptr;
}

QQuickItem* enclosingVerticalFlickable(const QQuickItem* item)
{
    // Sideways Flickables are passed over, because a row's own scroller may sit between the
    // wrapper and the list.
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        if (p->inherits("QQuickFlickable") && !TvFocus::scrollsHorizontally(p))
            return p;
    return nullptr;
}

bool isTvLayout(const QQuickWindow* window)
{
    return window && Responsive::isTVLayout(window->size());
}

}  // namespace

TvCenteredRow::TvCenteredRow(QQuickItem* parent) : QQuickItem(parent) {}

qreal TvCenteredRow::restingOffset(qreal rowHeight, qreal viewportHeight)
{
    // The fraction puts the row's centre at 35% of the viewport. For a row of 300 in 1000: (350 -
    // 150) / 1000 = 0.2, and 0.2 * 700 = 140 below the top. A row of 800 gives a negative
    // fraction, clamped to 0, so it rests at the top.
    const qreal alignment = viewportHeight > 0 ? std::clamp((0.35 * viewportHeight - rowHeight / 2) / viewportHeight, 0.0, 1.0) : 0.35;
    return alignment * (viewportHeight - rowHeight);
}

void TvCenteredRow::keyPressEvent(QKeyEvent* event)
{
    // Ignored first, so that every early return lets the key go on to the parents.
    event->ignore();
    if (!isTvLayout(window()))
        return;
    // An empty result differs from both Up and Down, so the value is there when it is read below.
    const auto direction = TvFocus::directionOf(event);
    if (direction != focus::Direction::Up && direction != focus::Direction::Down)
        return;
    QQuickItem* target = verticalTarget(*direction);
    if (!target)
        return;
    // A row that remembers its card still takes the nearest one: the memory serves only the
    // moves of TvFocus itself.
    target->forceActiveFocus(Qt::TabFocusReason);
    // Jumps at once; the glide of a newly entered row comes after the next frame and starts from
    // here.
    TvFocus::ensureVisible(target);
    event->accept();
}

QQuickItem* TvCenteredRow::verticalTarget(focus::Direction d) const
{
    QQuickItem* focused = window()->activeFocusItem();
    QQuickItem* group = enclosingScope(this);
    if (!focused || !group || width() <= 0 || height() <= 0)
        return nullptr;
    QList<QQuickItem*> items;
    collectFocusable(group, focused, items);
    QList<QRectF> rects;
    rects.reserve(items.size());
    for (const QQuickItem* item : std::as_const(items))
        rects.append(TvFocus::sceneRect(item));
    // The rectangles were built in the order of the items, so the index fits both lists.
    const int best = focus::findAcrossRows(d, TvFocus::sceneRect(this), TvFocus::sceneRect(focused).center().x(), rects);
    return best < 0 ? nullptr : items[best];
}

void TvCenteredRow::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    switch (change) {
    case ItemSceneChange: watchWindow(value.window); break;
    case ItemChildAddedChange:
        // Further children are not adopted while the first is there.
        if (!m_child)
            adoptChild(value.item);
        break;
    case ItemChildRemovedChange:
        if (value.item == m_child) {
            const auto children = childItems();
            adoptChild(children.isEmpty() ? nullptr : children.first());
        }
        break;
    default: break;
    }
}

void TvCenteredRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Passed down only when the wrapper's width was set from outside. Otherwise its width follows
    // the child's implicit width, and the child keeps its own.
    if (m_child && widthValid() && newGeometry.width() != oldGeometry.width())
        m_child->setWidth(newGeometry.width());
}

void TvCenteredRow::adoptChild(QQuickItem* child)
{
    for (const auto& connection : std::as_const(m_childConnections))
        disconnect(connection);
    m_childConnections.clear();
    m_child = child;
    if (!child) {
        setImplicitSize(0, 0);
        return;
    }
    m_childConnections = {
        connect(child, &QQuickItem::heightChanged, this, &TvCenteredRow::followChild),
        connect(child, &QQuickItem::implicitWidthChanged, this, &TvCenteredRow::followChild),
    };
    if (widthValid())
        child->setWidth(width());
    followChild();
}

void TvCenteredRow::followChild()
{
    // The implicit width is taken rather than the width, which the wrapper itself may set.
    if (m_child)
        setImplicitSize(m_child->implicitWidth(), m_child->height());
}

void TvCenteredRow::watchWindow(QQuickWindow* window)
{
    disconnect(m_focusConnection);
    m_focusConnection = {};
    m_focusInside = false;
    if (!window)
        return;
    m_focusConnection = connect(window, &QQuickWindow::activeFocusItemChanged, this, &TvCenteredRow::onActiveFocusItemChanged);
    QQuickItem* focused = window->activeFocusItem();
    // Focus that is already inside when the row joins the window does not count as entering, so no
    // glide follows.
    m_focusInside = focused && isAncestorOf(focused);
}

void TvCenteredRow::onActiveFocusItemChanged()
{
    QQuickItem* focused = window() ? window()->activeFocusItem() : nullptr;
    const bool inside = focused && isAncestorOf(focused);
    // Only the step from outside to inside counts; moves between cards of the row find
    // m_focusInside already true.
    const bool entered = inside && !m_focusInside;
    m_focusInside = inside;
    if (entered && isTvLayout(window()))
        centreAfterFrame();
}

// After the frame, when the focus look and the layout have settled; a row destroyed meanwhile
// takes its connection with it.
void TvCenteredRow::centreAfterFrame()
{
    // frameSwapped can come from the render thread; queuing brings the call to the item's own
    // thread, and the single shot ends the connection after one frame.
    connect(window(), &QQuickWindow::frameSwapped, this, &TvCenteredRow::centre,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // An idle scene draws nothing, so a frame has to be asked for or the signal might not come.
    window()->update();
}

void TvCenteredRow::centre()
{
    if (!window() || !isVisible())
        return;
    QQuickItem* flickable = enclosingVerticalFlickable(this);
    auto* content = flickable ? flickable->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content)
        return;
    // Measured in the content's coordinates, the same as contentY, so the present scroll position
    // does not matter.
    const qreal top = content->mapFromItem(this, QPointF(0, 0)).y();
    const auto [lowest, highest] = TvFocus::scrollRange(flickable, Qt::Vertical);
    // Rows near either end of the list cannot reach the resting place and stop at the limit.
    const qreal position = std::clamp(top - restingOffset(height(), flickable->height()), lowest, highest);
    TvFocus::scrollTo(flickable, Qt::Vertical, position, kCentringMs);
}

}  // namespace velto
