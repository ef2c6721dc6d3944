/*
 * Reads one hidden category, checking more keys than it stores.
 */
#include "records/HiddenCategoryInfo.h"

#include "base/JsonReader.h"

namespace velto {

HiddenCategoryInfo HiddenCategoryInfo::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "HiddenCategoryInfo");
    HiddenCategoryInfo h;
    h.m_categoryId = r.requiredText("category_id");
    // Results are dropped on purpose: these calls only validate the reply.
    r.requiredText("name");
    r.requiredText("type");
    return h;
}

}  // namespace velto
