// The backend's full record of one title for its detail page: the title, the episodes of a
// playlist series by season, and the title's other streams.
#pragma once

#include "records/Channel.h"
#include "records/QualityVariant.h"

#include <QJsonObject>
#include <QList>
#include <optional>

namespace velto {

// One season of a playlist series: its number and its episodes, each a catalogue entry.
struct ChannelSeason {
    qint64 number = 0;
    QList<Channel> episodes;
};
using ChannelSeasons = QList<ChannelSeason>;

class ChannelDetail {
public:
    ChannelDetail() = default;
    // {"channel", "episodes" (optional: {"<season>": [channel, ...]}), "quality_variants"
    // (optional)}. Throws FormatError on a missing "channel", a season key that is not a whole
    // number or a record that does not parse: no partial record.
    static ChannelDetail fromJson(const QJsonObject& json);

    const Channel& channel() const { return m_channel; }
    // Ascending by season number; none for titles that are not playlist series.
    const std::optional<ChannelSeasons>& episodes() const { return m_episodes; }
    const std::optional<QualityVariantList>& qualityVariants() const { return m_qualityVariants; }

private:
    Channel m_channel;
    std::optional<ChannelSeasons> m_episodes;
    std::optional<QualityVariantList> m_qualityVariants;
};

}  // namespace velto
