#include "ui/models/KeyedListModel.h"

#include <QSet>
#include <set>

namespace velto {

namespace {

// One longest increasing subsequence of distinct values, marked by position: the rows that keep
// their place while the others move around them.
QList<bool> longestIncreasing(const QList<int>& values)
{
    // tails[k]: the position of the smallest last value of an increasing run of length k + 1.
    QList<int> tails;
    QList<int> previous(values.size(), -1);
    for (int i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i], [&](int position, int value) { return values[position] < value; });
        if (at != tails.begin())
            previous[i] = *std::prev(at);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    QList<bool> marks(values.size(), false);
    for (int i = tails.isEmpty() ? -1 : tails.back(); i >= 0; i = previous[i])
        marks[i] = true;
    return marks;
}

QList<int> sortedRoles(const QHash<int, QByteArray>& names)
{
    QList<int> roles = names.keys();
    std::sort(roles.begin(), roles.end());
    return roles;
}

}  // namespace

int KeyedListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant KeyedListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size())
        return {};
    return rowData(index.row(), role);
}

void KeyedListModel::applyKeys(const QList<QString>& keys)
{
    // Each key once, at its place in the new list, with the element it came from.
    QList<QString> target;
    QList<int> sources;
    QHash<QString, int> targetOf;
    target.reserve(keys.size());
    sources.reserve(keys.size());
    targetOf.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        if (targetOf.contains(keys[i]))
            continue;
        targetOf.insert(keys[i], int(target.size()));
        target << keys[i];
        sources << i;
    }

    removeMissing(targetOf);
    moveIntoOrder(targetOf);

    // The kept rows are in their new order: the new keys go in between them, a run at a time,
    // and each kept row takes its new element where it now stands.
    const QList<int> roles = sortedRoles(roleNames());
    QList<Change> changes;
    for (int row = 0; row < target.size();) {
        if (row < m_keys.size() && m_keys[row] == target[row]) {
            if (QList<int> changed = replaceStored(row, sources[row], roles); !changed.isEmpty())
                changes << Change{row, std::move(changed)};
            ++row;
            continue;
        }
        int end = row;
        while (end < target.size() && (row >= m_keys.size() || target[end] != m_keys[row]))
            ++end;
        beginInsertRows({}, row, end - 1);
        m_keys.insert(row, end - row, QString());
        std::copy(target.begin() + row, target.begin() + end, m_keys.begin() + row);
        insertStored(row, sources.mid(row, end - row));
        endInsertRows();
        row = end;
    }
    indexRows();
    emitChanges(changes);
}

void KeyedListModel::appendKeys(const QList<QString>& keys)
{
    const QList<int> roles = sortedRoles(roleNames());
    QList<Change> changes;
    QList<int> sources;
    QSet<QString> seen;
    for (int i = 0; i < keys.size(); ++i) {
        if (seen.contains(keys[i]))
            continue;
        seen.insert(keys[i]);
        if (const auto shown = m_rowOf.constFind(keys[i]); shown != m_rowOf.cend()) {
            if (QList<int> changed = replaceStored(*shown, i, roles); !changed.isEmpty())
                changes << Change{*shown, std::move(changed)};
        } else {
            sources << i;
        }
    }
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.row < b.row; });
    if (!sources.isEmpty()) {
        const int first = int(m_keys.size());
        beginInsertRows({}, first, first + int(sources.size()) - 1);
        for (int source : sources) {
            m_rowOf.insert(keys[source], int(m_keys.size()));
            m_keys << keys[source];
        }
        insertStored(first, sources);
        endInsertRows();
    }
    emitChanges(changes);
}

void KeyedListModel::removeMissing(const QHash<QString, int>& targetOf)
{
    // Runs of rows from the end, so that the rows of the runs still to go keep their numbers.
    for (int end = int(m_keys.size()); end > 0;) {
        if (targetOf.contains(m_keys[end - 1])) {
            --end;
            continue;
        }
        int first = end - 1;
        while (first > 0 && !targetOf.contains(m_keys[first - 1]))
            --first;
        beginRemoveRows({}, first, end - 1);
        m_keys.remove(first, end - first);
        removeStored(first, end - first);
        endRemoveRows();
        end = first;
    }
}

void KeyedListModel::moveIntoOrder(const QHash<QString, int>& targetOf)
{
    QList<int> order;
    order.reserve(m_keys.size());
    for (const QString& key : std::as_const(m_keys))
        order << targetOf.value(key);
    const QList<bool> stays = longestIncreasing(order);
    QList<int> movers;
    for (int row = 0; row < order.size(); ++row)
        if (!stays[row])
            movers << order[row];
    if (movers.isEmpty())
        return;

    // Each other row moves once, in the new order, to just after the placed row that comes
    // before it there; the placed rows are always in the new order among themselves.
    std::sort(movers.begin(), movers.end());
    std::set<int> placed;
    for (int row = 0; row < order.size(); ++row)
        if (stays[row])
            placed.insert(order[row]);
    for (int moving : std::as_const(movers)) {
        const int from = int(order.indexOf(moving));
        int to = 0;
        if (const auto next = placed.lower_bound(moving); next != placed.begin()) {
            to = int(order.indexOf(*std::prev(next))) + 1;
            if (from < to)
                --to;
        }
        placed.insert(moving);
        if (from == to)
            continue;
        beginMoveRows({}, from, from, {}, from < to ? to + 1 : to);
        order.move(from, to);
        m_keys.move(from, to);
        moveStored(from, to);
        endMoveRows();
    }
}

void KeyedListModel::emitChanges(const QList<Change>& changes)
{
    // Neighbouring rows that changed in the same roles are told as one range.
    for (qsizetype i = 0; i < changes.size();) {
        qsizetype last = i;
        while (last + 1 < changes.size() && changes[last + 1].row == changes[last].row + 1 && changes[last + 1].roles == changes[i].roles)
            ++last;
        emit dataChanged(index(changes[i].row), index(changes[last].row), changes[i].roles);
        i = last + 1;
    }
}

void KeyedListModel::indexRows()
{
    m_rowOf.clear();
    m_rowOf.reserve(m_keys.size());
    for (int row = 0; row < m_keys.size(); ++row)
        m_rowOf.insert(m_keys[row], row);
}

}  // namespace velto
