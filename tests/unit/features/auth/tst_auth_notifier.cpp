// The sign-in state against the stand-in backend: the check at start, login and registration
// with every failure (and malformed replies), logout and what it resets, logout of every
// device, the renewal ahead of time with its token-expiry rules, and the forced logout that a
// refused renewal brings.
#include "app/AppRouter.h"
#include "base/Clock.h"
#include "features/auth/AuthProvider.h"
#include "features/auth/JwtExpiry.h"
#include "net/AuthInterceptor.h"
#include "net/BackendClient.h"
#include "storage/SecureStore.h"
#include "storage/TokenStorage.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/images/DecodedImageCache.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

// Shared by the accounts made on the backend and the sign-ins that should succeed, so the two must
// stay the same.
const QString kPassword = QStringLiteral("password123");
// A loopback port where no server is expected, so a request fails at the connection and gets no
// HTTP reply.
const QString kDeadBackend = QStringLiteral("http://127.0.0.1:1/api");

// What sign-out invalidated when it kept a list of names; those not built yet are not checked.
const QStringList kAccountBoundNames{
    QStringLiteral("catalogueProvider"), QStringLiteral("moviesCatalogueProvider"), QStringLiteral("seriesCatalogueProvider"),
    QStringLiteral("liveCatalogueProvider"), QStringLiteral("recentlyAddedMoviesProvider"), QStringLiteral("recentlyAddedSeriesProvider"),
    QStringLiteral("popularMoviesProvider"), QStringLiteral("popularSeriesProvider"), QStringLiteral("recommendationsProvider"),
    QStringLiteral("profilesProvider"), QStringLiteral("currentProfileProvider"), QStringLiteral("selectedProfileIdProvider"),
    QStringLiteral("favoriteIdsProvider"), QStringLiteral("favoritesListProvider"), QStringLiteral("watchHistoryProvider"),
    QStringLiteral("continueWatchingProvider"), QStringLiteral("profileStatsProvider"), QStringLiteral("homeSectionsProvider"),
    QStringLiteral("customListsProvider"), QStringLiteral("sourcesProvider"), QStringLiteral("sourceActionsProvider"),
    QStringLiteral("userSourcesProvider"), QStringLiteral("hasSourcesProvider"), QStringLiteral("searchProvider"),
    QStringLiteral("genresProvider"), QStringLiteral("allCategoriesProvider"), QStringLiteral("hiddenCategoriesProvider"),
    QStringLiteral("hiddenCategoryIdsProvider"), QStringLiteral("castProvider"), QStringLiteral("traktStatusProvider"),
    QStringLiteral("catchupChannelsProvider"), QStringLiteral("downloadProvider"),
};

// A token with that payload; only the payload matters to the expiry.
QString jwt(const QByteArray& payload)
{
    // The trailing padding is left off, so the reader has to cope with lengths that are no
    // multiple of four: the 28 bytes of {"sub":"u","exp":1700000000} become 38 characters, two
    // short of 40.
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
           QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".c2lnbmF0dXJl");
}

}  // namespace

