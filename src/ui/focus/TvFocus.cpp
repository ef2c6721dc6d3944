/*
 * Moves the focus between items by arrow keys and scrolls the Flickables around them to match. The
 * attached object of the outermost group filters key presses and calls TvFocus::move, which
 * searches the group nearest to the focused item and then wider ones up to the root, comparing
 * scene rectangles. When an inner group wins, enterScope picks the item within it, from memory or
 * by position. That memory is filled by the attached objects, which follow the window's focus.
 * Scroll glides are found again by object name, so a later scroll can take over from a running
 * one.
 */
#include "ui/focus/TvFocus.h"

#include "ui/focus/TvRowFocusMemory.h"
#include "ui/theme/Responsive.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <optional>

namespace velto {

namespace {

using focus::Direction;

// One name for each axis, so that stopping a sideways glide leaves a vertical one on the same
// Flickable running.
constexpr auto kScrollXAnimationName = "tvScrollXAnimation";
constexpr auto kScrollYAnimationName = "tvScrollYAnimation";

bool isFlickable(const QObject* item)
{
    return item->inherits("QQuickFlickable");
}

bool isItemView(const QObject* item)
{
    // PathView does not derive from ItemView, so it is asked for by its own name.
    return item->inherits("QQuickItemView") || item->inherits("QQuickPathView");
}

// The glide of one axis of a Flickable, while it runs (a stopped one lingers until its deferred
// deletion).
QPropertyAnimation* runningScroll(const QQuickItem* flickable, Qt::Orientation orientation)
{
    const auto name = QLatin1String(orientation == Qt::Horizontal ? kScrollXAnimationName : kScrollYAnimationName);
    // Direct children only: a Flickable nested inside has glides of its own.
    const auto glides = flickable->findChildren<QPropertyAnimation*>(name, Qt::FindDirectChildrenOnly);
    for (QPropertyAnimation* glide : glides)
        if (glide->state() == QAbstractAnimation::Running)
            return glide;
    return nullptr;
}

// The nearest group around the item (not the item itself), up to and including root.
QQuickItem* enclosingScope(const QQuickItem* item, const QQuickItem* root)
{
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        // The group test comes before the root test, so the root is returned when it is a group
        // itself.
        if (TvFocus::isScope(p))
            return p;
        if (p == root)
            return nullptr;
    }
    return nullptr;
}

bool isOutermostScope(const QQuickItem* item)
{
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        if (TvFocus::isScope(p))
            return false;
    return true;
}

// Lets collect leave out a group with nothing to focus, which would win by its rectangle and then
// lead nowhere. Invisible or fully transparent branches count as empty.
bool hasFocusable(const QQuickItem* item)
{
    const auto children = item->childItems();
    for (const QQuickItem* child : children) {
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        if (TvFocus::isFocusable(child) || hasFocusable(child))
            return true;
    }
    return false;
}

// One candidate of a search: an item that can take the focus, or, with scope set, an inner group
// that competes by its own rectangle and is entered once chosen.
struct Unit {
    QQuickItem* item;
    bool scope;
};

// The focusable items and inner groups directly in a group; groups that hold the source (the
// one the search came from) are left out, as are the source and the items around it.
void collect(const QQuickItem* item, const QQuickItem* source, QList<Unit>& out)
{
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        // An item around the source is no target itself but is still walked through below, so the
        // source's neighbours are found. A group around the source is not walked: the narrower
        // search before this one has covered it.
        const bool holdsSource = source && (child == source || child->isAncestorOf(source));
        if (TvFocus::isScope(child)) {
            if (!holdsSource && hasFocusable(child))
                out.append({child, true});
            continue;
        }
        if (!holdsSource && TvFocus::isFocusable(child))
            out.append({child, false});
        // Reached for focusable items too, so a focusable item inside another is a candidate of
        // its own.
        collect(child, source, out);
    }
}

