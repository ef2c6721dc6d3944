/*
 * Turns the backend's JSON for one title into a ChannelDetail and throws on the first part that
 * does not fit, so a caller gets a whole record or none. The season map becomes a list in numeric
 * order.
 */
#include "features/catalogue/ChannelDetail.h"

#include "base/JsonReader.h"

#include <algorithm>

namespace velto {

namespace {

ChannelSeasons seasonsOf(const QJsonObject& episodes)
{
    ChannelSeasons seasons;
    for (auto it = episodes.begin(); it != episodes.end(); ++it) {
        bool whole = false;
        const qint64 number = it.key().toLongLong(&whole);
        // toLongLong accepts surrounding spaces and a plus sign, so " 2" and "+2" would pass as
        // season 2 without the two extra tests.
        if (!whole || it.key().trimmed() != it.key() || it.key().startsWith(u'+'))
            throw FormatError(QStringLiteral("The season \"%1\" is not a whole number").arg(it.key()));
        if (!it.value().isArray())
            throw FormatError(QStringLiteral("The episodes of season %1 are not a list").arg(number));
        ChannelSeason season{number, {}};
        for (const QJsonValue& episode : it.value().toArray())
            season.episodes.append(Channel::fromJson(JsonReader::of(episode, "Channel").object()));
        seasons.append(std::move(season));
    }
    // QJsonObject hands out its keys in text order, so seasons 1, 2 and 10 arrive as 1, 10, 2;
    // sorting by number puts them right.
    std::stable_sort(seasons.begin(), seasons.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return seasons;
}

}  // namespace

ChannelDetail ChannelDetail::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "ChannelDetail");
    ChannelDetail d;
    const auto channel = r.object("channel");
    if (!channel)
        r.fail("channel", "an object");
    d.m_channel = Channel::fromJson(*channel);
    // Without the object the member stays unset, while an empty object gives an empty list.
    if (const auto episodes = r.object("episodes"))
        d.m_episodes = seasonsOf(*episodes);
    if (const auto variants = r.list("quality_variants")) {
        QualityVariantList list;
        for (const QJsonValue& variant : *variants)
            list.append(QualityVariant::fromJson(JsonReader::of(variant, "QualityVariant").object()));
        d.m_qualityVariants = std::move(list);
    }
    return d;
}

}  // namespace velto
