// The programme cells of one guide row drawn as one scene-graph node: rounded cells, the current
// one's accent fading from left to right with its progress, the accent bar of the current or
// focused cell and the focused cell's outline. The guide's panels are opaque and fixed, so every
// colour is blended onto the row's background here: the node is opaque, drawn front to back
// without blending, its edges softened by a pixel fading to the background, and the cells'
// titles over it batch into a few draw calls for the whole list.
#pragma once

#include "features/guide/EpgPrograms.h"
#include "features/guide/EpgRowLayout.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QSGGeometry>
#include <QtQml/qqmlregistration.h>

namespace velto {

namespace epg {

struct CellPalette {
    QColor base;    // under the cells; opaque for the node to be
    QColor accent;  // the guide's highlight
};

// The triangles of one cell `top` pixels down, `height` high, appended to the mesh; false when it
// would take more vertices than a mesh of 16-bit indices holds (the cell is left out).
bool appendCell(QList<QSGGeometry::ColoredPoint2D>& vertices, QList<quint16>& indices, const Cell& cell, qreal top, qreal height,
                const CellPalette& palette);

}  // namespace epg

class EpgCellBackgrounds : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velto::EpgRowLayout* layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(QColor base READ base WRITE setBase NOTIFY baseChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY accentChanged)
    // The cells' distance from the item's top and bottom.
    Q_PROPERTY(qreal inset READ inset WRITE setInset NOTIFY insetChanged)

public:
    explicit EpgCellBackgrounds(QQuickItem* parent = nullptr);

    EpgRowLayout* layout() const { return m_layout; }
    void setLayout(EpgRowLayout* layout);
    QColor base() const { return m_base; }
    void setBase(const QColor& c);
    QColor accent() const { return m_accent; }
    void setAccent(const QColor& c);
    qreal inset() const { return m_inset; }
    void setInset(qreal inset);

signals:
    void layoutChanged();
    void baseChanged();
    void accentChanged();
    void insetChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QPointer<EpgRowLayout> m_layout;
    QMetaObject::Connection m_cellsChanged;
    QColor m_base = Qt::black;
    QColor m_accent = Qt::white;
    qreal m_inset = 4;
};

}  // namespace velto