// An item view creates the delegates that scrolling brought near only when it next lays out;
// keys can come faster than that.
void layOut(QQuickItem* group)
{
    if (isItemView(group) && group->metaObject()->indexOfMethod("forceLayout()") >= 0)
        QMetaObject::invokeMethod(group, "forceLayout");
}

// Keeps the order of the units, so an index found among the rectangles also picks the unit.
QList<QRectF> rectsOf(const QList<Unit>& units)
{
    QList<QRectF> rects;
    rects.reserve(units.size());
    for (const Unit& u : units)
        rects.append(TvFocus::sceneRect(u.item));
    return rects;
}

// The focusable item itself or the first one inside it.
QQuickItem* firstFocusableIn(QQuickItem* item)
{
    // Depth first in the order of the children, whatever their places on screen.
    if (TvFocus::isFocusable(item))
        return item;
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible())
            continue;
        if (auto* found = firstFocusableIn(child))
            return found;
    }
    return nullptr;
}

QQuickItem* delegateAt(QQuickItem* view, int index)
{
    // The method is looked up by signature first, so a group that is not an item view simply gives
    // null.
    if (view->metaObject()->indexOfMethod("itemAtIndex(int)") < 0)
        return nullptr;
    QQuickItem* delegate = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, delegate), Q_ARG(int, index));
    // A delegate far from the visible part may not exist. Scrolling the view just far enough to
    // contain the index makes it create one, which the second call then returns. This moves the
    // view at once, without a glide.
    if (!delegate && view->metaObject()->indexOfMethod("positionViewAtIndex(int,int)") >= 0) {
        constexpr int kContain = 4;  // ItemView.Contain
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, kContain));
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, delegate), Q_ARG(int, index));
    }
    return delegate;
}

// Declared ahead because resolve and enterScope call each other, once for each level of nested
// groups.
QQuickItem* enterScope(QQuickItem* scope, Direction d, const std::optional<QRectF>& source);

QQuickItem* resolve(const Unit& unit, Direction d, const std::optional<QRectF>& source)
{
    return unit.scope ? enterScope(unit.item, d, source) : unit.item;
}

// The item that gets the focus when it enters a group in a direction.
QQuickItem* enterScope(QQuickItem* scope, Direction d, const std::optional<QRectF>& source)
{
    if (auto* settings = TvFocus::attached(scope)) {
        if (!settings->rowId().isEmpty()) {
            // The remembered index comes before the remembered item: it is kept outside the group
            // under the row's id, so it still serves after the delegate that had the focus was
            // destroyed.
            const int index = TvRowFocusMemory::instance().lastFocusedIndex(settings->rowId());
            if (index >= 0) {
                if (QQuickItem* delegate = delegateAt(scope, index)) {
                    if (QQuickItem* target = firstFocusableIn(delegate))
                        return target;
                }
            }
        }
        QQuickItem* last = settings->lastFocused();
        // The item may have moved out of the group or been hidden or disabled since; then the
        // choice falls to position.
        if (settings->restoreFocus() && last && scope->isAncestorOf(last) && TvFocus::isFocusable(last))
            return last;
    }
    layOut(scope);
    QList<Unit> units;
    collect(scope, nullptr, units);
    if (units.isEmpty())
        return nullptr;
    const QList<QRectF> rects = rectsOf(units);
    int best = source ? focus::findNext(d, *source, rects) : -1;
    // Nothing in the direction: take the item nearest to the source's centre, so that entering
    // still succeeds. Without a source there is no place to measure from, and reading order
    // decides.
    if (best < 0)
        best = source ? focus::findNearest(source->center(), rects) : focus::findFirst(rects);
    return best < 0 ? nullptr : resolve(units[best], d, source);
}

