/*
 * Builds an actor hit from its JSON object, field by field; the two optional texts may stay unset.
 */
#include "features/search/ActorSearchResult.h"

#include "base/JsonReader.h"

namespace velto {

ActorSearchResult ActorSearchResult::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "ActorSearchResult");
    ActorSearchResult a;
    a.m_id = r.requiredInt("id");
    a.m_name = r.requiredText("name");
    a.m_knownFor = r.text("known_for");
    a.m_profileUrl = r.text("profile_url");
    return a;
}

}  // namespace velto
