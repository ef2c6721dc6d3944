#include "features/guide/EpgCellBackgrounds.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace velto {

namespace epg {

namespace {

constexpr qreal kRadius = 4;
constexpr qreal kBar = 2;        // the accent bar at the left of the current or focused cell
constexpr qreal kOutline = 1.5;  // the focused cell's outline
constexpr qreal kSoft = 0.5;     // half the width of an edge's fade to the background
constexpr float kPlain = 0.05f;  // white over the background, an ordinary cell
constexpr float kFocused = 0.3f;      // accent, the focused cell
constexpr float kCurrentFrom = 0.2f;  // accent at the current cell's left …
constexpr float kCurrentTo = 0.05f;   // … and at its right
constexpr float kProgress = 0.25f;    // accent over the part of the current programme gone by
constexpr float kOutlineWhite = 0.5f;

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba rgba(const QColor& c)
{
    return {float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF())};
}

// `top` at `alpha` over `under` (straight, not premultiplied).
Rgba over(const Rgba& under, const Rgba& top, float alpha)
{
    const float a = alpha + under.a * (1 - alpha);
    if (a <= 0)
        return {0, 0, 0, 0};
    const auto mix = [&](float u, float t) { return (t * alpha + u * under.a * (1 - alpha)) / a; };
    return {mix(under.r, top.r), mix(under.g, top.g), mix(under.b, top.b), a};
}

// A column of the cell's mesh: where it stands, the cell's top and bottom edges there (the
// corners bend them), and the colour of its inside. Two columns at one x make a hard edge.
struct Column {
    qreal x = 0;
    qreal top = 0;
    qreal bottom = 0;
    Rgba fill;
    bool outline = false;  // within the focused cell's left or right outline
    bool soft = false;     // the fade beyond the cell's left or right edge
};

}  // namespace

bool appendCell(QList<QSGGeometry::ColoredPoint2D>& vertices, QList<quint16>& indices, const Cell& cell, qreal top, qreal height,
                const CellPalette& palette)
{
    const qreal w = cell.width;
    if (w <= 0 || height <= 0)
        return true;
    const qreal r = std::min({kRadius, w / 2, height / 2});
    const Rgba base = rgba(palette.base);
    const Rgba accent = rgba(palette.accent);
    const Rgba white{1, 1, 1, 1};
    const bool emphasised = cell.current || cell.focused;
    const std::optional<qreal> progressEdge =
        cell.current && cell.progress ? std::optional(std::clamp(*cell.progress, 0.0, 1.0) * w) : std::nullopt;

    // `side` tells a hard edge's two columns apart: -1 its left one, +1 its right one.
    const auto fillAt = [&](qreal x, int side) {
        const auto leftOf = [&](qreal edge) { return side < 0 ? x <= edge : x < edge; };
        if (emphasised && leftOf(kBar))
            return cell.focused ? white : accent;
        Rgba f = cell.focused  ? over(base, accent, kFocused)
                 : cell.current ? over(base, accent, kCurrentFrom + (kCurrentTo - kCurrentFrom) * float(x / w))
                                : over(base, white, kPlain);
        if (progressEdge && leftOf(*progressEdge))
            f = over(f, accent, kProgress);
        return f;
    };
    const auto inset = [&](qreal x) {
        const qreal d = x < r ? r - x : x > w - r ? x - (w - r) : 0;
        return r - std::sqrt(std::max(0.0, r * r - d * d));
    };

    // Where the columns stand: the corners' arcs in four steps each, then the hard edges.
    std::vector<std::pair<qreal, int>> stops;
    for (int step = 0; step <= 4; ++step) {
        const qreal along = r * (1 - std::cos(step * M_PI / 8));
        stops.emplace_back(along, 0);
        stops.emplace_back(w - along, 0);
    }
    std::vector<qreal> edges;
    if (emphasised)
        edges.push_back(kBar);
    if (cell.focused) {
        edges.push_back(kOutline);
        edges.push_back(w - kOutline);
    }
    if (progressEdge)
        edges.push_back(*progressEdge);
    for (qreal e : edges) {
        if (e > 0 && e < w) {
            stops.emplace_back(e, -1);
            stops.emplace_back(e, 1);
        }
    }
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    // A smooth stop where a hard edge stands adds nothing.
    std::erase_if(stops, [&](const std::pair<qreal, int>& s) {
        return s.second == 0 && std::any_of(edges.begin(), edges.end(), [&](qreal e) { return e == s.first; });
    });

    std::vector<Column> columns;
    columns.reserve(stops.size() + 2);
    const auto column = [&](qreal x, int side) {
        const qreal in = inset(x);
        const bool outline = cell.focused && (side < 0 ? x <= kOutline || x > w - kOutline : x < kOutline || x >= w - kOutline);
        return Column{x, top + in, top + height - in, fillAt(x, side), outline, false};
    };
    Column left = column(0, 1);
    left.x = -kSoft;
    left.soft = true;
    columns.push_back(left);
    for (const auto& [x, side] : stops)
        columns.push_back(column(x, side));
    Column right = column(w, -1);
    right.x = w + kSoft;
    right.soft = true;
    columns.push_back(right);

    const int layers = cell.focused ? 8 : 4;
    if (vertices.size() + qsizetype(columns.size()) * layers > 0xFFFF)
        return false;
    const quint16 first = quint16(vertices.size());
    const auto put = [&](qreal x, qreal y, const Rgba& c) {
        QSGGeometry::ColoredPoint2D v;
        // Premultiplied, as the vertex colour material takes them.
        v.set(float(cell.x + x), float(y), uchar(std::lround(c.r * c.a * 255)), uchar(std::lround(c.g * c.a * 255)),
              uchar(std::lround(c.b * c.a * 255)), uchar(std::lround(c.a * 255)));
        vertices.append(v);
    };
    for (const Column& c : columns) {
        const qreal mid = (c.top + c.bottom) / 2;
        const auto upper = [&](qreal y) { return std::min(y, mid); };
        const auto lower = [&](qreal y) { return std::max(y, mid); };
        const Rgba outline = over(c.fill, white, kOutlineWhite);
        const Rgba inside = c.soft ? base : c.outline ? outline : c.fill;
        const Rgba edge = c.soft ? base : cell.focused ? outline : inside;
        put(c.x, c.top - kSoft, base);
        put(c.x, upper(c.top + kSoft), edge);
        if (cell.focused) {
            put(c.x, upper(c.top + kOutline), edge);
            put(c.x, upper(c.top + kOutline), inside);
            put(c.x, lower(c.bottom - kOutline), inside);
            put(c.x, lower(c.bottom - kOutline), edge);
        }
        put(c.x, lower(c.bottom - kSoft), edge);
        put(c.x, c.bottom + kSoft, base);
    }
    for (int i = 0; i + 1 < int(columns.size()); ++i) {
        if (columns[i].x == columns[i + 1].x)
            continue;
        for (int k = 0; k + 1 < layers; ++k) {
            const quint16 a = quint16(first + i * layers + k);
            const quint16 b = quint16(a + layers);
            const auto y = [&](int index) { return vertices.at(index).y; };
            if (y(a) == y(a + 1) && y(b) == y(b + 1))
                continue;
            indices.append({a, b, quint16(a + 1), b, quint16(b + 1), quint16(a + 1)});
        }
    }
    return true;
}

}  // namespace epg

