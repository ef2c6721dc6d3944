// The profile in use: the resolution rules, and the providers against a scripted backend (the
// list's failures, the reply's order, what recomputes the profile and what does not).
#include "features/profiles/ProfileProviders.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/StandinBackend.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>

using namespace velto;
using velto::test::await;
using velto::test::TestHttpServer;
using velto::test::memoryStorage;

namespace {

// Tests how the profile in use is found, first by calling resolveCurrentProfile on a table, then
// through a Container whose backend address and token storage are overridden. The scripted tests
// set the reply with serve() and the HTTP handler sends it for the next request. A loaded list is
// kept until it is invalidated, so the order is serve, invalidate, then await. The last test talks
// to StandinBackend instead, with a real account and PIN.
Profile profile(const QString& id, bool pin = false)
{
    // The id doubles as the name. created_at has to be there, because a profile without it does
    // not read.
    return Profile::fromJson(QJsonObject{{"id", id}, {"name", id}, {"has_pin", pin}, {"created_at", "2025-01-01T00:00:00Z"}});
}

// Gives the message of whatever exception run throws, or an empty string if it returns, so a
// non-empty result means that run failed.
QString messageOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

}  // namespace

// The server and its reply live as long as the class, while init replaces the storage before each
// test. m_mutex guards m_reply, which the test writes and the server's threads read.
class TestProfileProviders : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    QTemporaryDir m_dir;
    std::shared_ptr<TokenStorage> m_storage;
    std::mutex m_mutex;
    std::string m_reply;

    // Sets the reply for later requests. It reaches no provider by itself: a list already loaded
    // stays until profilesProvider is invalidated.
    void serve(const QByteArray& json)
    {
        std::lock_guard lock(m_mutex);
        m_reply = json.toStdString();
    }
    // Built at each call, because m_storage changes with each test. The address ends in /api,
    // which together with the client's own /profiles gives the path the handler is registered for.
    std::vector<Override> overrides()
    {
        return {Override::value(backendUrlProvider, QUrl(m_server.url(QStringLiteral("/api")))), Override::value(tokenStorageProvider, m_storage)};
    }

