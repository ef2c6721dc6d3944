/*
 * Builds a video record from JSON, insisting on an id, a name and a url.
 */
#include "records/TmdbVideo.h"

#include "base/JsonReader.h"

namespace velto {

TmdbVideo TmdbVideo::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "TmdbVideo");
    TmdbVideo v;
    v.m_id = r.requiredText("id");
    v.m_name = r.requiredText("name");
    v.m_type = r.text("type", QString());
    // Read for the type check alone; the value is not kept.
    r.text("site");
    r.text("key");
    v.m_url = r.requiredText("url");
    v.m_thumbnailUrl = r.text("thumbnail_url");
    r.boolean("official");
    return v;
}

}  // namespace velto
