// Buffer presets, how they reach the engine, and the adaptive buffer level over an injected clock.
#include "features/player/engine/MpvProperties.h"
#include "features/player/PlayerConfig.h"
#include "support/FakePlayer.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::FakePlayer;

// Q_DECLARE_METATYPE makes the enums storable in a QVariant, which is how QTest keeps the cells of
// a data table between addColumn and QFETCH. The macro has to stand at global scope, so it comes
// before the anonymous namespace.
Q_DECLARE_METATYPE(velto::DeviceType)
Q_DECLARE_METATYPE(velto::QualityLevel)

namespace {

// A fixed origin for the injected clock. The tests add whole seconds to it, so an age of exactly
// 60 s or 61 s can be set up without waiting.
const QDateTime kStart = QDateTime(QDate(2024, 3, 9), QTime(21, 0));

// Appends the pairs in the order given. The comparisons below therefore check the order in which a
// preset is written as well as its values.
PropertyMap properties(std::initializer_list<std::pair<const char*, const char*>> list)
{
    PropertyMap map;
    for (const auto& [k, v] : list)
        map.append({QString::fromLatin1(k), QString::fromLatin1(v)});
    return map;
}

}  // namespace

// Each test with a matching _data slot runs once per row of that table. The monitors are driven by
// lambdas over a local time, and the engine is a FakePlayer whose recorded configurations and
// calls are compared afterwards.
class TestPlayerConfig : public QObject {
    Q_OBJECT

private slots:
    void onDemandPresets_data()
    {
        QTest::addColumn<DeviceType>("device");
        QTest::addColumn<QualityLevel>("level");
        QTest::addColumn<QStringList>("values");  // max bytes, back bytes, readahead, cache secs
        QTest::addColumn<bool>("passthrough");
        // The passthrough flag defaults to false, so only the tv rows have to name it.
        const auto row = [](const char* name, DeviceType d, QualityLevel l, QStringList v, bool p = false) {
            QTest::newRow(name) << d << l << v << p;
        };
        row("tv high", DeviceType::tv, QualityLevel::high, {"96MiB", "32MiB", "20", "20"}, true);
        row("tv medium", DeviceType::tv, QualityLevel::medium, {"80MiB", "24MiB", "16", "16"}, true);
        row("tv low", DeviceType::tv, QualityLevel::low, {"64MiB", "16MiB", "12", "12"}, true);
        row("desktop high", DeviceType::desktop, QualityLevel::high, {"250MiB", "100MiB", "60", "30"});
        row("desktop medium", DeviceType::desktop, QualityLevel::medium, {"160MiB", "64MiB", "45", "24"});
        row("desktop low", DeviceType::desktop, QualityLevel::low, {"96MiB", "32MiB", "30", "16"});
        row("tablet high", DeviceType::tablet, QualityLevel::high, {"150MiB", "64MiB", "45", "24"});
        row("tablet medium", DeviceType::tablet, QualityLevel::medium, {"96MiB", "40MiB", "30", "16"});
        row("tablet low", DeviceType::tablet, QualityLevel::low, {"64MiB", "24MiB", "20", "12"});
        row("mobile high", DeviceType::mobile, QualityLevel::high, {"96MiB", "40MiB", "30", "16"});
        row("mobile medium", DeviceType::mobile, QualityLevel::medium, {"64MiB", "24MiB", "20", "12"});
        row("mobile low", DeviceType::mobile, QualityLevel::low, {"48MiB", "16MiB", "12", "8"});
    }
    // The table covers four devices at three levels, twelve rows in all. Besides the sizes from
    // the row, it checks what the on-demand presets have in common.
    void onDemandPresets()
    {
        QFETCH(DeviceType, device);
        QFETCH(QualityLevel, level);
        QFETCH(QStringList, values);
        QFETCH(bool, passthrough);
        const PlayerPreset& p = PlayerConfig::preset(device, level);
        QCOMPARE((QStringList{p.demuxerMaxBytes, p.demuxerMaxBackBytes, p.demuxerReadaheadSecs, p.cacheSecs}), values);
        QCOMPARE(p.cachePauseWait, QStringLiteral("2"));
        QVERIFY(p.cachePause);
        // Neither probing limit is set on demand. The live presets set both, which is why applying
        // them writes two more properties.
        QVERIFY(!p.demuxerLavfAnalyzeduration && !p.demuxerLavfProbesize);
        // QCOMPARE returns from the test when it fails, so the optional is dereferenced below only
        // after it is known to hold a value.
        QCOMPARE(p.audioPassthroughCodecs.has_value(), passthrough);
        if (passthrough)
            QCOMPARE(*p.audioPassthroughCodecs, QStringLiteral("ac3,eac3,truehd,dts,dts-hd"));
        QCOMPARE(PlayerConfig::initialQualityLevel(device), QualityLevel::high);
    }

