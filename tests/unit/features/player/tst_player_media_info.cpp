// The media badges from what the engine reports.
#include "features/player/PlayerMediaInfo.h"
#include "support/TestMain.h"

#include <QTest>

using namespace velto;

using OptInt = std::optional<int>;
using OptText = std::optional<QString>;
// Test columns and QFETCH pass values through Qt's metatype system, which is why the optionals are
// declared to it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(OptText)

class TestPlayerMediaInfo : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs badges() once for each row here. Values are streamed in the order of the
    // columns, and expected lists are compared in order too: picture height, channels, sample
    // rate, then fallbacks.
    void badges_data()
    {
        QTest::addColumn<OptText>("channels");
        QTest::addColumn<OptInt>("channelCount");
        QTest::addColumn<OptInt>("sampleRate");
        QTest::addColumn<OptInt>("height");
        QTest::addColumn<OptInt>("width");
        QTest::addColumn<QStringList>("fallback");
        QTest::addColumn<QStringList>("expected");
        const OptInt none;
        const OptText noText;
        QTest::newRow("720p 5.1 48 kHz") << OptText("6") << OptInt(6) << OptInt(48000) << OptInt(720) << OptInt(1280) << QStringList{}
                                         << QStringList{"720p", "5.1", "48kHz"};
        QTest::newRow("width 3840") << noText << none << none << none << OptInt(3840) << QStringList{} << QStringList{"2160p"};
        // A height of 0 counts as unknown, so the width decides.
        QTest::newRow("width 1920") << noText << none << none << OptInt(0) << OptInt(1920) << QStringList{} << QStringList{"1080p"};
        // Together with the next row this brackets the lower limit: 1200 wide still earns 720p,
        // 1000 earns no badge.
        QTest::newRow("width 1200") << noText << none << none << none << OptInt(1200) << QStringList{} << QStringList{"720p"};
        QTest::newRow("width 1000") << noText << none << none << none << OptInt(1000) << QStringList{} << QStringList{};
        // A count without a familiar layout name gives no badge rather than a made-up one.
        QTest::newRow("three channels") << noText << OptInt(3) << none << none << none << QStringList{} << QStringList{};
        QTest::newRow("eight channels") << OptText("8") << OptInt(8) << none << none << none << QStringList{} << QStringList{"7.1"};
        QTest::newRow("two channels") << OptText("2") << OptInt(2) << OptInt(44100) << none << none << QStringList{}
                                      << QStringList{"Stereo", "44.1kHz"};
        // 22050 Hz is 22.05 kHz, rounded to one decimal as 22.1, while 48000 above loses its
        // decimals altogether.
        QTest::newRow("one channel") << noText << OptInt(1) << OptInt(22050) << none << none << QStringList{}
                                     << QStringList{"Mono", "22.1kHz"};
        QTest::newRow("layout texts") << OptText("atmos") << none << none << none << none << QStringList{} << QStringList{"Atmos"};
        // The count wins over the text when they disagree: six channels give 5.1 despite "Stereo".
        QTest::newRow("stereo text") << OptText("Stereo") << OptInt(6) << none << none << none << QStringList{} << QStringList{"5.1"};
        QTest::newRow("blank text, count decides") << OptText("  ") << OptInt(2) << none << none << none << QStringList{}
                                                   << QStringList{"Stereo"};
        // " 5.1 " is trimmed before the comparison, so it matches the badge already derived from
        // the channels and is dropped. The blank entry and the second "HD" go as well, leaving one
        // "HD" at the end.
        QTest::newRow("fallback after, unique, trimmed") << OptText("6") << OptInt(6) << none << OptInt(1080) << none
                                                         << QStringList{"HD", " 5.1 ", "  ", "HD"} << QStringList{"1080p", "5.1", "HD"};
        QTest::newRow("nothing known") << noText << none << none << none << none << QStringList{} << QStringList{};
    }
    void badges()
    {
        // QFETCH looks columns up by name and type, so both must match badges_data() exactly.
        QFETCH(OptText, channels);
        QFETCH(OptInt, channelCount);
        QFETCH(OptInt, sampleRate);
        QFETCH(OptInt, height);
        QFETCH(OptInt, width);
        QFETCH(QStringList, fallback);
        QFETCH(QStringList, expected);
        const UnifiedAudioParams params(channels, channelCount, sampleRate);
        // Height and width have the same type, so swapping them would still compile; the rows that
        // set just one of them would then fail.
        QCOMPARE(buildUnifiedPlayerMediaInfo(params, std::nullopt, height, std::nullopt, width, fallback), expected);
        // The tracks do not change the result.
        QCOMPARE(buildUnifiedPlayerMediaInfo(params, UnifiedAudioTrack(QStringLiteral("2"), QStringLiteral("Dolby"), QStringLiteral("eng")),
                                             height, UnifiedVideoTrack(QStringLiteral("1")), width, fallback),
                 expected);
    }
};

VELTO_CORE_TEST_MAIN(TestPlayerMediaInfo)
#include "tst_player_media_info.moc"