// The neighbouring delegate of an item view by its index, for when it has not been created yet
// (the view makes delegates near its edges only a while after it scrolled).
QQuickItem* neighbourByIndex(QQuickItem* view, QQuickItem* source, Direction d)
{
    const int index = TvFocus::delegateIndex(view, source);
    if (index < 0)
        return nullptr;
    const bool forward = d == Direction::Right || d == Direction::Down;
    const bool sideways = d == Direction::Left || d == Direction::Right;
    int step = 0;
    const QVariant orientation = view->property("orientation");
    if (orientation.isValid()) {
        // A key across the list's orientation leaves the step at 0, which ends in null below, and
        // the caller goes on to the wider group.
        if ((orientation.toInt() == Qt::Horizontal) == sideways)
            step = forward ? 1 : -1;
    } else if (view->property("cellWidth").isValid() && view->property("flow").toInt() == 0) {  // GridView.FlowLeftToRight
        // A width of 1000 with cells of 300 gives int(3.33) = 3 columns. Both max calls guard the
        // divisions, here by the cell width and below by the columns.
        const int columns = std::max(1, int(view->width() / std::max<qreal>(1, view->property("cellWidth").toReal())));
        // Keeps sideways moves within their grid row. With 3 columns, index 5 is in the last one
        // (5 % 3 = 2), so Right finds nothing while Left goes to 4; Down would go to 8.
        if (sideways && (forward ? index % columns != columns - 1 : index % columns != 0))
            step = forward ? 1 : -1;
        else if (!sideways)
            step = forward ? columns : -columns;
    }
    const int next = index + step;
    if (step == 0 || next < 0 || next >= view->property("count").toInt())
        return nullptr;
    QQuickItem* delegate = delegateAt(view, next);
    return delegate ? firstFocusableIn(delegate) : nullptr;
}

// The focusable item that holds the focused item, within root.
QQuickItem* focusTarget(QQuickItem* focused, const QQuickItem* root)
{
    // The focus may sit on a part inside a control, so the walk goes up to the first focusable
    // item. The root itself is never returned.
    for (QQuickItem* item = focused; item && item != root; item = item->parentItem())
        if (TvFocus::isFocusable(item))
            return item;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TvFocusAttached::TvFocusAttached(QObject* parent) : QObject(parent), m_item(qobject_cast<QQuickItem*>(parent))
{
    // The item may join its window only after its properties are set, or move to another one; the
    // focus connection has to follow.
    if (m_item)
        connect(m_item, &QQuickItem::windowChanged, this, &TvFocusAttached::watchWindow);
}

void TvFocusAttached::setScope(bool scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    if (m_item) {
        if (scope)
            m_item->installEventFilter(this);
        else
            m_item->removeEventFilter(this);
    }
    watchWindow();
    emit scopeChanged();
}

void TvFocusAttached::setRowId(const QString& rowId)
{
    if (rowId == m_rowId)
        return;
    m_rowId = rowId;
    watchWindow();
    emit rowIdChanged();
}

void TvFocusAttached::setRestoreFocus(bool restore)
{
    if (restore == m_restoreFocus)
        return;
    m_restoreFocus = restore;
    watchWindow();
    emit restoreFocusChanged();
}

// Groups that remember follow the window's focus.
void TvFocusAttached::watchWindow()
{
    QQuickWindow* window = m_item ? m_item->window() : nullptr;
    // A group without a row id or restoreFocus has nothing to remember and does not listen.
    const bool wanted = m_scope && (!m_rowId.isEmpty() || m_restoreFocus);
    // Nothing to do when the window is the same and the connection already matches what is wanted.
    // This makes the call cheap enough for every setter.
    if (window == m_window && wanted == bool(m_focusConnection))
        return;
    disconnect(m_focusConnection);
    m_focusConnection = {};
    m_window = window;
    if (window && wanted)
        m_focusConnection = connect(window, &QQuickWindow::activeFocusItemChanged, this, &TvFocusAttached::onActiveFocusItemChanged);
}

void TvFocusAttached::onActiveFocusItemChanged()
{
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    // Focus that went elsewhere leaves the memory as it was, which is what a later return needs.
    if (!focused || !m_item || !m_item->isAncestorOf(focused))
        return;
    if (QQuickItem* target = focusTarget(focused, m_item))
        m_lastFocused = target;
    if (!m_rowId.isEmpty()) {
        const int index = TvFocus::delegateIndex(m_item, focused);
        // Something focused outside the delegates gives -1, which must not overwrite the
        // remembered index.
        if (index >= 0)
            TvRowFocusMemory::instance().remember(m_rowId, index);
    }
}

bool TvFocusAttached::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_item || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto direction = TvFocus::directionOf(key);
    if (!direction)
        return false;
    // An unaccepted key rises from the focused item through its parents, so inner groups let it
    // pass and the outermost one handles it once. Its move still begins with the innermost group.
    if (isOutermostScope(m_item) && TvFocus::move(m_item, *direction)) {
        key->accept();
        return true;
    }
    // An item view's own key navigation would only move its current index: pass the key on.
    if (isItemView(m_item)) {
        // True stops the view's own handling; the ignore is what lets the key go on to the
        // parents.
        key->ignore();
        return true;
    }
    return false;
}

