// Hand-overs to the world outside the application: the system's handler for video addresses,
// the preferred outside application, and the watch-next row (which the desktop has not).
#include "features/library/WatchNextProvider.h"
#include "platform/AppLifecycleTracker.h"
#include "platform/VideoLauncher.h"
#include "platform/WatchNextService.h"
#include "storage/TokenStorage.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::memoryStorage;

namespace {

// Stands in for the system's handler of one scheme, as Qt lets an application register.
class SchemeHandler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Qt finds this slot by the name given to setUrlHandler, so renaming it means changing that
    // text as well; the compiler would not notice.
    void open(const QUrl& url) { opened << url; }
};

// Writes each call down as text in the order of arrival, so that a test can compare both the kind
// of call and the id.
class RecordingRow final : public WatchNextPlatform {
public:
    QStringList calls;
    void upsert(const WatchNextEntry& entry) override { calls << QStringLiteral("upsert ") + entry.id; }
    void remove(const QString& id) override { calls << QStringLiteral("remove ") + id; }
    void synchronise() override { calls << QStringLiteral("sync"); }
};

// A watch history as the library provides it: a list, once loaded.
const FutureProvider<QStringList> testHistory(QStringLiteral("tst_outside_playback.history"),
                                              [](Ref) -> QCoro::Task<QStringList> { co_return QStringList{QStringLiteral("t1")}; });
// Reading this provider is what starts the following of the history. It has no value of its own to
// give, hence the monostate.
const Provider<std::monostate> testSync(QStringLiteral("tst_outside_playback.sync"), [](Ref ref) {
    followWatchHistory(ref, testHistory);
    return std::monostate{};
});

}  // namespace

class TestOutsidePlayback : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<TokenStorage> m_storage;
    QList<QUrl> m_systemCalls;
    bool m_systemAnswer = true;

