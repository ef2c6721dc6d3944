// Where Page Down, Page Up, Home and End leave a grid's content: a screen down or up, either end
// of what is loaded, never past the content and its margins, and a content shorter than its view
// stays at its top.
#include "ui/focus/PageScroll.h"
#include "support/TestMain.h"

#include <QTest>

using velto::PageScroll;

Q_DECLARE_METATYPE(velto::PageScroll::Move)

class TestPageScroll : public QObject {
    Q_OBJECT

private slots:
    void target_data()
    {
        QTest::addColumn<PageScroll::Move>("move");
        QTest::addColumn<qreal>("contentY");
        QTest::addColumn<qreal>("originY");
        QTest::addColumn<qreal>("contentHeight");
        QTest::addColumn<qreal>("topMargin");
        QTest::addColumn<qreal>("bottomMargin");
        QTest::addColumn<qreal>("expected");
        // A view 600 high; the content 3000 high, so its end rests at 2400 (+ the bottom margin).
        QTest::newRow("page down") << PageScroll::PageDown << 100.0 << 0.0 << 3000.0 << 0.0 << 80.0 << 700.0;
        QTest::newRow("page down stops at the end") << PageScroll::PageDown << 2200.0 << 0.0 << 3000.0 << 0.0 << 80.0 << 2480.0;
        QTest::newRow("page up") << PageScroll::PageUp << 1500.0 << 0.0 << 3000.0 << 0.0 << 80.0 << 900.0;
        QTest::newRow("page up stops at the top, a header above") << PageScroll::PageUp << 200.0 << -300.0 << 3300.0 << 0.0 << 0.0 << -300.0;
        QTest::newRow("home") << PageScroll::Top << 1700.0 << -300.0 << 3300.0 << 10.0 << 0.0 << -310.0;
        QTest::newRow("end") << PageScroll::End << 0.0 << -300.0 << 3300.0 << 0.0 << 80.0 << 2480.0;
        QTest::newRow("short content: end is the top") << PageScroll::End << 0.0 << 0.0 << 400.0 << 0.0 << 80.0 << 0.0;
        QTest::newRow("short content: page down stays") << PageScroll::PageDown << 0.0 << 0.0 << 400.0 << 0.0 << 80.0 << 0.0;
    }
    void target()
    {
        QFETCH(PageScroll::Move, move);
        QFETCH(qreal, contentY);
        QFETCH(qreal, originY);
        QFETCH(qreal, contentHeight);
        QFETCH(qreal, topMargin);
        QFETCH(qreal, bottomMargin);
        QFETCH(qreal, expected);
        QCOMPARE(PageScroll::target(move, contentY, originY, contentHeight, 600, topMargin, bottomMargin), expected);
    }
};

VELTO_APPLESS_TEST_MAIN(TestPageScroll)
#include "tst_page_scroll.moc"