private slots:
    void initTestCase()
    {
        // The reply is read when a request comes in, not when the handler is registered, so
        // serve() works while the server is running.
        m_server.server().Get("/api/profiles", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            res.set_content(m_reply, "application/json");
        });
        m_server.start();
    }
    void init()
    {
        // The file is named after the test function, so a default profile saved by one function is
        // not found by another.
        const QString file = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        m_storage = memoryStorage(file);
    }

    // An empty "selected" or "stored" means that nothing was chosen; resolution() turns it into
    // std::nullopt.
    void resolution_data()
    {
        QTest::addColumn<ProfileList>("profiles");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("result");  // an id, or the failure's message
        const auto a = profile("a"), b = profile("b"), locked = profile("locked", true);
        // An empty list has a failure of its own, and it comes before any look at the selection or
        // the stored default.
        QTest::newRow("empty, whatever is chosen") << ProfileList{} << "a" << "b" << "No profile available";
        QTest::newRow("one without PIN") << ProfileList{a} << "" << "" << "a";
        // A lone profile is taken without being chosen only if it has no PIN.
        QTest::newRow("one with PIN") << ProfileList{locked} << "" << "" << "No profile selected";
        QTest::newRow("stored default names the second") << ProfileList{a, b} << "" << "b" << "b";
        QTest::newRow("selection wins over the stored default") << ProfileList{a, b} << "a" << "b" << "a";
        // The selection "a" is no longer in the list, so it is passed over instead of failing, and
        // the rule for a lone profile gives "b".
        QTest::newRow("deleted selection, one left") << ProfileList{b} << "a" << "" << "b";
        QTest::newRow("two, nothing chosen") << ProfileList{a, b} << "" << "" << "No profile selected";
        // The list has two profiles on purpose: with one, the rule for a lone profile would hide
        // that "zz" was skipped.
        QTest::newRow("unknown stored default skipped") << ProfileList{a, b} << "" << "zz" << "No profile selected";
        // A stored default with a PIN waits for its PIN: only its selection opens it.
        QTest::newRow("locked stored default skipped") << ProfileList{a, locked} << "" << "locked" << "No profile selected";
        // Neither the stored default nor being the only profile gets past the PIN.
        QTest::newRow("locked stored default, alone") << ProfileList{locked} << "" << "locked" << "No profile selected";
        QTest::newRow("locked stored default once selected") << ProfileList{a, locked} << "locked" << "locked" << "locked";
    }
    // got receives either the id or the failure's message, so one column covers both outcomes. An
    // exception other than StateError is not caught here and fails the test.
    void resolution()
    {
        QFETCH(ProfileList, profiles);
        QFETCH(QString, selected);
        QFETCH(QString, stored);
        QFETCH(QString, result);
        const auto opt = [](const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        QString got;
        try {
            got = resolveCurrentProfile(profiles, opt(selected), opt(stored)).id();
        } catch (const StateError& e) {
            got = e.message();
        }
        QCOMPARE(got, result);
    }

    void theListKeepsTheReplyOrderAndFailsWhole()
    {
        // The sort orders, 5 before 1, contradict the order of the reply, so a list that was
        // sorted would begin with "a".
        serve(R"({"profiles":[{"id":"z","name":"Z","sort_order":5,"created_at":"2025-01-01T00:00:00Z"},
                              {"id":"a","name":"A","sort_order":1,"created_at":"2025-01-01T00:00:00Z"}]})");
        Container c(overrides());
        const auto list = await(c.future(profilesProvider));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].id(), QStringLiteral("z"));

        // Only the second profile lacks created_at, yet the load fails as a whole instead of
        // giving a list with just "a".
        serve(R"({"profiles":[{"id":"a","name":"A","created_at":"2025-01-01T00:00:00Z"},{"id":"b","name":"B"}]})");
        // Without this the provider would hand out the list it already holds, and the new reply
        // would not be asked for.
        c.invalidate(profilesProvider);
        QVERIFY(messageOf([&] { await(c.future(profilesProvider)); }).contains(QLatin1String("created_at")));
        serve(R"({"items":[]})");
        c.invalidate(profilesProvider);
        QVERIFY(!messageOf([&] { await(c.future(profilesProvider)); }).isEmpty());
        // The profile in use carries the list's failure.
        QVERIFY(!messageOf([&] { await(c.future(currentProfileProvider)); }).isEmpty());
    }

    void whatRecomputesTheProfileInUse()
    {
        serve(R"({"profiles":[{"id":"a","name":"A","created_at":"2025-01-01T00:00:00Z"},
                              {"id":"b","name":"B","created_at":"2025-01-01T00:00:00Z"}]})");
        // Saved before the first computation, which reads it: with two profiles and no selection,
        // nothing else could give "a".
        await(m_storage->saveDefaultProfile(QStringLiteral("a")));
        Container c(overrides());
        QCOMPARE(await(c.future(currentProfileProvider)).id(), QStringLiteral("a"));

        c.notifier(selectedProfileIdProvider).select(QStringLiteral("b"));
        QCOMPARE(await(c.future(currentProfileProvider)).id(), QStringLiteral("b"));

        // Changing the stored default alone recomputes nothing...
        c.notifier(selectedProfileIdProvider).select(QStringLiteral("gone"));
        // "gone" is in no list, so the result now rests on the stored default. That makes the next
        // step telling: a recomputation would show the new default.
        QCOMPARE(await(c.future(currentProfileProvider)).id(), QStringLiteral("a"));
        await(m_storage->saveDefaultProfile(QStringLiteral("b")));
        QCOMPARE(await(c.future(currentProfileProvider)).id(), QStringLiteral("a"));
        // ...until the list is reloaded.
        c.invalidate(profilesProvider);
        // The selection is still "gone", so "b" can only come from the default saved above, read
        // again because the list was reloaded.
        QCOMPARE(await(c.future(currentProfileProvider)).id(), QStringLiteral("b"));

        // Invalidating the selection (sign-out) forgets it.
        c.notifier(selectedProfileIdProvider).select(QStringLiteral("a"));
        // Selects the profile that is not the default, so that forgetting the selection shows as a
        // change back to "b".
        QCOMPARE(await(c.future(currentProfileProvider)).id(), QStringLiteral("a"));
        c.invalidate(selectedProfileIdProvider);
        QCOMPARE(c.read(selectedProfileIdProvider), std::nullopt);
        QCOMPARE(await(c.future(currentProfileProvider)).id(), QStringLiteral("b"));
    }

    // Another profile chosen: the profile in use, and what is computed from it, keep nothing of
    // the one before while they recompute; the same one chosen again, or a reloaded list, keeps
    // it on show.
    void anotherSelectionKeepsNothingOfTheOneBefore()
    {
        serve(R"({"profiles":[{"id":"a","name":"A","created_at":"2025-01-01T00:00:00Z"},
                              {"id":"b","name":"B","created_at":"2025-01-01T00:00:00Z"}]})");
        Container c(overrides());
        c.notifier(selectedProfileIdProvider).select(QStringLiteral("a"));
        QCOMPARE(await(c.future(currentProfileProvider)).id(), QStringLiteral("a"));

        c.invalidate(profilesProvider);
        // Read without waiting, right after the invalidation, to see the state while the list
        // loads again. If the value had been dropped, the fallback would give the id "none".
        QCOMPARE(c.read(currentProfileProvider).valueOrNone().value_or(profile(QStringLiteral("none"))).id(), QStringLiteral("a"));
        QCOMPARE(await(c.future(currentProfileProvider)).id(), QStringLiteral("a"));
        c.notifier(selectedProfileIdProvider).select(QStringLiteral("a"));
        QCOMPARE(c.read(currentProfileProvider).valueOrNone().value_or(profile(QStringLiteral("none"))).id(), QStringLiteral("a"));
        QCOMPARE(await(c.future(currentProfileProvider)).id(), QStringLiteral("a"));

        // The list is in hand: the new profile resolves at once, and never shows "a" meanwhile.
        c.invalidate(profilesProvider);
        QCOMPARE(c.read(currentProfileProvider).valueOrNone().value_or(profile(QStringLiteral("none"))).id(), QStringLiteral("a"));
        c.notifier(selectedProfileIdProvider).select(QStringLiteral("b"));
        // One snapshot is taken so that both halves of the check look at the same state. It may
        // have no value yet or already be "b"; only "a" is wrong.
        const AsyncValue<Profile> switching = c.read(currentProfileProvider);
        QVERIFY(!switching.hasValue() || switching.value().id() == QLatin1String("b"));
        QCOMPARE(await(c.future(currentProfileProvider)).id(), QStringLiteral("b"));
    }

    void againstTheStandIn()
    {
        velto::test::StandinBackend backend;
        QVERIFY(backend.start());
        const auto tokens = backend.registerUser(QStringLiteral("profiles@example.com"), QStringLiteral("password1"));
        await(m_storage->saveTokens(tokens.access, tokens.refresh));
        // Does not use overrides(), which points at the scripted server; the storage now holds the
        // tokens of the new account.
        Container c({Override::value(backendUrlProvider, QUrl(backend.apiUrl())), Override::value(tokenStorageProvider, m_storage)});
        auto client = c.read(dioProvider);
        // A new account has no profiles, which is a different failure from having some and
        // choosing none.
        QCOMPARE(messageOf([&] { await(c.future(currentProfileProvider)); }), QStringLiteral("No profile available"));

        QJsonObject anna{{"name", "Anna"}, {"avatar_url", "dicebear:lorelei:Felix"}, {"is_kids", false}, {"kids_age", QJsonValue()}, {"pin", "1234"}};
        const auto created = await(client->post(QStringLiteral("/profiles"), anna));
        QCOMPARE(created.json.toObject().value("profile").toObject().value("has_pin").toBool(), true);
        c.invalidate(profilesProvider);
        // One profile with a PIN is never chosen by itself.
        QCOMPARE(messageOf([&] { await(c.future(currentProfileProvider)); }), QStringLiteral("No profile selected"));

        const QString id = created.json.toObject().value("profile").toObject().value("id").toString();
        HttpRequest unlock;
        unlock.method = "POST";
        unlock.path = QStringLiteral("/profiles/%1/unlock").arg(id);
        unlock.json = QJsonObject{{"pin", "0000"}};
        // A wrong PIN is answered with 401, the same status as an expired session, so the client
        // has to hand it on as the request's own failure.
        QCOMPARE(failureOf401(client, unlock), 401);
        // Empties the log, so the check for refreshes below covers only the unlock with the right
        // PIN.
        backend.clearRequests();
        unlock.json = QJsonObject{{"pin", "1234"}};
        QCOMPARE(await(client->fetch(unlock)).status, 200);
        QVERIFY(backend.requests(QStringLiteral("/auth/refresh")).empty());

        // Stored as the default, it is still not the profile in use before its PIN.
        await(m_storage->saveDefaultProfile(id));
        c.invalidate(profilesProvider);
        QCOMPARE(messageOf([&] { await(c.future(currentProfileProvider)); }), QStringLiteral("No profile selected"));

        // Selecting is what opens a profile with a PIN: the unlock and the stored default before
        // it did not change the profile in use.
        c.notifier(selectedProfileIdProvider).select(id);
        QCOMPARE(await(c.future(currentProfileProvider)).name(), QStringLiteral("Anna"));
    }

private:
    // Gives the status of the HttpException, whichever it is, or 0 if the request succeeds. Other
    // exceptions pass through.
    static int failureOf401(const std::shared_ptr<HttpClient>& client, const HttpRequest& request)
    {
        try {
            await(client->fetch(request));
        } catch (const HttpException& e) {
            return e.status();
        }
        return 0;
    }
};

VELTO_CORE_TEST_MAIN(TestProfileProviders)
#include "tst_profile_providers.moc"