    void livePresets_data()
    {
        QTest::addColumn<DeviceType>("device");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("tv") << DeviceType::tv << QStringList{"48MiB", "12MiB", "8", "8"};
        QTest::newRow("desktop") << DeviceType::desktop << QStringList{"80MiB", "20MiB", "10", "10"};
        QTest::newRow("tablet") << DeviceType::tablet << QStringList{"64MiB", "16MiB", "8", "8"};
        QTest::newRow("mobile") << DeviceType::mobile << QStringList{"48MiB", "12MiB", "6", "6"};
    }
    // Live presets depend on the device alone; there is no level to step through. They differ from
    // the on-demand ones in kind too: no pause on an empty cache, a wait of 1 instead of 2, and
    // both probing limits set.
    void livePresets()
    {
        QFETCH(DeviceType, device);
        QFETCH(QStringList, values);
        const PlayerPreset& p = PlayerConfig::livePreset(device);
        QCOMPARE((QStringList{p.demuxerMaxBytes, p.demuxerMaxBackBytes, p.demuxerReadaheadSecs, p.cacheSecs}), values);
        QCOMPARE(p.cachePauseWait, QStringLiteral("1"));
        QVERIFY(!p.cachePause);
        QCOMPARE(p.demuxerLavfAnalyzeduration, std::optional<QString>(QStringLiteral("0.5")));
        QCOMPARE(p.demuxerLavfProbesize, std::optional<QString>(QStringLiteral("5000000")));
    }

    // The index counts downwards in quality: high is 0 and low is 2, so a step down raises it.
    void textForms()
    {
        QCOMPARE(textForm(DeviceType::desktop), QStringLiteral("DeviceType.desktop"));
        QCOMPARE(textForm(DeviceType::tv), QStringLiteral("DeviceType.tv"));
        QCOMPARE(textForm(QualityLevel::medium), QStringLiteral("QualityLevel.medium"));
        QCOMPARE(levelIndex(QualityLevel::high), 0);
        QCOMPARE(levelIndex(QualityLevel::low), 2);
    }

