/*
 * Builds a User from JSON, checking the creation date before the object is made, though it is not
 * stored.
 */
#include "records/User.h"

#include "base/JsonReader.h"

namespace velto {

User User::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "User");
    QString id = r.requiredText("id");
    QString email = r.requiredText("email");
    r.requiredDateTime("created_at");
    return User(std::move(id), std::move(email));
}

}  // namespace velto