void TvFocusAttached::centerTvFocusedElement()
{
    if (!m_item || !m_item->window() || !Responsive::isTVLayout(m_item->window()->size()))
        return;
    QPointer<QQuickItem> item = m_item;
    QQuickWindow* window = m_item->window();
    // After the frame, when the focus look and the layout have settled.
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [item] {
            // The item may have been destroyed or taken out of its window while the frame was
            // pending.
            if (item && item->window())
                TvFocus::centerInRow(item, 150);
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    window->update();
}

void TvFocusAttached::ensureVisible()
{
    if (m_item)
        TvFocus::ensureVisible(m_item);
}

bool TvFocusAttached::moveFocus(int direction)
{
    // The cast below relies on these values having the same numbers as focus::Direction, Left
    // through Down.
    if (!m_item || direction < TvFocus::Left || direction > TvFocus::Down)
        return false;
    QQuickItem* root = m_item;
    // Walks to the very top without stopping, so the outermost group wins. With no group around,
    // the search is limited to the item itself.
    for (QQuickItem* p = m_item; p; p = p->parentItem())
        if (TvFocus::isScope(p))
            root = p;
    return TvFocus::move(root, Direction(direction));
}

// ---------------------------------------------------------------------------------------------

TvFocusAttached* TvFocus::qmlAttachedProperties(QObject* object)
{
    return new TvFocusAttached(object);
}

std::optional<focus::Direction> TvFocus::directionOf(const QKeyEvent* event)
{
    // The keypad modifier is not listed, as some platforms set it for ordinary arrow keys.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    switch (event->key()) {
    case Qt::Key_Left: return focus::Direction::Left;
    case Qt::Key_Right: return focus::Direction::Right;
    case Qt::Key_Up: return focus::Direction::Up;
    case Qt::Key_Down: return focus::Direction::Down;
    default: return std::nullopt;
    }
}

TvFocusAttached* TvFocus::attached(const QQuickItem* item)
{
    // False means that no attached object is created for an item without one, so walking through
    // the tree adds none; the result is null then.
    return qobject_cast<TvFocusAttached*>(qmlAttachedPropertiesObject<TvFocus>(item, false));
}

bool TvFocus::isScope(const QQuickItem* item)
{
    const auto* settings = attached(item);
    return settings && settings->scope();
}

bool TvFocus::isFocusable(const QQuickItem* item)
{
    // activeFocusOnTab is the mark of a target. An item without area is refused, since it has no
    // place to compare.
    return item->activeFocusOnTab() && item->isEnabled() && item->isVisible() && item->width() > 0 && item->height() > 0;
}

QRectF TvFocus::sceneRect(const QQuickItem* item)
{
    // Mapped through the parent, so the item's own scale or rotation does not count: a card that
    // grows when focused keeps the same rectangle for the search.
    const QRectF local(item->position(), item->size());
    if (QQuickItem* parent = item->parentItem())
        return parent->mapRectToScene(local);
    return local;
}

