/*
 * Makes sources in two steps: fromJson reads what a reply says about one, and withCredentials
 * later returns a copy completed with the Xtream login.
 */
#include "records/Source.h"

#include "base/JsonReader.h"

#include <cmath>

namespace velto {

Source Source::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "Source");
    Source s;
    s.m_id = r.requiredText("id");
    s.m_userId = r.requiredText("user_id");
    s.m_name = r.requiredText("name");
    s.m_url = r.requiredText("url");
    s.m_autoSyncEveryDays = r.integer("auto_sync_every_days");
    s.m_lastSyncedAt = r.dateTime("last_synced_at");
    s.m_contentSyncInProgress = r.boolean("content_sync_in_progress", false);
    s.m_liveSyncInProgress = r.boolean("live_sync_in_progress", false);
    s.m_tmdbSyncInProgress = r.boolean("tmdb_sync_in_progress", false);
    s.m_tmdbInitialMatchDone = r.boolean("tmdb_initial_match_done", false);
    // Required, unlike the progress flags above, which read as false when missing.
    s.m_isActive = r.requiredBool("is_active");
    s.m_createdAt = r.requiredDateTime("created_at");
    s.m_xtreamHost = r.text("xtream_host");
    s.m_xtreamUsername = r.text("xtream_username");
    s.m_xtreamPassword = r.text("xtream_password");
    // A reply without a type is taken as a playlist, so isXtream answers false.
    s.m_sourceType = r.text("source_type", QStringLiteral("m3u"));
    s.m_catchupUrlMode = r.text("catchup_url_mode");
    // Read as a floating-point number and cut toward zero: 3.0 gives 3, 2.9 gives 2, and a missing
    // count gives 0.
    s.m_profileCount = qint64(std::trunc(r.number("profile_count").value_or(0)));
    return s;
}

Source Source::withCredentials(const XtreamCredentials& credentials) const
{
    // Only the three login fields change; the source type stays, so adding credentials does not by
    // itself make isXtream true.
    Source s = *this;
    s.m_xtreamHost = credentials.host();
    s.m_xtreamUsername = credentials.username();
    s.m_xtreamPassword = credentials.password();
    return s;
}

}  // namespace velto
