/*
 * Reads a category in two stages: one overload turns the elements of "channels" into items, the
 * other reads the category's own keys and takes over the finished list.
 */
#include "records/CategoryWithChannels.h"

#include "base/JsonReader.h"

namespace velto {

CategoryWithChannels CategoryWithChannels::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "CategoryWithChannels");
    const QJsonArray items = r.requiredList("channels");
    QList<Channel> channels;
    channels.reserve(items.size());
    for (const QJsonValue& item : items) {
        // Checked first because toObject() would turn a number or a text into an empty object
        // without complaint.
        if (!item.isObject())
            r.fail("channels", "a list of objects");
        channels.append(Channel::fromJson(item.toObject()));
    }
    return fromJson(json, std::move(channels));
}

CategoryWithChannels CategoryWithChannels::fromJson(const QJsonObject& json, QList<Channel> channels)
{
    const JsonReader r(json, "CategoryWithChannels");
    CategoryWithChannels c;
    c.m_id = r.requiredText("id");
    c.m_name = r.requiredText("name");
    r.requiredText("type");
    r.requiredInt("display_order");
    r.requiredList("channels");
    c.m_channels = std::move(channels);
    // Kept apart from the list's size, and optional, so a reply without a total can be told from a
    // total of zero.
    c.m_totalCount = r.integer("total_count");
    return c;
}

}  // namespace velto
