// The application root's small services: the player tracker and its stream, the banner rules,
// when the first page is known, and the theme mode.
#include "app/AppRoot.h"
#include "platform/AppLifecycleTracker.h"
#include "platform/PlayerActivityProvider.h"
#include "storage/TokenStorage.h"
#include "support/TestSupport.h"
#include "ui/theme/ThemeModeProvider.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::memoryStorage;

// Covers the tracker, the pure decision functions and the theme provider, each on its own without
// starting the application. The tracker is one object for the whole process, so init() resets it
// and replaces the storage before each test function and each data row. Banner and first-page
// rules are called as plain functions with number codes turned into AsyncValue states. The theme
// tests put the test's own storage into a Container, so they can write what the provider reads and
// read what it writes.
class TestAppRoot : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::shared_ptr<TokenStorage> m_storage;

private slots:
    // The reset matters because theFlagChangesBeforeListenersAreTold() leaves the count at 1;
    // without it, a following test would start with a player already active.
    void init()
    {
        AppLifecycleTracker::instance().reset();
        // Rows of one data-driven test share this file name, as currentTestFunction() leaves out
        // the row's tag. The themeModeNames() rows can share it because each saves its own value
        // first.
        const QString file = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        m_storage = memoryStorage(file);
    }

    // The signal marks only the steps between no page and some page. After the ignored call at 0,
    // the count runs 1, 2, 1, 0, and only the first and last of these steps are signalled, which
    // gives 2 changes.
    void trackerCountsPlayerPages()
    {
        auto& t = AppLifecycleTracker::instance();
        QSignalSpy changes(&t, &AppLifecycleTracker::playerActiveChanged);
        t.setPlayerActive(false);  // at 0: stays 0, nobody is told
        QCOMPARE(t.activePlayerCount(), 0);
        QCOMPARE(changes.count(), 0);
        t.setPlayerActive(true);
        t.setPlayerActive(true);
        QCOMPARE(t.activePlayerCount(), 2);
        QCOMPARE(changes.count(), 1);
        t.setPlayerActive(false);
        QVERIFY(AppLifecycleTracker::isPlayerActive());  // one page still open
        QCOMPARE(changes.count(), 1);
        t.setPlayerActive(false);
        QVERIFY(!AppLifecycleTracker::isPlayerActive());
        QVERIFY(!t.playerActive());
        QCOMPARE(changes.count(), 2);
    }

    void theFlagChangesBeforeListenersAreTold()
    {
        auto& t = AppLifecycleTracker::instance();
        bool flagSeen = false;
        // The listener ignores the signal's argument and asks the static flag, since other code
        // may do the same from inside a slot.
        auto conn = connect(&t, &AppLifecycleTracker::playerActiveChanged, this, [&](bool) { flagSeen = AppLifecycleTracker::isPlayerActive(); });
        t.setPlayerActive(true);
        QVERIFY(flagSeen);
        // The context object outlives this function while the lambda refers to the local flagSeen,
        // so a later signal would write to a variable that is gone.
        disconnect(conn);
    }

    void playerActivityStreamsTheTracker()
    {
        Container c;
        int heard = 0;
        auto sub = c.listen(playerActivityProvider, [&] { ++heard; });
        QCOMPARE(c.read(playerActivityProvider).value(), false);  // the current value at once
        // Drops whatever subscribing and the first read may have reported, so that the 2 below
        // counts just the two switches.
        heard = 0;
        AppLifecycleTracker::instance().setPlayerActive(true);
        QCOMPARE(c.read(playerActivityProvider).value(), true);
        AppLifecycleTracker::instance().setPlayerActive(false);
        QCOMPARE(c.read(playerActivityProvider).value(), false);
        QCOMPARE(heard, 2);
    }

    // Only a delivered 0 counts as offline; a missing value or an error counts as online. An
    // active player also makes the result online, so connectivity 0 on "/player" gives true. The
    // player is active by route, by activity value or, when that value is missing or failed, by
    // the tracker flag.
    void bannerRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("activity");      // -1 none yet, -2 error, else 0/1
        QTest::addColumn<bool>("trackerFlag");
        QTest::addColumn<int>("connectivity");  // -1 none yet, -2 error, else 0/1
        QTest::addColumn<bool>("player");
        QTest::addColumn<bool>("online");
        QTest::newRow("no connectivity event yet") << "/home" << 0 << false << -1 << false << true;
        QTest::newRow("connectivity error") << "/home" << 0 << false << -2 << false << true;
        QTest::newRow("offline on home") << "/home" << 0 << false << 0 << false << false;
        QTest::newRow("offline under the player route") << "/player" << 0 << false << 0 << true << true;
        QTest::newRow("offline under live tv") << "/live-tv" << -1 << false << 0 << true << true;
        QTest::newRow("registered player elsewhere") << "/home" << 1 << false << 0 << true << true;
        QTest::newRow("before the first activity value") << "/home" << -1 << true << 0 << true << true;
        QTest::newRow("activity error falls back to the flag") << "/home" << -2 << false << 0 << false << false;
    }
    void bannerRules()
    {
        QFETCH(QString, path);
        QFETCH(int, activity);
        QFETCH(bool, trackerFlag);
        QFETCH(int, connectivity);
        QFETCH(bool, player);
        QFETCH(bool, online);
        const auto value = [](int v) {
            if (v == -1)
                return AsyncValue<bool>();
            if (v == -2)
                return AsyncValue<bool>::failure(std::make_exception_ptr(StateError(QStringLiteral("x"))));
            return AsyncValue<bool>::data(v == 1);
        };
        // The tracker flag is passed in rather than read from the singleton, so a row can combine
        // it freely with the activity value.
        const auto d = decideRoot(path, value(activity), trackerFlag, value(connectivity));
        QCOMPARE(d.playerActive, player);
        QCOMPARE(d.online, online);
    }

    // The sign-in state matters only once the notice is accepted: 0 or -2 settles the page while
    // auth is loading, 1 needs auth to be settled too, and -1 leaves it open even for a signed-in
    // user.
    void theFirstPageIsKnownOnceItsFlagsAreRead_data()
    {
        QTest::addColumn<int>("disclaimer");  // -1 loading, -2 error, else 0/1
        QTest::addColumn<int>("auth");
        QTest::addColumn<bool>("known");
        const int loading = int(AuthStatus::Loading);
        const int in = int(AuthStatus::Authenticated);
        const int out = int(AuthStatus::Unauthenticated);
        QTest::newRow("nothing read yet") << -1 << loading << false;
        QTest::newRow("signed in, the notice still loading") << -1 << in << false;
        QTest::newRow("notice not accepted: it comes first") << 0 << loading << true;
        QTest::newRow("notice unreadable: it comes first") << -2 << loading << true;
        QTest::newRow("accepted, sign-in still loading") << 1 << loading << false;
        QTest::newRow("accepted and signed in") << 1 << in << true;
        QTest::newRow("accepted and signed out") << 1 << out << true;
    }
    void theFirstPageIsKnownOnceItsFlagsAreRead()
    {
        QFETCH(int, disclaimer);
        QFETCH(int, auth);
        QFETCH(bool, known);
        const auto flag = disclaimer == -1   ? AsyncValue<bool>()
                          : disclaimer == -2 ? AsyncValue<bool>::failure(std::make_exception_ptr(StateError(QStringLiteral("x"))))
                                             : AsyncValue<bool>::data(disclaimer == 1);
        QCOMPARE(isFirstPageKnown(flag, AuthStatus(auth)), known);
    }

    // Names match exactly, including case, and everything else falls back to dark: "Light" gives
    // Dark, not Light.
    void themeModeNames_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("mode");
        QTest::newRow("light") << "light" << int(ThemeMode::Light);
        QTest::newRow("system") << "system" << int(ThemeMode::System);
        QTest::newRow("dark") << "dark" << int(ThemeMode::Dark);
        QTest::newRow("Light in capitals") << "Light" << int(ThemeMode::Dark);
        QTest::newRow("SYSTEM") << "SYSTEM" << int(ThemeMode::Dark);
        QTest::newRow("rubbish") << "blue" << int(ThemeMode::Dark);
    }
    void themeModeNames()
    {
        QFETCH(QString, saved);
        QFETCH(int, mode);
        // The save is finished before the container exists, so the provider's load finds this
        // row's value.
        await(m_storage->saveThemeMode(saved));
        Container c({Override::value(tokenStorageProvider, m_storage)});
        QVERIFY(velto::test::waitUntil([&] { return int(c.read(themeModeProvider)) == mode; }, 1000));
    }

    // The new mode can be read at once, while the write to storage is polled for because it may
    // finish later.
    void settingTheModeSavesIt()
    {
        Container c({Override::value(tokenStorageProvider, m_storage)});
        c.notifier(themeModeProvider).setThemeMode(ThemeMode::Light);
        QCOMPARE(c.read(themeModeProvider), ThemeMode::Light);
        QVERIFY(velto::test::waitUntil([&] { return await(m_storage->getThemeMode()) == QStringLiteral("light"); }, 1000));
    }
};

VELTO_CORE_TEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
