// The response cache of the shared client: what is stored (2xx GET replies only, one per path
// and query), when a stored reply stands in for a failure and how old it may be, the paths it
// never touches, the store on disk (sealed, unreadable without the keyring's key, in memory
// only without a keyring), and what happens while the keyring is slow to give the key. Replies
// are scripted by a real server on 127.0.0.1.
#include "base/Clock.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"
#include "storage/SecretBox.h"
#include "storage/SecureStore.h"
#include "storage/TokenStorage.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <mutex>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::TestHttpServer;

namespace {

// What the server answers on a path: a status with a body, or a cut connection.
struct Script {
    // Tests fill this struct by position, as in {200, {}, true} for a cut connection, so the order
    // of the fields matters.
    int status = 200;
    std::string body;
    // Takes precedence over status and body, and is the one field that POST requests obey as well.
    bool drop = false;
    // Slept through on the server's side before a GET is answered.
    int delayMs = 0;
};

// Turns the expected failure into a value that the test can inspect. A request that succeeds
// throws a runtime_error instead, and exceptions of other types pass through, so neither can be
// taken for the failure asked for.
template <class T>
HttpException cacheFailureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const HttpException& e) {
        return e;
    }
    throw std::runtime_error("the request did not fail");
}

// Headers that promise a body, then the connection closes: no complete reply.
void cutReply(httplib::Response& res)
{
    res.set_content_provider(1024, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
}

// The starting time of each test; ages are made by moving m_now away from it, not by waiting.
const QDateTime kT0 = QDateTime(QDate(2030, 5, 1), QTime(12, 0), Qt::UTC);

// A keyring that answers reads only once the test opens its gate.
class SlowSecureStore : public MemorySecureStore {
public:
    // Holds back reads alone: write() is inherited unchanged, so a test can put the key in before
    // it opens the gate.
    velto::test::Gate answers;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await answers.wait();
        co_return co_await MemorySecureStore::read(key);
    }
};

}  // namespace

// Runs the real client and cache against a scripted server. A typical test stores a reply with
// answer() and get(), moves m_now, scripts a failure on the same path and then looks at whether
// the stored reply or the failure comes back. Replacing m_container while keeping m_secrets and
// the folder plays a later run of the program.
class TestCacheService : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // Guards m_scripts, which the tests write while the handlers read it on the server's threads.
    std::mutex m_mutex;
    std::map<std::string, Script> m_scripts;
    QTemporaryDir m_dir;
    // Kept apart from the container so that a new container can open the old store with the same
    // key; init() replaces it for each test.
    std::shared_ptr<MemorySecureStore> m_secrets;
    std::unique_ptr<Container> m_container;
    // The time the code under test sees; assigning it takes effect at once, because the clock set
    // in init() reads it at each call.
    QDateTime m_now;

    void script(const std::string& path, Script s)
    {
        std::lock_guard lock(m_mutex);
        m_scripts[path] = std::move(s);
    }
    void answer(const std::string& path, int status, const QJsonObject& body)
    {
        // Replaces the whole script of the path, so an earlier drop or delay goes back to its
        // default. The path is the one the server sees, with "/api" in front, while get() takes it
        // without.
        script(path, {status, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString()});
    }
    QString cacheFolder() const { return m_dir.filePath(QStringLiteral("cache")); }
    std::shared_ptr<HttpClient> dio() { return m_container->read(dioProvider); }
    std::shared_ptr<CacheService> cache() const { return m_container->read(cacheServiceProvider); }
    // Its cache stays closed until init(); its tokens are in m_secrets.
    void newContainer(const QString& baseUrl)
    {
        // One settings file for each test function, so that settings do not pass from one to
        // another.
        const QString prefs = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        // The lambda copies prefs because it is a local, and the lambda may be run after this
        // function has returned.
        m_container = std::make_unique<Container>(std::vector{
            Override::value(backendUrlProvider, QUrl(baseUrl)),
            tokenStorageWith(m_secrets, [prefs] { return std::make_unique<QSettings>(prefs, QSettings::IniFormat); })});
    }
    HttpResponse get(const QString& path) { return await(dio()->get(path)); }
    // The files of the store once the replies handed to it are written.
    QStringList entryFiles() const
    {
        // Replies are written after they have reached the caller, so without this wait a test
        // could list the folder too early and take a late file for a missing one.
        cache()->waitForWrites();
        return QDir(cacheFolder()).entryList(QDir::Files);
    }
    int requestsTo(const std::string& path) const
    {
        // Counts since init() cleared the log, so requests made to fill the cache are included.
        int count = 0;
        for (const auto& logged : m_server.log())
            count += logged.path == path;
        return count;
    }
    // A store of an earlier run under the same key, opening again with a keyring that holds the
    // key back: the store is reachable, not open.
    std::shared_ptr<SlowSecureStore> reopenWithASlowKeyring(QCoro::Task<>& opening)
    {
        // The old container goes first, and its cache with it, so that two caches never have the
        // same folder open.
        m_container.reset();
        newContainer(m_server.url(QStringLiteral("/api")));
        auto slow = std::make_shared<SlowSecureStore>();
        // Hands over the key of the earlier run. These writes do not wait at the gate, so awaiting
        // them here cannot hang.
        for (auto it = m_secrets->values().cbegin(); it != m_secrets->values().cend(); ++it)
            await(slow->write(it.key(), it.value()));
        // The task is left unfinished on purpose. The caller opens the gate first and awaits it
        // afterwards; the other way round the test would wait for ever.
        opening = cache()->init(cacheFolder(), slow);
        return slow;
    }

