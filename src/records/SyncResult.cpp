/*
 * Reads the closing counts of a synchronisation from JSON and words them as one short line.
 */
#include "records/SyncResult.h"

#include "base/JsonReader.h"

#include <QStringList>

namespace velto {

SyncResult SyncResult::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "SyncResult");
    SyncResult s;
    // The keys whose values are dropped here are still read, so that one of another type fails the
    // whole result.
    r.text("source_id");
    r.integer("entries_parsed");
    r.integer("entries_stored");
    s.m_inserted = r.integer("inserted", 0);
    s.m_updated = r.integer("updated", 0);
    s.m_deleted = r.integer("deleted", 0);
    r.integer("tmdb_matched");
    r.integer("categories_count");
    s.m_liveSyncPending = r.boolean("live_sync_pending", false);
    r.text("duration");
    return s;
}

QString SyncResult::summaryMessage() const
{
    // Counts of zero or less are left out: 0 new, 5 updated and 1 deleted give "5 updated, 1
    // removed".
    QStringList parts;
    if (m_inserted > 0)
        parts << QStringLiteral("%1 new").arg(m_inserted);
    if (m_updated > 0)
        parts << QStringLiteral("%1 updated").arg(m_updated);
    if (m_deleted > 0)
        parts << QStringLiteral("%1 removed").arg(m_deleted);
    return parts.isEmpty() ? QStringLiteral("No changes") : parts.join(QStringLiteral(", "));
}

}  // namespace velto
