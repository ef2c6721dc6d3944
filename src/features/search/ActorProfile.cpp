/*
 * Reads an actor reply in two layers: the facts come from the inner "person" object, the titles
 * from the outer reply beside it.
 */
#include "features/search/ActorProfile.h"

#include "base/Errors.h"
#include "base/JsonReader.h"
#include "base/ReplyList.h"

#include <QJsonObject>

namespace velto {

ActorProfile ActorProfile::fromJson(const QJsonValue& reply)
{
    const JsonReader outer = JsonReader::of(reply, "ActorProfile");
    const auto person = outer.object("person");
    if (!person)
        throw FormatError(QStringLiteral("The reply has no object \"person\""));
    const JsonReader r(*person, "ActorProfile");
    ActorProfile p;
    p.m_id = r.requiredInt("id");
    p.m_name = r.requiredText("name");
    p.m_profileUrl = r.text("profile_url");
    p.m_birthday = r.text("birthday");
    p.m_deathday = r.text("deathday");
    p.m_placeOfBirth = r.text("place_of_birth");
    p.m_knownFor = r.text("known_for");
    // The value is dropped; the read is there for its type check, so a biography that is not a
    // text still fails.
    r.text("biography");
    // Without the key the list stays empty.
    if (outer.has("filmography"))
        p.m_filmography = replyList<Channel>(reply, QStringLiteral("filmography"), "Channel");
    return p;
}

}  // namespace velto
