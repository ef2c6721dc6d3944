/*
 * Writes the form's values as an ordered JSON object, leaving out absent ones instead of writing
 * null.
 */
#include "records/SourceFormData.h"

namespace velto {

OrderedJsonObject SourceFormData::toJson() const
{
    OrderedJsonObject json;
    json.insert(QStringLiteral("name"), m_name);
    json.insert(QStringLiteral("url"), m_url);
    // Tests presence, not content: a host that is present but empty is still written.
    if (m_xtreamHost)
        json.insert(QStringLiteral("xtream_host"), *m_xtreamHost);
    if (m_xtreamUsername)
        json.insert(QStringLiteral("xtream_username"), *m_xtreamUsername);
    if (m_xtreamPassword)
        json.insert(QStringLiteral("xtream_password"), *m_xtreamPassword);
    if (m_autoSyncEveryDays)
        json.insert(QStringLiteral("auto_sync_every_days"), *m_autoSyncEveryDays);
    return json;
}

}  // namespace velto
