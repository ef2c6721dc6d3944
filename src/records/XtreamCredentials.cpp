/*
 * Copies the three credential texts out of JSON, so a caller must itself check for empty ones
 * before using them.
 */
#include "records/XtreamCredentials.h"

#include "base/JsonReader.h"

namespace velto {

XtreamCredentials XtreamCredentials::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "XtreamCredentials");
    XtreamCredentials c;
    c.m_host = r.text("xtream_host", QString());
    c.m_username = r.text("xtream_username", QString());
    c.m_password = r.text("xtream_password", QString());
    return c;
}

}  // namespace velto
