#include "base/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velto {

namespace {

// One value as compact JSON text: Qt writes only documents, so the value goes out as the only
// element of an array whose brackets are then cut off.
QByteArray valueText(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

}  // namespace

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QJsonValue& value)
{
    for (auto& member : m_members) {
        if (member.first == key) {
            member.second = value;
            return *this;
        }
    }
    m_members.append({key, value});
    return *this;
}

bool OrderedJsonObject::contains(const QString& key) const
{
    for (const auto& member : m_members)
        if (member.first == key)
            return true;
    return false;
}

QJsonValue OrderedJsonObject::value(const QString& key) const
{
    for (const auto& member : m_members)
        if (member.first == key)
            return member.second;
    return QJsonValue(QJsonValue::Undefined);
}

QStringList OrderedJsonObject::keys() const
{
    QStringList out;
    for (const auto& member : m_members)
        out << member.first;
    return out;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out("{");
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            out += ',';
        out += valueText(m_members[i].first) + ':' + valueText(m_members[i].second);
    }
    return out + '}';
}

QJsonObject OrderedJsonObject::toObject() const
{
    QJsonObject out;
    for (const auto& member : m_members)
        out.insert(member.first, member.second);
    return out;
}

}  // namespace velto
