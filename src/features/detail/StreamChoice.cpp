/*
 * Reads quality hints out of free text and uses them to rank, label and choose among a title's
 * variants. tagClasses() turns the text into bits, from which the mobile rank and the risk check
 * are derived; qualityRank() is separate and only orders the chips by their label.
 * choosePlayback() ties the mobile side together, swapping a risky stream of the title for the
 * best ranked variant, while openingVariant() picks the variant a page starts with.
 */
#include "features/detail/StreamChoice.h"

#include <QRegularExpression>
#include <algorithm>

namespace velto::stream {

namespace {

// A word on its own: no letter, digit or underscore on either side.
bool hasWord(const QString& upper, const char* word)
{
    // Built once, on the first call. A word asked for must be in this list: value() would
    // otherwise return an empty pattern, which matches any text.
    static const QHash<QString, QRegularExpression> patterns = [] {
        QHash<QString, QRegularExpression> out;
        for (const char* w : {"DV", "HD", "SD"})
            out.insert(QString::fromLatin1(w), QRegularExpression(QStringLiteral("(^|\\W)%1($|\\W)").arg(QLatin1String(w))));
        return out;
    }();
    return patterns.value(QString::fromLatin1(word)).match(upper).hasMatch();
}

bool containsAny(const QString& upper, std::initializer_list<const char*> needles)
{
    return std::any_of(needles.begin(), needles.end(), [&](const char* n) { return upper.contains(QLatin1String(n)); });
}

// Any one of these bits makes a stream risky on mobile and puts it behind every variant without
// them.
constexpr unsigned kHeavy = Tag4K | TagDolbyVision | TagHdr | TagHevc;

QString labelOf(const QString& quality) { return quality.isEmpty() ? QStringLiteral("HD") : quality; }

}  // namespace

// The bits are independent, so "4K HDR HEVC" sets three. The needles are in upper case and rely on
// the conversion here.
unsigned tagClasses(const QString& text)
{
    const QString upper = text.toUpper();
    unsigned classes = 0;
    if (containsAny(upper, {"4K", "2160P"}))
        classes |= Tag4K;
    // DV has to stand alone, or "DVD" would count as well.
    if (containsAny(upper, {"DOLBY VIS"}) || hasWord(upper, "DV"))
        classes |= TagDolbyVision;
    if (containsAny(upper, {"HDR"}))
        classes |= TagHdr;
    if (containsAny(upper, {"HEVC", "X265", "H.265", "H265"}))
        classes |= TagHevc;
    if (containsAny(upper, {"1080P", "FHD"}))
        classes |= TagFullHd;
    // As a whole word HD is not found in "FHD" or "HDR", so those set only their own bits.
    if (containsAny(upper, {"720P"}) || hasWord(upper, "HD"))
        classes |= TagHd;
    if (hasWord(upper, "SD"))
        classes |= TagSd;
    if (containsAny(upper, {"H.264", "H264", "X264", "AVC"}))
        classes |= TagAvc;
    return classes;
}

// Absent parts are left out, and a title with no text at all counts as not risky.
bool isRiskyMobilePlayback(const std::optional<QString>& groupTitle, const std::optional<QString>& name,
                           const std::optional<QString>& quality)
{
    QStringList parts;
    for (const auto* part : {&quality, &groupTitle, &name})
        if (*part)
            parts << **part;
    const QString joined = parts.join(QLatin1Char(' '));
    if (joined.isEmpty())
        return false;
    return (tagClasses(joined) & kHeavy) != 0;
}

// Lower is better, from 0 to 9. "1080p H264" gives 0 and "720p" gives 3; once a heavy bit is set
// the resolutions below 4K no longer matter, so "1080p HEVC" gives 6 and "4K HEVC" 7.
int mobileCompatibilityRank(const QualityVariant& variant)
{
    const unsigned c = tagClasses(QStringList{variant.quality(), variant.groupTitle(), variant.name()}.join(QLatin1Char(' ')));
    if (!(c & kHeavy)) {
        if ((c & TagFullHd) && (c & TagAvc))
            return 0;
        if (c & TagFullHd)
            return 1;
        if ((c & TagHd) && (c & TagAvc))
            return 2;
        if (c & TagHd)
            return 3;
        if (c & TagSd)
            return 4;
        // Text without a known resolution ranks behind SD but still ahead of anything heavy.
        return 5;
    }
    if (!(c & (Tag4K | TagDolbyVision | TagHdr)))
        return 6;
    if (!(c & (TagDolbyVision | TagHdr)))
        return 7;
    if (!(c & TagDolbyVision))
        return 8;
    return 9;
}

std::optional<QualityVariant> findMobileCompatibleVariant(const QualityVariantList& variants)
{
    // The pointers refer to the caller's variants, which outlive this list; the winner is copied
    // on return.
    QList<std::pair<int, const QualityVariant*>> playable;
    for (const auto& v : variants)
        if (!v.streamUrl().isEmpty())
            playable.append({mobileCompatibilityRank(v), &v});
    if (playable.isEmpty())
        return std::nullopt;
    const auto best = std::min_element(playable.begin(), playable.end(), [](const auto& a, const auto& b) {
        // Equal ranks are settled by comparing the quality texts, and if these are equal too the
        // earlier variant wins.
        return a.first != b.first ? a.first < b.first : a.second->quality() < b.second->quality();
    });
    return *best->second;
}

// Compares exactly, including case, and by prefix for the resolutions, so "1080p HEVC" gives 3.
// Unknown labels share 6 and are then ordered by their text in qualityChips().
int qualityRank(const QString& label)
{
    if (label.startsWith(QLatin1String("4K")))
        return 1;
    if (label == QLatin1String("HEVC"))
        return 2;
    if (label.startsWith(QLatin1String("1080p")))
        return 3;
    if (label.startsWith(QLatin1String("720p")))
        return 4;
    if (label == QLatin1String("SD"))
        return 5;
    return 6;
}

QString extractTag(const QString& groupTitle)
{
    if (groupTitle.isEmpty())
        return {};
    // Removes one block between bars at the start, so "|FR| Movies" becomes "Movies"; bars further
    // on stay.
    static const QRegularExpression leadingBlock(QStringLiteral("^\\|[^|]*\\|\\s*"));
    QString rest = groupTitle;
    rest.remove(leadingBlock);
    return rest.trimmed();
}

QList<QualityChip> qualityChips(const Channel& title, const QualityVariantList& variants, const QMap<QString, QString>& sourceNames)
{
    const QString baseLabel = labelOf(title.quality().value_or(QString()));
    // Indices are sorted instead of the variants, because each chip must carry its variant's place
    // in the caller's list.
    QList<int> order;
    for (int i = 0; i < variants.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QString la = labelOf(variants[a].quality());
        const QString lb = labelOf(variants[b].quality());
        const int ra = qualityRank(la);
        const int rb = qualityRank(lb);
        return ra != rb ? ra < rb : la < lb;
    });
    QHash<QString, int> counts;
    // The title's own label counts too, so a single variant of the same quality is enough for both
    // chips to show their tags.
    ++counts[baseLabel];
    for (const auto& v : variants)
        ++counts[labelOf(v.quality())];
    const bool showSources = sourceNames.size() > 1;
    const auto display = [&](const QString& label, const QString& tag, const QString& sourceId) {
        QString text = label;
        if (counts.value(label) > 1 && !tag.isEmpty())
            text += QStringLiteral(" (") + tag + QLatin1Char(')');
        if (showSources && !sourceId.isEmpty() && sourceNames.contains(sourceId))
            text += QStringLiteral(" · ") + sourceNames.value(sourceId);
        return text;
    };

