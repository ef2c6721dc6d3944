// A JSON object whose members keep the order they were added in. QJsonObject sorts its keys;
// request bodies that list their members in a fixed order are written through this instead.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace velto {

class OrderedJsonObject {
public:
    // Adds a member at the end, or replaces the value of one with that key where it stands.
    OrderedJsonObject& insert(const QString& key, const QJsonValue& value);

    bool contains(const QString& key) const;
    QJsonValue value(const QString& key) const;
    QStringList keys() const;
    qsizetype size() const { return m_members.size(); }

    // The compact JSON text, members in order.
    QByteArray toJson() const;
    QJsonObject toObject() const;

private:
    QList<QPair<QString, QJsonValue>> m_members;
};

}  // namespace velto
