// The layout classes and sizes by window size.
#include "ui/theme/Responsive.h"
#include "support/TestMain.h"

#include <QTest>

using velto::Responsive;

// Checks the static functions of Responsive against a table of window sizes, one row for each size
// and one column for each answer. The sizes lie on and just beside the widths and heights where an
// answer changes, so a limit moved by one pixel shows up.
class TestResponsive : public QObject {
    Q_OBJECT
private slots:
    void everySize_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<bool>("tv");
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("padding");
        QTest::addColumn<qreal>("row");
        QTest::addColumn<qreal>("card");
        QTest::addColumn<qreal>("hero");
        QTest::addColumn<qreal>("continueRow");
        QTest::addColumn<qreal>("continueCard");
        // One pixel short of the television layout. The hero is 1.1 times the width: 1199 gives
        // 1318.9.
        QTest::newRow("1199x800 rail, tablet") << QSizeF(1199, 800) << false << true << true << 5 << 16.0 << 260.0 << 150.0 << 1318.9 << 230.0 << 180.0;
        // Width alone makes a television, even at a height of 500, which is too low for a tablet.
        // The hero now follows the height: 0.65 of 500 is 325.
        QTest::newRow("1200x500 television") << QSizeF(1200, 500) << true << true << false << 6 << 48.0 << 310.0 << 180.0 << 325.0 << 260.0 << 220.0;
        QTest::newRow("839x590 phone") << QSizeF(839, 590) << false << false << false << 4 << 16.0 << 230.0 << 130.0 << 922.9 << 200.0 << 150.0;
        // One pixel wider than the row above is enough for the large screen, while the columns
        // stay at 4.
        QTest::newRow("840x700 rail edge") << QSizeF(840, 700) << false << true << true << 4 << 16.0 << 260.0 << 150.0 << 924.0 << 230.0 << 180.0;
        QTest::newRow("1600x900 wide television") << QSizeF(1600, 900) << true << true << true << 8 << 48.0 << 310.0 << 180.0 << 585.0 << 260.0 << 220.0;
        // The shorter side is 599, one below the 600 that counts as a tablet in the next row.
        QTest::newRow("599x900 narrow") << QSizeF(599, 900) << false << false << false << 3 << 16.0 << 230.0 << 130.0 << 658.9 << 200.0 << 150.0;
        QTest::newRow("900x600 five columns") << QSizeF(900, 600) << false << true << true << 5 << 16.0 << 260.0 << 150.0 << 990.0 << 230.0 << 180.0;
    }
    void everySize()
    {
        QFETCH(QSizeF, window);
        QFETCH(bool, tv);
        QFETCH(bool, large);
        QFETCH(bool, tablet);
        QFETCH(int, columns);
        QFETCH(qreal, padding);
        QFETCH(qreal, row);
        QFETCH(qreal, card);
        QFETCH(qreal, hero);
        QFETCH(qreal, continueRow);
        QFETCH(qreal, continueCard);
        QCOMPARE(Responsive::isTVLayout(window), tv);
        QCOMPARE(Responsive::isLargeScreen(window), large);
        QCOMPARE(Responsive::isTablet(window), tablet);
        QCOMPARE(Responsive::gridCrossAxisCount(window), columns);
        QCOMPARE(Responsive::horizontalPadding(window), padding);
        QCOMPARE(Responsive::contentRowHeight(window), row);
        QCOMPARE(Responsive::cardWidth(window), card);
        // Products such as 1199 times 1.1 have no exact binary value, so a hundredth of a pixel is
        // allowed.
        QVERIFY(qAbs(Responsive::heroSliderHeight(window) - hero) < 0.01);
        QCOMPARE(Responsive::continueWatchingRowHeight(window), continueRow);
        QCOMPARE(Responsive::continueWatchingCardWidth(window), continueCard);
    }
};

VELTO_CORE_TEST_MAIN(TestResponsive)
#include "tst_responsive.moc"
