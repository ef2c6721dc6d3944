// The real application's start while the keyring is slow to give the response cache its key: the
// first page draws without it, and the cache is neither written nor read until it comes (a reply
// that arrived meanwhile is kept once it does; a failed request waits for it and is answered from
// the store). Without any keyring the notice shows and a snack bar says the sign-in will not be
// remembered. This test runs without a reachable session bus.
#include "app/Application.h"
#include "features/profiles/AccountSources.h"
#include "l10n/Localization.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"
#include "storage/SecureStore.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

// A keyring that holds the response cache's key back until the test opens its gate; every other
// secret answers at once.
class SlowCacheKeyStore : public MemorySecureStore {
public:
    velto::test::Gate keyAnswers;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (key == QLatin1String(CacheService::kKeyName))
            co_await keyAnswers.wait();
        co_return co_await MemorySecureStore::read(key);
    }
};

// A keyring that answers at once and notes each key asked for, with whether the first page
// showed then.
class RecordingStore : public MemorySecureStore {
public:
    std::function<bool()> pageShown = [] { return false; };
    std::vector<std::pair<QString, bool>> reads;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        reads.emplace_back(key, pageShown());
        co_return co_await MemorySecureStore::read(key);
    }
};

QStringList cacheEntries(AppHarness& app)
{
    return QDir(app.options().cacheFolder).entryList(QDir::Files);
}

// The profile choice, still checking the account's sources or past that.
bool profilePageShown(AppHarness& app)
{
    return waitUntil([&] { return app.find(QStringLiteral("profilesSourceCheck")) || app.find(QStringLiteral("profilesTitle")); }, 10000);
}

