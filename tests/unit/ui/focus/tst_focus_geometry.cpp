// Where an arrow key leads, as geometry: the nearest rectangle in the direction, with those
// across from the source preferred; and Up and Down out of a whole row, by column within the
// nearest row that way.
#include "ui/focus/FocusGeometry.h"
#include "support/TestMain.h"

#include <QTest>

using namespace velto::focus;

Q_DECLARE_METATYPE(velto::focus::Direction)

namespace {

// A grid of 3 columns and 3 rows of 100 x 100 cells, 20 apart; cell(c, r).
QRectF cell(int column, int row)
{
    return QRectF(column * 120, row * 120, 100, 100);
}

// A card of 180 x 230 whose horizontal centre is at x, starting at top.
QRectF cardAt(qreal centreX, qreal top)
{
    return QRectF(centreX - 90, top, 180, 230);
}

// A rectangle that ends at bottom, centred at x.
QRectF endingAt(qreal centreX, qreal width, qreal bottom, qreal height)
{
    return QRectF(centreX - width / 2, bottom - height, width, height);
}

QList<QRectF> grid()
{
    QList<QRectF> cells;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            cells << cell(c, r);
    return cells;
}

}  // namespace

class TestFocusGeometry : public QObject {
    Q_OBJECT
private slots:
    void inAGrid_data()
    {
        QTest::addColumn<QRectF>("source");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<int>("expected");  // index in grid(), row by row; -1 none
        QTest::newRow("centre right") << cell(1, 1) << Direction::Right << 5;
        QTest::newRow("centre left") << cell(1, 1) << Direction::Left << 3;
        QTest::newRow("centre up") << cell(1, 1) << Direction::Up << 1;
        QTest::newRow("centre down") << cell(1, 1) << Direction::Down << 7;
        QTest::newRow("right edge: nothing further") << cell(2, 1) << Direction::Right << -1;
        QTest::newRow("top row: nothing above") << cell(0, 0) << Direction::Up << -1;
        QTest::newRow("bottom row: nothing below") << cell(2, 2) << Direction::Down << -1;
        QTest::newRow("left edge: no wrap to the row above") << cell(0, 1) << Direction::Left << -1;
    }
    void inAGrid()
    {
        QFETCH(QRectF, source);
        QFETCH(Direction, direction);
        QFETCH(int, expected);
        QList<QRectF> candidates = grid();
        QCOMPARE(findNext(direction, source, candidates), expected);
    }

    // Across from the source beats diagonal: a tile below in the same column wins over one down
    // and to the side that starts nearer, unless that one ends before the column's tile starts.
    void theBeamWins()
    {
        const QRectF source(0, 0, 100, 100);
        QCOMPARE(findNext(Direction::Down, source, {QRectF(120, 110, 100, 100), QRectF(0, 150, 100, 100)}), 1);
        QCOMPARE(findNext(Direction::Down, source, {QRectF(120, 110, 100, 100), QRectF(0, 300, 100, 100)}), 0);
        // Going sideways, anything across wins.
        const QList<QRectF> sideways{QRectF(110, 120, 100, 100), QRectF(400, 50, 100, 100)};
        QCOMPARE(findNext(Direction::Right, source, sideways), 1);
    }

    // Among several across, the nearest along the direction; then the one closest across.
    void theNearestAcross()
    {
        const QRectF source(0, 0, 100, 100);
        QCOMPARE(findNext(Direction::Right, source, {QRectF(400, 0, 100, 100), QRectF(200, 0, 100, 100)}), 1);
        QCOMPARE(findNext(Direction::Down, source, {QRectF(60, 200, 100, 100), QRectF(-10, 200, 100, 100)}), 1);
    }

    // Something on another row that only starts a little further right is not to the right;
    // something wholly beyond the leading edge is, even off the beam.
    void whatCountsAsThatWay()
    {
        const QRectF card(24, 0, 120, 170);
        const QRectF buttonBelow(16, 400, 104, 48);
        QVERIFY(!isCandidate(Direction::Left, card, buttonBelow));
        QVERIFY(isCandidate(Direction::Right, card, QRectF(300, 400, 50, 50)));
        QVERIFY(!isCandidate(Direction::Right, card, card));
        QVERIFY(isCandidate(Direction::Down, card, QRectF(24, 100, 120, 170)));  // overlapping, lower
    }

