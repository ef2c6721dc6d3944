// The television code login in the real application against the stand-in backend, with a
// shortened poll interval: the stand-in's code on screen, polling for that code, the sign-in on
// "confirmed", "Code expired" with a new code on request, the error view and its retry, the
// e-mail button by key, and a page closed while a poll is in flight.
#include "features/auth/AuthProvider.h"
#include "features/auth/TVLoginController.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonObject>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::waitUntil;

class TestTvLoginScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // Raised before use, so the first address is tv1 and a later account cannot clash with one the
    // shared backend already holds.
    int m_accounts = 0;

    // Returns null when the start or the route fails. QVERIFY leaves a function with a plain
    // return, so it cannot be used here, and callers check the pointer instead.
    std::unique_ptr<AppHarness> openTvLogin()
    {
        ApplicationOptions options;
        options.startLocation = QStringLiteral("/tv-login");
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        auto app = std::make_unique<AppHarness>(options);
        // Written before start(), so the application finds the disclaimer accepted as it comes up
        // and stays on the login page. The temporary QSettings saves the value when it is
        // destroyed at the end of this statement.
        QSettings(app->options().preferencesFile, QSettings::IniFormat).setValue(QStringLiteral("disclaimer_accepted"), QStringLiteral("true"));
        if (!app->start() || !app->waitForPath(QStringLiteral("/tv-login")))
            return nullptr;
        return app;
    }
    // The polled code is the last part of the path, so the prefix picks out polls for whichever
    // code. The order of the log is kept.
    std::vector<StandinBackend::Request> polls()
    {
        std::vector<StandinBackend::Request> out;
        for (auto& r : m_backend.requests())
            if (r.path.startsWith(QLatin1String("/auth/device/poll/")))
                out.push_back(std::move(r));
        return out;
    }
    // The view alone is not enough: its text can still be empty, and a test that read it then
    // would go on with an empty code.
    bool codeShown(AppHarness& app) { return app.find(QStringLiteral("tvLoginCodeView")) && !app.textOf(QStringLiteral("tvLoginCode")).isEmpty(); }
    // Call it before openTvLogin(): it empties the request log to drop its own set-up traffic, and
    // would drop the application's code request too.
    QString newAccount()
    {
        const QString email = QStringLiteral("tv%1@example.com").arg(++m_accounts);
        const auto tokens = m_backend.registerUser(email, QStringLiteral("password1"));
        // With a source, the profiles page stays.
        m_backend.addAccountSource(tokens.access);
        m_backend.clearRequests();
        return email;
    }
    // Waits for the router's stack to come to rest, so that a click or key that follows lands on
    // the settled page. The application must be running, as the stack is used without a null
    // check.
    bool waitIdle(AppHarness& app)
    {
        return waitUntil([&] { return !app.find(QStringLiteral("routerStack"))->property("busy").toBool(); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        // Set on the class, so it holds for each application started later. The waits of three
        // ticks of 100 further down are matched to this interval.
        TVLoginController::setPollInterval(100ms);
    }
    // Runs before each test and each data row, so a fault or a logged request left by one does not
    // reach the next.
    void init()
    {
        m_backend.clearFaults();
        m_backend.clearRequests();
    }

    void theCodeIsShownAndConfirmationSignsIn()
    {
        const QString email = newAccount();
        auto app = openTvLogin();
        QVERIFY(app);
        QVERIFY(waitUntil([&] { return codeShown(*app); }));
        const QString code = app->textOf(QStringLiteral("tvLoginCode"));
        QCOMPARE(code, m_backend.latestDeviceCode());
        // One request exactly: the page asks once on opening and does not ask again while the code
        // is good.
        QCOMPARE(m_backend.requests(QStringLiteral("/auth/device/code")).size(), size_t(1));
        QVERIFY(!m_backend.requests(QStringLiteral("/auth/device/code"))[0].headers.contains(QStringLiteral("authorization")));
        // The first page of a run shows at once, fully (no transition is left half done).
        auto* page = app->find(QStringLiteral("routerStack"))->property("currentItem").value<QQuickItem*>();
        QVERIFY(page);
        QCOMPARE(page->opacity(), 1.0);
        QCOMPARE(page->scale(), 1.0);
        app->screenshot(QStringLiteral("tv-login-code"));

        // Polls go out for that code, without a token, and keep waiting on "pending".
        QVERIFY(waitUntil([&] { return polls().size() >= 3; }));
        for (const auto& p : polls()) {
            QCOMPARE(p.path, QStringLiteral("/auth/device/poll/") + code);
            QVERIFY(!p.headers.contains(QStringLiteral("authorization")));
        }
        QCOMPARE(app->routerPath(), QStringLiteral("/tv-login"));

        // Ties the code to the account; the page learns of it from a later poll and not from this
        // call.
        QVERIFY(m_backend.confirmDeviceCode(code, email));
        QVERIFY(app->waitForPath(QStringLiteral("/profiles")));
        QVERIFY(app->container().read(authProvider).authenticated());
        QVERIFY(await(app->container().read(tokenStorageProvider)->hasTokens()));
        // The stored tokens are the account's: they open its data.
        const auto me = await(app->container().read(dioProvider)->get(QStringLiteral("/users/me")));
        QCOMPARE(me.json[QStringLiteral("user")][QStringLiteral("email")].toString(), email);
        // Polling stopped: three poll intervals since, and what the client began is in.
        const size_t count = polls().size();
        QVERIFY(velto::test::waitForTicks(100, 3));
        QVERIFY(velto::test::sendMarker(m_backend, app->container()));
        QCOMPARE(polls().size(), count);
    }

    void anExpiredCodeOffersANewOne()
    {
        auto app = openTvLogin();
        QVERIFY(app);
        QVERIFY(waitUntil([&] { return codeShown(*app); }));
        const QString first = app->textOf(QStringLiteral("tvLoginCode"));
        QVERIFY(m_backend.expireDeviceCode(first));
        QVERIFY(app->waitForItem(QStringLiteral("tvLoginExpired")));
        // The Return key further down goes to whatever has the focus, so the button must hold it
        // first.
        QVERIFY(waitUntil([&] { return app->find(QStringLiteral("tvLoginNewCode"))->hasActiveFocus(); }));
        app->screenshot(QStringLiteral("tv-login-expired"));
        const size_t count = polls().size();
        QVERIFY(velto::test::waitForTicks(100, 3));
        QVERIFY(velto::test::sendMarker(m_backend, app->container()));
        QCOMPARE(polls().size(), count);  // no more polls for the spent code

        app->key(Qt::Key_Return);  // Select on the focused "Get new code"
        // Both parts are needed: the code view could be back with the old text still in it, and
        // that must not pass for a new code.
        QVERIFY(waitUntil([&] { return codeShown(*app) && app->textOf(QStringLiteral("tvLoginCode")) != first; }));
        const QString second = app->textOf(QStringLiteral("tvLoginCode"));
        QCOMPARE(second, m_backend.latestDeviceCode());
        // Drops the polls made for the first code, so the loop below sees those sent since the
        // second one appeared.
        m_backend.clearRequests();
        QVERIFY(waitUntil([&] { return polls().size() >= 2; }));
        for (const auto& p : polls())
            QCOMPARE(p.path, QStringLiteral("/auth/device/poll/") + second);
    }

    // Three kinds of answer that must not end the wait: an unfamiliar status, a server error and a
    // dropped connection.
    void otherStatusesAndFailedPollsKeepWaiting()
    {
        auto app = openTvLogin();
        QVERIFY(app);
        QVERIFY(waitUntil([&] { return codeShown(*app); }));
        m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/auth/device/poll/*")}, {QStringLiteral("status"), 200},
                            {QStringLiteral("body"), QJsonObject{{QStringLiteral("status"), QStringLiteral("authorization_pending")}}},
                            {QStringLiteral("times"), 2}});
        m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/auth/device/poll/*")}, {QStringLiteral("status"), 500}, {QStringLiteral("times"), 2}});
        m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/auth/device/poll/*")}, {QStringLiteral("drop"), true}, {QStringLiteral("times"), 1}});
        m_backend.clearRequests();
        // The faults cover 2 + 2 + 1 = 5 polls, so seven polls mean that the page went on for at
        // least two after them.
        QVERIFY(waitUntil([&] { return polls().size() >= 7; }));
        QVERIFY(codeShown(*app));
        QCOMPARE(app->routerPath(), QStringLiteral("/tv-login"));
    }

    // The first row expects the backend's own words on screen; the second sends an empty body and
    // expects the fixed text.
    void aFailedCodeRequestShowsTheErrorView_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("backend text") << QJsonObject{{QStringLiteral("error"), QStringLiteral("Too many codes, try later")}}
                                      << QStringLiteral("Too many codes, try later");
        QTest::newRow("no text") << QJsonObject{} << QStringLiteral("Failed to generate code");
    }
    void aFailedCodeRequestShowsTheErrorView()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        // Added before the application starts, because the first code request goes out as the page
        // opens. With one use it is spent by then, and the retry gets a real code.
        m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/auth/device/code")}, {QStringLiteral("status"), 503},
                            {QStringLiteral("body"), body}, {QStringLiteral("times"), 1}});
        auto app = openTvLogin();
        QVERIFY(app);
        QVERIFY(app->waitForItem(QStringLiteral("tvLoginError")));
        QCOMPARE(app->textOf(QStringLiteral("errorMessage")), message);
        QVERIFY(waitUntil([&] { return app->find(QStringLiteral("tvLoginWithEmail"))->hasActiveFocus(); }));
        // The row's name becomes part of the picture's name, with spaces turned to hyphens: "no
        // text" gives tv-login-error-no-text.
        app->screenshot(QStringLiteral("tv-login-error-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        // Without a code there is nothing to poll for.
        QVERIFY(polls().empty());
        QVERIFY(waitIdle(*app));
        QVERIFY(app->click(QStringLiteral("errorRetry")));
        QVERIFY(waitUntil([&] { return codeShown(*app); }));
        QCOMPARE(app->textOf(QStringLiteral("tvLoginCode")), m_backend.latestDeviceCode());
    }

    void theEmailButtonOpensTheLoginByKey()
    {
        // One failure brings up the error view, where the e-mail button takes the focus and needs
        // no arrow keys to reach.
        m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/auth/device/code")}, {QStringLiteral("status"), 500}, {QStringLiteral("times"), 1}});
        auto app = openTvLogin();
        QVERIFY(app);
        QVERIFY(app->waitForItem(QStringLiteral("tvLoginError")));
        QVERIFY(waitUntil([&] { return app->find(QStringLiteral("tvLoginWithEmail"))->hasActiveFocus(); }));
        QVERIFY(waitIdle(*app));
        // Key_Enter is the keypad's key; the expired-code test presses Key_Return, so both are
        // covered.
        app->key(Qt::Key_Enter);
        QVERIFY(app->waitForPath(QStringLiteral("/login")));
    }

    void aPollThatOutlivesThePageStoresNothing()
    {
        const QString email = newAccount();
        auto app = openTvLogin();
        QVERIFY(app);
        QVERIFY(waitUntil([&] { return codeShown(*app); }));
        QVERIFY(waitIdle(*app));
        const QString code = app->textOf(QStringLiteral("tvLoginCode"));
        // The next poll is held back; meanwhile the code gets confirmed and the user leaves.
        m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/auth/device/poll/*")}, {QStringLiteral("delay_ms"), 600}});
        m_backend.clearRequests();
        // The log was emptied after the fault was added, so a poll seen here is one that is being
        // held.
        QVERIFY(waitUntil([&] { return !polls().empty(); }));
        QVERIFY(m_backend.confirmDeviceCode(code, email));
        QVERIFY(app->click(QStringLiteral("tvLoginWithEmail")));
        QVERIFY(app->waitForPath(QStringLiteral("/login")));
        // The held polls have their answers, and what they led to has gone out before the
        // second marker.
        QVERIFY(waitUntil([&] {
            // A status of 0 marks a request not yet answered. The copy matters: polls() builds a
            // new vector on each call, and begin and end must come from the same one.
            const auto all = polls();
            return std::all_of(all.begin(), all.end(), [](const auto& r) { return r.status != 0; });
        }, 10000));
        QVERIFY(velto::test::sendMarker(m_backend, app->container()));
        QVERIFY(velto::test::sendMarker(m_backend, app->container()));
        QCOMPARE(app->routerPath(), QStringLiteral("/login"));
        QVERIFY(!app->container().read(authProvider).authenticated());
        // Checked apart from the sign-in state, since tokens left in storage would outlast this
        // page.
        QVERIFY(!await(app->container().read(tokenStorageProvider)->hasTokens()));
    }
};

// The class is declared in a source file, so the .moc include below has to stay for its slots to
// be found.
VELTO_VIEW_TEST_MAIN(TestTvLoginScreen)
#include "tst_tv_login_screen.moc"
