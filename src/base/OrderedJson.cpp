/*
 * Keeps the members in a list and finds keys by walking it, so insertion order survives and a
 * lookup takes time in proportion to the size. A member holds either a plain value or a vector of
 * ordered objects, told apart by isObjectList. toJson() writes the order out, recursing into those
 * objects, while value() and toObject() convert them to Qt's own objects, which sort their keys.
 */
#include "base/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velto {

namespace {

// One value as compact JSON text: Qt writes only documents, so the value goes out as the only
// element of an array whose brackets are then cut off.
QByteArray valueText(const QJsonValue& value)
{
    // The value 5 is written as [5], 3 bytes, so mid(1, 1) leaves 5.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

}  // namespace

OrderedJsonObject::Member& OrderedJsonObject::member(const QString& key)
{
    for (auto& m : m_members)
        if (m.key == key)
            return m;
    // The returned reference points into m_members and may dangle after the next append, so
    // callers fill it at once.
    m_members.append(Member{key, QJsonValue(), {}, false});
    return m_members.last();
}

QJsonValue OrderedJsonObject::plainValue(const Member& member)
{
    if (!member.isObjectList)
        return member.value;
    QJsonArray array;
    for (const auto& object : member.objects)
        array.append(object.toObject());
    return array;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QJsonValue& value)
{
    Member& m = member(key);
    m.value = value;
    // Each overload resets the other form, so a key that changes from objects to a plain value
    // keeps no stale list.
    m.objects.clear();
    m.isObjectList = false;
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, std::vector<OrderedJsonObject> objects)
{
    Member& m = member(key);
    m.value = QJsonValue();
    m.objects = std::move(objects);
    m.isObjectList = true;
    return *this;
}

bool OrderedJsonObject::contains(const QString& key) const
{
    for (const auto& m : m_members)
        if (m.key == key)
            return true;
    return false;
}

QJsonValue OrderedJsonObject::value(const QString& key) const
{
    for (const auto& m : m_members)
        if (m.key == key)
            return plainValue(m);
    // Undefined tells a missing key from one stored as null.
    return QJsonValue(QJsonValue::Undefined);
}

QStringList OrderedJsonObject::keys() const
{
    QStringList out;
    for (const auto& m : m_members)
        out << m.key;
    return out;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out("{");
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        const Member& m = m_members[i];
        if (i > 0)
            out += ',';
        // Keys take the same path as values, so quotes and backslashes in them come out escaped.
        out += valueText(m.key) + ':';
        if (!m.isObjectList) {
            out += valueText(m.value);
            continue;
        }
        out += '[';
        for (std::size_t j = 0; j < m.objects.size(); ++j) {
            if (j > 0)
                out += ',';
            out += m.objects[j].toJson();
        }
        out += ']';
    }
    return out + '}';
}

QJsonObject OrderedJsonObject::toObject() const
{
    QJsonObject out;
    for (const auto& m : m_members)
        out.insert(m.key, plainValue(m));
    return out;
}

}  // namespace velto