// One object runs all the tests, and its backend keeps its accounts from one to the next. The
// secret store and the clock are new for each test, and the container is made by the test itself.
// As the store lives outside the container, a test can replace the container and so play a restart
// of the application with the tokens still there.
class TestAuthNotifier : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // One folder for the whole run, removed with the object; the files in it are told apart by the
    // name of the test function.
    QTemporaryDir m_dir;
    std::shared_ptr<MemorySecureStore> m_secrets;
    std::unique_ptr<Container> m_container;
    // Never set back between tests, because the backend still knows the earlier accounts and a
    // repeated address would count as taken.
    int m_users = 0;
    // The time that the application code sees. It stands still until a test assigns a new value.
    QDateTime m_now;

    // Every container of a test keeps its tokens in m_secrets and its replies in one folder.
    void newContainer(const QString& baseUrl)
    {
        // The name is that of the test function and not of the data row, so a second container in
        // the same test, and the later rows of a data-driven one, use the same settings file.
        const QString prefs = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        // The new container is built before the assignment destroys the old one. The settings path
        // is captured by value, since the function may be called after this method has returned.
        m_container = std::make_unique<Container>(std::vector{
            Override::value(backendUrlProvider, QUrl(baseUrl)),
            tokenStorageWith(m_secrets, [prefs] { return std::make_unique<QSettings>(prefs, QSettings::IniFormat); })});
        // The folder stays the same for the whole test function, which lets the logout test look
        // for a stored reply from a second container.
        velto::test::openCache(*m_container, m_dir.filePath(QStringLiteral("cache-%1").arg(QTest::currentTestFunction())));
    }
    TokenStorage& storage() { return *m_container->read(tokenStorageProvider); }
    // Also used as a bare statement: asking for the notifier is what sets off the check of the
    // stored tokens.
    AuthNotifier& auth() { return m_container->notifier(authProvider); }
    AuthState state() { return m_container->read(authProvider); }
    QString newEmail() { return QStringLiteral("person%1@example.com").arg(++m_users); }
    bool hasStoredTokens() const
    {
        // One leftover token is enough for true, so a sign-out that removed only half of the pair
        // does not pass.
        return m_secrets->values().contains(QStringLiteral("access_token")) || m_secrets->values().contains(QStringLiteral("refresh_token"));
    }
    // Sets two values that a sign-in or sign-out must keep, the disclaimer and the device id, and
    // three that it must remove. verifyPreferencesCleared() checks the same five.
    void seedPreferences()
    {
        await(storage().setPref(QString::fromLatin1(prefs::kDisclaimerAccepted), QStringLiteral("true")));
        await(storage().getOrCreateDeviceId());
        await(storage().saveThemeMode(QStringLiteral("light")));
        await(storage().saveDefaultProfile(QStringLiteral("p1")));
        await(storage().saveHomeSections(QStringLiteral("continueWatching,movies")));
    }
    // Everything but the accepted disclaimer and the device id is gone.
    void verifyPreferencesCleared()
    {
        // A failed QCOMPARE returns from this helper only. The test is marked as failed, but its
        // remaining lines still run.
        QCOMPARE(await(storage().getPref(QString::fromLatin1(prefs::kDisclaimerAccepted))), QStringLiteral("true"));
        QVERIFY(await(storage().getPref(QString::fromLatin1(prefs::kDeviceId))).has_value());
        QCOMPARE(await(storage().getThemeMode()), std::nullopt);
        QCOMPARE(await(storage().getDefaultProfile()), std::nullopt);
        QCOMPARE(await(storage().getHomeSections()), std::nullopt);
    }
    // An account whose real tokens are stored, with a container that started after that.
    StandinBackend::Tokens signedIn(const QString& email)
    {
        const auto tokens = m_backend.registerUser(email, kPassword);
        newContainer(m_backend.apiUrl());
        // The tokens must be stored before auth() first asks for the notifier, or the start would
        // find none and end signed out.
        await(storage().saveTokens(tokens.access, tokens.refresh));
        auth();
        waitUntil([&] { return !state().loading(); });
        return tokens;
    }

