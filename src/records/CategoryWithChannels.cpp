#include "records/CategoryWithChannels.h"

#include "base/JsonReader.h"

namespace velto {

CategoryWithChannels CategoryWithChannels::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "CategoryWithChannels");
    CategoryWithChannels c;
    c.m_id = r.requiredText("id");
    c.m_name = r.requiredText("name");
    r.requiredText("type");
    r.requiredInt("display_order");
    const QJsonArray items = r.requiredList("channels");
    c.m_channels.reserve(items.size());
    for (const QJsonValue& item : items) {
        if (!item.isObject())
            r.fail("channels", "a list of objects");
        c.m_channels.append(Channel::fromJson(item.toObject()));
    }
    c.m_totalCount = r.integer("total_count");
    return c;
}

}  // namespace velto
