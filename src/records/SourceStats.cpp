/*
 * Reads a source's title counts from one reply object.
 */
#include "records/SourceStats.h"

#include "base/JsonReader.h"

namespace velto {

SourceStats SourceStats::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "SourceStats");
    SourceStats s;
    // Taken as sent, not summed from the three kinds below.
    s.m_total = r.integer("total", 0);
    s.m_movies = r.integer("movies", 0);
    s.m_series = r.integer("series", 0);
    s.m_live = r.integer("live", 0);
    return s;
}

}  // namespace velto
