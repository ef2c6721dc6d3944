// The mesh of a guide row's cells, sampled as the rasteriser would: the colours of an ordinary,
// the current (its fading accent, the part gone by, its bar) and the focused cell (its outline),
// the rounded corners left out, the edges fading to the background, every vertex opaque, and a
// row too long for 16-bit indices stopping before it overflows.
#include "features/guide/EpgCellBackgrounds.h"
#include "support/TestMain.h"

#include <QTest>
#include <optional>

using namespace velto;

namespace {

const QColor kBase("#12141C");
const QColor kAccent("#818CF8");
constexpr qreal kTop = 4;
constexpr qreal kHeight = 56;

// Plain alpha blending of an opaque colour on an opaque one. White at 0.05 over the red of kBase,
// 18, gives 255 * 0.05 + 18 * 0.95, about 30. Nested calls stack layers, the innermost at the
// bottom.
QColor over(const QColor& under, const QColor& top, qreal alpha)
{
    return QColor::fromRgbF(float(top.redF() * alpha + under.redF() * (1 - alpha)), float(top.greenF() * alpha + under.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + under.blueF() * (1 - alpha)));
}

struct Mesh {
    QList<QSGGeometry::ColoredPoint2D> vertices;
    QList<quint16> indices;

    // The colour the mesh gives the point, from the triangle that holds it; none outside.
    std::optional<QColor> at(qreal x, qreal y) const
    {
        // Three indices make one triangle. The first one in index order that holds the point
        // answers.
        for (qsizetype i = 0; i + 2 < indices.size(); i += 3) {
            const auto& a = vertices.at(indices.at(i));
            const auto& b = vertices.at(indices.at(i + 1));
            const auto& c = vertices.at(indices.at(i + 2));
            // Twice the signed area of the triangle. A triangle without area holds no point and
            // would make the weights below divide by zero.
            const qreal d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
            if (qFuzzyIsNull(d))
                continue;
            const qreal wa = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
            const qreal wb = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
            // The weights add up to 1, and inside the triangle none is negative. The small
            // tolerance keeps a point on an edge shared by two triangles from falling between them
            // through rounding.
            const qreal wc = 1 - wa - wb;
            if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9)
                continue;
            // Each channel is the weighted mean of the three corners, which is how a colour is
            // interpolated between vertices.
            const auto mix = [&](uchar p, uchar q, uchar r) { return int(std::lround(wa * p + wb * q + wc * r)); };
            return QColor(mix(a.r, b.r, c.r), mix(a.g, b.g, c.g), mix(a.b, b.b, c.b), mix(a.a, b.a, c.a));
        }
        return std::nullopt;
    }
};

Mesh meshOf(const epg::Cell& cell)
{
    // Each mesh starts empty, so its indices count from 0 and hold this one cell. A cell that adds
    // nothing leaves both lists empty.
    Mesh m;
    epg::appendCell(m.vertices, m.indices, cell, kTop, kHeight, {kBase, kAccent});
    return m;
}

epg::Cell cellAt(qreal x, qreal width, bool current = false, bool focused = false, std::optional<double> progress = {})
{
    epg::Cell c;
    c.x = x;
    c.width = width;
    c.current = current;
    c.focused = focused;
    c.progress = progress;
    return c;
}

bool near(const QColor& a, const QColor& b)
{
    // One step per channel is allowed, since the expected colour is blended from fractions while
    // the mesh holds whole bytes. The alpha has to match exactly.
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1 && a.alpha() == b.alpha();
}

}  // namespace

Q_DECLARE_METATYPE(velto::epg::Cell)
Q_DECLARE_METATYPE(std::optional<QColor>)

