// The wrapper of each entry of a vertical list of rows (a row of cards, the hero, a skeleton) for
// the remote control. In the television layout, Up and Down that the focused card left go to the
// focusable item of the nearest row above or below whose centre is nearest to the focused one's
// column, and a row that the focus enters from outside glides to its resting place in the list
// (its top placed a little above a third of the way down). Moving between the cards of one row
// does not scroll. Outside the television layout it does nothing. The entry (its first child)
// fills the wrapper's width and gives it its height, so the wrapper can be a list's delegate.
#pragma once

#include "ui/focus/FocusGeometry.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velto {

class TvCenteredRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TvCenteredRow(QQuickItem* parent = nullptr);

    // How long the glide to the resting place takes.
    static constexpr int kCentringMs = 260;

    // How far below the viewport's top a row of that height rests.
    static qreal restingOffset(qreal rowHeight, qreal viewportHeight);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QQuickItem* verticalTarget(focus::Direction d) const;
    void watchWindow(QQuickWindow* window);
    void onActiveFocusItemChanged();
    void centreAfterFrame();
    void centre();
    void adoptChild(QQuickItem* child);
    void followChild();

    QPointer<QQuickItem> m_child;
    QMetaObject::Connection m_focusConnection;
    QList<QMetaObject::Connection> m_childConnections;
    bool m_focusInside = false;
};

}  // namespace velto