bool TvFocus::move(QQuickItem* root, focus::Direction d)
{
    QQuickWindow* window = root ? root->window() : nullptr;
    if (!window)
        return false;
    QQuickItem* focused = window->activeFocusItem();
    // Focus outside the root, or on the root itself, gives no source and is treated as a first
    // entry.
    QQuickItem* source = focused && root->isAncestorOf(focused) ? focusTarget(focused, root) : nullptr;

    QQuickItem* target = nullptr;
    if (!source) {
        // Nothing focused here yet: the first item of the group.
        target = enterScope(root, d, std::nullopt);
    } else {
        const QRectF from = sceneRect(source);
        // From the innermost group outwards, ending after the root. A step also widens the search
        // when the chosen inner group gives no item.
        for (QQuickItem* group = enclosingScope(source, root); group && !target; group = group == root ? nullptr : enclosingScope(group, root)) {
            layOut(group);
            QList<Unit> units;
            collect(group, source, units);
            const int best = focus::findNext(d, from, rectsOf(units));
            // The index is used only when no rectangle lies that way, since created neighbours are
            // already found by position.
            if (best >= 0)
                target = resolve(units[best], d, from);
            else if (isItemView(group))
                target = neighbourByIndex(group, source, d);
        }
    }
    if (!target)
        return false;
    // The Tab reason makes Qt Quick controls show their keyboard focus look.
    target->forceActiveFocus(Qt::TabFocusReason);
    ensureVisible(target);
    return true;
}

void TvFocus::ensureVisible(QQuickItem* item)
{
    // Goes on past the first Flickable: the row is scrolled first, then the page around it, whose
    // measurement already includes the row's jump.
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (!isFlickable(p))
            continue;
        auto* content = p->property("contentItem").value<QQuickItem*>();
        if (!content)
            continue;
        const QRectF r = content->mapRectFromItem(item, QRectF(0, 0, item->width(), item->height()));
        const auto scroll = [&](Qt::Orientation o, qreal viewport, qreal start, qreal end) {
            const char* position = o == Qt::Horizontal ? "contentX" : "contentY";
            const auto [lowest, highest] = scrollRange(p, o);
            // A glide (a row coming to its resting place) is judged by where it ends.
            QPropertyAnimation* gliding = runningScroll(p, o);
            const qreal current = gliding ? gliding->endValue().toReal() : p->property(position).toReal();
            qreal next = current;
            // Scrolls as little as needed. At 200 with a viewport of 600, an item from 750 to 950
            // ends past 800, so the position becomes 950 - 600 = 350. An item starting before the
            // position is aligned to its start.
            if (start < current)
                next = start;
            else if (end > current + viewport)
                next = end - viewport;
            next = std::clamp(next, lowest, highest);
            // Already in view where the scroll ends up, so a running glide is left to finish.
            if (qFuzzyCompare(next, current))
                return;
            // Stopped before the write, or its next tick would overwrite the new position.
            if (gliding)
                gliding->stop();
            p->setProperty(position, next);
        };
        scroll(Qt::Horizontal, p->width(), r.left(), r.right());
        scroll(Qt::Vertical, p->height(), r.top(), r.bottom());
    }
}

bool TvFocus::centerInRow(QQuickItem* item, int durationMs)
{
    QQuickItem* flickable = nullptr;
    for (QQuickItem* p = item->parentItem(); p && !flickable; p = p->parentItem())
        if (isFlickable(p))
            flickable = p;
    // Only the nearest Flickable counts: an item in a vertical list is not centred in some row
    // further out.
    if (!flickable || !scrollsHorizontally(flickable))
        return false;
    auto* content = flickable->property("contentItem").value<QQuickItem*>();
    if (!content)
        return false;
    const QRectF r = content->mapRectFromItem(item, QRectF(0, 0, item->width(), item->height()));
    const auto [lowest, highest] = scrollRange(flickable, Qt::Horizontal);
    // A card centred at 900 in a view 1000 wide goes to 900 - 500 = 400; cards near the ends stop
    // at the limit instead.
    scrollTo(flickable, Qt::Horizontal, std::clamp(r.center().x() - flickable->width() / 2, lowest, highest), durationMs);
    return true;
}