class TestEpgCellBackgrounds : public QObject {
    Q_OBJECT

private slots:
    void colours_data()
    {
        QTest::addColumn<epg::Cell>("cell");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<std::optional<QColor>>("colour");  // none: outside the mesh
        const auto none = std::optional<QColor>();
        // This cell spans x from 10 to 210 and, with kTop and kHeight, y from 4 to 60. The points
        // at y = 32 lie on its middle line, far from the corners.
        const epg::Cell plain = cellAt(10, 200);
        QTest::newRow("an ordinary cell") << plain << QPointF(110, 32) << std::optional(over(kBase, Qt::white, 0.05));
        // 0.4 pixels in from both the left and the top edge is inside the rectangle but outside
        // the rounding.
        QTest::newRow("its rounded corner") << plain << QPointF(10.4, 4.4) << none;
        QTest::newRow("a pixel left of it") << plain << QPointF(9.2, 32) << none;
        // 9.75 is midway between the cell's edge at 10 and the mesh's outer limit at 9.5, so it
        // shows half the fill over the background. The point at 9.2 is beyond that limit.
        QTest::newRow("its left edge, half covered")
            << plain << QPointF(9.75, 32) << std::optional(over(kBase, over(kBase, Qt::white, 0.05), 0.5));
        QTest::newRow("the gap after it") << plain << QPointF(211, 32) << none;

        const epg::Cell current = cellAt(10, 200, true, false, 0.5);
        // The accent's alpha falls from 0.2 at the left by 0.15 over the width. x = 60 is a
        // quarter of the way, so it is 0.2 - 0.0375 = 0.1625. Progress 0.5 reaches x = 110, so
        // this point also gets the second accent layer at 0.25.
        QTest::newRow("the current cell, gone by")
            << current << QPointF(60, 32) << std::optional(over(over(kBase, kAccent, 0.2 - 0.15 * 0.25), kAccent, 0.25));
        // Three quarters along, the alpha is 0.2 - 0.1125 = 0.0875. The point is past x = 110, so
        // no second layer is added.
        QTest::newRow("the current cell, to come") << current << QPointF(160, 32) << std::optional(over(kBase, kAccent, 0.2 - 0.15 * 0.75));
        QTest::newRow("the current cell's bar") << current << QPointF(11, 32) << std::optional(kAccent);

        const epg::Cell focused = cellAt(10, 200, false, true);
        QTest::newRow("the focused cell") << focused << QPointF(110, 32) << std::optional(over(kBase, kAccent, 0.3));
        // One pixel inside the edge, half-opaque white lies on the focused fill. The fill has to
        // be blended first, as the outline is drawn over it.
        QTest::newRow("its outline at the top")
            << focused << QPointF(110, kTop + 1) << std::optional(over(over(kBase, kAccent, 0.3), Qt::white, 0.5));
        QTest::newRow("its outline at the right")
            << focused << QPointF(209, 32) << std::optional(over(over(kBase, kAccent, 0.3), Qt::white, 0.5));
        QTest::newRow("its bar, white") << focused << QPointF(11.8, 32) << std::optional(QColor(Qt::white));
    }
    void colours()
    {
        QFETCH(epg::Cell, cell);
        QFETCH(QPointF, point);
        QFETCH(std::optional<QColor>, colour);
        const Mesh mesh = meshOf(cell);
        const auto got = mesh.at(point.x(), point.y());
        // Whether there is a colour is compared first. A failed QCOMPARE returns from the test, so
        // the line below does not read an empty value.
        QCOMPARE(got.has_value(), colour.has_value());
        if (colour)
            QVERIFY2(near(*got, *colour), qPrintable(got->name() + QLatin1String(" for ") + colour->name()));
    }

    // Opaque, within the cell and its fading edge, every index in range.
    void theMeshStaysInItsCell()
    {
        // Besides the ordinary cell these are a current and focused one with progress, one 3
        // pixels wide and one of half a pixel, where corners, bar and outline have little or no
        // room.
        for (const epg::Cell& cell : {cellAt(10, 200), cellAt(10, 200, true, true, 0.3), cellAt(50, 3, true), cellAt(0, 0.5, false, true)}) {
            const Mesh mesh = meshOf(cell);
            QCOMPARE(mesh.indices.size() % 3, 0);
            for (const auto& v : mesh.vertices) {
                QCOMPARE(v.a, uchar(255));
                // The half pixel on each side is the room for the fading edge.
                QVERIFY(v.x >= cell.x - 0.5 && v.x <= cell.x + cell.width + 0.5);
                QVERIFY(v.y >= kTop - 0.5 && v.y <= kTop + kHeight + 0.5);
            }
            for (quint16 i : mesh.indices)
                QVERIFY(i < mesh.vertices.size());
        }
        // A cell without width gives no triangles at all.
        QVERIFY(meshOf(cellAt(10, 0)).indices.isEmpty());
    }

    void aRowPastSixteenBitIndicesStops()
    {
        Mesh mesh;
        int cells = 0;
        // appendCell returns false once a cell no longer fits, which ends the loop. The cells are
        // 2 wide and 3 apart, so they do not overlap.
        while (epg::appendCell(mesh.vertices, mesh.indices, cellAt(cells * 3, 2, false, true), kTop, kHeight, {kBase, kAccent}))
            ++cells;
        // Guards against a limit that stops far too early. The upper bound is 0x10000 vertices, as
        // a 16-bit index reaches 0 to 65535.
        QVERIFY(cells > 100);
        QVERIFY(mesh.vertices.size() <= 0x10000);
        for (quint16 i : mesh.indices)
            QVERIFY(i < mesh.vertices.size());
    }
};

VELTO_CORE_TEST_MAIN(TestEpgCellBackgrounds)
#include "tst_epg_cell_backgrounds.moc"