EpgCellBackgrounds::EpgCellBackgrounds(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void EpgCellBackgrounds::setLayout(EpgRowLayout* layout)
{
    if (layout == m_layout)
        return;
    disconnect(m_cellsChanged);
    m_layout = layout;
    if (layout)
        m_cellsChanged = connect(layout, &EpgRowLayout::layoutChanged, this, &QQuickItem::update);
    emit layoutChanged();
    update();
}

void EpgCellBackgrounds::setBase(const QColor& c)
{
    if (c == m_base)
        return;
    m_base = c;
    emit baseChanged();
    update();
}

void EpgCellBackgrounds::setAccent(const QColor& c)
{
    if (c == m_accent)
        return;
    m_accent = c;
    emit accentChanged();
    update();
}

void EpgCellBackgrounds::setInset(qreal inset)
{
    if (qFuzzyCompare(inset + 1, m_inset + 1))
        return;
    m_inset = inset;
    emit insetChanged();
    update();
}

void EpgCellBackgrounds::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode* EpgCellBackgrounds::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGGeometryNode*>(old);
    QList<QSGGeometry::ColoredPoint2D> vertices;
    QList<quint16> indices;
    const qreal cellHeight = height() - 2 * m_inset;
    if (m_layout && cellHeight > 0) {
        const epg::CellPalette palette{m_base, m_accent};
        for (const epg::Cell& cell : m_layout->cellModel().cells())
            if (!epg::appendCell(vertices, indices, cell, m_inset, cellHeight, palette))
                break;
    }
    if (indices.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedShortType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry* geometry = node->geometry();
    geometry->allocate(int(vertices.size()), int(indices.size()));
    std::memcpy(geometry->vertexDataAsColoredPoint2D(), vertices.constData(), vertices.size() * sizeof(QSGGeometry::ColoredPoint2D));
    std::memcpy(geometry->indexDataAsUShort(), indices.constData(), indices.size() * sizeof(quint16));
    // Opaque over an opaque background: drawn in the renderer's opaque pass.
    node->material()->setFlag(QSGMaterial::Blending, m_base.alpha() < 255 || m_accent.alpha() < 255);
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}

}  // namespace velto