    // A row scrolled far out of view still leads to its card nearest the source.
    void entering()
    {
        const QList<QRectF> row{QRectF(-500, 300, 100, 150), QRectF(100, 300, 100, 150), QRectF(700, 300, 100, 150)};
        QCOMPARE(findNearest(QPointF(650, 0), row), 2);
        QCOMPARE(findNearest(QPointF(150, 375), row), 1);  // inside it
        QCOMPARE(findNearest(QPointF(0, 0), {}), -1);
        QCOMPARE(findFirst(row), 0);
        QCOMPARE(findFirst({QRectF(200, 0, 50, 50), QRectF(0, 10, 50, 50), QRectF(0, 100, 50, 50)}), 1);
        QCOMPARE(findFirst({QRectF(0, 100, 50, 50), QRectF(300, 0, 50, 50)}), 1);
    }

    // The row is (100, 400) to (1280, 650); the column is the focused card's centre.
    void acrossRows_data()
    {
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<qreal>("column");
        QTest::addColumn<QList<QRectF>>("candidates");
        QTest::addColumn<int>("expected");
        const QList<QRectF> nextRow{cardAt(238, 660), cardAt(430, 660), cardAt(622, 660), cardAt(814, 660), cardAt(1006, 660)};
        QTest::newRow("down: the card under the column, not the first") << Direction::Down << 814.0 << nextRow << 3;
        QTest::newRow("down: nearest centre between two") << Direction::Down << 700.0 << nextRow << 2;
        QTest::newRow("down: a further row in the column loses to the next row")
            << Direction::Down << 814.0 << QList<QRectF>{cardAt(238, 660), cardAt(814, 910)} << 0;
        QTest::newRow("down: a clearly nearer row takes over from one seen first")
            << Direction::Down << 814.0 << QList<QRectF>{cardAt(814, 910), cardAt(238, 660)} << 1;
        QTest::newRow("down: gaps less than 50 apart are one row")
            << Direction::Down << 814.0 << QList<QRectF>{cardAt(238, 650), cardAt(814, 699)} << 1;
        QTest::newRow("down: a gap 50 more is another row")
            << Direction::Down << 814.0 << QList<QRectF>{cardAt(238, 650), cardAt(814, 700)} << 0;
        QTest::newRow("down: 1 px of overlap still counts as below")
            << Direction::Down << 814.0 << QList<QRectF>{cardAt(814, 649)} << 0;
        QTest::newRow("down: 2 px of overlap is not below") << Direction::Down << 814.0 << QList<QRectF>{cardAt(814, 648)} << -1;
        QTest::newRow("down: beside the row never (a side menu)")
            << Direction::Down << 814.0 << QList<QRectF>{QRectF(0, 700, 80, 40), QRectF(1281, 700, 80, 40)} << -1;
        QTest::newRow("down: touching the row's side counts") << Direction::Down << 814.0 << QList<QRectF>{QRectF(20, 700, 80, 40)} << 0;
        QTest::newRow("down: equal distances keep the earlier")
            << Direction::Down << 814.0 << QList<QRectF>{cardAt(714, 660), cardAt(914, 660)} << 0;
        QTest::newRow("down: nothing below") << Direction::Down << 814.0 << QList<QRectF>{cardAt(814, 100)} << -1;
        // The hero above: its focus area ends at the row's top, its buttons 36 px higher.
        const QList<QRectF> hero{QRectF(100, 0, 1180, 400), endingAt(228, 160, 364, 48), endingAt(404, 160, 364, 48)};
        QTest::newRow("up: the first button over the first card") << Direction::Up << 238.0 << hero << 1;
        QTest::newRow("up: the second button over the second card") << Direction::Up << 430.0 << hero << 2;
        QTest::newRow("up: the focus area over a card further right") << Direction::Up << 814.0 << hero << 0;
        QTest::newRow("up: nothing from the row itself") << Direction::Up << 814.0 << QList<QRectF>{cardAt(622, 410)} << -1;
        QTest::newRow("left: not across rows") << Direction::Left << 814.0 << nextRow << -1;
    }
    void acrossRows()
    {
        QFETCH(Direction, direction);
        QFETCH(qreal, column);
        QFETCH(QList<QRectF>, candidates);
        QFETCH(int, expected);
        QCOMPARE(findAcrossRows(direction, QRectF(100, 400, 1180, 250), column, candidates), expected);
    }
};

VELTO_APPLESS_TEST_MAIN(TestFocusGeometry)
#include "tst_focus_geometry.moc"