    QList<QualityChip> chips;
    // The title's own stream comes first whatever its quality, with an empty channel id and -1 in
    // place of a variant index.
    chips.append({display(baseLabel, extractTag(title.groupTitle().value_or(QString())), title.sourceId()), QString(), true, -1});
    for (int i : order) {
        const auto& v = variants[i];
        chips.append({display(labelOf(v.quality()), extractTag(v.groupTitle()), v.sourceId()), v.channelId(), false, i});
    }
    return chips;
}

PlayRequest choosePlayback(PlayRequest request, const Channel& title, const QualityVariantList& variants,
                           const std::optional<QualityVariant>& chosen, bool tvLayout)
{
    if (tvLayout)
        return request;
    // A variant the user chose plays as it is, even a heavy one. This must come before the
    // comparison with the title's stream, as both may have the same URL.
    if (chosen && chosen->streamUrl() == request.streamUrl)
        return request;
    // Only the title's own stream is ever swapped: an episode or another stream plays as asked.
    if (request.streamUrl != title.streamUrl())
        return request;
    if (!isRiskyMobilePlayback(title.groupTitle(), title.name(), title.quality()))
        return request;
    // The best ranked variant may be heavy itself when there is nothing lighter. Without a variant
    // that has a stream the request stays as it was.
    if (const auto variant = findMobileCompatibleVariant(variants)) {
        request.streamUrl = variant->streamUrl();
        request.channelId = variant->channelId();
    }
    return request;
}

std::optional<int> openingVariant(const QualityVariantList& variants, const std::optional<QString>& preferredQuality,
                                  const WatchHistoryMap& history)
{
    // The preferred quality must match exactly and outranks the history; if no variant has it, the
    // first one found in the history is taken.
    if (preferredQuality) {
        for (int i = 0; i < variants.size(); ++i)
            if (variants[i].quality() == *preferredQuality)
                return i;
    }
    for (int i = 0; i < variants.size(); ++i)
        if (history.contains(variants[i].channelId()))
            return i;
    return std::nullopt;
}

}  // namespace velto::stream