private slots:
    // If the backend does not start, Qt Test skips all the test functions, since none of them
    // could mean anything.
    void initTestCase() { QVERIFY(m_backend.start()); }

    void init()
    {
        m_secrets = std::make_shared<MemorySecureStore>();
        m_now = QDateTime::currentDateTimeUtc();
        // The function reads m_now at each call, so assigning m_now later in a test moves the
        // clock with no further set-up.
        clock::setForTesting([this] { return m_now; });
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    void cleanup()
    {
        // The container goes first, while the test clock is still in place, so nothing in it sees
        // the time jump during its destruction.
        m_container.reset();
        clock::setForTesting({});
    }

    // --- the expiry of an access token ---

    void jwtExpiry_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("expiry");  // -1: none
        QTest::newRow("exp") << jwt(R"({"sub":"u","exp":1700000000})") << qint64(1700000000);
        QTest::newRow("padding of one") << jwt(R"({"exp":1700000000})") << qint64(1700000000);     // 18 bytes: 24 chars
        QTest::newRow("padding of two") << jwt(R"({"exp":1700000000,"a":1})") << qint64(1700000000);  // 24 bytes
        QTest::newRow("padding of three") << jwt(R"({"exp":1700000000,"ab":1})") << qint64(1700000000);
        QTest::newRow("no exp") << jwt(R"({"sub":"u"})") << qint64(-1);
        QTest::newRow("exp null") << jwt(R"({"exp":null})") << qint64(-1);
        // A number with a fraction is refused, not rounded; the renewal test further down relies
        // on the same rule.
        QTest::newRow("fractional exp") << jwt(R"({"exp":1700000000.5})") << qint64(-1);
        QTest::newRow("exp as text") << jwt(R"({"exp":"1700000000"})") << qint64(-1);
        QTest::newRow("two parts") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjE3MDAwMDAwMDB9") << qint64(-1);
        QTest::newRow("four parts") << jwt(R"({"exp":1700000000})") + QStringLiteral(".x") << qint64(-1);
        // The middle part has 25 characters: six groups of four and one left over. A single base64
        // character carries 6 bits, less than a byte, so no padding can make this length valid.
        QTest::newRow("length modulo 4 is 1") << QStringLiteral("h.eyJleHAiOjE3MDAwMDAwMDB9A.s") << qint64(-1);
        // The asterisk is outside the base64url alphabet. Qt's decoder skips such characters by
        // default, so refusing them takes a strict decoding.
        QTest::newRow("not base64url") << QStringLiteral("h.eyJle*HAiOjE3.s") << qint64(-1);
        QTest::newRow("not UTF-8") << jwt(QByteArray("{\"exp\":1700000000,\"n\":\"\xff\xfe\"}")) << qint64(-1);
        // The byte 0xdb opens a two-byte UTF-8 character whose second byte never comes. It stands
        // after the closing brace, so the whole payload has to be checked and not just the object.
        QTest::newRow("a character cut short at the end") << jwt(QByteArray("{\"exp\":1700000000}\xdb")) << qint64(-1);
        QTest::newRow("not JSON") << jwt("exp=1700000000") << qint64(-1);
        QTest::newRow("not an object") << jwt("[1700000000]") << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
    }
    void jwtExpiry()
    {
        QFETCH(QString, token);
        QFETCH(qint64, expiry);
        const auto got = auth_detail::jwtExpiry(token);
        // -1 stands for no expiry. In the other branch a missing result is compared as -1 too, so
        // the failure message shows it beside the expected number.
        if (expiry < 0)
            QVERIFY(!got);
        else
            QCOMPARE(got ? got->toSecsSinceEpoch() : -1, expiry);
    }

    // --- start ---

    void theStartTrustsTheStoredTokens_data()
    {
        // The dash keeps "no entry" apart from "an entry with empty text". Both must count as
        // signed out, but they reach the notifier in different ways.
        QTest::addColumn<QString>("access");  // "-": none stored
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<bool>("authenticated");
        QTest::newRow("both") << QStringLiteral("a.b.c") << QStringLiteral("r") << true;
        // The access token alone decides at the start; the next row shows that a refresh token
        // alone does not sign in.
        QTest::newRow("access only") << QStringLiteral("a.b.c") << QStringLiteral("-") << true;
        QTest::newRow("refresh only") << QStringLiteral("-") << QStringLiteral("r") << false;
        QTest::newRow("empty access") << QString() << QStringLiteral("r") << false;
        QTest::newRow("none") << QStringLiteral("-") << QStringLiteral("-") << false;
    }
    void theStartTrustsTheStoredTokens()
    {
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(bool, authenticated);
        // Written straight into the secret store, under the names the storage uses, so that one
        // token can be there without the other. This must come before the container starts.
        if (access != QLatin1String("-"))
            await(m_secrets->write(QStringLiteral("access_token"), access));
        if (refresh != QLatin1String("-"))
            await(m_secrets->write(QStringLiteral("refresh_token"), refresh));
        newContainer(m_backend.apiUrl());
        auth();
        QVERIFY(waitUntil([&] { return !state().loading(); }));
        QCOMPARE(state().status(), authenticated ? AuthStatus::Authenticated : AuthStatus::Unauthenticated);
        // The stored tokens are taken at their word: no request goes out, so the state is
        // authenticated while the user is still unknown.
        QVERIFY(!state().user());
        QVERIFY(m_backend.requests().empty());
    }

    // --- login and registration ---

    void aLoginSignsInWithTheUser()
    {
        const QString email = newEmail();
        m_backend.registerUser(email, kPassword);
        newContainer(m_backend.apiUrl());
        // Seeded before the login, to show that signing in also clears the settings of whoever
        // used the device before.
        seedPreferences();
        QList<AuthStatus> seen;
        // The listener notes each state on the way. Loading is over by the time the awaited login
        // returns, so only this record can prove that it occurred.
        auto sub = m_container->listen(authProvider, [&] { seen << state().status(); });
        await(auth().login(email, kPassword));

        QCOMPARE(state().status(), AuthStatus::Authenticated);
        QVERIFY(!state().error());
        QVERIFY(state().user());
        QCOMPARE(state().user()->email(), email);
        QVERIFY(!state().user()->id().isEmpty());
        QVERIFY(seen.contains(AuthStatus::Loading));
        QVERIFY(await(storage().hasTokens()));
        verifyPreferencesCleared();
        const auto sent = m_backend.requests(QStringLiteral("/auth/login"));
        QCOMPARE(sent.size(), size_t(1));
        // The whole body is compared, so an additional field would fail here as well as a missing
        // one.
        QCOMPARE(sent[0].json(), (QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), kPassword}}));
    }

    void aRegistrationSignsInTheNewAccount()
    {
        newContainer(m_backend.apiUrl());
        const QString email = newEmail();
        await(auth().registerAccount(email, kPassword));
        // This check also guards the next line, which reads the user without testing that there is
        // one.
        QCOMPARE(state().status(), AuthStatus::Authenticated);
        QCOMPARE(state().user()->email(), email);
        QCOMPARE(m_backend.requests(QStringLiteral("/auth/register")).size(), size_t(1));
        // The account exists: a login works too.
        await(auth().login(email, kPassword));
        QCOMPARE(state().status(), AuthStatus::Authenticated);
    }

    // Only the wrong password and the taken address have a text of their own. The other four rows
    // fall back to the general text of the action tried, whether the backend was out of reach,
    // dropped the connection or sent an error without a text.
    void aFailedSignInShowsWhy_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong password") << false << QStringLiteral("wrong password") << QStringLiteral("Invalid email or password");
        QTest::newRow("login, backend stopped") << false << QStringLiteral("no backend") << QStringLiteral("Login failed");
        QTest::newRow("registration, backend stopped") << true << QStringLiteral("no backend") << QStringLiteral("Registration failed");
        QTest::newRow("registration, taken address") << true << QStringLiteral("taken") << QStringLiteral("An account with this email already exists");
        QTest::newRow("login, error without text") << false << QStringLiteral("500 without text") << QStringLiteral("Login failed");
        QTest::newRow("login, connection dropped") << false << QStringLiteral("dropped") << QStringLiteral("Login failed");
    }
    void aFailedSignInShowsWhy()
    {
        QFETCH(bool, registration);
        QFETCH(QString, situation);
        QFETCH(QString, error);
        const QString email = newEmail();
        // The account is made in every row. That alone sets up the taken address, and it leaves
        // the password as the only thing wrong in the first row.
        m_backend.registerUser(email, kPassword);
        newContainer(situation == QLatin1String("no backend") ? kDeadBackend : m_backend.apiUrl());
        const QString path = registration ? QStringLiteral("/auth/register") : QStringLiteral("/auth/login");
        // The empty object replaces the usual error body, so the status 500 arrives with no text
        // to show.
        if (situation == QLatin1String("500 without text"))
            m_backend.addFault({{QStringLiteral("path"), path}, {QStringLiteral("status"), 500}, {QStringLiteral("body"), QJsonObject{}}});
        if (situation == QLatin1String("dropped"))
            m_backend.addFault({{QStringLiteral("path"), path}, {QStringLiteral("drop"), true}});
        // An earlier sign-in's tokens and settings are forgotten before the request.
        await(storage().saveTokens(QStringLiteral("old.access.token"), QStringLiteral("old-refresh")));
        seedPreferences();

        const QString password = situation == QLatin1String("wrong password") ? QStringLiteral("not-the-password") : kPassword;
        if (registration)
            await(auth().registerAccount(email, password));
        else
            await(auth().login(email, password));
        // The attempt leaves nothing behind: the earlier tokens are gone, and so are the seeded
        // settings, although no new sign-in took their place.
        QCOMPARE(state().status(), AuthStatus::Unauthenticated);
        QCOMPARE(state().errorText(), error);
        QVERIFY(!hasStoredTokens());
        verifyPreferencesCleared();
    }

    void aMalformedSignInReplyStoresNothing_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QJsonObject>("reply");
        const QJsonObject tokens{{QStringLiteral("access_token"), QStringLiteral("a.b.c")}, {QStringLiteral("refresh_token"), QStringLiteral("r")}};
        const QJsonObject user{{QStringLiteral("id"), QStringLiteral("u1")}, {QStringLiteral("email"), QStringLiteral("x@example.com")},
                               {QStringLiteral("created_at"), QStringLiteral("2024-01-01T10:00:00Z")}};
        // Each bad variant is a copy with one change. Qt's JSON objects detach on writing, so
        // tokens and user stay well formed for the other rows.
        QJsonObject noRefresh = tokens;
        noRefresh.remove(QStringLiteral("refresh_token"));
        QJsonObject noDate = user;
        noDate.remove(QStringLiteral("created_at"));
        QJsonObject badDate = user;
        badDate.insert(QStringLiteral("created_at"), QStringLiteral("yesterday"));
        QJsonObject numericId = user;
        numericId.insert(QStringLiteral("id"), 7);
        QTest::newRow("no refresh token") << false << QJsonObject{{QStringLiteral("tokens"), noRefresh}, {QStringLiteral("user"), user}};
        QTest::newRow("tokens not an object") << false << QJsonObject{{QStringLiteral("tokens"), QStringLiteral("a.b.c")}, {QStringLiteral("user"), user}};
        QTest::newRow("no user") << false << QJsonObject{{QStringLiteral("tokens"), tokens}};
        QTest::newRow("user without created_at") << false << QJsonObject{{QStringLiteral("tokens"), tokens}, {QStringLiteral("user"), noDate}};
        QTest::newRow("user with a bad date") << true << QJsonObject{{QStringLiteral("tokens"), tokens}, {QStringLiteral("user"), badDate}};
        QTest::newRow("user id not a text") << true << QJsonObject{{QStringLiteral("tokens"), tokens}, {QStringLiteral("user"), numericId}};
    }
    void aMalformedSignInReplyStoresNothing()
    {
        QFETCH(bool, registration);
        QFETCH(QJsonObject, reply);
        newContainer(m_backend.apiUrl());
        const QString path = registration ? QStringLiteral("/auth/register") : QStringLiteral("/auth/login");
        // The set reply has status 200 and takes the place of the real answer, so the address
        // needs no account and only the body can be at fault.
        m_backend.addFault({{QStringLiteral("path"), path}, {QStringLiteral("status"), 200}, {QStringLiteral("body"), reply}});
        if (registration)
            await(auth().registerAccount(newEmail(), kPassword));
        else
            await(auth().login(newEmail(), kPassword));
        QCOMPARE(state().status(), AuthStatus::Unauthenticated);
        QCOMPARE(state().errorText(), registration ? QStringLiteral("Registration failed") : QStringLiteral("Login failed"));
        // In four of the six rows the tokens are well formed and only the user is bad. Storing the
        // tokens before the user has been read would show up here.
        QVERIFY(!hasStoredTokens());
    }

    // --- logout ---

    void logoutResetsEverythingOfTheAccount()
    {
        const auto tokens = signedIn(newEmail());
        seedPreferences();
        // A stored reply, to be dropped.
        QCOMPARE(await(m_container->read(dioProvider)->get(QStringLiteral("/users/me"))).status, 200);

        // Counts the calls, since the images must be cleared exactly once. The callback refers to
        // this local, so it is unregistered further down, before the function ends.
        int imagesCleared = 0;
        const int imageCache = DecodedImageCache::registerCache([&] { ++imagesCleared; });

        // Features built later tag their providers: stand-ins for a provider and a family, and an
        // untagged one that sign-out leaves alone.
        std::map<QString, int> builds;
        // The body counts its own runs in builds: 1 after the first computation, and 2 once
        // sign-out has invalidated the provider and it is computed again.
        const FutureProvider<int> laterProvider(QStringLiteral("test.laterAccountProvider"), Tag::Account, [&builds](Ref) -> QCoro::Task<int> {
            ++builds[QStringLiteral("provider")];
            co_return 1;
        });
        const FutureFamily<int, QString> laterFamily(QStringLiteral("test.laterAccountFamily"), Tag::Account,
                                                     [&builds](Ref, QString) -> QCoro::Task<int> {
                                                         ++builds[QStringLiteral("family")];
                                                         co_return 1;
                                                     });
        const FutureProvider<int> unboundProvider(QStringLiteral("test.unboundProvider"), [&builds](Ref) -> QCoro::Task<int> {
            ++builds[QStringLiteral("unbound")];
            co_return 1;
        });
        // The subscriptions are held to the end of the test, so the providers stay in use and are
        // computed again after the logout without anyone reading them.
        std::vector<Subscription> subscriptions;
        subscriptions.push_back(m_container->listen(laterProvider, [] {}));
        subscriptions.push_back(m_container->listen(laterFamily(QStringLiteral("title-1")), [] {}));
        subscriptions.push_back(m_container->listen(unboundProvider, [] {}));

        // Every provider that sign-out invalidated by name before carries the tag, once built.
        for (const QString& name : kAccountBoundNames) {
            if (const auto* provider = ProviderBase::find(name))
                QVERIFY2(provider->tags().testFlag(Tag::Account), qPrintable(name));
            else if (const auto* family = FamilyBase::find(name))
                QVERIFY2(family->tags().testFlag(Tag::Account), qPrintable(name));
        }
        // Asked for after the three test providers were made, so the list has to take in tags that
        // did not exist when the notifier was built.
        const QStringList names = AuthNotifier::invalidatedProviders();
        QVERIFY(names.contains(laterProvider.name()));
        QVERIFY(names.contains(laterFamily.name()));
        QVERIFY(!names.contains(unboundProvider.name()));

        // Every tagged provider, and every member made of a tagged family, is computed.
        std::map<const ProviderBase*, uint64_t> generations;
        // Notes the generation of each tagged cell before the logout, by provider. A name belongs
        // to either a single provider or a family, and a family without members adds nothing.
        for (const QString& name : names) {
            std::vector<const ProviderBase*> cells;
            if (const auto* provider = ProviderBase::find(name))
                cells.push_back(provider);
            else if (const auto* family = FamilyBase::find(name))
                cells = family->members();
            for (const ProviderBase* provider : cells) {
                auto c = m_container->cell(*provider);
                // A provider may fail to compute here, and that is let pass: the test needs a
                // generation to compare with, not a value.
                try {
                    c->ensureFresh();
                } catch (...) {
                }
                generations[provider] = c->generation();
            }
        }
        QVERIFY(velto::test::waitForQueuedWork());
        // The starting point for the counts after the logout: without exactly one run each, the 2
        // awaited below would prove nothing.
        for (auto& [name, count] : builds)
            QCOMPARE(count, 1);

        await(auth().logout());

        // The whole state is compared and not just its status, so a user or an error left over
        // from the session would show.
        QCOMPARE(state(), AuthState(AuthStatus::Unauthenticated));
        QVERIFY(!hasStoredTokens());
        verifyPreferencesCleared();
        QCOMPARE(imagesCleared, 1);
        DecodedImageCache::unregisterCache(imageCache);
        // Waited for, because the new computations may finish only after logout() has returned.
        // The untagged provider is checked afterwards and must still stand at 1.
        QVERIFY(waitUntil([&] { return builds[QStringLiteral("provider")] == 2 && builds[QStringLiteral("family")] == 2; }));
        QCOMPARE(builds[QStringLiteral("unbound")], 1);
        for (const auto& [provider, generation] : generations)
            QVERIFY2(m_container->cell(*provider)->generation() > generation, qPrintable(provider->name()));
        // No request for the logout itself, and the stored reply is gone.
        QVERIFY(m_backend.requests(QStringLiteral("/auth/logout-all")).empty());
        // The new container uses the same reply folder but a backend out of reach, so a reply
        // still stored could answer the request. The tokens are put back so that being signed out
        // is not the reason for the failure.
        newContainer(kDeadBackend);
        await(storage().saveTokens(tokens.access, tokens.refresh));
        QVERIFY_THROWS_EXCEPTION(HttpException, await(m_container->read(dioProvider)->get(QStringLiteral("/users/me"))));
    }

    void logoutOfAllDevicesEndsEverySession()
    {
        const auto tokens = signedIn(newEmail());
        await(auth().logoutAllDevices());
        QCOMPARE(state().status(), AuthStatus::Unauthenticated);
        QVERIFY(!hasStoredTokens());
        const auto sent = m_backend.requests(QStringLiteral("/auth/logout-all"));
        QCOMPARE(sent.size(), size_t(1));
        // The request carries the access token, so it has to be sent before the tokens are removed
        // from the store.
        QCOMPARE(sent[0].header(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + tokens.access);
        // The backend forgot the session: its refresh token no longer buys tokens.
        try {
            // Sent directly to the backend with the old refresh token, past the container, whose
            // own copy is already gone. The expected 401 therefore comes from the ended session.
            await(requestTokenRefresh(QUrl(m_backend.apiUrl()), tokens.refresh));
            QFAIL("the old session still renews");
        } catch (const HttpException& e) {
            QCOMPARE(e.status(), 401);
        }
    }

    void logoutOfAllDevicesSignsOutEvenWithoutTheBackend()
    {
        signedIn(newEmail());
        // The second container finds the tokens the first one stored. Since the start asks nothing
        // of the backend, it comes up authenticated even though the address is dead.
        newContainer(kDeadBackend);
        auth();
        QVERIFY(waitUntil([&] { return state().authenticated(); }));
        await(auth().logoutAllDevices());
        QCOMPARE(state().status(), AuthStatus::Unauthenticated);
        QVERIFY(!hasStoredTokens());
    }

    // --- renewal ahead of time ---

    void renewalAheadOfTime_data()
    {
        QTest::addColumn<QString>("payload");  // {exp} is replaced by now + the offset
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("renewed");
        // The limit is 300 seconds and belongs to the renewal: 301 left keeps the token, 300 left
        // renews it. A token whose expiry cannot be read is renewed whatever the offset, as the
        // last four rows show.
        QTest::newRow("301 s ahead") << QStringLiteral(R"({"exp":{exp}})") << 301 << false;
        QTest::newRow("an hour ahead") << QStringLiteral(R"({"exp":{exp}})") << 3600 << false;
        QTest::newRow("exactly 300 s ahead") << QStringLiteral(R"({"exp":{exp}})") << 300 << true;
        QTest::newRow("expired") << QStringLiteral(R"({"exp":{exp}})") << -60 << true;
        QTest::newRow("no exp") << QStringLiteral(R"({"sub":"u"})") << 0 << true;
        QTest::newRow("fractional exp") << QStringLiteral(R"({"exp":{exp}.5})") << 3600 << true;
        QTest::newRow("two parts") << QStringLiteral("two-parts") << 3600 << true;
        QTest::newRow("payload length modulo 4 is 1") << QStringLiteral("mod-one") << 3600 << true;
    }
    void renewalAheadOfTime()
    {
        QFETCH(QString, payload);
        QFETCH(int, offset);
        QFETCH(bool, renewed);
        const auto real = signedIn(newEmail());
        // Set after the sign-in and to a whole second, so that no milliseconds blur the limit:
        // offset 300 gives exp 2000000300, exactly 300 seconds away.
        m_now = QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC);
        const QString exp = QString::number(m_now.toSecsSinceEpoch() + offset);
        // Two payloads are keywords for tokens that the template cannot express. "two-parts"
        // leaves out the signature. "mod-one" cuts the 24-character middle part to 21, which is
        // five groups of four and one character over.
        QString access;
        if (payload == QLatin1String("two-parts"))
            access = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(QByteArray("{\"exp\":" + exp.toLatin1() + "}").toBase64(QByteArray::Base64UrlEncoding));
        else if (payload == QLatin1String("mod-one"))
            access = jwt("{\"exp\":" + exp.toLatin1() + "}").section(QLatin1Char('.'), 0, 0) + QLatin1Char('.') +
                     jwt("{\"exp\":" + exp.toLatin1() + "}").section(QLatin1Char('.'), 1, 1).left(21) + QStringLiteral(".s");
        else
            access = jwt(QString(payload).replace(QStringLiteral("{exp}"), exp).toLatin1());
        // Only the access token is replaced. The refresh token is still the real one, so the
        // backend grants the renewal when it is asked.
        await(m_secrets->write(QStringLiteral("access_token"), access));
        QCOMPARE(state().status(), AuthStatus::Authenticated);

        await(auth().proactivelyRefreshIfNeeded());
        const auto refreshes = m_backend.requests(QStringLiteral("/auth/refresh"));
        QCOMPARE(refreshes.size(), size_t(renewed ? 1 : 0));
        QCOMPARE(state().status(), AuthStatus::Authenticated);
        if (renewed) {
            // The renewal goes out without the old access token and identifies itself by the
            // refresh token in its body.
            QVERIFY(!refreshes[0].headers.contains(QStringLiteral("authorization")));
            QCOMPARE(refreshes[0].json().value(QStringLiteral("refresh_token")).toString(), real.refresh);
            // Both tokens must differ from before: the backend hands out a new refresh token with
            // each renewal, and keeping the old one would lose the session later.
            QVERIFY(await(storage().getAccessToken()) != access);
            QVERIFY(await(storage().getRefreshToken()) != real.refresh);
        } else {
            QCOMPARE(await(storage().getAccessToken()), access);
        }
    }

    // The token used here has no exp, which leads to a renewal in the test above. That no request
    // goes out is therefore due to the state alone.
    void renewalAheadOfTimeOnlyWhileSignedIn()
    {
        signedIn(newEmail());
        await(m_secrets->write(QStringLiteral("access_token"), jwt(R"({"sub":"u"})")));
        // Loading: a login waits for its reply.
        m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/auth/login")}, {QStringLiteral("delay_ms"), 300}});
        // The task is kept and not awaited yet. It runs up to its first wait at once, so the state
        // is already loading on the next line, and the delay of 300 ms holds it there during the
        // renewal call.
        auto login = auth().login(QStringLiteral("nobody@example.com"), kPassword);
        QVERIFY(state().loading());
        await(auth().proactivelyRefreshIfNeeded());
        await(std::move(login));
        // Signed out.
        QCOMPARE(state().status(), AuthStatus::Unauthenticated);
        // Written again because the failed login removed the stored tokens; without it, the
        // missing token could be what holds the renewal back.
        await(m_secrets->write(QStringLiteral("access_token"), jwt(R"({"sub":"u"})")));
        await(auth().proactivelyRefreshIfNeeded());
        QVERIFY(m_backend.requests(QStringLiteral("/auth/refresh")).empty());
    }

    // A refusal, or having nothing to renew with, ends the session. Trouble that may pass, such as
    // 503, 429, a dropped connection or an unusable reply, leaves the user signed in.
    void renewalAheadOfTimeOutcomes_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("refused (revoked session)") << QStringLiteral("revoked") << true;
        QTest::newRow("refused (400)") << QStringLiteral("400") << true;
        QTest::newRow("no refresh token stored") << QStringLiteral("no refresh") << true;
        QTest::newRow("server error (503)") << QStringLiteral("503") << false;
        QTest::newRow("throttled (429)") << QStringLiteral("429") << false;
        QTest::newRow("connection dropped") << QStringLiteral("dropped") << false;
        QTest::newRow("reply without tokens") << QStringLiteral("empty") << false;
    }
    void renewalAheadOfTimeOutcomes()
    {
        QFETCH(QString, situation);
        QFETCH(bool, signedOut);
        const auto real = signedIn(newEmail());
        seedPreferences();
        // Without an exp this token is due for renewal at any time, so the clock needs no setting.
        const QString access = jwt(R"({"sub":"u"})");
        await(m_secrets->write(QStringLiteral("access_token"), access));
        const QJsonObject at{{QStringLiteral("path"), QStringLiteral("/auth/refresh")}};
        // Copies the shared path and adds a single member, so each situation differs from the
        // others in one point only.
        const auto fault = [&](const char* key, const QJsonValue& v) {
            QJsonObject f = at;
            f.insert(QLatin1String(key), v);
            return f;
        };
        // A revoked session is refused by the backend's own logic, the others by a set fault or a
        // missing token. The last branch takes the situation's name as the status: "503" becomes
        // 503.
        if (situation == QLatin1String("revoked"))
            m_backend.revokeSessions();
        else if (situation == QLatin1String("no refresh"))
            await(m_secrets->remove(QStringLiteral("refresh_token")));
        else if (situation == QLatin1String("dropped"))
            m_backend.addFault(fault("drop", true));
        else if (situation == QLatin1String("empty"))
            m_backend.addFault(fault("status", 200));
        else
            m_backend.addFault(fault("status", situation.toInt()));

        await(auth().proactivelyRefreshIfNeeded());
        if (signedOut) {
            QCOMPARE(state(), AuthState(AuthStatus::Unauthenticated));
            QVERIFY(!hasStoredTokens());
            verifyPreferencesCleared();
        } else {
            // Nothing may have changed: a failed renewal that could still succeed later must keep
            // both tokens and the settings.
            QCOMPARE(state().status(), AuthStatus::Authenticated);
            QCOMPARE(await(storage().getAccessToken()), access);
            QCOMPARE(await(storage().getRefreshToken()), real.refresh);
            QCOMPARE(await(storage().getThemeMode()), QStringLiteral("light"));
        }
    }

    // --- a refused renewal on a 401 ---

    void aRefusedRenewalEndsOnTheLoginPage()
    {
        signedIn(newEmail());
        seedPreferences();
        auto router = m_container->read(routerProvider);
        // Waits for the page of a signed-in user first, so that the login page seen later is the
        // result of the refusal and not the place where the router began.
        QVERIFY(waitUntil([&] { return router->path() == QLatin1String("/profiles"); }));

        // This moves the backend's clock and not m_now. The application still takes its token for
        // good and learns otherwise only from the 401.
        m_backend.advanceClock(901);  // the access token ran out
        m_backend.revokeSessions();   // and the backend refuses to renew it
        // The request that met the 401 still fails for its caller; the sign-out comes on top of
        // that and does not replace the exception.
        QVERIFY_THROWS_EXCEPTION(HttpException, await(m_container->read(dioProvider)->get(QStringLiteral("/users/me"))));
        // The test calls neither logout() nor the router, so the change of page has to follow from
        // the refused renewal by itself.
        QVERIFY(waitUntil([&] { return router->path() == QLatin1String("/login"); }));
        QCOMPARE(state(), AuthState(AuthStatus::Unauthenticated));
        QVERIFY(!hasStoredTokens());
        verifyPreferencesCleared();
    }
};

VELTO_CORE_TEST_MAIN(TestAuthNotifier)
#include "tst_auth_notifier.moc"
