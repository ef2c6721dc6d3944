// The choice of a title's stream: the format families of a text, the compatibility order of the
// variants, the swap of a heavy own stream outside the television layout (never of a chosen
// variant, an episode or another stream), the selector's chips with their tags and sources, and
// the variant a page opens on.
#include "features/detail/StreamChoice.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

using namespace velto;
using namespace velto::stream;

namespace {

// Calls the free functions that classify, rank and choose streams, with no container, network or
// waiting. variant builds a candidate stream, variantTitle the title with its own stream, and own
// the request that plays the title's own stream. Most tests hand these to choosePlayback,
// qualityChips or openingVariant and compare the whole result, so a field changed by mistake shows
// too. Left at "auto", a variant's address is made from its id; an empty address makes a variant
// without a stream.
QualityVariant variant(const QString& id, const QString& quality, const QString& group = {}, const QString& name = QStringLiteral("Film"),
                       const QString& source = QStringLiteral("s2"), const QString& url = QStringLiteral("auto"))
{
    return QualityVariant::fromJson({{"channel_id", id},
                                     {"quality", quality},
                                     {"group_title", group},
                                     {"name", name},
                                     {"source_id", source},
                                     {"stream_url", url == QLatin1String("auto") ? "http://v/" + id : url}});
}

// Quality and group are left out of the JSON when empty, so the title lacks the field instead of
// holding an empty text. The source s1 differs from the default s2 of variant, which lets the
// chips tell them apart.
Channel variantTitle(const QString& quality, const QString& name = QStringLiteral("Film"), const QString& group = {})
{
    QJsonObject json{{"id", "t1"}, {"name", name}, {"type", "movie"}, {"source_id", "s1"}, {"stream_url", "http://own/t1"},
                     {"created_at", "2025-01-01T00:00:00Z"}};
    if (!quality.isEmpty())
        json["quality"] = quality;
    if (!group.isEmpty())
        json["group_title"] = group;
    return Channel::fromJson(json);
}

// The request before any choice. Where a test expects this same value back, nothing may have been
// swapped.
PlayRequest own(const Channel& t) { return {t.streamUrl(), t.name(), t.id(), {}, {}, {}}; }

QStringList texts(const QList<QualityChip>& chips)
{
    QStringList out;
    for (const auto& c : chips)
        out << c.text;
    return out;
}

}  // namespace

