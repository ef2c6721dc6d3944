/*
 * Converts a profile from JSON and back under the same keys, so a key added or renamed in one
 * direction must be changed in the other.
 */
#include "records/Profile.h"

#include "base/JsonReader.h"

namespace velto {

Profile Profile::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "Profile");
    Profile p;
    p.m_id = r.requiredText("id");
    p.m_name = r.requiredText("name");
    p.m_avatarUrl = r.text("avatar_url");
    p.m_isKids = r.boolean("is_kids", false);
    // Without an age the member stays nullopt, which keeps "no age" apart from age 0.
    if (const auto age = r.integer("kids_age"))
        p.m_kidsAge = int(*age);
    p.m_hasPin = r.boolean("has_pin", false);
    p.m_sortOrder = int(r.integer("sort_order", 0));
    p.m_createdAt = r.requiredDateTime("created_at");
    return p;
}

QJsonObject Profile::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), m_id);
    o.insert(QStringLiteral("name"), m_name);
    // An absent avatar is written as null, so the key is present in the object either way.
    o.insert(QStringLiteral("avatar_url"), m_avatarUrl ? QJsonValue(*m_avatarUrl) : QJsonValue());
    o.insert(QStringLiteral("is_kids"), m_isKids);
    o.insert(QStringLiteral("kids_age"), m_kidsAge ? QJsonValue(*m_kidsAge) : QJsonValue());
    o.insert(QStringLiteral("has_pin"), m_hasPin);
    o.insert(QStringLiteral("sort_order"), m_sortOrder);
    // The format with milliseconds keeps a time such as 12:00:00.250 whole; plain ISODate would
    // cut it to 12:00:00.
    o.insert(QStringLiteral("created_at"), m_createdAt.toString(Qt::ISODateWithMs));
    return o;
}

}  // namespace velto
