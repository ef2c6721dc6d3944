/*
 * Reads a season object and the episode objects nested in it. Each level has its own reader,
 * labelled with its type name, and a FormatError from an episode leaves the season's fromJson too,
 * so no partly filled season is returned.
 */
#include "records/EpisodeSeason.h"

#include "base/JsonReader.h"

namespace velto {

EpisodeDetail EpisodeDetail::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "EpisodeDetail");
    EpisodeDetail e;
    e.m_id = r.requiredText("id");
    e.m_title = r.requiredText("title");
    e.m_episodeNum = r.requiredInt("episode_num");
    e.m_season = r.requiredInt("season");
    // The key must be there, but its text may be empty.
    e.m_streamUrl = r.requiredText("stream_url");
    e.m_plot = r.text("plot");
    e.m_duration = r.text("duration");
    e.m_coverUrl = r.text("cover_url");
    e.m_rating = r.number("rating");
    // The value is dropped; the call remains so that a release date of another type still fails
    // the reply.
    r.text("release_date");
    return e;
}

EpisodeSeason EpisodeSeason::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "EpisodeSeason");
    EpisodeSeason s;
    s.m_seasonNumber = r.requiredInt("season_number");
    for (const QJsonValue& item : r.requiredList("episodes"))
        s.m_episodes.append(EpisodeDetail::fromJson(JsonReader::of(item, "EpisodeDetail").object()));
    return s;
}

}  // namespace velto
