// The timeline of one visible row of the guide: its programme cells laid out in C++ for the row's
// channel, window, time, focused programme and width, as a model that the row's cells repeat. A
// recycled row gets a new channel and lays out again; with as many cells as before they are
// updated in place.
#pragma once

#include "features/guide/EpgPrograms.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QtQml/qqmlregistration.h>

namespace velto {

class EpgCellModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { XRole = Qt::UserRole + 1, WidthRole, TitleRole, CurrentRole, FocusedRole, ProgressRole, ProgramIdRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_cells.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setCells(QList<epg::Cell> cells);
    const QList<epg::Cell>& cells() const { return m_cells; }

private:
    QList<epg::Cell> m_cells;
};

class EpgRowLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velto::Channel channel READ channel WRITE setChannel NOTIFY inputChanged)
    Q_PROPERTY(QDateTime windowStart READ windowStart WRITE setWindowStart NOTIFY inputChanged)
    Q_PROPERTY(QDateTime windowEnd READ windowEnd WRITE setWindowEnd NOTIFY inputChanged)
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY inputChanged)
    Q_PROPERTY(int focusedProgramIndex READ focusedProgramIndex WRITE setFocusedProgramIndex NOTIFY inputChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY inputChanged)
    Q_PROPERTY(QAbstractItemModel* cells READ cells CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY layoutChanged)

public:
    explicit EpgRowLayout(QObject* parent = nullptr);

    const Channel& channel() const { return m_channel; }
    void setChannel(const Channel& channel);
    const QDateTime& windowStart() const { return m_windowStart; }
    void setWindowStart(const QDateTime& t);
    const QDateTime& windowEnd() const { return m_windowEnd; }
    void setWindowEnd(const QDateTime& t);
    const QDateTime& now() const { return m_now; }
    void setNow(const QDateTime& t);
    int focusedProgramIndex() const { return m_focusedProgramIndex; }
    void setFocusedProgramIndex(int index);
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    QAbstractItemModel* cells() { return &m_cells; }
    const EpgCellModel& cellModel() const { return m_cells; }
    bool empty() const { return m_cells.rowCount() == 0; }

signals:
    void inputChanged();
    void layoutChanged();

private:
    // Laid out at once, so that a recycled row never shows its former channel's cells.
    void schedule();
    void relayout();

    Channel m_channel;
    QDateTime m_windowStart;
    QDateTime m_windowEnd;
    QDateTime m_now;
    int m_focusedProgramIndex = -1;
    qreal m_width = 0;
    EpgCellModel m_cells;
};

}  // namespace velto
