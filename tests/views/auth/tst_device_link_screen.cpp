// The device-link page on a signed-in device against the stand-in backend: the code from the
// route, the local check, the confirmation with the bearer token and its outcomes; and the
// renewal of a soon-expiring token when the window returns to the foreground.
#include "app/AppRoot.h"
#include "app/AppRouter.h"
#include "features/auth/AuthProvider.h"
#include "features/profiles/AccountSources.h"
#include "features/profiles/ProfileProviders.h"
#include "l10n/Localization.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonObject>
#include <QQuickWindow>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::waitUntil;

class TestDeviceLinkScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // Makes each address new, since the backend keeps running between tests and an earlier account
    // would clash with a repeated one.
    int m_accounts = 0;
    // Expected texts are looked up for the system language rather than written out, so the
    // comparisons do not depend on the language of the machine.
    const AppLocalizations t{pageLanguage(systemLanguages())};
    // Replaced by each openLinkPage(); the tests compare the bearer header and the renewed refresh
    // token with it.
    StandinBackend::Tokens m_tokens;

    // Signed in (tokens stored before the start), on the profiles, then the link page pushed.
    std::unique_ptr<AppHarness> openLinkPage(const QString& location = QStringLiteral("/link-device"), const QString& backend = {})
    {
        const QString email = QStringLiteral("link%1@example.com").arg(++m_accounts);
        m_tokens = m_backend.registerUser(email, QStringLiteral("password1"));
        // With a source, the profiles page stays.
        if (m_backend.addAccountSource(m_tokens.access).isEmpty())
            return nullptr;
        ApplicationOptions options;
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(backend.isEmpty() ? m_backend.apiUrl() : backend)));
        auto app = std::make_unique<AppHarness>(options);
        // Written before the start, so that the disclaimer does not stand in the way. The
        // temporary QSettings writes its file when it is destroyed at the end of this statement.
        QSettings(app->options().preferencesFile, QSettings::IniFormat).setValue(QStringLiteral("disclaimer_accepted"), QStringLiteral("true"));
        if (!app->start())
            return nullptr;
        // The first start is needed to get a container with the token storage; the restart below
        // is the one that finds the tokens and opens on the profiles.
        await(app->container().read(tokenStorageProvider)->saveTokens(m_tokens.access, m_tokens.refresh));
        if (!app->restart() || !app->waitForPath(QStringLiteral("/profiles")))
            return nullptr;
        waitIdle(*app);
        // The profiles page's look at the account's sources is over: no request of it is left.
        if (!waitUntil([&] {
                // An error counts as finished too: with an unreachable backend this read may end
                // without a value, and waiting for one would fail the set-up.
                const AsyncValue<bool> has = app->container().read(hasSourcesProvider);
                return !has.isLoading() && (has.hasValue() || has.hasError());
            }))
            return nullptr;
        // The path waited for carries no query: "/link-device?code=AB12CD" also arrives as
        // "/link-device".
        app->container().read(routerProvider)->push(location);
        if (!app->waitForPath(QStringLiteral("/link-device")) || !app->waitForItem(QStringLiteral("deviceLinkConfirm")))
            return nullptr;
        waitIdle(*app);
        // The reads of a signed-in start (the profiles, which the followed watch history needs)
        // are done before the test talks to the backend.
        waitUntil([&] { return app->container().read(authProvider).authenticated(); });
        // Only the end of this read matters. It may fail when the application has no backend, and
        // that must not end the set-up.
        try {
            await(app->container().future(profilesProvider));
        } catch (const std::exception&) {
        }
        // What it asked of the stand-in has been answered (an application on another address asks it nothing).
        if (backend.isEmpty() ? !velto::test::settleRequests(m_backend, app->container()) : !velto::test::waitForQueuedWork())
            return nullptr;
        // Last step of the set-up: the confirmation and renewal counts in the tests start from
        // zero here.
        m_backend.clearRequests();
        return app;
    }
    bool waitIdle(AppHarness& app)
    {
        // The stack reports busy while a page change is running; input sent during it could miss
        // the new page.
        return waitUntil([&] { return !app.find(QStringLiteral("routerStack"))->property("busy").toBool(); });
    }
    void typeCode(AppHarness& app, const QString& text)
    {
        // Select all and Backspace empty the field first, so a second code in the same test
        // replaces the first instead of being added to it.
        QVERIFY(app.click(QStringLiteral("deviceLinkCode")));
        app.key(Qt::Key_A, Qt::ControlModifier);
        app.key(Qt::Key_Backspace);
        app.typeText(text);
    }
    QString newCode()
    {
        // Asks the backend directly, in the role of the television, without going through the
        // application. If the reply holds no code the result is an empty string.
        return m_backend.control("POST", QStringLiteral("/api/auth/device/code")).toObject().value(QStringLiteral("code")).toString();
    }
    std::vector<StandinBackend::Request> confirmations()
    {
        // Matched by prefix because the code is the last part of the path. Recorded paths lack the
        // "/api" that control() is given.
        std::vector<StandinBackend::Request> out;
        for (auto& r : m_backend.requests())
            if (r.path.startsWith(QLatin1String("/auth/device/confirm/")))
                out.push_back(std::move(r));
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void init()
    {
        // A fault set by one test or data row would otherwise still answer the next one.
        m_backend.clearFaults();
        m_backend.clearRequests();
    }

    void aTypedCodeIsConfirmedForTheTelevision()
    {
        auto app = openLinkPage();
        QVERIFY(app);
        app->screenshot(QStringLiteral("device-link"));
        // Blanks around a short code go; the field holds at most six characters.
        typeCode(*app, QStringLiteral(" ab12 "));
        app->key(Qt::Key_Return);
        // The request leaves asynchronously, so its arrival is waited for before its path is read.
        QVERIFY(waitUntil([&] { return confirmations().size() == 1; }));
        // " ab12 " fills all six places of the field; trimmed and put in capitals it becomes AB12,
        // which the backend does not know.
        QCOMPARE(confirmations()[0].path, QStringLiteral("/auth/device/confirm/AB12"));
        QVERIFY(waitUntil([&] { return app->textOf(QStringLiteral("deviceLinkError")) == t.deviceLinkNotFound(); }));

        const QString code = newCode();
        // Drops the refused AB12 confirmation, so that exactly one is expected below.
        m_backend.clearRequests();
        // Typed in lower case, while the path checked below holds the code as issued: the page has
        // to restore the capitals.
        typeCode(*app, code.toLower());
        app->screenshot(QStringLiteral("device-link-typed"));
        app->key(Qt::Key_Return);  // the field's "done"
        QVERIFY(app->waitForPath(QStringLiteral("/profiles")));
        const auto sent = confirmations();
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].method, QStringLiteral("POST"));
        QCOMPARE(sent[0].path, QStringLiteral("/auth/device/confirm/") + code);
        QCOMPARE(sent[0].header(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + m_tokens.access);
        QCOMPARE(sent[0].status, 200);
        QVERIFY(waitUntil([&] { return app->textOf(QStringLiteral("snackBarText")) == t.deviceLinkSuccess(); }));
        app->screenshot(QStringLiteral("device-link-done"));
        // The waiting television gets its tokens on its next poll.
        const auto poll = m_backend.control("GET", QStringLiteral("/api/auth/device/poll/") + code).toObject();
        // Shows that the confirmation took effect in the backend, beyond the 200 the page
        // received.
        QCOMPARE(poll.value(QStringLiteral("status")).toString(), QStringLiteral("confirmed"));
    }

    void theRouteCodeFillsTheFieldAndWaitsForTheUser()
    {
        auto app = openLinkPage(QStringLiteral("/link-device?code=AB12CD"));
        QVERIFY(app);
        QCOMPARE(app->textOf(QStringLiteral("deviceLinkCode")), QStringLiteral("AB12CD"));
        // That nothing was sent cannot be waited for as a condition, so the marker goes through
        // before the list is checked to be empty.
        QVERIFY(velto::test::sendMarker(m_backend, app->container()));
        QVERIFY(confirmations().empty());
        QVERIFY(app->click(QStringLiteral("deviceLinkConfirm")));
        QVERIFY(waitUntil([&] { return app->textOf(QStringLiteral("deviceLinkError")) == t.deviceLinkNotFound(); }));
        QCOMPARE(confirmations().size(), size_t(1));
        QCOMPARE(confirmations()[0].status, 404);
        // After a refusal the button must be usable again, so the user can correct the code and
        // retry.
        QVERIFY(app->find(QStringLiteral("deviceLinkConfirm"))->isEnabled());
        app->screenshot(QStringLiteral("device-link-not-found"));
    }

    void malformedCodesAreRefusedLocally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three characters") << QStringLiteral("AB1") << QStringLiteral("AB1");
        QTest::newRow("a hyphen") << QStringLiteral("AB-12") << QStringLiteral("AB-12");
        // Seven characters are typed and six kept, "ABC12-"; the hyphen still makes the code
        // malformed.
        QTest::newRow("a seventh character is not taken") << QStringLiteral("ABC12-X") << QStringLiteral("ABC12-");
    }
    void malformedCodesAreRefusedLocally()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto app = openLinkPage();
        QVERIFY(app);
        typeCode(*app, typed);
        // The hyphen stays visible in the field, so the refusal happens on confirming and not by
        // filtering the input.
        QCOMPARE(app->textOf(QStringLiteral("deviceLinkCode")), shown);
        QVERIFY(app->click(QStringLiteral("deviceLinkConfirm")));
        // A 404 from the backend gives this same message, so only the empty list of confirmations
        // below proves that the check was local.
        QVERIFY(waitUntil([&] { return app->textOf(QStringLiteral("deviceLinkError")) == t.deviceLinkNotFound(); }));
        QVERIFY(velto::test::sendMarker(m_backend, app->container()));
        QVERIFY(confirmations().empty());
    }

    void otherFailuresSayTheLinkFailed_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("500") << QStringLiteral("500");
        QTest::newRow("401 (no renewal under /auth/)") << QStringLiteral("401");
        QTest::newRow("no backend") << QStringLiteral("down");
    }
    void otherFailuresSayTheLinkFailed()
    {
        QFETCH(QString, situation);
        // The address is fixed when the application is built, so "down" has to be decided here;
        // the other situations are faults added to the running backend.
        auto app = openLinkPage(QStringLiteral("/link-device"), situation == QLatin1String("down") ? QStringLiteral("http://127.0.0.1:1/api") : QString());
        QVERIFY(app);
        if (situation != QLatin1String("down"))
            m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/auth/device/confirm/*")}, {QStringLiteral("status"), situation.toInt()}});
        // Well formed, so it passes the local check and a request is attempted. Without the fault
        // this unknown code would show the not-found message instead.
        typeCode(*app, QStringLiteral("ZZ99ZZ"));
        QVERIFY(app->click(QStringLiteral("deviceLinkConfirm")));
        QVERIFY(waitUntil([&] { return app->textOf(QStringLiteral("deviceLinkError")) == t.deviceLinkFailed(); }));
        QVERIFY(app->find(QStringLiteral("deviceLinkConfirm"))->isEnabled());
        // The 401 row depends on this: a refused confirmation must not set off a token renewal.
        QVERIFY(m_backend.requests(QStringLiteral("/auth/refresh")).empty());
        QCOMPARE(app->routerPath(), QStringLiteral("/link-device"));
        if (situation == QLatin1String("500"))
            app->screenshot(QStringLiteral("device-link-failed"));
    }

    void theForegroundRenewsASoonExpiringToken()
    {
        auto app = openLinkPage();
        QVERIFY(app);
        // A token without expiry counts as running out.
        await(app->container().read(tokenStorageProvider)->saveTokens(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1In0.c2ln"), m_tokens.refresh));
        auto* root = app->window()->findChild<AppRoot*>();
        QVERIFY(root);
        // Emitting the signal directly stands for the return to the foreground, without relying on
        // the window system to move the window.
        emit root->resumed();
        QVERIFY(waitUntil([&] { return m_backend.requests(QStringLiteral("/auth/refresh")).size() == 1; }));
        // The backend records the request before the application has stored the reply, so the new
        // refresh token needs a wait of its own.
        QVERIFY(waitUntil([&] { return await(app->container().read(tokenStorageProvider)->getRefreshToken()) != m_tokens.refresh; }));
        QVERIFY(app->container().read(authProvider).authenticated());
        // A fresh token is left alone.
        emit root->resumed();
        QVERIFY(velto::test::sendMarker(m_backend, app->container()));
        // The list was not cleared after the first renewal, so a count still at one means the
        // second return added none.
        QCOMPARE(m_backend.requests(QStringLiteral("/auth/refresh")).size(), size_t(1));
    }
};

VELTO_VIEW_TEST_MAIN(TestDeviceLinkScreen)
#include "tst_device_link_screen.moc"
