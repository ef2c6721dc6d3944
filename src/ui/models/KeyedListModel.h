// The base of the list models that the pages show: rows held by a key, and a new list applied as
// the fewest row removals, moves, insertions and changes, never a reset, so that a view keeps its
// scroll position, its current item and its delegates (a focused card, a swiped row) meanwhile.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <concepts>
#include <iterator>
#include <utility>
#include <vector>

namespace velto {

// The part without the row type: the keys in row order, the diff and its signals. Each key holds
// one row; an element whose key came earlier in the same list is left out.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    // Makes the rows those of a new list, given by its elements' keys in order.
    void applyKeys(const QList<QString>& keys);
    // Adds a page at the end; an element whose key already holds a row changes that row in place.
    void appendKeys(const QList<QString>& keys);

    virtual QVariant rowData(int row, int role) const = 0;
    // The store of the rows, kept in step with the keys; a source is an element's index in the
    // list being applied.
    virtual void removeStored(int first, int count) = 0;
    virtual void moveStored(int from, int to) = 0;
    virtual void insertStored(int row, const QList<int>& sources) = 0;
    // Gives a row its element of the list being applied; returns those of `roles` whose value
    // changed.
    virtual QList<int> replaceStored(int row, int source, const QList<int>& roles) = 0;

private:
    struct Change {
        int row;
        QList<int> roles;
    };

    void removeMissing(const QHash<QString, int>& targetOf);
    void moveIntoOrder(const QHash<QString, int>& targetOf);
    void emitChanges(const QList<Change>& changes);
    void indexRows();

    QList<QString> m_keys;
    QHash<QString, int> m_rowOf;
};

// Rows of one type. A subclass names the key and the role values of a row, and its roles.
template <typename Row>
class KeyedListModelOf : public KeyedListModel {
public:
    using KeyedListModel::KeyedListModel;

    const std::vector<Row>& items() const { return m_items; }

    void setItems(std::vector<Row> items)
    {
        m_incoming = &items;
        applyKeys(keysOf(items));
        m_incoming = nullptr;
    }

    void appendItems(std::vector<Row> page)
    {
        m_incoming = &page;
        appendKeys(keysOf(page));
        m_incoming = nullptr;
    }

protected:
    virtual QString keyOf(const Row& row) const = 0;
    virtual QVariant dataOf(const Row& row, int role) const = 0;

private:
    QList<QString> keysOf(const std::vector<Row>& rows) const
    {
        QList<QString> keys;
        keys.reserve(qsizetype(rows.size()));
        for (const Row& row : rows)
            keys << keyOf(row);
        return keys;
    }

    QVariant rowData(int row, int role) const final { return dataOf(m_items[size_t(row)], role); }

    void removeStored(int first, int count) final
    {
        m_items.erase(m_items.begin() + first, m_items.begin() + first + count);
    }

    void moveStored(int from, int to) final
    {
        const auto at = m_items.begin();
        if (from < to)
            std::rotate(at + from, at + from + 1, at + to + 1);
        else
            std::rotate(at + to, at + from, at + from + 1);
    }

    void insertStored(int row, const QList<int>& sources) final
    {
        std::vector<Row> rows;
        rows.reserve(size_t(sources.size()));
        for (int source : sources)
            rows.push_back(std::move((*m_incoming)[size_t(source)]));
        m_items.insert(m_items.begin() + row, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }

    QList<int> replaceStored(int row, int source, const QList<int>& roles) final
    {
        Row& current = m_items[size_t(row)];
        Row& next = (*m_incoming)[size_t(source)];
        if constexpr (std::equality_comparable<Row>) {
            if (current == next)
                return {};
        }
        QList<int> changed;
        for (int role : roles)
            if (dataOf(current, role) != dataOf(next, role))
                changed << role;
        current = std::move(next);
        return changed;
    }

    std::vector<Row> m_items;
    // The list being applied, while it is.
    std::vector<Row>* m_incoming = nullptr;
};

}  // namespace velto