private slots:
    void initTestCase()
    {
        // One handler serves all paths and looks the script up at each request, so answer() can
        // change a reply while the server runs.
        m_server.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            // The script is copied under the lock and used after it is released; otherwise a
            // delayed reply would block the test's next script() for as long as it sleeps.
            Script s;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_scripts.find(req.path);
                if (it == m_scripts.end()) {
                    // A path without a script answers 404, which no stored reply stands in for, so
                    // a mistyped path shows up as a failure.
                    res.status = 404;
                    return;
                }
                s = it->second;
            }
            if (s.delayMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(s.delayMs));
            if (s.drop) {
                cutReply(res);
                return;
            }
            res.status = s.status;
            res.set_content(s.body, "application/json");
        });
        // A POST succeeds whatever status is scripted, unless the script drops the connection.
        m_server.server().Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            const auto it = m_scripts.find(req.path);
            if (it != m_scripts.end() && it->second.drop) {
                cutReply(res);
                return;
            }
            res.set_content(R"({"posted":true})", "application/json");
        });
        m_server.start();
    }

    // Runs before each test and each data row. The folder is emptied and the clock set before the
    // cache opens, and the cache is open before a test first asks for the client, which takes the
    // cache on when it is made and not later.
    void init()
    {
        m_secrets = std::make_shared<MemorySecureStore>();
        QDir(cacheFolder()).removeRecursively();
        m_now = kT0;
        clock::setForTesting([this] { return m_now; });
        newContainer(m_server.url(QStringLiteral("/api")));
        await(cache()->init(cacheFolder(), m_secrets));
        m_server.clearLog();
        std::lock_guard lock(m_mutex);
        m_scripts.clear();
    }
    void cleanup()
    {
        // The container goes before the clock is given back, so that its cache does not see the
        // real time while it closes.
        m_container.reset();
        clock::setForTesting({});
    }

    // Server errors that may pass, a 304 and lost connections are covered by a stored reply.
    // Refusals such as 401 or 404 are answers in themselves and must reach the caller, and so must
    // 501.
    void aStoredReplyStandsInForFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("served");
        QTest::newRow("304") << QStringLiteral("304") << true;
        QTest::newRow("500") << QStringLiteral("500") << true;
        QTest::newRow("502") << QStringLiteral("502") << true;
        QTest::newRow("503") << QStringLiteral("503") << true;
        QTest::newRow("504") << QStringLiteral("504") << true;
        QTest::newRow("connection dropped") << QStringLiteral("drop") << true;
        QTest::newRow("server stopped") << QStringLiteral("down") << true;
        QTest::newRow("400") << QStringLiteral("400") << false;
        QTest::newRow("401") << QStringLiteral("401") << false;
        QTest::newRow("404") << QStringLiteral("404") << false;
        QTest::newRow("501") << QStringLiteral("501") << false;
    }
    void aStoredReplyStandsInForFailures()
    {
        QFETCH(QString, failure);
        QFETCH(bool, served);
        answer("/api/feed", 200, {{QStringLiteral("items"), 3}});
        QCOMPARE(get(QStringLiteral("/feed")).json[QStringLiteral("items")].toInt(), 3);

        // Well within the seven days, so a failure that gets through is due to its kind and not to
        // the age of the reply.
        m_now = kT0.addDays(2);
        if (failure == QLatin1String("drop"))
            script("/api/feed", {200, {}, true});
        else if (failure == QLatin1String("down")) {
            // The cache goes with its container: the new one opens the same store.
            cache()->waitForWrites();
            // The address differs from the one the reply was stored under, yet the row expects the
            // reply: the lookup must not depend on host or port.
            newContainer(QStringLiteral("http://127.0.0.1:1/api"));  // nothing listens there
            await(cache()->init(cacheFolder(), m_secrets));
        } else
            answer("/api/feed", failure.toInt(), {{QStringLiteral("error"), QStringLiteral("Down")}});

        if (served) {
            const HttpResponse reply = get(QStringLiteral("/feed"));
            // The stored status comes back, not that of the failure: even a 304 is seen as a 200.
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.json[QStringLiteral("items")].toInt(), 3);
        } else {
            QCOMPARE(cacheFailureOf(dio()->get(QStringLiteral("/feed"))).status(), failure.toInt());
        }
    }

    // The limit is inclusive: 7 * 86400 = 604800 seconds are still served, 604801 are not.
    void aStoredReplyIsServedUpToSevenDaysOld_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("served");
        QTest::newRow("2 days") << qint64(2 * 86400) << true;
        QTest::newRow("7 days") << qint64(7 * 86400) << true;
        QTest::newRow("7 days and a second") << qint64(7 * 86400 + 1) << false;
        QTest::newRow("8 days") << qint64(8 * 86400) << false;
    }
    void aStoredReplyIsServedUpToSevenDaysOld()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, served);
        answer("/api/feed", 200, {{QStringLiteral("items"), 1}});
        get(QStringLiteral("/feed"));
        m_now = kT0.addSecs(ageSeconds);
        answer("/api/feed", 503, {});
        if (served)
            QCOMPARE(get(QStringLiteral("/feed")).json[QStringLiteral("items")].toInt(), 1);
        else
            QCOMPARE(cacheFailureOf(dio()->get(QStringLiteral("/feed"))).status(), 503);
    }

    // The same entry, two days old, is good enough for one request and too old for another: the
    // age allowed belongs to the request, not to the entry.
    void aRequestCanCarryItsOwnStaleness()
    {
        answer("/api/feed", 200, {{QStringLiteral("items"), 1}});
        get(QStringLiteral("/feed"));
        m_now = kT0.addDays(2);
        answer("/api/feed", 503, {});
        HttpRequest r;
        r.path = QStringLiteral("/feed");
        cache()->contentCache().applyTo(r);
        QCOMPARE(await(dio()->fetch(r)).status, 200);
        // Applied over the options already on the request and replacing them; 48 hours are more
        // than 24, so the 503 comes through.
        CacheOptions{std::chrono::hours(24)}.applyTo(r);
        QCOMPARE(cacheFailureOf(dio()->fetch(r)).status(), 503);
    }

    void errorRepliesNeverReplaceAGoodOne()
    {
        answer("/api/feed", 200, {{QStringLiteral("version"), 1}});
        get(QStringLiteral("/feed"));
        answer("/api/feed", 404, {{QStringLiteral("error"), QStringLiteral("Gone")}});
        // The returned exception is not needed, but the call still demands that the 404 fails
        // instead of being covered by the stored reply.
        cacheFailureOf(dio()->get(QStringLiteral("/feed")));
        // A reply that the caller accepts whatever its status is still no success to keep.
        answer("/api/feed", 500, {{QStringLiteral("version"), 2}});
        HttpRequest r;
        r.path = QStringLiteral("/feed");
        r.acceptAllStatuses = true;
        // With all statuses accepted the 500 is a result, so the caller gets it and not the stored
        // 200.
        QCOMPARE(await(dio()->fetch(r)).status, 500);
        answer("/api/feed", 503, {});
        // Version 1 shows that neither the 404 nor the accepted 500 replaced or removed the entry.
        QCOMPARE(get(QStringLiteral("/feed")).json[QStringLiteral("version")].toInt(), 1);
    }

    void aNewerReplyReplacesTheStoredOne()
    {
        answer("/api/feed", 200, {{QStringLiteral("version"), 1}});
        get(QStringLiteral("/feed"));
        m_now = kT0.addDays(6);
        answer("/api/feed", 200, {{QStringLiteral("version"), 2}});
        get(QStringLiteral("/feed"));
        // Twelve days after the first reply but six after the second, so being served at all
        // proves that the age counts from the replacement.
        m_now = kT0.addDays(12);  // old for the first reply, not for the second
        answer("/api/feed", 503, {});
        QCOMPARE(get(QStringLiteral("/feed")).json[QStringLiteral("version")].toInt(), 2);
    }

    void theQueryIsPartOfTheAddress()
    {
        answer("/api/feed", 200, {{QStringLiteral("page"), 1}});
        await(dio()->get(QStringLiteral("/feed"), {{QStringLiteral("page"), QStringLiteral("1")}}));
        answer("/api/feed", 503, {});
        // Another page, and below it no query at all, must miss; the last line then shows that the
        // entry for page 1 was there all along.
        QCOMPARE(cacheFailureOf(dio()->get(QStringLiteral("/feed"), {{QStringLiteral("page"), QStringLiteral("2")}})).status(), 503);
        QCOMPARE(cacheFailureOf(dio()->get(QStringLiteral("/feed"))).status(), 503);
        QCOMPARE(await(dio()->get(QStringLiteral("/feed"), {{QStringLiteral("page"), QStringLiteral("1")}})).json[QStringLiteral("page")].toInt(), 1);
    }

    void somePathsAreNeverStored_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("device-code poll") << QStringLiteral("/auth/device/poll/AB12CD");
        QTest::newRow("source credentials") << QStringLiteral("/profiles/p1/sources/s1/credentials");
    }
    // Checked from both ends: no file is written, and a later failure is not covered, which also
    // rules out a copy kept in memory.
    void somePathsAreNeverStored()
    {
        QFETCH(QString, path);
        const std::string server = "/api" + path.toStdString();
        answer(server, 200, {{QStringLiteral("status"), QStringLiteral("pending")}});
        get(path);
        QVERIFY(entryFiles().isEmpty());
        answer(server, 503, {});
        QCOMPARE(cacheFailureOf(dio()->get(path)).status(), 503);
    }

    void postsAreNeverStoredNorServed()
    {
        QCOMPARE(await(dio()->post(QStringLiteral("/feed"))).json[QStringLiteral("posted")].toBool(), true);
        QVERIFY(entryFiles().isEmpty());
        // A dropped connection would be covered on a GET; for a POST the error must reach the
        // caller.
        script("/api/feed", {200, {}, true});
        QCOMPARE(cacheFailureOf(dio()->post(QStringLiteral("/feed"))).type(), HttpException::Type::ConnectionError);
    }

    void aCancelledRequestGetsNoStoredReply()
    {
        answer("/api/slow", 200, {{QStringLiteral("items"), 1}});
        get(QStringLiteral("/slow"));
        // The reply takes 400 ms and the cancel comes after 50, so it arrives while the request is
        // under way. A stored reply exists, but a cancel is the caller's wish and not a failure to
        // cover up.
        script("/api/slow", {200, R"({"items":2})", false, 400});
        HttpRequest r;
        r.path = QStringLiteral("/slow");
        r.cancelToken = CancelToken::create();
        // The token is the timer's context object, so the call is dropped if the token is
        // destroyed first.
        QTimer::singleShot(50, r.cancelToken.get(), &CancelToken::cancel);
        QCOMPARE(cacheFailureOf(dio()->fetch(r)).type(), HttpException::Type::Cancel);
    }

    void beforeItOpensTheCacheDoesNothing()
    {
        // The container from init() already has an open cache, so a fresh one is needed to see the
        // closed state.
        m_container.reset();
        newContainer(m_server.url(QStringLiteral("/api")));
        QVERIFY(!cache()->interceptor());
        await(cache()->clear());  // completes without effect
        QVERIFY_THROWS_EXCEPTION(StateError, cache()->contentCache());
        // A client made now carries no cache for its whole life.
        answer("/api/feed", 200, {{QStringLiteral("items"), 1}});
        get(QStringLiteral("/feed"));
        // Opened too late on purpose: the get() above has already made the client without a cache,
        // so the 503 below is not covered.
        await(cache()->init(cacheFolder(), m_secrets));
        answer("/api/feed", 503, {});
        QCOMPARE(cacheFailureOf(dio()->get(QStringLiteral("/feed"))).status(), 503);
    }

    void untilItsKeyIsReadTheStoreIsNeitherReadNorWritten()
    {
        answer("/api/feed", 200, {{QStringLiteral("items"), 1}});
        get(QStringLiteral("/feed"));
        // The state to compare with: one file, which must stay alone until the key is read.
        const QStringList stored = entryFiles();
        QCoro::Task<> opening;
        auto slow = reopenWithASlowKeyring(opening);
        // Reachable but not open: the interceptor exists, so a client made now does use the cache,
        // although isInitialised() is still false.
        QVERIFY(cache()->interceptor());
        QVERIFY(!cache()->isInitialised());

        // A success reaches its caller at once; it is kept in memory meanwhile.
        answer("/api/news", 200, {{QStringLiteral("items"), 2}});
        QCOMPARE(get(QStringLiteral("/news")).json[QStringLiteral("items")].toInt(), 2);
        // The reply for /news has reached its caller, yet nothing may be on disk, since there is
        // no key to seal it with.
        QCOMPARE(entryFiles(), stored);

        // A failure waits for the store instead of looking without its key.
        answer("/api/feed", 503, {});
        std::optional<HttpResponse> served;
        velto::test::LogCapture log;
        // The lambda needs a name: the coroutine reaches its captures through the closure, which a
        // temporary would take away at the first suspension.
        auto fetch = [&]() -> QCoro::Task<> { served = co_await dio()->get(QStringLiteral("/feed")); };
        auto failing = fetch();
        // Two, because the request that filled the cache is in the log as well.
        QVERIFY(velto::test::waitUntil([&] { return requestsTo("/api/feed") == 2; }));
        // The client has the failure once it logs it; the cache has had it since.
        QVERIFY(velto::test::waitUntil([&] { return !log.matching(QRegularExpression(QStringLiteral("/api/feed failed after"))).isEmpty(); }, 10000));
        QVERIFY(!served);

        // From here things run in order: the key is read, the store opens, the waiting failure
        // finds its stored reply and the reply for /news is written.
        slow->answers.open();
        await(std::move(opening));
        QVERIFY(velto::test::waitUntil([&] { return served.has_value(); }));
        QCOMPARE(served->json[QStringLiteral("items")].toInt(), 1);
        QCOMPARE(entryFiles().size(), stored.size() + 1);  // the reply that waited
        answer("/api/news", 503, {});
        QCOMPARE(get(QStringLiteral("/news")).json[QStringLiteral("items")].toInt(), 2);
    }

    // Three replies meet one clear: /feed on disk from the earlier run, /news waiting in memory,
    // and /later, which arrives after the clear. Only the last may survive.
    void aClearBeforeTheKeyIsReadEmptiesTheStoreAsItOpens()
    {
        answer("/api/feed", 200, {{QStringLiteral("items"), 1}});
        get(QStringLiteral("/feed"));
        QCoro::Task<> opening;
        auto slow = reopenWithASlowKeyring(opening);
        answer("/api/news", 200, {{QStringLiteral("items"), 2}});
        get(QStringLiteral("/news"));  // waiting in memory: dropped by the clear
        bool cleared = false;
        auto clear = [&]() -> QCoro::Task<> {
            co_await cache()->clear();
            cleared = true;
        };
        auto clearing = clear();
        answer("/api/later", 200, {{QStringLiteral("items"), 3}});
        get(QStringLiteral("/later"));  // after the clear: kept
        // A clear that finished now would claim an empty store while the old file is still there.
        QVERIFY(!cleared);  // it waits for the store

        slow->answers.open();
        await(std::move(opening));
        QVERIFY(velto::test::waitUntil([&] { return cleared; }));
        // One file is left, that of /later; the requests below confirm which one it is.
        QCOMPARE(entryFiles().size(), 1);
        for (const char* path : {"/api/feed", "/api/news", "/api/later"})
            answer(path, 503, {});
        QCOMPARE(cacheFailureOf(dio()->get(QStringLiteral("/feed"))).status(), 503);
        QCOMPARE(cacheFailureOf(dio()->get(QStringLiteral("/news"))).status(), 503);
        QCOMPARE(get(QStringLiteral("/later")).json[QStringLiteral("items")].toInt(), 3);
    }

    void aStoreThatCannotOpenHoldsNoRequestBack()
    {
        m_container.reset();
        newContainer(m_server.url(QStringLiteral("/api")));
        // A plain file stands where a folder would be needed, so "blocker/cache" cannot be created
        // and init() must fail.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto slow = std::make_shared<SlowSecureStore>();
        auto opening = cache()->init(m_dir.filePath(QStringLiteral("blocker/cache")), slow);
        answer("/api/feed", 503, {});
        std::optional<int> status;
        auto fetch = [&]() -> QCoro::Task<> {
            try {
                co_await dio()->get(QStringLiteral("/feed"));
            } catch (const HttpException& e) {
                status = e.status();
            }
        };
        auto failing = fetch();
        // The request has reached the server before the gate opens, so its failure meets a store
        // that is still opening.
        QVERIFY(velto::test::waitUntil([&] { return requestsTo("/api/feed") == 1; }));
        slow->answers.open();
        // The failure to open is reported to whoever awaits init(); the waiting request must not
        // receive it.
        QVERIFY_THROWS_EXCEPTION(AppException, await(std::move(opening)));
        QVERIFY(velto::test::waitUntil([&] { return status.has_value(); }));
        // The request ends with its own 503: a store that failed to open lets go of those waiting
        // for it.
        QCOMPARE(*status, 503);
        QFile::remove(blocker.fileName());
    }

    void clearEmptiesTheStore()
    {
        answer("/api/feed", 200, {{QStringLiteral("items"), 1}});
        get(QStringLiteral("/feed"));
        // One reply makes one file; without this check the empty folder after the clear would
        // prove nothing.
        QCOMPARE(entryFiles().size(), 1);
        await(cache()->clear());
        QVERIFY(entryFiles().isEmpty());
        answer("/api/feed", 503, {});
        QCOMPARE(cacheFailureOf(dio()->get(QStringLiteral("/feed"))).status(), 503);
    }

    void theStoreOnDiskHoldsNoReadableReply()
    {
        QVERIFY(cache()->isPersistent());
        const QString secret = QStringLiteral("http://provider.example/live/alice/s3cr3t-pass/1.ts");
        answer("/api/catalogue/secret-path", 200, {{QStringLiteral("stream_url"), secret}, {QStringLiteral("marker"), QStringLiteral("MARKER-7f3a")}});
        get(QStringLiteral("/catalogue/secret-path"));
        const QStringList files = entryFiles();
        QCOMPARE(files.size(), 1);
        for (const QString& name : files) {
            // The file name must not give the path away either.
            QVERIFY(!name.contains(QStringLiteral("secret")));
            QFile f(QDir(cacheFolder()).filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            for (const QByteArray& needle : {QByteArray("MARKER-7f3a"), QByteArray("s3cr3t-pass"), QByteArray("secret-path"),
                                             QByteArray("stream_url"), QByteArray("MARKER-7f3a").toBase64()})
                QVERIFY2(!bytes.contains(needle), needle.constData());
            // Nor in the UTF-16 a serialised text would take.
            QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char*>(u"MARKER"), 12)));
        }
        // The key lives in the secure storage, not beside the files.
        QVERIFY(m_secrets->values().contains(QString::fromLatin1(CacheService::kKeyName)));

        // A later run with the same keyring reads it back.
        m_container.reset();
        // The same m_secrets gives the same key. Reading the entry back shows that the bytes
        // searched above really held the reply.
        newContainer(m_server.url(QStringLiteral("/api")));
        await(cache()->init(cacheFolder(), m_secrets));
        answer("/api/catalogue/secret-path", 503, {});
        QCOMPARE(get(QStringLiteral("/catalogue/secret-path")).json[QStringLiteral("marker")].toString(), QStringLiteral("MARKER-7f3a"));
    }

    void withoutItsKeyTheStoreIsEmptied()
    {
        answer("/api/feed", 200, {{QStringLiteral("items"), 1}});
        get(QStringLiteral("/feed"));
        QCOMPARE(entryFiles().size(), 1);
        m_container.reset();
        newContainer(m_server.url(QStringLiteral("/api")));
        // An empty keyring has no key for the old files, so they can never be read again and
        // init() removes them instead of leaving them behind.
        await(cache()->init(cacheFolder(), std::make_shared<MemorySecureStore>()));  // the keyring lost it
        QVERIFY(entryFiles().isEmpty());
        answer("/api/feed", 503, {});
        QCOMPARE(cacheFailureOf(dio()->get(QStringLiteral("/feed"))).status(), 503);
    }

    void aDamagedEntryIsDroppedNotServed()
    {
        answer("/api/feed", 200, {{QStringLiteral("items"), 1}});
        get(QStringLiteral("/feed"));
        // entryFiles() also waits for the write, so the cache is not still writing the file that
        // is about to be changed.
        const QString file = QDir(cacheFolder()).filePath(entryFiles().first());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // A single flipped bit in the middle has to be enough; the length stays the same, so the
        // size cannot give the damage away.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        // readAll() left the position at the end; without going back the bytes would be appended
        // and the original would stay whole.
        f.seek(0);
        f.write(bytes);
        f.close();
        answer("/api/feed", 503, {});
        QCOMPARE(cacheFailureOf(dio()->get(QStringLiteral("/feed"))).status(), 503);
        // The failed lookup also deletes the file, so the damaged entry is not tried again.
        QVERIFY(!QFile::exists(file));
    }

    void withoutAPersistentKeyringRepliesStayInMemory()
    {
        m_container.reset();
        newContainer(m_server.url(QStringLiteral("/api")));
        auto volatileSecrets = std::make_shared<MemorySecureStore>();
        // Set before init(), which decides there whether replies go to disk.
        volatileSecrets->setPersistent(false);
        await(cache()->init(cacheFolder(), volatileSecrets));
        QVERIFY(cache()->isInitialised());
        QVERIFY(!cache()->isPersistent());
        answer("/api/feed", 200, {{QStringLiteral("items"), 4}});
        get(QStringLiteral("/feed"));
        QVERIFY(entryFiles().isEmpty());
        // No key is left in a keyring that would not keep it, just as no file is left in the
        // folder.
        QVERIFY(volatileSecrets->values().isEmpty());
        answer("/api/feed", 503, {});
        QCOMPARE(get(QStringLiteral("/feed")).json[QStringLiteral("items")].toInt(), 4);
    }

    // A sealed blob is bound to its key and to the name given when sealing; a change in either, or
    // in the bytes, yields no value instead of wrong bytes.
    void sealedBlobsOpenOnlyUnchanged()
    {
        const SecretBox box(SecretBox::randomKey());
        const QByteArray plain("a reply with a password inside");
        const QByteArray sealed = box.seal(plain, "name-1");
        QCOMPARE(box.open(sealed, "name-1"), std::optional<QByteArray>(plain));
        QVERIFY(box.seal(plain, "name-1") != sealed);  // a fresh nonce every time
        // With another name the right key is not enough, so a sealed entry cannot pass for a
        // different one.
        QVERIFY(!box.open(sealed, "name-2"));
        QVERIFY(!SecretBox(SecretBox::randomKey()).open(sealed, "name-1"));
        QByteArray changed = sealed;
        // Flips the top bit of the last byte, so that the very end of the blob is shown to be
        // covered as well.
        changed[changed.size() - 1] = char(changed[changed.size() - 1] ^ 0x80);
        QVERIFY(!box.open(changed, "name-1"));
        // Ten bytes are too few for a whole blob; open() must refuse them instead of reading past
        // the end.
        QVERIFY(!box.open(sealed.left(10), "name-1"));
        // An empty plaintext opens to an optional that holds an empty array, which is different
        // from the empty optional of a failure.
        QCOMPARE(box.open(box.seal({}, {}), {}), std::optional<QByteArray>(QByteArray()));
    }
};

VELTO_CORE_TEST_MAIN(TestCacheService)
#include "tst_cache_service.moc"
