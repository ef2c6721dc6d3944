// A JSON object whose members keep the order they were added in. QJsonObject sorts its keys;
// request bodies that list their members in a fixed order are written through this instead.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace velto {

class OrderedJsonObject {
public:
    // Adds a member at the end, or replaces the value of one with that key where it stands.
    OrderedJsonObject& insert(const QString& key, const QJsonValue& value);
    // The same with a list of objects as the value, each keeping the order of its own members.
    OrderedJsonObject& insert(const QString& key, std::vector<OrderedJsonObject> objects);

    bool contains(const QString& key) const;
    QJsonValue value(const QString& key) const;
    QStringList keys() const;
    qsizetype size() const { return m_members.size(); }

    // The compact JSON text, members in order.
    QByteArray toJson() const;
    QJsonObject toObject() const;

private:
    struct Member {
        QString key;
        QJsonValue value;
        // Set instead of value for a list of ordered objects.
        std::vector<OrderedJsonObject> objects;
        bool isObjectList = false;
    };
    Member& member(const QString& key);
    static QJsonValue plainValue(const Member& member);

    QList<Member> m_members;
};

}  // namespace velto