// A frame drawn after the page showed, and the page's pixels in it (not the background alone).
bool drawnWithPage(AppHarness& app, const QString& name)
{
    QQuickWindow* window = app.window();
    int frames = 0;
    QObject counter;
    QObject::connect(window, &QQuickWindow::frameSwapped, &counter, [&] { ++frames; }, Qt::QueuedConnection);
    window->update();
    if (!waitUntil([&] { return frames > 0; }))
        return false;
    const QImage shot = window->grabWindow();
    shot.save(velto::test::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    const QRgb background = shot.pixel(0, 0);
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            if (shot.pixel(x, y) != background)
                return true;
    return false;
}

std::optional<bool> hasSources(AppHarness& app)
{
    const auto value = app.container().read(hasSourcesProvider);
    if (value.isLoading() || value.hasError())
        return std::nullopt;
    return value.value();
}

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void aFreshHomeShowsTheNoticeBeforeTheCacheKey()
    {
        auto secrets = std::make_shared<SlowCacheKeyStore>();
        ApplicationOptions options;
        options.secureStore = secrets;
        AppHarness app(options);
        auto starting = app.launch();
        QVERIFY(app.waitForItem(QStringLiteral("disclaimerTitle"), 10000));
        QVERIFY(drawnWithPage(app, QStringLiteral("notice-before-the-key")));
        QVERIFY(!app.container().read(cacheServiceProvider)->isInitialised());

        secrets->keyAnswers.open();
        await(std::move(starting));
        QVERIFY(app.container().read(cacheServiceProvider)->isPersistent());
        QVERIFY(secrets->values().contains(QString::fromLatin1(CacheService::kKeyName)));
    }

    void aSignedInHomeShowsItsPageAndTheCacheWaitsForItsKey()
    {
        StandinBackend backend;
        QVERIFY(backend.start());
        auto secrets = std::make_shared<SlowCacheKeyStore>();
        ApplicationOptions options;
        options.secureStore = secrets;
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(backend.apiUrl())));
        AppHarness app(options);
        // What an earlier run left in the same storage.
        const auto stored = std::make_shared<TokenStorage>(secrets, [file = app.options().preferencesFile] {
            return std::make_unique<QSettings>(file, QSettings::IniFormat);
        });
        await(stored->setPref(QString::fromLatin1(prefs::kDisclaimerAccepted), QStringLiteral("true")));
        const auto account = backend.signInNewAccount(QStringLiteral("early@example.com"), *stored);
        QVERIFY(!backend.addAccountSource(account.access).isEmpty());

        // The page and its first reply come before the key; the reply is not stored yet.
        auto starting = app.launch();
        QVERIFY(profilePageShown(app));
        QCOMPARE(app.routerPath(), QStringLiteral("/profiles"));
        QVERIFY(drawnWithPage(app, QStringLiteral("profiles-before-the-key")));
        QVERIFY(waitUntil([&] { return hasSources(app).has_value(); }));
        QCOMPARE(*hasSources(app), true);
        QVERIFY(cacheEntries(app).isEmpty());
        QVERIFY(!app.container().read(cacheServiceProvider)->isInitialised());
        secrets->keyAnswers.open();
        await(std::move(starting));
        QVERIFY(!cacheEntries(app).isEmpty());

        // The next start, with the backend failing that request: it waits for the key and is
        // answered from the store.
        secrets->keyAnswers.close();
        backend.clearRequests();
        backend.addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                          {QStringLiteral("path"), QStringLiteral("/users/me/sources")},
                          {QStringLiteral("status"), 503}});
        app.stop();
        velto::test::LogCapture log;
        auto again = app.launch();
        QVERIFY(profilePageShown(app));
        QVERIFY(waitUntil([&] { return !backend.requests(QStringLiteral("/users/me/sources")).empty(); }));
        // The client logs the failure as it hands it on; what the cache does with it is queued by then.
        QVERIFY(waitUntil([&] { return !log.matching(QRegularExpression(QStringLiteral("/users/me/sources failed after"))).isEmpty(); }, 10000));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!hasSources(app));
        QVERIFY(!app.container().read(hasSourcesProvider).hasError());
        secrets->keyAnswers.open();
        await(std::move(again));
        QVERIFY(waitUntil([&] { return hasSources(app).has_value(); }));
        QCOMPARE(*hasSources(app), true);
        QCOMPARE(app.routerPath(), QStringLiteral("/profiles"));
    }

    // The keyring runs one job after another: the cache's key is asked for only once the first
    // page shows, so the tokens of that page's requests never queue behind it.
    void theCacheKeyIsAskedForOnceTheFirstPageShows()
    {
        StandinBackend backend;
        QVERIFY(backend.start());
        auto secrets = std::make_shared<RecordingStore>();
        ApplicationOptions options;
        options.secureStore = secrets;
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(backend.apiUrl())));
        AppHarness app(options);
        const auto stored = std::make_shared<TokenStorage>(secrets, [file = app.options().preferencesFile] {
            return std::make_unique<QSettings>(file, QSettings::IniFormat);
        });
        await(stored->setPref(QString::fromLatin1(prefs::kDisclaimerAccepted), QStringLiteral("true")));
        const auto account = backend.signInNewAccount(QStringLiteral("order@example.com"), *stored);
        QVERIFY(!backend.addAccountSource(account.access).isEmpty());
        secrets->reads.clear();
        secrets->pageShown = [&] { return app.find(QStringLiteral("profilesSourceCheck")) || app.find(QStringLiteral("profilesTitle")); };

        auto starting = app.launch();
        QVERIFY(profilePageShown(app));
        await(std::move(starting));
        QVERIFY(app.container().read(cacheServiceProvider)->isInitialised());
        const QString key = QString::fromLatin1(CacheService::kKeyName);
        const auto asked = std::find_if(secrets->reads.begin(), secrets->reads.end(), [&](const auto& read) { return read.first == key; });
        QVERIFY(asked != secrets->reads.end());
        QVERIFY2(asked->second, "the cache's key was asked for before the first page showed");
        QVERIFY(secrets->reads.front().first == QLatin1String("access_token"));
    }

    void withoutAKeyringTheNoticeShowsAndTheSignInIsNotRemembered()
    {
        QVERIFY2(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QLatin1String("nonexistent")),
                 "this test runs without a reachable session bus");
        AppHarness app;
        QVERIFY(app.start());
        QVERIFY(app.waitForItem(QStringLiteral("disclaimerTitle")));
        QVERIFY(waitUntil([&] { return app.textOf(QStringLiteral("snackBarText")) == contextlessLocalizations().signInNotRemembered(); }));
        QVERIFY(app.container().read(cacheServiceProvider)->isInitialised());
        QVERIFY(!app.container().read(cacheServiceProvider)->isPersistent());
        QVERIFY(cacheEntries(app).isEmpty());
    }
};

VELTO_VIEW_TEST_MAIN(TestApplication)
#include "tst_application.moc"