    // Each call must add exactly one entry to the fake's configurations. Booleans are written as
    // yes or no, and the cache itself is switched on for both kinds of preset.
    void applyingAPresetWritesItsPropertiesInOrder()
    {
        FakePlayer player;
        await(PlayerConfig::applyPresetToPlayer(player, PlayerConfig::preset(DeviceType::desktop, QualityLevel::high)));
        await(PlayerConfig::applyPresetToPlayer(player, PlayerConfig::livePreset(DeviceType::desktop)));
        QCOMPARE(player.configurations.size(), 2);
        // Seven properties, because this preset leaves both probing limits empty and an empty
        // optional writes nothing.
        QCOMPARE(player.configurations[0], properties({{mpv::kDemuxerMaxBytes, "250MiB"},
                                                       {mpv::kDemuxerMaxBackBytes, "100MiB"},
                                                       {mpv::kDemuxerReadaheadSecs, "60"},
                                                       {mpv::kCache, "yes"},
                                                       {mpv::kCacheSecs, "30"},
                                                       {mpv::kCachePause, "yes"},
                                                       {mpv::kCachePauseWait, "2"}}));
        // Nine properties: the same seven in the same order, then the two probing limits. The
        // pause wait is written even though pausing is off.
        QCOMPARE(player.configurations[1], properties({{mpv::kDemuxerMaxBytes, "80MiB"},
                                                       {mpv::kDemuxerMaxBackBytes, "20MiB"},
                                                       {mpv::kDemuxerReadaheadSecs, "10"},
                                                       {mpv::kCache, "yes"},
                                                       {mpv::kCacheSecs, "10"},
                                                       {mpv::kCachePause, "no"},
                                                       {mpv::kCachePauseWait, "1"},
                                                       {mpv::kDemuxerLavfAnalyzeduration, "0.5"},
                                                       {mpv::kDemuxerLavfProbesize, "5000000"}}));
    }

    // The disposal is awaited first, so the preset meets a player that is already gone. The error
    // has to come out through the awaited task and not be swallowed on the way.
    void applyingToADisposedPlayerFails()
    {
        FakePlayer player;
        await(player.dispose());
        QVERIFY_THROWS_EXCEPTION(PlayerDisposedError,
                                 await(PlayerConfig::applyPresetToPlayer(player, PlayerConfig::livePreset(DeviceType::desktop))));
    }

    // Buffering starts at the given seconds after the start; the level reached, the levels asked
    // for, and how many starts remain recorded.
    void bufferingStarts_data()
    {
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<QualityLevel>("level");
        QTest::addColumn<QList<QualityLevel>>("downgrades");
        QTest::addColumn<int>("recorded");
        using L = QualityLevel;
        QTest::newRow("two within a minute") << QList<int>{0, 10} << L::high << QList<L>{} << 2;
        // The window includes its edge: at 60 the first start is exactly 60 s old and still
        // counts, which makes three. The step empties the record, hence 0.
        QTest::newRow("a third within 60 s of the first") << QList<int>{0, 10, 60} << L::medium << QList<L>{L::medium} << 0;
        // At 61 the first start is 61 s old and is dropped, so only 30 and 61 remain.
        QTest::newRow("the first left the window") << QList<int>{0, 30, 61} << L::high << QList<L>{} << 2;
        // Each new start finds just one other inside 60 s: at 80 the start at 0 has gone and 40
        // remains. Six stalls in a row therefore never make three.
        QTest::newRow("40 s apart") << QList<int>{0, 40, 80, 120, 160, 200} << L::high << QList<L>{} << 2;
        // The step happens at 2, and 31 is 29 s later. An ignored stall leaves no record, so it
        // cannot count towards the next step either.
        QTest::newRow("29 s after a step: ignored") << QList<int>{0, 1, 2, 31} << L::medium << QList<L>{L::medium} << 0;
        QTest::newRow("30 s after a step: recorded") << QList<int>{0, 1, 2, 32} << L::medium << QList<L>{L::medium} << 1;
        // Steps fall at 2 and at 34. From 64 on the quiet time is over, but at the lowest level
        // four more stalls request nothing and leave nothing recorded.
        QTest::newRow("two steps at most") << QList<int>{0, 1, 2, 32, 33, 34, 64, 65, 66, 67} << L::low
                                           << QList<L>{L::medium, L::low} << 0;
    }
    void bufferingStarts()
    {
        QFETCH(QList<int>, starts);
        QFETCH(QualityLevel, level);
        QFETCH(QList<QualityLevel>, downgrades);
        QFETCH(int, recorded);
        QDateTime now = kStart;
        QList<QualityLevel> asked;
        // The first function receives the level asked for, the second supplies the time. Both
        // capture by reference, so the time must be set before each stall is reported.
        AdaptiveBufferMonitor monitor([&](QualityLevel l) { asked << l; }, [&] { return now; });
        for (int seconds : starts) {
            now = kStart.addSecs(seconds);
            monitor.onBufferingStart();
        }
        QCOMPARE(monitor.level(), level);
        QCOMPARE(asked, downgrades);
        QCOMPARE(monitor.bufferingStarts().size(), recorded);
    }

