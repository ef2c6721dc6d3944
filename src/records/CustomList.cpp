/*
 * Reads a custom list from its JSON object and turns icon keys into icon names. The record stores
 * the raw key; iconName() translates it on each call through customListIconName(), which also
 * works without a list.
 */
#include "records/CustomList.h"

#include "base/JsonReader.h"

#include <QHash>

namespace velto {

namespace {

// Both the default key for a list without an icon and the fallback icon name. One constant can do
// both because the table maps "list" to itself.
const QString kListIcon = QStringLiteral("list");

}  // namespace

CustomList CustomList::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "CustomList");
    CustomList list;
    list.m_id = r.requiredText("id");
    list.m_name = r.requiredText("name");
    list.m_description = r.text("description", QString());
    list.m_icon = r.text("icon", kListIcon);
    list.m_itemCount = r.integer("item_count", 0);
    // Without a default, text() gives an optional, so a missing picture stays distinct from an
    // empty address until previewImageUrlText() turns both into empty text.
    list.m_previewImageUrl = r.text("preview_image_url");
    r.integer("display_order");
    r.requiredDateTime("created_at");
    return list;
}

QString CustomList::iconName() const
{
    return customListIconName(m_icon);
}

QString customListIconName(const QString& key)
{
    // Built once, on the first call, and then shared. Keys match exactly: "music" gives
    // "music_note", "Music" falls through to "list".
    static const QHash<QString, QString> names{
        {QStringLiteral("list"), QStringLiteral("list")},
        {QStringLiteral("favorite"), QStringLiteral("favorite")},
        {QStringLiteral("bookmark"), QStringLiteral("bookmark")},
        {QStringLiteral("star"), QStringLiteral("star")},
        {QStringLiteral("movie"), QStringLiteral("movie")},
        {QStringLiteral("tv"), QStringLiteral("tv")},
        {QStringLiteral("music"), QStringLiteral("music_note")},
        {QStringLiteral("sports"), QStringLiteral("sports")},
        {QStringLiteral("kids"), QStringLiteral("child_care")},
        {QStringLiteral("news"), QStringLiteral("newspaper")},
        {QStringLiteral("science"), QStringLiteral("science")},
        {QStringLiteral("history"), QStringLiteral("history_edu")},
        {QStringLiteral("comedy"), QStringLiteral("sentiment_very_satisfied")},
        {QStringLiteral("horror"), QStringLiteral("nights_stay")},
        {QStringLiteral("action"), QStringLiteral("local_fire_department")},
        {QStringLiteral("drama"), QStringLiteral("theater_comedy")},
        {QStringLiteral("documentary"), QStringLiteral("camera_roll")},
        {QStringLiteral("animation"), QStringLiteral("animation")},
        {QStringLiteral("download"), QStringLiteral("download")},
        {QStringLiteral("watch_later"), QStringLiteral("watch_later")},
    };
    return names.value(key, kListIcon);
}

}  // namespace velto
