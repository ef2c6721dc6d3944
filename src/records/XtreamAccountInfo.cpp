/*
 * Reads the account state out of a login reply, strictly for the texts and leniently for dates and
 * numbers.
 */
#include "records/XtreamAccountInfo.h"

#include "base/JsonReader.h"

namespace velto {

XtreamAccountInfo XtreamAccountInfo::fromJson(const QJsonObject& loginReply)
{
    // Without "user_info" the rest reads an empty object: status "unknown", no dates, 0
    // connections, no trial.
    const QJsonObject userInfo = JsonReader(loginReply, "XtreamAccountInfo").object("user_info").value_or(QJsonObject());
    const JsonReader r(userInfo, "XtreamAccountInfo.user_info");
    const auto field = [&](const char* key) { return userInfo.value(QLatin1String(key)); };
    XtreamAccountInfo info;
    info.m_expDate = lenientUnixTime(field("exp_date"));
    info.m_createdAt = lenientUnixTime(field("created_at"));
    info.m_status = r.text("status", QStringLiteral("unknown"));
    info.m_maxConnections = lenientInteger(field("max_connections")).value_or(0);
    // Compared as text: "1" means a trial, a missing key or another text does not.
    info.m_isTrial = r.text("is_trial") == QStringLiteral("1");
    return info;
}

}  // namespace velto
