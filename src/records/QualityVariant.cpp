/*
 * Reads one alternative stream. The required texts identify and locate it; the two with an empty
 * default only describe it, so their absence does not fail the reply.
 */
#include "records/QualityVariant.h"

#include "base/JsonReader.h"

namespace velto {

QualityVariant QualityVariant::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "QualityVariant");
    QualityVariant v;
    v.m_channelId = r.requiredText("channel_id");
    v.m_quality = r.text("quality", QString());
    v.m_streamUrl = r.requiredText("stream_url");
    v.m_name = r.requiredText("name");
    v.m_sourceId = r.requiredText("source_id");
    v.m_groupTitle = r.text("group_title", QString());
    return v;
}

}  // namespace velto
