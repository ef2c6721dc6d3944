// Page Down, Page Up, Home and End over a vertical Flickable (a grid of titles): a screen down or
// up, or to either end of what is loaded, within its content and margins.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace velto {

class PageScroll : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Move { PageDown, PageUp, Top, End };
    Q_ENUM(Move)

    using QObject::QObject;

    // The content position after the move, for a view of that height over that content.
    static qreal target(Move move, qreal contentY, qreal originY, qreal contentHeight, qreal viewHeight, qreal topMargin,
                        qreal bottomMargin);
    // Moves the Flickable's content (contentY, originY, contentHeight, height, topMargin and
    // bottomMargin are read by name); whether it moved.
    Q_INVOKABLE static bool move(QQuickItem* flickable, Move move);
};

}  // namespace velto
