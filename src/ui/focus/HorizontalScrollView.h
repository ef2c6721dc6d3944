// A horizontal row that mouse users can scroll: the scrolling view inside (a horizontal ListView
// or Flickable, which fills this item) drags with touch, mouse and trackpad, and the wheel with
// Shift held scrolls it sideways, jumping and stopping at both ends. The plain wheel goes on to
// the page around the row. A row at its start stays there when its side margins change.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velto {

class HorizontalScrollView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* view READ view NOTIFY viewChanged)

public:
    explicit HorizontalScrollView(QQuickItem* parent = nullptr);

    QQuickItem* view() const { return m_view; }

    // Scrolls by that many pixels (positive to the right), clamped to the content, without
    // animation; false when there is no view.
    Q_INVOKABLE bool scrollBy(qreal delta);
    // The sideways scroll of one wheel event with Shift held, in pixels.
    static qreal wheelDelta(const QPoint& pixelDelta, const QPoint& angleDelta);

signals:
    void viewChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void findView();
    void layoutView();
    // A row resting at its start stays there when its side margin changes (the window resized).
    Q_SLOT void keepStart();

    QPointer<QQuickItem> m_view;
    qreal m_leftMargin = 0;
};

}  // namespace velto
