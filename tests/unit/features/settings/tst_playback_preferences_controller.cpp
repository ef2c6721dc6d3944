// The playback rows over the preference store and the stand-in backend's "/settings": what each
// local row shows for what is stored (tables) and what a choice stores; the multi-screen switch
// replaced by the backend's value (null meaning on), kept on a failed or malformed read, put back
// on a failed change and not undone by a read that was out before it; the automatic switch row
// absent while multi-screen is allowed, disabled below two active sources, its change sent with
// the profile and put back on a failure.
#include "features/settings/PlaybackPreferencesController.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace velto;
using velto::test::await;
using velto::test::ElementHarness;
using velto::test::waitUntil;

// Runs the playback rows against a real preference store and a local backend, checking three
// places for each choice: the row, the stored text and the request sent. A test prepares the
// preferences, the backend's settings or a fault first and then calls open(), because the rows
// start reading as soon as they exist. The local value shows first and the backend's replies come
// later, so most checks poll, and checks that nothing happened follow a marker request. The
// metatype declaration lets the data tables carry an optional string, which keeps an absent
// preference apart from an empty one.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestPlaybackPreferencesController : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    // Empty until a test calls open(); cleanup resets it before the fixture goes down.
    std::unique_ptr<ElementHarness> m_harness;

    // Goes through the fixture's container, while the rows live in the harness's own one. The
    // tests rely on both reaching the same stored preferences.
    std::shared_ptr<TokenStorage> storage() { return m_fx.container().read(tokenStorageProvider); }
    std::optional<QString> pref(const char* key) { return await(storage()->getPref(QString::fromLatin1(key))); }
    // An empty optional removes the key, which is not the same as storing an empty string; the
    // quality table has a row for each.
    void setPref(const char* key, const std::optional<QString>& value)
    {
        if (value)
            await(storage()->setPref(QString::fromLatin1(key), *value));
        else
            await(storage()->removePref(QString::fromLatin1(key)));
    }

    // A row set made once the preferences are as the test wants them.
    PlaybackPreferencesController* open()
    {
        m_harness = std::make_unique<ElementHarness>("PlaybackPreferencesController", QStringLiteral("/settings"), m_fx.overrides({}),
                                                     [this](Container& c) { m_fx.openCache(c); });
        return m_harness->as<PlaybackPreferencesController>();
    }
    // Both backend rows have their backend values (or gave up).
    bool settled(PlaybackPreferencesController* rows, int gets = 2)
    {
        return waitUntil([&] { return rows->multiScreenLoaded() && m_fx.gets(QStringLiteral("/settings")) >= gets; }) &&
               waitUntil([&] {
                   int done = 0;
                   // A recorded request keeps status 0 until it is answered; each answered one
                   // adds 1.
                   for (const auto& r : m_fx.requests(QStringLiteral("GET"), QStringLiteral("/settings")))
                       done += r.status != 0;
                   return done >= gets;
               });
    }
    // Gives an empty object when no PATCH was recorded, so callers can poll with isEmpty() until
    // the change has gone out.
    QJsonObject lastPatch()
    {
        const auto patches = m_fx.requests(QStringLiteral("PATCH"), QStringLiteral("/settings"));
        return patches.empty() ? QJsonObject() : QJsonDocument::fromJson(patches.back().body).object();
    }
    // Asks the backend directly, past the rows. With the profile it reads the settings of that
    // profile, where the automatic switch is kept; the multi-screen value is read without it.
    QJsonObject backendSettings(bool withProfile)
    {
        return m_fx.backend.call("GET", withProfile ? QStringLiteral("/settings?profile_id=") + m_fx.profile : QStringLiteral("/settings"),
                                 m_fx.tokens.access)
            .toObject();
    }
    // Creates one source and returns its id. Every call uses the same name and address, so the
    // sources differ only by id and activity.
    QString activeSource(bool active = true)
    {
        const QJsonObject body{{"name", "S"}, {"url", "http://m3u.example/a.m3u"}};
        const QString id = m_fx.addSource(body).value(QLatin1String("id")).toString();
        if (!active) {
            // The update repeats name and address beside the changed activity.
            QJsonObject off = body;
            off.insert(QStringLiteral("is_active"), false);
            m_fx.backend.call("PUT", m_fx.sourcesPath(QLatin1Char('/') + id), m_fx.tokens.access, off);
        }
        return id;
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.backend.start()); }
    void init() { QVERIFY(m_fx.setUp()); }
    void cleanup()
    {
        // The rows go first, so they can send nothing more while the steps below wait for what is
        // already out.
        m_harness.reset();
        // What the last rows sent settles before the next test's account: it reached the backend
        // before a marker sent now was answered, and is answered itself.
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_fx.container()));
        QVERIFY(waitUntil([&] {
            const auto all = m_fx.backend.requests();
            return std::all_of(all.begin(), all.end(), [](const auto& r) { return r.status != 0; });
        }, 10000));
        // Last, because the marker and the wait above still need the fixture's container.
        m_fx.tearDown();
    }

    void qualityShowsWhatIsStored_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<int>("index");
        // The index is the place in the list Auto, 4K, HEVC, 1080p, 720p, SD: nothing stored gives
        // 0, "HEVC" gives 2 and "SD" gives 5.
        QTest::newRow("absent: Auto") << std::optional<QString>() << 0;
        QTest::newRow("empty: Auto") << std::optional<QString>(QString()) << 0;
        QTest::newRow("HEVC") << std::optional<QString>(QStringLiteral("HEVC")) << 2;
        QTest::newRow("SD") << std::optional<QString>(QStringLiteral("SD")) << 5;
        // Begins like a known label but is not equal to one, so no option is selected: -1, and not
        // a fallback to Auto.
        QTest::newRow("another label: none") << std::optional<QString>(QStringLiteral("1080p HDR")) << -1;
    }
    void qualityShowsWhatIsStored()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(int, index);
        // Has to come before open(), since the row reads the store when it is made.
        setPref(prefs::kPreferredQuality, stored);
        auto* rows = open();
        QVERIFY(rows);
        QVERIFY(waitUntil([&] { return rows->qualityLoaded(); }));
        QCOMPARE(rows->qualityOptions(), QStringList({"Auto", "4K", "HEVC", "1080p", "720p", "SD"}));
        QCOMPARE(rows->qualityIndex(), index);
    }

    void qualityChoiceIsStored()
    {
        auto* rows = open();
        QVERIFY(waitUntil([&] { return rows->qualityLoaded(); }));
        rows->chooseQuality(2);
        // The row changes at once, whereas the store is written asynchronously and has to be
        // polled.
        QCOMPARE(rows->qualityIndex(), 2);
        QVERIFY(waitUntil([this] { return pref(prefs::kPreferredQuality) == QStringLiteral("HEVC"); }));
        // Auto removes the key.
        rows->chooseQuality(0);
        QCOMPARE(rows->qualityIndex(), 0);
        // Checks for a missing key, not for the text "Auto": the default is stored as nothing at
        // all.
        QVERIFY(waitUntil([this] { return !pref(prefs::kPreferredQuality).has_value(); }));
        // Out of range changes nothing.
        rows->chooseQuality(6);
        // The six labels have the indexes 0 to 5, so 6 is the first one outside.
        QCOMPARE(rows->qualityIndex(), 0);
    }

    void bufferAndTrigger_data()
    {
        QTest::addColumn<std::optional<QString>>("buffer");
        QTest::addColumn<int>("bufferIndex");
        QTest::addColumn<std::optional<QString>>("trigger");
        QTest::addColumn<int>("triggerIndex");
        // The defaults differ: without a stored value the buffer row stands on its second option,
        // index 1, and the trigger row on Disabled, index 0.
        QTest::newRow("nothing stored") << std::optional<QString>() << 1 << std::optional<QString>() << 0;
        QTest::newRow("max, 97") << std::optional<QString>(QStringLiteral("max")) << 3 << std::optional<QString>(QStringLiteral("97")) << 4;
        // 93 is not among the offered percentages. Unlike an unknown quality, which selects
        // nothing, it falls back to index 0, Disabled.
        QTest::newRow("low, 93 reads as off") << std::optional<QString>(QStringLiteral("low")) << 0
                                             << std::optional<QString>(QStringLiteral("93")) << 0;
        QTest::newRow("text, 90") << std::optional<QString>(QStringLiteral("high")) << 2 << std::optional<QString>(QStringLiteral("90")) << 1;
    }
    void bufferAndTrigger()
    {
        QFETCH(std::optional<QString>, buffer);
        QFETCH(int, bufferIndex);
        QFETCH(std::optional<QString>, trigger);
        QFETCH(int, triggerIndex);
        setPref(prefs::kBufferLevel, buffer);
        setPref(prefs::kNextEpisodeTriggerPercent, trigger);
        auto* rows = open();
        // The two rows load separately, so both flags are needed before either index is compared.
        QVERIFY(waitUntil([&] { return rows->bufferLoaded() && rows->triggerLoaded(); }));
        // The labels are only for display; the store holds short words such as "low", "high" and
        // "max".
        QCOMPARE(rows->bufferOptions(), QStringList({"Bas (15s)", "Moyen (30s)", "Élevé (60s)", "Maximum (120s)"}));
        QCOMPARE(rows->triggerOptions(), QStringList({"Disabled", "90%", "95%", "96%", "97%", "98%", "99%"}));
        QCOMPARE(rows->bufferIndex(), bufferIndex);
        QCOMPARE(rows->triggerIndex(), triggerIndex);

        // In the "max, 97" row the buffer already stands on 3, so this also covers choosing the
        // current option again.
        rows->chooseBuffer(3);
        rows->chooseTrigger(6);
        QCOMPARE(rows->bufferIndex(), 3);
        QCOMPARE(rows->triggerIndex(), 6);
        QVERIFY(waitUntil([this] { return pref(prefs::kBufferLevel) == QStringLiteral("max"); }));
        // Index 6 is "99%", stored as the bare number without the percent sign.
        QVERIFY(waitUntil([this] { return pref(prefs::kNextEpisodeTriggerPercent) == QStringLiteral("99"); }));
        // The storage's own typed getter must read the text back as the number 99.
        QCOMPARE(await(storage()->getNextEpisodeTriggerPercent()), 99);
    }

    void multiScreenFollowsTheBackend()
    {
        // Stored off, the backend says on (null): the switch ends on, "true" stored.
        setPref(prefs::kAllowMultiScreen, QStringLiteral("false"));
        // A fault with status 200 replaces the reply's body, which lets the test send a null.
        m_fx.backend.addFault(QJsonObject{{"method", "GET"}, {"path", "/settings"}, {"status", 200},
                                          {"body", QJsonObject{{"allow_multi_screen", QJsonValue::Null}}}});
        auto* rows = open();
        // Loaded is not the end of it: the stored "false" can show first, so the next line polls
        // until the backend's value has replaced it.
        QVERIFY(waitUntil([&] { return rows->multiScreenLoaded(); }));
        QVERIFY(waitUntil([&] { return rows->multiScreen(); }));
        QVERIFY(waitUntil([this] { return pref(prefs::kAllowMultiScreen) == QStringLiteral("true"); }));
        QVERIFY(!rows->autoSwitchShown());
    }

    void multiScreenKeepsTheStoredValueOnABadRead_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("refused") << QJsonObject{{"method", "GET"}, {"path", "/settings"}, {"status", 400}};
        // A successful reply whose value has the wrong type must be treated like a failed read and
        // not be converted to on or off.
        QTest::newRow("not a bool") << QJsonObject{{"method", "GET"}, {"path", "/settings"}, {"status", 200},
                                                   {"body", QJsonObject{{"allow_multi_screen", "yes"}}}};
        QTest::newRow("dropped") << QJsonObject{{"method", "GET"}, {"path", "/settings"}, {"drop", true}};
    }
    void multiScreenKeepsTheStoredValueOnABadRead()
    {
        QFETCH(QJsonObject, fault);
        setPref(prefs::kAllowMultiScreen, QStringLiteral("false"));
        m_fx.backend.addFault(fault);
        auto* rows = open();
        QVERIFY(settled(rows));
        // "Still off" is true from the start, so polling for it would prove nothing. The marker
        // goes through the rows' own container after the reads were answered, and the checks below
        // then look at the state left by them.
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_harness->container()));
        QVERIFY(!rows->multiScreen());
        QCOMPARE(pref(prefs::kAllowMultiScreen), QStringLiteral("false"));
        // With multi-screen off the automatic switch row shows, disabled: no active source known.
        QVERIFY(rows->autoSwitchShown());
        // The known number of active sources is still 0, below the two the row needs.
        QVERIFY(!rows->autoSwitchEnabled());
        QVERIFY(!rows->autoSwitchChecked());
    }

    void multiScreenChangeIsSentAndRevertedOnFailure()
    {
        auto* rows = open();
        // Lets the first reads finish, so that they cannot mix with the changes below.
        QVERIFY(settled(rows));
        QVERIFY(rows->multiScreen());

        rows->setMultiScreen(false);
        QVERIFY(!rows->multiScreen());
        // The row below appears at once.
        QVERIFY(rows->autoSwitchShown());
        QVERIFY(waitUntil([&] { return !lastPatch().isEmpty(); }));
        // Compares the whole body: this setting is sent without a profile id, unlike the automatic
        // switch.
        QCOMPARE(lastPatch(), QJsonObject({{"allow_multi_screen", false}}));
        QVERIFY(waitUntil([&] { return backendSettings(false).value(QLatin1String("allow_multi_screen")) == QJsonValue(false); }));
        QVERIFY(waitUntil([this] { return pref(prefs::kAllowMultiScreen) == QStringLiteral("false"); }));

        // Unreachable: off for the request's duration, then on again with "true" stored ... and
        // the other way round.
        m_fx.backend.addFault(QJsonObject{{"method", "PATCH"}, {"path", "/settings"}, {"status", 503}, {"delay_ms", 300}});
        // The 300 ms delay keeps the request open long enough to see the new value in the row and
        // in the store before the refusal takes both back.
        rows->setMultiScreen(true);
        QVERIFY(rows->multiScreen());
        QVERIFY(!rows->autoSwitchShown());
        QVERIFY(waitUntil([this] { return pref(prefs::kAllowMultiScreen) == QStringLiteral("true"); }));
        // The refusal has arrived: the switch returns to off, and the store and the row below must
        // follow it.
        QVERIFY(waitUntil([&] { return !rows->multiScreen(); }));
        QVERIFY(waitUntil([this] { return pref(prefs::kAllowMultiScreen) == QStringLiteral("false"); }));
        QVERIFY(rows->autoSwitchShown());
        QCOMPARE(backendSettings(false).value(QLatin1String("allow_multi_screen")), QJsonValue(false));
        // The failure shows only in the switch going back; no bar is raised.
        QVERIFY(m_fx.bars().isEmpty());
    }

    // A change made while the first reads are still out is not undone by their late replies.
    void aChangeOutlivesTheReadsBeforeIt()
    {
        // The reply contradicts the coming change, true against false, and arrives 400 ms late, so
        // applying it would visibly turn the switch on again.
        m_fx.backend.addFault(QJsonObject{{"method", "GET"},
                                          {"path", "/settings"},
                                          {"status", 200},
                                          {"body", QJsonObject{{"allow_multi_screen", true}, {"auto_source_switch", false}, {"active_source_count", 2}}},
                                          {"delay_ms", 400}});
        auto* rows = open();
        // Satisfied by the local value, without waiting for the delayed reads; the change below
        // can therefore overtake them.
        QVERIFY(waitUntil([&] { return rows->multiScreenLoaded(); }));
        QVERIFY(rows->multiScreen());
        rows->setMultiScreen(false);
        // From here the late replies are in, and what follows shows whether they were ignored.
        QVERIFY(settled(rows));
        QVERIFY(waitUntil([&] { return !lastPatch().isEmpty(); }));
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_harness->container()));
        QVERIFY(!rows->multiScreen());
        QVERIFY(rows->autoSwitchShown());
        QCOMPARE(pref(prefs::kAllowMultiScreen), QStringLiteral("false"));
    }

    void autoSwitchByActiveSources_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("inactive");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none") << 0 << 0 << false;
        // One inactive source beside the active one brings the total to two, so counting all
        // sources would wrongly enable the row.
        QTest::newRow("one") << 1 << 1 << false;
        QTest::newRow("two") << 2 << 0 << true;
        QTest::newRow("three") << 3 << 1 << true;
    }
    void autoSwitchByActiveSources()
    {
        QFETCH(int, active);
        QFETCH(int, inactive);
        QFETCH(bool, enabled);
        for (int i = 0; i < active; ++i)
            activeSource(true);
        for (int i = 0; i < inactive; ++i)
            activeSource(false);
        // Multi-screen must be off on the backend as well, or its reply would hide the row under
        // test.
        m_fx.backend.call("PATCH", QStringLiteral("/settings"), m_fx.tokens.access, QJsonObject{{"allow_multi_screen", false}});
        // Stored as on for this profile, so a row that shows off does so because it is disabled.
        m_fx.backend.call("PATCH", QStringLiteral("/settings"), m_fx.tokens.access,
                          QJsonObject{{"auto_source_switch", true}, {"profile_id", m_fx.profile}});
        // settled() counts recorded GETs and the last check looks for any PATCH, so the preparing
        // requests must not remain in the record.
        m_fx.backend.clearRequests();
        auto* rows = open();
        QVERIFY(settled(rows));
        // Only active sources count: three active and one inactive must give 3.
        QVERIFY(waitUntil([&] { return rows->activeSourceCount() == active; }));
        QVERIFY(rows->autoSwitchShown());
        QCOMPARE(rows->autoSwitchEnabled(), enabled);
        // Shown off while disabled, whatever is stored.
        QCOMPARE(rows->autoSwitchChecked(), enabled);
        // The store keeps the backend's "true" even where the disabled row shows off: the display
        // changes, not the setting.
        QVERIFY(waitUntil([this] { return pref(prefs::kAutoSourceSwitch) == QStringLiteral("true"); }));
        QVERIFY(waitUntil([this] { return pref(prefs::kAllowMultiScreen) == QStringLiteral("false"); }));
        // A disabled row cannot be changed.
        rows->setAutoSwitch(false);
        // Proves a change only where the row is enabled; a disabled row showed off before, so the
        // check below for a missing PATCH decides there.
        QCOMPARE(rows->autoSwitchChecked(), false);
        if (!enabled) {
            QVERIFY(velto::test::sendMarker(m_fx.backend, m_harness->container()));
            QVERIFY(m_fx.requests(QStringLiteral("PATCH"), QStringLiteral("/settings")).empty());
        }
    }

    void autoSwitchChangeIsSentWithTheProfile()
    {
        // Two active sources are the fewest that enable the row.
        activeSource();
        activeSource();
        // Stored off as well as set on the backend, so the row is there from the local value,
        // before the replies.
        setPref(prefs::kAllowMultiScreen, QStringLiteral("false"));
        m_fx.backend.call("PATCH", QStringLiteral("/settings"), m_fx.tokens.access, QJsonObject{{"allow_multi_screen", false}});
        m_fx.backend.clearRequests();
        auto* rows = open();
        // Before the backend answers the row is there, disabled (no active source known yet).
        QVERIFY(waitUntil([&] { return rows->autoSwitchShown(); }));
        QVERIFY(settled(rows));
        QVERIFY(waitUntil([&] { return rows->autoSwitchEnabled(); }));
        QVERIFY(!rows->autoSwitchChecked());
        const auto gets = m_fx.requests(QStringLiteral("GET"), QStringLiteral("/settings"));
        // Requests are matched by path without the query, so both reads are in this list; at least
        // one must name the profile.
        QVERIFY(std::any_of(gets.begin(), gets.end(), [&](const auto& r) { return r.query == QStringLiteral("profile_id=") + m_fx.profile; }));

        rows->setAutoSwitch(true);
        QVERIFY(rows->autoSwitchChecked());
        QVERIFY(waitUntil([&] { return !lastPatch().isEmpty(); }));
        // The profile id has to go along because this setting belongs to the profile.
        QCOMPARE(lastPatch(), QJsonObject({{"auto_source_switch", true}, {"profile_id", m_fx.profile}}));
        QVERIFY(waitUntil([this] { return pref(prefs::kAutoSourceSwitch) == QStringLiteral("true"); }));
        // Read with the profile, to see that the value was saved where the rows will look for it.
        QCOMPARE(backendSettings(true).value(QLatin1String("auto_source_switch")), QJsonValue(true));

        // A refused change goes back, silently.
        m_fx.backend.addFault(QJsonObject{{"method", "PATCH"}, {"path", "/settings"}, {"status", 400}});
        rows->setAutoSwitch(false);
        QVERIFY(!rows->autoSwitchChecked());
        // The row shows off right after the call, so this waits for the refusal to turn it on
        // again.
        QVERIFY(waitUntil([&] { return rows->autoSwitchChecked(); }));
        QVERIFY(waitUntil([this] { return pref(prefs::kAutoSourceSwitch) == QStringLiteral("true"); }));
        QVERIFY(m_fx.bars().isEmpty());
    }

    void autoSwitchReadWithMalformedCount()
    {
        setPref(prefs::kAllowMultiScreen, QStringLiteral("false"));
        // The store says on and the reply says off, so a reply that was used in part would show in
        // the store.
        setPref(prefs::kAutoSourceSwitch, QStringLiteral("true"));
        m_fx.backend.addFault(QJsonObject{{"method", "GET"}, {"path", "/settings"}, {"status", 200},
                                          {"body", QJsonObject{{"allow_multi_screen", false}, {"auto_source_switch", false},
                                                               {"active_source_count", "2"}}}});
        auto* rows = open();
        QVERIFY(settled(rows));
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_harness->container()));
        // The read failed: what the store held stays.
        QCOMPARE(rows->activeSourceCount(), 0);
        QCOMPARE(pref(prefs::kAutoSourceSwitch), QStringLiteral("true"));
    }

    void fractionalCountIsTruncated()
    {
        setPref(prefs::kAllowMultiScreen, QStringLiteral("false"));
        // 2.7 is cut to 2 and not rounded to 3, and 2 is just enough to enable the row.
        m_fx.backend.addFault(QJsonObject{{"method", "GET"}, {"path", "/settings"}, {"status", 200},
                                          {"body", QJsonObject{{"allow_multi_screen", false}, {"active_source_count", 2.7}}}});
        auto* rows = open();
        QVERIFY(settled(rows));
        QVERIFY(waitUntil([&] { return rows->activeSourceCount() == 2; }));
        QVERIFY(rows->autoSwitchEnabled());
        // auto_source_switch missing: off.
        QVERIFY(!rows->autoSwitchChecked());
        // A missing value is taken as off and written to the store, unlike a malformed reply,
        // which leaves the store as it was.
        QCOMPARE(pref(prefs::kAutoSourceSwitch), QStringLiteral("false"));
    }
};

VELTO_TEST_MAIN(TestPlaybackPreferencesController)
#include "tst_playback_preferences_controller.moc"
