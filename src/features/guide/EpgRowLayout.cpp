/*
 * Turns a row's inputs into timeline cells and hands them to a list model for QML. A setter stores
 * its value and, if it differs (a channel is taken as new each time), goes through schedule() to
 * relayout(), where epg::layoutCells computes the whole row afresh. EpgCellModel::setCells() then
 * swaps the list in, keeping the rows that old and new have in common.
 */
#include "features/guide/EpgRowLayout.h"

#include <algorithm>

namespace velto {

QVariant EpgCellModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    const epg::Cell& cell = m_cells.at(index.row());
    switch (role) {
    case XRole:
        return cell.x;
    case WidthRole:
        return cell.width;
    case TitleRole:
        return cell.title;
    case CurrentRole:
        return cell.current;
    case FocusedRole:
        return cell.focused;
    case ProgressRole:
        // A cell without progress gives -1, so that the role is a number for each cell.
        return cell.progress ? *cell.progress : -1.0;
    case ProgramIdRole:
        return cell.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> EpgCellModel::roleNames() const
{
    return {{XRole, "cellX"},         {WidthRole, "cellWidth"},     {TitleRole, "title"},  {CurrentRole, "current"},
            {FocusedRole, "focused"}, {ProgressRole, "progress"}, {ProgramIdRole, "programId"}};
}

void EpgCellModel::setCells(QList<epg::Cell> cells)
{
    // The cells' items stay as far as both lists go (a tick, a focus move, a reused row showing
    // another channel): their values change, and only the difference is made or removed.
    const int before = int(m_cells.size());
    // Both sizes are taken before the list is cut or moved. From 5 cells to 3, rows 3 and 4 are
    // removed and 0 to 2 reported as changed; from 3 to 5, rows 3 and 4 are inserted and 0 to 2
    // reported.
    const int after = int(cells.size());
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_cells.erase(m_cells.begin() + after, m_cells.end());
        endRemoveRows();
    }
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_cells = std::move(cells);
        endInsertRows();
    } else {
        m_cells = std::move(cells);
    }
    const int common = std::min(before, after);
    if (common > 0)
        emit dataChanged(index(0), index(common - 1));
}

EpgRowLayout::EpgRowLayout(QObject* parent) : QObject(parent), m_cells(this) {}

void EpgRowLayout::setChannel(const Channel& channel)
{
    m_channel = channel;
    schedule();
}

void EpgRowLayout::setWindowStart(const QDateTime& t)
{
    if (t == m_windowStart)
        return;
    m_windowStart = t;
    schedule();
}

void EpgRowLayout::setWindowEnd(const QDateTime& t)
{
    if (t == m_windowEnd)
        return;
    m_windowEnd = t;
    schedule();
}

void EpgRowLayout::setNow(const QDateTime& t)
{
    if (t == m_now)
        return;
    m_now = t;
    schedule();
}

void EpgRowLayout::setFocusedProgramIndex(int index)
{
    if (index == m_focusedProgramIndex)
        return;
    m_focusedProgramIndex = index;
    schedule();
}

void EpgRowLayout::setWidth(qreal width)
{
    // qFuzzyCompare is relative and of no use near 0, where a width starts; adding 1 to both sides
    // gives it a scale there.
    if (qFuzzyCompare(width + 1, m_width + 1))
        return;
    m_width = width;
    schedule();
}

void EpgRowLayout::schedule()
{
    emit inputChanged();
    relayout();
}

void EpgRowLayout::relayout()
{
    // Until both ends of the window are set there is no axis to place cells on, so the row is
    // empty.
    if (!m_windowStart.isValid() || !m_windowEnd.isValid())
        m_cells.setCells({});
    else
        m_cells.setCells(epg::layoutCells(m_channel, m_windowStart.toMSecsSinceEpoch(), m_windowEnd.toMSecsSinceEpoch(),
                                          m_now.toMSecsSinceEpoch(), m_focusedProgramIndex, m_width));
    emit layoutChanged();
}

}  // namespace velto