private slots:
    // Qt Test runs this before each test and each data row, so the counts of calls start at zero
    // for every row.
    void init()
    {
        m_storage = memoryStorage(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_systemCalls.clear();
        m_systemAnswer = true;
        VideoLauncher::setSystemOpener([this](const QUrl& url) {
            m_systemCalls << url;
            return m_systemAnswer;
        });
    }
    // These three settings belong to the whole process and would reach into the next test. The
    // opener also holds a pointer to this object. Qt Test runs cleanup() after a failed test too.
    void cleanup()
    {
        VideoLauncher::setSystemOpener({});
        WatchNextService::setPlatform(nullptr);
        AppLifecycleTracker::instance().reset();
    }

    void webAddressesGoToTheSystem_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("https") << "https://www.youtube.com/watch?v=abc" << true;
        // QUrl lower-cases the scheme, and the expected address below goes through QUrl as well,
        // so the two compare equal.
        QTest::newRow("http, upper-case scheme") << "HTTP://trailers.example/t.mp4" << true;
        QTest::newRow("a file") << "file:///usr/bin/xterm" << false;
        QTest::newRow("a relative address") << "trailer.mp4" << false;
        QTest::newRow("another scheme") << "smb://nas/share/run.exe" << false;
    }
    void webAddressesGoToTheSystem()
    {
        QFETCH(QString, address);
        QFETCH(bool, handedOver);
        // A refused scheme ends quietly: the launch completes without an exception, and the
        // missing call is the sole sign. An address that cannot be read throws instead, as
        // anInvalidAddressFails shows.
        await(VideoLauncher::launch(address));
        QCOMPARE(m_systemCalls.size(), handedOver ? 1 : 0);
        if (handedOver)
            QCOMPARE(m_systemCalls.front(), QUrl(address));
    }

    // When the system answers false, the launch still completes without throwing, and the address
    // is offered once, not again.
    void aRefusedLaunchIsNotAFailure()
    {
        m_systemAnswer = false;
        await(VideoLauncher::launch(QStringLiteral("https://trailers.example/t.mp4")));
        QCOMPARE(m_systemCalls.size(), 1);
    }

    void anInvalidAddressFails_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("a broken host") << "http://exa mple.com/t.mp4";
        // A port has to fit in 16 bits, so 99999999 makes the address invalid.
        QTest::newRow("a broken port") << "https://trailers.example:99999999/t.mp4";
    }
    void anInvalidAddressFails()
    {
        QFETCH(QString, address);
        QVERIFY_THROWS_EXCEPTION(UrlFormatError, await(VideoLauncher::launch(address)));
        QVERIFY(m_systemCalls.isEmpty());
    }

    void theSystemHandlerIsReachedThroughQt()
    {
        // Without a stand-in, the launcher asks Qt, which hands the address to the scheme's handler.
        VideoLauncher::setSystemOpener({});
        SchemeHandler handler;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &handler, "open");
        // The file scheme gets a handler as well, so that a file address slipping through would be
        // recorded and not just vanish.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &handler, "open");
        await(VideoLauncher::launch(QStringLiteral("https://trailers.example/t.mp4")));
        await(VideoLauncher::launch(QStringLiteral("file:///tmp/t.mp4")));
        // Both handlers are removed before the comparison, because a failing QCOMPARE leaves the
        // function at once and Qt would keep a pointer to the destroyed local object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(handler.opened, (QList<QUrl>{QUrl(QStringLiteral("https://trailers.example/t.mp4"))}));
    }

    void resettingThePreference()
    {
        // Never stored: nothing to do, no failure.
        await(VideoLauncher::resetPreference(m_storage));
        m_storage->sharedPrefs().setValue(QString::fromLatin1(VideoLauncher::kPreferredVideoApp), QStringLiteral("vlc"));
        // A neighbouring setting shows that the reset removes one key and does not clear the
        // store.
        m_storage->sharedPrefs().setValue(QStringLiteral("theme_mode"), QStringLiteral("light"));
        await(VideoLauncher::resetPreference(m_storage));
        QVERIFY(!m_storage->sharedPrefs().contains(QString::fromLatin1(VideoLauncher::kPreferredVideoApp)));
        QCOMPARE(m_storage->sharedPrefs().value(QStringLiteral("theme_mode")).toString(), QStringLiteral("light"));
    }

    void theDesktopHasNoWatchNextRow()
    {
        // Every call completes at once.
        auto upsert = WatchNextService::upsert({.kind = QStringLiteral("movie"), .id = QStringLiteral("m1"), .title = QStringLiteral("Film")});
        auto remove = WatchNextService::remove(QStringLiteral("m1"));
        auto sync = WatchNextService::requestSync();
        QVERIFY(upsert.isReady());
        QVERIFY(remove.isReady());
        QVERIFY(sync.isReady());
    }

    void theRowFollowsTheHistoryWhileNoPlayerShows()
    {
        auto row = std::make_shared<RecordingRow>();
        WatchNextService::setPlatform(row);
        Container container;
        container.read(testSync);
        QVERIFY(velto::test::waitUntil([&] { return !row->calls.isEmpty(); }));
        // All calls so far are "sync": following the history asks for a synchronisation and does
        // not add or remove entries itself.
        QCOMPARE(row->calls.count(QStringLiteral("sync")), row->calls.size());

        // A player page shows: changes of the history request nothing.
        AppLifecycleTracker::instance().setPlayerActive(true);
        // Counted after the player was set active, so the comparison below covers just the time in
        // which it shows.
        const qsizetype before = row->calls.size();
        // Listeners run in the order they came: this one hears each change after the row's.
        bool reloaded = false;
        const Subscription heard = container.listen(testHistory, [&] {
            const auto cell = container.cell(testHistory);
            // Once true it stays true, so a later notice with the status Loading cannot undo it
            // before the wait has seen it.
            reloaded = reloaded || (cell && cell->status() != AsyncStatus::Loading);
        });
        container.refresh(testHistory);
        QVERIFY(velto::test::waitUntil([&] { return reloaded; }));
        // A request may still be waiting in the queue when the reload is heard. Without this wait
        // the count could be compared too early and the test pass wrongly.
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(row->calls.size(), before);

        // Back without a player: a reload (the earlier list kept) requests again.
        AppLifecycleTracker::instance().setPlayerActive(false);
        container.invalidate(testHistory);
        // More than before is enough; how many requests one reload causes is left open.
        QVERIFY(velto::test::waitUntil([&] { return row->calls.size() > before; }));
    }

};

VELTO_TEST_MAIN(TestOutsidePlayback)
#include "tst_outside_playback.moc"
