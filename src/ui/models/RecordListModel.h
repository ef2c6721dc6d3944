// A list of records (gadgets) as a model with one role, "record". Rows are keyed by a key of
// their record; a key that comes again in the same list is told apart by its occurrence ("7",
// "7#2"), so that repeated entries keep a row each.
#pragma once

#include "ui/models/KeyedListModel.h"

#include <QHash>
#include <QList>
#include <functional>
#include <utility>

namespace velto {

template <typename Record>
struct KeyedRecord {
    QString key;
    Record record;
    bool operator==(const KeyedRecord&) const = default;
};

template <typename Record>
class RecordListModel : public KeyedListModelOf<KeyedRecord<Record>> {
public:
    enum Role { RecordRole = Qt::UserRole + 1 };
    using KeyOf = std::function<QString(const Record&)>;

    explicit RecordListModel(KeyOf keyOf, QObject* parent = nullptr) : KeyedListModelOf<KeyedRecord<Record>>(parent), m_keyOf(std::move(keyOf)) {}

    QHash<int, QByteArray> roleNames() const override { return {{RecordRole, "record"}}; }

    void setRecords(const QList<Record>& records)
    {
        std::vector<KeyedRecord<Record>> rows;
        rows.reserve(size_t(records.size()));
        QHash<QString, int> seen;
        for (const Record& record : records) {
            const QString base = m_keyOf(record);
            const int occurrence = ++seen[base];
            rows.push_back({occurrence == 1 ? base : base + QLatin1Char('#') + QString::number(occurrence), record});
        }
        this->setItems(std::move(rows));
    }

    const Record& recordAt(int row) const { return this->items()[size_t(row)].record; }

protected:
    QString keyOf(const KeyedRecord<Record>& row) const override { return row.key; }
    QVariant dataOf(const KeyedRecord<Record>& row, int role) const override
    {
        return role == RecordRole ? QVariant::fromValue(row.record) : QVariant();
    }

private:
    KeyOf m_keyOf;
};

}  // namespace velto
