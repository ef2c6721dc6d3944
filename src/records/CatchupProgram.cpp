/*
 * Reads one programme from its JSON object into a fresh record, with the times as date-times and
 * the length as a separate number.
 */
#include "records/CatchupProgram.h"

#include "base/JsonReader.h"

namespace velto {

CatchupProgram CatchupProgram::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "CatchupProgram");
    CatchupProgram p;
    p.m_id = r.requiredText("id");
    p.m_title = r.requiredText("title");
    p.m_description = r.text("description");
    p.m_startTime = r.requiredDateTime("start_time");
    p.m_endTime = r.requiredDateTime("end_time");
    // The category and the icon are read, but the record has no place for them.
    r.text("category");
    r.text("icon_url");
    p.m_streamUrl = r.requiredText("stream_url");
    p.m_durationMinutes = r.integer("duration_minutes", 0);
    return p;
}

}  // namespace velto
