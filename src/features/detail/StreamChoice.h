// Which stream of a title the player gets: the chips of the quality selector, the preferred
// quality, and the swap of a heavy own stream (4K, Dolby Vision, HDR, HEVC) for the most
// compatible variant outside the television layout.
#pragma once

#include "records/Channel.h"
#include "records/QualityVariant.h"
#include "records/WatchHistoryItem.h"

#include <QHash>
#include <QMap>
#include <QList>
#include <QString>
#include <optional>

namespace velto::stream {

// The families of formats a stream's texts can name (upper-cased before the test).
enum TagClass : unsigned {
    Tag4K = 1u << 0,
    TagDolbyVision = 1u << 1,
    TagHdr = 1u << 2,
    TagHevc = 1u << 3,
    TagFullHd = 1u << 4,
    TagHd = 1u << 5,
    TagSd = 1u << 6,
    TagAvc = 1u << 7,
};
unsigned tagClasses(const QString& text);

// A stream many machines cannot decode smoothly: its quality, group title and name (in that
// order, the present ones) name 4K, Dolby Vision, HDR or HEVC.
bool isRiskyMobilePlayback(const std::optional<QString>& groupTitle, const std::optional<QString>& name,
                           const std::optional<QString>& quality);
// 0 (plain Full HD AVC) to 9 (Dolby Vision).
int mobileCompatibilityRank(const QualityVariant& variant);
// The variant with a stream that plays most widely, ties by quality text; none without one.
std::optional<QualityVariant> findMobileCompatibleVariant(const QualityVariantList& variants);

// The selector's order of labels (case counts): 4K…, HEVC, 1080p…, 720p…, SD, then the rest.
int qualityRank(const QString& label);
// The group title without its leading "|XX|" block, trimmed.
QString extractTag(const QString& groupTitle);

// One chip of the quality selector; the first is the title's own stream.
struct QualityChip {
    QString text;
    // Empty for the own stream.
    QString channelId;
    bool isBase = false;
    // Index in the variants given, -1 for the own stream.
    int variantIndex = -1;
};
QList<QualityChip> qualityChips(const Channel& title, const QualityVariantList& variants, const QMap<QString, QString>& sourceNames);

// What a play button hands over: the "/player" map's values before the swap.
struct PlayRequest {
    QString streamUrl;
    QString title;
    std::optional<QString> channelId;
    std::optional<QString> episodeId;
    std::optional<qint64> episodeSeason;
    std::optional<qint64> episodeNumber;

    bool operator==(const PlayRequest&) const = default;
};

// The request the player gets: unchanged in the television layout, for a chosen variant's own
// stream, and for any stream that is not the title's own; the title's heavy own stream becomes
// the most compatible of its variants (their stream and id; title and episode kept).
PlayRequest choosePlayback(PlayRequest request, const Channel& title, const QualityVariantList& variants,
                           const std::optional<QualityVariant>& chosen, bool tvLayout);

// The variant to open a page on: the first of the preferred quality (exact text), else the first
// the profile has watched (by channel id); none keeps the own stream.
std::optional<int> openingVariant(const QualityVariantList& variants, const std::optional<QString>& preferredQuality,
                                  const WatchHistoryMap& history);

}  // namespace velto::stream
