/*
 * Turns the backend's status object into typed members; an absent flag becomes false, while an
 * absent text stays none, distinct from an empty one.
 */
#include "features/settings/TraktStatus.h"

#include "base/JsonReader.h"

namespace velto {

TraktStatus TraktStatus::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "TraktStatus");
    TraktStatus s;
    s.m_configured = r.boolean("configured", false);
    s.m_connected = r.boolean("connected", false);
    s.m_username = r.text("username");
    s.m_autoSync = r.boolean("auto_sync", false);
    s.m_clientId = r.text("client_id");
    return s;
}

}  // namespace velto
