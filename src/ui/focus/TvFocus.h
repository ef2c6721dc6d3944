// Remote-control focus: the arrow keys move the focus to the nearest focusable item in that
// direction, group by group.
//
// A group is any item with `TvFocus.scope: true`. The outermost group of a tree (the root of the
// application, or the content of a dialog) moves the focus when an arrow key reaches it that no
// focused view handled: it looks for the nearest focusable item (an enabled, visible item that
// takes focus from the Tab key, as TvFocusable, buttons and text fields do) in the group of the
// focused item, then in the enclosing groups. Inner groups count as one unit there: entering a
// group focuses its remembered item (`TvFocus.rowId`, a row remembered by TvRowFocusMemory, or
// `TvFocus.restoreFocus` for any other group), else the nearest item inside it. Item views that
// are groups leave their arrow keys to this (their own key navigation would move only the current
// index). Every move scrolls the enclosing Flickables so that the new item is visible; so does
// the focus ring when Tab brings the focus to a control.
#pragma once

#include "ui/focus/FocusGeometry.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <utility>

class QKeyEvent;

namespace velto {

class TvFocusAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString rowId READ rowId WRITE setRowId NOTIFY rowIdChanged)
    Q_PROPERTY(bool restoreFocus READ restoreFocus WRITE setRestoreFocus NOTIFY restoreFocusChanged)

public:
    explicit TvFocusAttached(QObject* parent);

    bool scope() const { return m_scope; }
    void setScope(bool scope);
    QString rowId() const { return m_rowId; }
    void setRowId(const QString& rowId);
    bool restoreFocus() const { return m_restoreFocus; }
    void setRestoreFocus(bool restore);

    QQuickItem* item() const { return m_item; }
    QQuickItem* lastFocused() const { return m_lastFocused; }

    // Called by a card or tile when it gains the focus: in the television layout, once the
    // frame is drawn, scrolls its horizontal row so that it is centred (150 ms). Nothing in a
    // vertical list or outside the television layout.
    Q_INVOKABLE void centerTvFocusedElement();
    // Scrolls the Flickables around this item just enough to show it (the focus ring shows
    // itself so when Tab brings the focus, as the arrows scroll to what they focus).
    Q_INVOKABLE void ensureVisible();
    // Moves the focus from this item as the arrow key would (a TvFocus direction); true when
    // it moved.
    Q_INVOKABLE bool moveFocus(int direction);

signals:
    void scopeChanged();
    void rowIdChanged();
    void restoreFocusChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void onActiveFocusItemChanged();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focusConnection;
    QPointer<QQuickItem> m_lastFocused;
    QString m_rowId;
    bool m_scope = false;
    bool m_restoreFocus = false;
};

class TvFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("TvFocus is an attached property")
    QML_ATTACHED(velto::TvFocusAttached)

public:
    enum Direction { Left, Right, Up, Down };
    Q_ENUM(Direction)

    static TvFocusAttached* qmlAttachedProperties(QObject* object);

    // The direction of a plain arrow key; none for other keys and for arrows with Shift,
    // Control, Alt or Meta, which belong to text editing and shortcuts.
    static std::optional<focus::Direction> directionOf(const QKeyEvent* event);

    // The group settings of an item, when it has any.
    static TvFocusAttached* attached(const QQuickItem* item);
    static bool isScope(const QQuickItem* item);
    // Whether the arrow keys can move the focus onto the item.
    static bool isFocusable(const QQuickItem* item);
    // Moves the focus from the window's focused item within the outermost group `root`.
    static bool move(QQuickItem* root, focus::Direction direction);
    // Scrolls every Flickable around the item, without animation, just enough to show it. An
    // axis that is already gliding to a place where the item shows is left to its animation.
    static void ensureVisible(QQuickItem* item);
    // Whether a Flickable scrolls sideways: a horizontal item view, or a plain Flickable that
    // flicks only horizontally.
    static bool scrollsHorizontally(const QQuickItem* flickable);
    // Scrolls a Flickable along one axis to the position with an ease-out-cubic glide over that
    // time (at once when it is 0), replacing the glide already running on that axis.
    static void scrollTo(QQuickItem* flickable, Qt::Orientation orientation, qreal position, int durationMs);
    // Centres the item in its nearest Flickable when that scrolls horizontally; false when it
    // is vertical or there is none.
    static bool centerInRow(QQuickItem* item, int durationMs);
    // The lowest and highest scroll position of a Flickable along one axis, margins included.
    static std::pair<qreal, qreal> scrollRange(const QQuickItem* flickable, Qt::Orientation orientation);
    // The item's rectangle in the scene, without its own scale or rotation.
    static QRectF sceneRect(const QQuickItem* item);
    // The index of the delegate of an item view that holds the item, or -1.
    static int delegateIndex(QQuickItem* view, QQuickItem* item);
};

}  // namespace velto
