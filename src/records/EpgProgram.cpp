/*
 * Builds guide programmes from JSON or from ready values. Both ways end in the one constructor,
 * which packs the texts into a single block and keeps the times as separate members.
 */
#include "records/EpgProgram.h"

#include "base/JsonReader.h"

namespace velto {

// The braced list follows the header's enum, not the parameters: category is the seventh parameter
// but goes to slot 4. Swapping two entries would still compile and make the getters return each
// other's text.
EpgProgram::EpgProgram(QString id, QString tvgId, QString title, std::optional<QString> description, QDateTime startTime,
                       QDateTime endTime, std::optional<QString> category, std::optional<QString> iconUrl, QString sourceId,
                       QDateTime createdAt)
    : m_texts({std::move(id), std::move(tvgId), std::move(title), std::move(description), std::move(category), std::move(iconUrl),
               std::move(sourceId)}),
      m_startTime(std::move(startTime)), m_endTime(std::move(endTime)), m_createdAt(std::move(createdAt))
{
}

EpgProgram EpgProgram::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "EpgProgram");
    // Read in declaration order, so the first bad key is the one reported.
    QString id = r.text("id", QString());
    QString tvgId = r.text("tvg_id", QString());
    QString title = r.text("title", QString());
    // Without a default an absent text stays nullopt, while a missing title above becomes an empty
    // text.
    auto description = r.text("description");
    QDateTime start = r.requiredDateTime("start_time");
    QDateTime end = r.requiredDateTime("end_time");
    auto category = r.text("category");
    auto iconUrl = r.text("icon_url");
    QString sourceId = r.text("source_id", QString());
    QDateTime createdAt = r.requiredDateTime("created_at");
    // Passing the reads directly as arguments would leave their order unspecified, hence the
    // locals.
    return EpgProgram(std::move(id), std::move(tvgId), std::move(title), std::move(description), std::move(start),
                      std::move(end), std::move(category), std::move(iconUrl), std::move(sourceId), std::move(createdAt));
}

}  // namespace velto
