// Layout classes from the window size alone: television (1200 and wider), navigation rail
// (840-1199) and phone (narrower), and the margins, columns and card sizes that follow.
// Comparisons are inclusive: a width of exactly 1200 is the television layout.
#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velto {

class Responsive : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Responsive)
    QML_SINGLETON

public:
    static Responsive* create(QQmlEngine*, QJSEngine*) { return new Responsive; }

    static bool isTVLayout(QSizeF size) { return size.width() >= 1200; }
    static bool isLargeScreen(QSizeF size) { return size.width() >= 840; }
    static bool isTablet(QSizeF size) { return qMin(size.width(), size.height()) >= 600; }
    static int gridCrossAxisCount(QSizeF size);
    static qreal horizontalPadding(QSizeF size) { return isTVLayout(size) ? 48 : 16; }
    static qreal contentRowHeight(QSizeF size) { return isTVLayout(size) ? 310 : isTablet(size) ? 260 : 230; }
    static qreal cardWidth(QSizeF size) { return isTVLayout(size) ? 180 : isTablet(size) ? 150 : 130; }
    static qreal heroSliderHeight(QSizeF size) { return isTVLayout(size) ? size.height() * 0.65 : size.width() * 1.1; }
    static qreal continueWatchingRowHeight(QSizeF size) { return isTVLayout(size) ? 260 : isTablet(size) ? 230 : 200; }
    static qreal continueWatchingCardWidth(QSizeF size) { return isTVLayout(size) ? 220 : isTablet(size) ? 180 : 150; }

    // The same for QML, given the window's width and height.
    Q_INVOKABLE bool tvLayout(qreal w, qreal h) const { return isTVLayout({w, h}); }
    Q_INVOKABLE bool largeScreen(qreal w, qreal h) const { return isLargeScreen({w, h}); }
    Q_INVOKABLE bool tablet(qreal w, qreal h) const { return isTablet({w, h}); }
    Q_INVOKABLE int gridColumns(qreal w, qreal h) const { return gridCrossAxisCount({w, h}); }
    Q_INVOKABLE qreal sidePadding(qreal w, qreal h) const { return horizontalPadding({w, h}); }
    Q_INVOKABLE qreal rowHeight(qreal w, qreal h) const { return contentRowHeight({w, h}); }
    Q_INVOKABLE qreal posterWidth(qreal w, qreal h) const { return cardWidth({w, h}); }
    Q_INVOKABLE qreal heroHeight(qreal w, qreal h) const { return heroSliderHeight({w, h}); }
    Q_INVOKABLE qreal continueRowHeight(qreal w, qreal h) const { return continueWatchingRowHeight({w, h}); }
    Q_INVOKABLE qreal continueCardWidth(qreal w, qreal h) const { return continueWatchingCardWidth({w, h}); }
};

}  // namespace velto