class TestStreamChoice : public QObject {
    Q_OBJECT

private slots:
    void tagClassesOfTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<unsigned>("classes");
        // The comparison is on the whole mask, so each row also proves that no other class was
        // found.
        QTest::newRow("4k") << "Film 4k" << unsigned(Tag4K);
        QTest::newRow("2160p") << "2160p" << unsigned(Tag4K);
        QTest::newRow("dolby vision") << "Dolby Vision" << unsigned(TagDolbyVision);
        QTest::newRow("dv word") << "(DV)" << unsigned(TagDolbyVision);
        // The two letters count only as a word of their own, not at the start of a longer one.
        QTest::newRow("dv inside a word") << "DVD" << 0u;
        QTest::newRow("hdr10+") << "HDR10+" << unsigned(TagHdr);
        QTest::newRow("x265") << "x265" << unsigned(TagHevc);
        // Two classes at once, and FHD does not also count as HD.
        QTest::newRow("fhd h264") << "FHD h264" << unsigned(TagFullHd | TagAvc);
        QTest::newRow("hd word") << "|FR| HD" << unsigned(TagHd);
        QTest::newRow("hd inside a word") << "HDTV" << 0u;
        // An underscore counts as part of a word, so no word begins between it and the H.
        QTest::newRow("hd beside an underscore") << "_HD" << 0u;
        QTest::newRow("sd") << "sd" << unsigned(TagSd);
        QTest::newRow("720p") << "720p" << unsigned(TagHd);
    }
    void tagClassesOfTexts()
    {
        QFETCH(QString, text);
        QFETCH(unsigned, classes);
        QCOMPARE(tagClasses(text), classes);
    }

    void compatibilityRanks_data()
    {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("rank");
        // A lower rank is a stream more devices can play; the AVC mark in the group lifts 1080p
        // from 1 to 0 and 720p from 3 to 2.
        QTest::newRow("full hd avc") << "1080p" << "H264" << 0;
        // The capital P is accepted here, whereas qualityRank gives the same text its last rank.
        QTest::newRow("full hd, capital P") << "1080P" << "" << 1;
        QTest::newRow("hd avc") << "720p" << "AVC" << 2;
        QTest::newRow("hd") << "HD" << "" << 3;
        QTest::newRow("sd") << "SD" << "" << 4;
        QTest::newRow("plain") << "" << "" << 5;
        // The format weighs more than the resolution: with HEVC in the quality, the 1080p of the
        // group does not bring rank 1.
        QTest::newRow("hevc") << "HEVC" << "1080p" << 6;
        QTest::newRow("4k hevc") << "4K" << "HEVC" << 7;
        QTest::newRow("hdr 4k") << "4K" << "HDR" << 8;
        // The text matches 4K, HDR and Dolby Vision; the heaviest of them decides, so the rank is
        // 9 and not 8.
        QTest::newRow("dolby vision hdr") << "2160p" << "DV HDR" << 9;
    }
    void compatibilityRanks()
    {
        QFETCH(QString, quality);
        QFETCH(QString, group);
        QFETCH(int, rank);
        // Only quality and group vary; the default name "Film" adds no class of its own.
        QCOMPARE(mobileCompatibilityRank(variant("v", quality, group)), rank);
    }

    void selectorRanksAndTags()
    {
        QCOMPARE(qualityRank("4K UHD"), 1);
        QCOMPARE(qualityRank("HEVC"), 2);
        QCOMPARE(qualityRank("1080p"), 3);
        QCOMPARE(qualityRank("1080P"), 6);  // case counts here
        QCOMPARE(qualityRank("720p"), 4);
        QCOMPARE(qualityRank("SD"), 5);
        // HD has no rank of its own here and shares 6 with texts that are not recognised.
        QCOMPARE(qualityRank("HD"), 6);
        // A mark between bars at the start is cut off and the rest trimmed; bars further on, as in
        // "Movies |X|", stay.
        QCOMPARE(extractTag("|FR| Films "), QStringLiteral("Films"));
        QCOMPARE(extractTag("|EN|Movies"), QStringLiteral("Movies"));
        QCOMPARE(extractTag("Movies |X|"), QStringLiteral("Movies |X|"));
        QCOMPARE(extractTag(""), QString());
    }

    void theOwnHeavyStreamGivesWayOutsideTheTelevisionLayout()
    {
        const Channel t = variantTitle("4K", "Film HDR");
        const QualityVariantList variants{variant("v720", "720p"), variant("v1080", "1080p", "|EN| H264")};
        // Wide: the own stream, variants or not.
        QCOMPARE(choosePlayback(own(t), t, variants, std::nullopt, true), own(t));
        // Narrow: the rank-0 variant, its id as channel id, the title kept.
        PlayRequest swapped = own(t);
        // v1080 has 1080p and H264, rank 0, and v720 has no AVC mark, rank 3. The second in the
        // list wins, so the order of the list does not decide.
        swapped.streamUrl = "http://v/v1080";
        swapped.channelId = "v1080";
        QCOMPARE(choosePlayback(own(t), t, variants, std::nullopt, false), swapped);
        // Every variant heavy too: the one whose quality sorts first.
        const QualityVariantList heavy{variant("b", "4K"), variant("a", "2160p")};
        // As text "2160p" sorts before "4K", so a wins although it is listed after b.
        QCOMPARE(choosePlayback(own(t), t, heavy, std::nullopt, false).channelId, std::optional<QString>("a"));
        // No variant, or none with a stream: the own stream.
        QCOMPARE(choosePlayback(own(t), t, {}, std::nullopt, false), own(t));
        // The only variant has an empty address and cannot be played, so the heavy own stream is
        // still the better answer.
        QCOMPARE(choosePlayback(own(t), t, {variant("x", "720p", {}, "Film", "s2", "")}, std::nullopt, false), own(t));
        // A plain own stream stays.
        const Channel plain = variantTitle("1080p");
        // v1080 would rank better than this title, but a 1080p stream is not heavy and so nothing
        // is looked for.
        QCOMPARE(choosePlayback(own(plain), plain, variants, std::nullopt, false), own(plain));
    }

    void whatIsNeverSwapped()
    {
        const Channel t = variantTitle("4K");
        const QualityVariant picked = variant("dv", "2160p", {}, "Film DV");
        const QualityVariantList variants{picked, variant("v1080", "1080p")};
        // The title stays that of the film, "Film", not the variant's own name "Film DV".
        const PlayRequest asPicked{picked.streamUrl(), "Film", picked.channelId(), {}, {}, {}};
        // The picked variant is itself heavy and v1080 would be lighter; passing the pick as the
        // fourth argument is what keeps it.
        QCOMPARE(choosePlayback(asPicked, t, variants, picked, false), asPicked);
        // An episode's stream, whatever its name says.
        const PlayRequest episode{"http://own/e1", "Episode 4K HDR", QStringLiteral("e1"), {}, {}, {}};
        // Address and id differ from the title's own stream, so the 4K of the title must not cause
        // a swap here.
        QCOMPARE(choosePlayback(episode, t, variants, std::nullopt, false), episode);
        // The own stream's chip chosen (no variant) gets no protection.
        QCOMPARE(choosePlayback(own(t), t, variants, std::nullopt, false).channelId, std::optional<QString>("v1080"));
    }

    void selectorChips()
    {
        const QualityVariantList two{variant("fr", "1080p", "|FR| Films", "Film", "s1"), variant("en", "1080p", "|EN| Movies", "Film", "s2"),
                                     variant("uhd", "4K")};
        // In this test the local title hides the helper function of the same name.
        const Channel own = variantTitle("1080p", "Film", "|FR| Films");
        const QList<QualityChip> chips = qualityChips(own, two, {});
        // The title's own chip comes first, then the variants by qualityRank: 4K is 1 and 1080p is
        // 3. The two 1080p variants keep their order. "1080p" occurs three times and gets the tag
        // of its group, "4K" once and gets none.
        QCOMPARE(texts(chips), (QStringList{"1080p (Films)", "4K", "1080p (Films)", "1080p (Movies)"}));
        QVERIFY(chips[0].isBase);
        QCOMPARE(chips[1].channelId, QStringLiteral("uhd"));
        // The index counts in the list handed in, not among the chips: the chip at position 1
        // stands for variant 2.
        QCOMPARE(chips[1].variantIndex, 2);
        // With more than one source, each chip names its own.
        const QMap<QString, QString> names{{"s1", "Home"}, {"s2", "Other"}};
        QCOMPARE(texts(qualityChips(own, two, names)),
                 (QStringList{"1080p (Films) · Home", "4K · Other", "1080p (Films) · Home", "1080p (Movies) · Other"}));
        // One source only: no names; labels that occur once: no tags.
        QCOMPARE(texts(qualityChips(variantTitle(""), {variant("v", "1080p", "|FR| Films")}, {{"s1", "Home"}})), (QStringList{"HD", "1080p"}));
    }

    void theOpeningVariant()
    {
        const QualityVariantList variants{variant("a", "720p"), variant("b", "4K"), variant("c", "4K")};
        // Both b and c are 4K; the first match, index 1, wins.
        QCOMPARE(openingVariant(variants, QStringLiteral("4K"), {}), std::optional<int>(1));
        QCOMPARE(openingVariant(variants, QStringLiteral("4k"), {}), std::nullopt);  // exact text
        WatchHistoryMap history;
        // The entry is a default one, so it is enough that the variant's id is in the history.
        history.insert(QStringLiteral("c"), WatchHistoryItem());
        QCOMPARE(openingVariant(variants, std::nullopt, history), std::optional<int>(2));
        // No variant is SD, so the wanted quality gives way to the history, which points to c at
        // index 2.
        QCOMPARE(openingVariant(variants, QStringLiteral("SD"), history), std::optional<int>(2));
        QCOMPARE(openingVariant(variants, std::nullopt, {}), std::nullopt);
    }
};

VELTO_CORE_TEST_MAIN(TestStreamChoice)
#include "tst_stream_choice.moc"