bool TvFocus::scrollsHorizontally(const QQuickItem* flickable)
{
    // A ListView tells its orientation; a plain Flickable its direction of flicking.
    const QVariant orientation = flickable->property("orientation");
    return orientation.isValid() ? orientation.toInt() == Qt::Horizontal
                                 : flickable->property("flickableDirection").toInt() == 1;  // HorizontalFlick
}

void TvFocus::scrollTo(QQuickItem* flickable, Qt::Orientation orientation, qreal position, int durationMs)
{
    const bool h = orientation == Qt::Horizontal;
    // Two animations on one property would overwrite each other at every tick.
    if (auto* running = runningScroll(flickable, orientation))
        running->stop();  // deletes itself later
    if (durationMs <= 0) {
        flickable->setProperty(h ? "contentX" : "contentY", position);
        return;
    }
    // No start value is set, so the glide begins where the content is now. As a child of the
    // Flickable it is destroyed along with it.
    auto* animation = new QPropertyAnimation(flickable, h ? "contentX" : "contentY", flickable);
    // Without the name runningScroll could not find this glide, and ensureVisible would judge by a
    // position still in motion.
    animation->setObjectName(QLatin1String(h ? kScrollXAnimationName : kScrollYAnimationName));
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(position);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

std::pair<qreal, qreal> TvFocus::scrollRange(const QQuickItem* flickable, Qt::Orientation orientation)
{
    const bool h = orientation == Qt::Horizontal;
    // An item view can shift its origin away from 0 as it lays out delegates, so the range starts
    // there rather than at 0.
    const qreal origin = flickable->property(h ? "originX" : "originY").toReal();
    const qreal before = flickable->property(h ? "leftMargin" : "topMargin").toReal();
    const qreal after = flickable->property(h ? "rightMargin" : "bottomMargin").toReal();
    const qreal extent = flickable->property(h ? "contentWidth" : "contentHeight").toReal();
    const qreal viewport = h ? flickable->width() : flickable->height();
    const qreal lowest = origin - before;
    // Origin 0, margins of 40, content 2000 and a viewport of 1000 give -40 to 1040. Content that
    // fits gives lowest twice, so the pair is in order for clamp.
    return {lowest, std::max(lowest, origin + extent + after - viewport)};
}

int TvFocus::delegateIndex(QQuickItem* view, QQuickItem* item)
{
    auto* content = view->property("contentItem").value<QQuickItem*>();
    if (!content)
        return -1;
    QQuickItem* delegate = item;
    // Climbs to the direct child of the content item, which is where delegates sit; an item
    // outside the view runs out of parents and gives -1.
    while (delegate && delegate->parentItem() != content)
        delegate = delegate->parentItem();
    if (!delegate)
        return -1;
    // A delegate's index: its required property, or the one its context carries.
    const QVariant own = delegate->property("index");
    if (own.isValid())
        return own.toInt();
    if (QQmlContext* context = qmlContext(delegate)) {
        const QVariant fromContext = context->contextProperty(QStringLiteral("index"));
        if (fromContext.isValid())
            return fromContext.toInt();
    }
    if (view->metaObject()->indexOfMethod("indexAt(qreal,qreal)") >= 0) {
        int index = -1;
        // One pixel inside the corner, so that the point falls on this delegate and not on the
        // border with its neighbour.
        QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, delegate->x() + 1), Q_ARG(qreal, delegate->y() + 1));
        return index;
    }
    return -1;
}

}  // namespace velto
