// The shared backend client against the stand-in backend: where the bearer token goes, and the
// renewal on a 401 with all its outcomes (renewed and repeated, refused, no usable reply, a
// repetition refused again, renewals that overlap or outlive a sign-out).
#include "net/AuthInterceptor.h"
#include "net/BackendClient.h"
#include "storage/SecureStore.h"
#include "storage/TokenStorage.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::StandinBackend;

namespace {

template <class T>
HttpException failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const HttpException& e) {
        // Only HttpException counts as the expected failure; any other exception passes through to
        // the test.
        return e;
    }
    throw std::runtime_error("the request did not fail");
}

}  // namespace

class TestBackendClient : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    // Held here as well as in the container, so that a test can plant an access token without a
    // refresh token, which saveTokens would store as a pair.
    std::shared_ptr<MemorySecureStore> m_secrets;
    std::unique_ptr<Container> m_container;
    // Counts the calls of the hook set in init; a correct refusal raises it to exactly 1.
    int m_forcedLogouts = 0;
    // Not reset between tests: the backend keeps its accounts for the whole run, so each address
    // must be new.
    int m_userCount = 0;

    // Read from the container on every call, because init replaces the container for each test.
    std::shared_ptr<HttpClient> dio() { return m_container->read(dioProvider); }
    TokenStorage& storage() { return *m_container->read(tokenStorageProvider); }

    // A new account whose tokens are stored.
    StandinBackend::Tokens signedInUser()
    {
        const QString email = QStringLiteral("user%1@example.com").arg(++m_userCount);
        const auto tokens = m_backend.registerUser(email, QStringLiteral("password123"));
        await(storage().saveTokens(tokens.access, tokens.refresh));
        return tokens;
    }
    std::optional<QString> storedAccess() { return await(storage().getAccessToken()); }
    std::optional<QString> storedRefresh() { return await(storage().getRefreshToken()); }
    // Access tokens live 900 s on the stand-in.
    void expireAccessTokens() { m_backend.advanceClock(901); }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }

    void init()
    {
        m_secrets = std::make_shared<MemorySecureStore>();
        // One settings file per test function, named after it. The rows of a data-driven test
        // share the file.
        const QString prefs = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        m_container = std::make_unique<Container>(std::vector{
            Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())),
            tokenStorageWith(m_secrets, [prefs] { return std::make_unique<QSettings>(prefs, QSettings::IniFormat); })});
        velto::test::openCache(*m_container, m_dir.filePath(QStringLiteral("cache")));
        m_forcedLogouts = 0;
        // The hook belongs to the process, not to the container, and captures this object.
        setOnForceLogout([this] { ++m_forcedLogouts; });
        // A fault without "times" keeps applying, so one left over from an earlier test would
        // break the next. Clearing the records lets each test count requests from zero.
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    void cleanup()
    {
        // The hook goes first, so nothing set off while the container is torn down can still reach
        // the counter.
        setOnForceLogout({});
        m_container.reset();
    }

    // The /auth/ prefix alone does not decide: polling for a device code goes out bare, while
    // confirming one needs the signed-in user's token.
    void theBearerGoesWhereItBelongs_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("carried");
        QTest::newRow("login") << QByteArray("POST") << QStringLiteral("/auth/login") << false;
        QTest::newRow("register") << QByteArray("POST") << QStringLiteral("/auth/register") << false;
        QTest::newRow("device code") << QByteArray("POST") << QStringLiteral("/auth/device/code") << false;
        QTest::newRow("device poll") << QByteArray("GET") << QStringLiteral("/auth/device/poll/ABC123") << false;
        QTest::newRow("device confirm") << QByteArray("POST") << QStringLiteral("/auth/device/confirm/ABC123") << true;
        QTest::newRow("logout of all devices") << QByteArray("POST") << QStringLiteral("/auth/logout-all") << true;
        QTest::newRow("account") << QByteArray("GET") << QStringLiteral("/users/me") << true;
    }
    void theBearerGoesWhereItBelongs()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, carried);
        // A token the backend does not know, and no refresh token: nothing is renewed.
        await(m_secrets->write(QStringLiteral("access_token"), QStringLiteral("stored-token")));
        HttpRequest r;
        r.method = method;
        r.path = path;
        // Only the POST rows carry a JSON body. Its values do not matter, as the test looks at the
        // headers alone.
        if (method == "POST")
            r.json = QJsonObject{{QStringLiteral("email"), QStringLiteral("nobody@example.com")}, {QStringLiteral("password"), QStringLiteral("x")}};
        // The answer is of no interest, and several of these calls are bound to fail; the backend
        // has recorded the request either way.
        try {
            await(dio()->fetch(r));
        } catch (const HttpException&) {
        }
        const auto sent = m_backend.requests(path);
        // Exactly one request also shows that a 401 led to no repetition, since there was no
        // refresh token to renew with.
        QCOMPARE(sent.size(), size_t(1));
        // header gives an empty text for a header that was not sent, which is what the rows
        // without a token expect.
        QCOMPARE(sent[0].header(QStringLiteral("Authorization")), carried ? QStringLiteral("Bearer stored-token") : QString());
        QCOMPARE(sent[0].header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    }

    void withoutATokenRequestsGoOutBare()
    {
        const auto e = failureOf(dio()->get(QStringLiteral("/users/me")));
        QCOMPARE(e.status(), 401);  // the backend's answer, not a local failure
        const auto sent = m_backend.requests(QStringLiteral("/users/me"));
        QCOMPARE(sent.size(), size_t(1));
        QVERIFY(!sent[0].headers.contains(QStringLiteral("authorization")));
        // A 401 alone does not start a renewal; without a stored refresh token there is nothing to
        // send.
        QVERIFY(m_backend.requests(QStringLiteral("/auth/refresh")).empty());
    }

    void anExpiredTokenIsRenewedOnceAndTheRequestRepeated()
    {
        const auto old = signedInUser();
        expireAccessTokens();
        // One call for the caller, four steps underneath: the request gets a 401, the refresh
        // token is traded for a new pair, the pair is stored, and the request is sent again.
        const HttpResponse reply = await(dio()->get(QStringLiteral("/users/me")));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json[QStringLiteral("user")][QStringLiteral("email")].toString(), QStringLiteral("user%1@example.com").arg(m_userCount));

        const auto refreshes = m_backend.requests(QStringLiteral("/auth/refresh"));
        QCOMPARE(refreshes.size(), size_t(1));
        // The renewal must not carry the expired bearer; it identifies itself by the refresh token
        // in its body.
        QVERIFY(!refreshes[0].headers.contains(QStringLiteral("authorization")));
        QCOMPARE(refreshes[0].json().value(QStringLiteral("refresh_token")).toString(), old.refresh);
        const auto reads = m_backend.requests(QStringLiteral("/users/me"));
        QCOMPARE(reads.size(), size_t(2));
        QCOMPARE(reads[0].header(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + old.access);
        // Both tokens are replaced, so the old refresh token must not be kept when the new access
        // token is stored.
        QVERIFY(storedAccess() != old.access);
        QVERIFY(storedRefresh() != old.refresh);
        // The repetition must use the token just stored; sending the old header again would only
        // earn another 401.
        QCOMPARE(reads[1].header(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + *storedAccess());
        QCOMPARE(m_forcedLogouts, 0);
    }

    // The statuses that count as a final no: 400, 401 and 403. Other failures of the refresh call
    // leave the user signed in, as the next test shows.
    void aRefusedRenewalDeletesTheTokensAndForcesALogout_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("revoked session (401)") << QStringLiteral("revoked");
        QTest::newRow("400") << QStringLiteral("400");
        QTest::newRow("403") << QStringLiteral("403");
    }
    void aRefusedRenewalDeletesTheTokensAndForcesALogout()
    {
        QFETCH(QString, how);
        signedInUser();
        expireAccessTokens();
        // The revoked row lets the backend itself refuse the refresh token; the others replace its
        // answer with the given status.
        if (how == QLatin1String("revoked"))
            m_backend.revokeSessions();
        else
            m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/auth/refresh")}, {QStringLiteral("status"), how.toInt()}});
        const auto e = failureOf(dio()->get(QStringLiteral("/users/me")));
        QCOMPARE(e.status(), 401);  // the first failure, not the refresh's own
        // The failure belongs to the caller's own request. The /api part comes from the backend
        // address, not from the path given to get.
        QCOMPARE(e.url().path(), QStringLiteral("/api/users/me"));
        QVERIFY(!storedAccess());
        QVERIFY(!storedRefresh());
        // The hook may run later than the failure reaches the caller. Waiting for the first call
        // and then for the queued work gives a second, unwanted call time to show up before the
        // count is compared with 1.
        QVERIFY(velto::test::waitUntil([&] { return m_forcedLogouts > 0; }));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_forcedLogouts, 1);
        QCOMPARE(m_backend.requests(QStringLiteral("/auth/refresh")).size(), size_t(1));
    }

    // None of these answers says that the refresh token is bad: the backend is busy, broken or
    // unreachable, or its reply cannot be used. Deleting the tokens here would sign users out over
    // a passing fault.
    void aRenewalWithoutAUsableReplyKeepsTheTokens_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        // With "times" at 1 the fault hits only the first refresh, so the second one further down
        // can succeed.
        const auto status = [](int s) { return QJsonObject{{QStringLiteral("path"), QStringLiteral("/auth/refresh")}, {QStringLiteral("status"), s}, {QStringLiteral("times"), 1}}; };
        QTest::newRow("408") << status(408);
        QTest::newRow("429") << status(429);
        QTest::newRow("500") << status(500);
        QTest::newRow("503") << status(503);
        QTest::newRow("connection dropped")
            << QJsonObject{{QStringLiteral("path"), QStringLiteral("/auth/refresh")}, {QStringLiteral("drop"), true}, {QStringLiteral("times"), 1}};
        // A status of 200 is not enough; the reply must contain the tokens before the stored pair
        // is replaced.
        QTest::newRow("reply without tokens")
            << QJsonObject{{QStringLiteral("path"), QStringLiteral("/auth/refresh")}, {QStringLiteral("status"), 200},
                           {QStringLiteral("body"), QJsonObject{{QStringLiteral("ok"), true}}}, {QStringLiteral("times"), 1}};
    }
    void aRenewalWithoutAUsableReplyKeepsTheTokens()
    {
        QFETCH(QJsonObject, fault);
        const auto old = signedInUser();
        expireAccessTokens();
        m_backend.addFault(fault);
        const auto e = failureOf(dio()->get(QStringLiteral("/users/me")));
        // The caller sees the 401 of its own request even when the refresh failed with, say, a
        // 500.
        QCOMPARE(e.status(), 401);
        QCOMPARE(storedAccess(), old.access);
        QCOMPARE(storedRefresh(), old.refresh);
        // A sign-out runs as a task of its own after the failure: the tasks queued meanwhile have run.
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_forcedLogouts, 0);

        // The next 401 tries again.
        QCOMPARE(await(dio()->get(QStringLiteral("/users/me"))).status, 200);
        // One refresh spoilt by the fault and one that worked: the failed attempt does not block
        // later ones.
        QCOMPARE(m_backend.requests(QStringLiteral("/auth/refresh")).size(), size_t(2));
    }

    void aRepetitionRefusedAgainIsNotRenewedTwice()
    {
        const auto old = signedInUser();
        // No "times" here: the path answers 401 however fresh the token is, so the repetition
        // fails as well.
        m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/users/me")}, {QStringLiteral("status"), 401}});
        const auto e = failureOf(dio()->get(QStringLiteral("/users/me")));
        QCOMPARE(e.status(), 401);
        QCOMPARE(m_backend.requests(QStringLiteral("/auth/refresh")).size(), size_t(1));
        // The original and a single repetition. Without that limit a path that keeps answering 401
        // would loop through renewals for ever.
        QCOMPARE(m_backend.requests(QStringLiteral("/users/me")).size(), size_t(2));
        // The renewed pair stays; nothing else happens.
        QVERIFY(storedAccess() && storedAccess() != old.access);
        // The renewal itself succeeded, so a second 401 is no reason to end the session.
        QCOMPARE(m_forcedLogouts, 0);
    }

    // Cases where a 401 must reach the caller directly. On the first two paths it can mean
    // something other than an expired token, such as a wrong PIN, and a renewal would repeat the
    // attempt.
    void without401RenewalPathsNothingIsRenewed_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("refreshStored");
        QTest::newRow("profile unlock (wrong PIN)") << QByteArray("POST") << QStringLiteral("/profiles/p1/unlock") << true;
        QTest::newRow("device confirmation") << QByteArray("POST") << QStringLiteral("/auth/device/confirm/ABC123") << true;
        QTest::newRow("no refresh token stored") << QByteArray("GET") << QStringLiteral("/users/me") << false;
    }
    void without401RenewalPathsNothingIsRenewed()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, refreshStored);
        // Without the flag only an access token is planted, so the refresh token is truly absent
        // and not just invalid.
        if (refreshStored)
            signedInUser();
        else
            await(m_secrets->write(QStringLiteral("access_token"), QStringLiteral("stale-token")));
        // Forces the 401 whatever the token, so the outcome depends only on the path and on the
        // stored refresh token.
        m_backend.addFault({{QStringLiteral("path"), path}, {QStringLiteral("status"), 401}});
        HttpRequest r;
        r.method = method;
        r.path = path;
        const auto before = storedAccess();
        const auto e = failureOf(dio()->fetch(r));
        QCOMPARE(e.status(), 401);
        QVERIFY(m_backend.requests(QStringLiteral("/auth/refresh")).empty());
        // Neither renewed nor deleted: the storage is as it was before the request.
        QCOMPARE(storedAccess(), before);
    }

    void overlappingRenewalsEachRepeatTheirRequest()
    {
        signedInUser();
        expireAccessTokens();
        auto client = dio();
        // A QCoro task starts running when it is created, so both requests are under way before
        // the first await.
        auto first = client->get(QStringLiteral("/users/me"));
        auto second = client->get(QStringLiteral("/users/me"));
        QCOMPARE(await(std::move(first)).status, 200);
        QCOMPARE(await(std::move(second)).status, 200);
        // Renewals are not merged: each request that meets a 401 runs its own. Neither may be
        // taken for a refusal, which would delete the pair the other has just stored.
        QCOMPARE(m_backend.requests(QStringLiteral("/auth/refresh")).size(), size_t(2));
        QVERIFY(storedAccess());
        QCOMPARE(m_forcedLogouts, 0);
    }

    void aRenewalThatOutlivesASignOutStoresNothing()
    {
        signedInUser();
        expireAccessTokens();
        // Holds the refresh reply back for 400 ms, which leaves time to sign out while the renewal
        // is under way.
        m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/auth/refresh")}, {QStringLiteral("delay_ms"), 400}, {QStringLiteral("times"), 1}});
        auto client = dio();
        auto request = client->get(QStringLiteral("/users/me"));
        // The sign-out must come after the refresh has reached the backend. Any earlier, the
        // client could find no refresh token and never start the renewal this test is about.
        QVERIFY(velto::test::waitUntil([&] { return !m_backend.requests(QStringLiteral("/auth/refresh")).empty(); }));
        await(storage().clearAuth());  // the user signed out meanwhile
        const auto e = failureOf(std::move(request));
        // The renewal's late success does not help the caller: with the session gone, the original
        // 401 is reported.
        QCOMPARE(e.status(), 401);
        // The new pair arrives after clearAuth; storing it would quietly sign the user in again.
        QVERIFY(!storedAccess());
        QVERIFY(!storedRefresh());
    }

    // Messages of failures may end up in logs or on screen, so they keep the path but must not
    // show values from the query.
    void failureTextsNameTheAddressWithoutItsQuery()
    {
        const auto tokens = signedInUser();
        HttpRequest r;
        r.path = QStringLiteral("/missing");
        r.query = {{QStringLiteral("token"), tokens.access}, {QStringLiteral("password"), QStringLiteral("hunter2")}};
        const auto e = failureOf(dio()->fetch(r));
        QCOMPARE(e.status(), 404);
        QVERIFY(e.message().contains(QStringLiteral("/api/missing")));
        QVERIFY(!e.message().contains(tokens.access));
        QVERIFY(!e.message().contains(QStringLiteral("hunter2")));
        // No question mark means the whole query was cut off, not just the two values looked for
        // above.
        QVERIFY(!e.message().contains(QLatin1Char('?')));
    }
};

VELTO_CORE_TEST_MAIN(TestBackendClient)
#include "tst_backend_client.moc"