    // syncToLevel takes over a level decided elsewhere: it clears the recorded stalls and stamps
    // the time as if a step had just happened, but asks for nothing. reset also removes the stamp,
    // so counting resumes at once.
    void resetAndSyncToLevel()
    {
        QDateTime now = kStart;
        // One counter serves both monitors. It must still be 0 at the end, as neither call may
        // invoke the request function.
        int asked = 0;
        AdaptiveBufferMonitor buffer([&](QualityLevel) { ++asked; }, [&] { return now; });
        AdaptiveVideoMonitor video([&](QualityLevel) { ++asked; }, [&] { return now; });
        QCOMPARE(buffer.level(), QualityLevel::high);

        buffer.onBufferingStart();
        // Moving the clock between the stall and the synchronisation lets the stamp be told from
        // the start time.
        now = now.addSecs(5);
        buffer.syncToLevel(QualityLevel::medium);
        video.syncToLevel(QualityLevel::medium);
        QCOMPARE(buffer.level(), QualityLevel::medium);
        QVERIFY(buffer.bufferingStarts().isEmpty());
        QCOMPARE(buffer.lastDowngradeAt(), std::optional<QDateTime>(now));
        QCOMPARE(video.level(), QualityLevel::medium);
        QCOMPARE(video.lastDowngradeAt(), std::optional<QDateTime>(now));

        // Synchronised just now: stalls are not counted for 30 s.
        buffer.onBufferingStart();
        QVERIFY(buffer.bufferingStarts().isEmpty());

        buffer.reset(QualityLevel::high);
        video.reset(QualityLevel::high);
        QCOMPARE(buffer.level(), QualityLevel::high);
        QVERIFY(!buffer.lastDowngradeAt());
        QVERIFY(!video.lastDowngradeAt());
        buffer.onBufferingStart();
        QCOMPARE(buffer.bufferingStarts().size(), 1);
        QCOMPARE(asked, 0);
    }

    void aStepDownAppliesTheSmallerPresetWithoutReopening()
    {
        // The way the players use it: the monitor's request writes the next preset into the engine.
        FakePlayer player;
        QDateTime now = kStart;
        // The task is discarded and nothing runs the event loop before the comparisons. The
        // properties must therefore have reached the fake by the time onBufferingStart returns.
        AdaptiveBufferMonitor monitor(
            [&](QualityLevel level) { std::ignore = PlayerConfig::applyPresetToPlayer(player, PlayerConfig::preset(DeviceType::desktop, level)); },
            [&] { return now; });
        // The third stall, at 40 s, has both others inside the window, so there is one step to
        // medium and one configuration.
        for (int seconds : {0, 20, 40}) {
            now = kStart.addSecs(seconds);
            monitor.onBufferingStart();
        }
        QCOMPARE(player.configurations.size(), 1);
        QCOMPARE(player.configurations[0], PlayerConfig::presetProperties(PlayerConfig::preset(DeviceType::desktop, QualityLevel::medium)));
        QVERIFY(!player.calls.join(QLatin1Char('\n')).contains(QStringLiteral("open")));
    }

    // Replay probing goes well beyond the live limits: 50000000 against 5000000, and 50 against
    // 0.5. The probe size comes first here, while the live preset writes it last.
    void replayProbing()
    {
        QCOMPARE(PlayerConfig::replayProbeProperties(),
                 properties({{mpv::kDemuxerLavfProbesize, "50000000"}, {mpv::kDemuxerLavfAnalyzeduration, "50"}}));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file, so its generated code has to be compiled here.
VELTO_CORE_TEST_MAIN(TestPlayerConfig)
#include "tst_player_config.moc"
