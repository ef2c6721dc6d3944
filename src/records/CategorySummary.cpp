/*
 * Copies four required texts into a new category; the type stays plain text and is not compared
 * with known kinds here.
 */
#include "records/CategorySummary.h"

#include "base/JsonReader.h"

namespace velto {

CategorySummary CategorySummary::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "CategorySummary");
    CategorySummary c;
    c.m_id = r.requiredText("id");
    c.m_sourceId = r.requiredText("source_id");
    c.m_name = r.requiredText("name");
    c.m_type = r.requiredText("type");
    return c;
}

}  // namespace velto
