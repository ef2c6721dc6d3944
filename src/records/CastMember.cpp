/*
 * Builds a credit from a cast entry or from a crew entry; the two differ in the character, which
 * only the first reads, and in the director flag, which only the second sets.
 */
#include "records/CastMember.h"

#include "base/JsonReader.h"

namespace velto {

CastMember CastMember::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "CastMember");
    CastMember m;
    m.m_id = r.requiredInt("id");
    m.m_name = r.requiredText("name");
    m.m_character = r.text("character", QString());
    m.m_profileUrl = r.text("profile_url");
    // The result is dropped; the record keeps no order.
    r.integer("order");
    return m;
}

CastMember CastMember::director(const QJsonObject& json)
{
    const JsonReader r(json, "CastMember");
    CastMember m;
    m.m_id = r.requiredInt("id");
    m.m_name = r.requiredText("name");
    m.m_profileUrl = r.text("profile_url");
    m.m_isDirector = true;
    return m;
}

}  // namespace velto
