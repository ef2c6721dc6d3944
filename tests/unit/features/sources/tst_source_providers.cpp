// The sources of a profile and of the account against the stand-in backend: the exact create and
// update bodies (credentials and interval), what the stand-in stores from them, link and unlink,
// the credential read kept out of the response cache, the statistics, the derived providers and
// what they show while the list reloads, and the provider account of an Xtream source.
#include "base/JsonReader.h"
#include "features/profiles/AccountSources.h"
#include "features/profiles/ProfileProviders.h"
#include "features/sources/SourceProviders.h"
#include "support/AccountFixture.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::failureOf;
using velto::test::modelIds;

namespace {

const QString kPlaylist = QStringLiteral("http://m3u.example/list.m3u");
// The address carries a user name and a password of its own, but the tables show that the type of
// a source does not follow from it: without separate credentials it is stored as "m3u".
const QString kXtreamUrl = QStringLiteral("http://iptv.example:8080/get.php?username=u&password=p&type=m3u_plus");

// JSON text written with single quotes (moc cannot read raw strings that hold "//").
QByteArray js(const char* text)
{
    // Each apostrophe becomes a double quote, so no value in these tables can contain one.
    return QByteArray(text).replace('\'', '"');
}

// Tells null from empty: QString() in a table means that the argument is not given, whereas ""
// would be passed on as an empty value.
std::optional<QString> given(const QString& text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

// Only a negative number means "not given". 0 has to pass through as a real value, because an
// update uses it to clear the period.
std::optional<int> days(int value)
{
    return value < 0 ? std::nullopt : std::optional<int>(value);
}

// Returns the status of the HttpException that the call throws, or 0, which is no HTTP status,
// when it succeeds. Exceptions of other types are not caught and reach the test.
int statusOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const HttpException& e) {
        return e.status();
    }
    return 0;
}

}  // namespace

// One fixture serves all the tests. The backend is started once in initTestCase, while init and
// cleanup set up and tear down the rest around each test and each table row, which expect to begin
// with a profile that has no sources.
class TestSourceProviders : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;

    Container& c() { return m_fx.container(); }
    // Fetched anew on each call, because the actions belong to the profile selected at that
    // moment; a copy kept in a variable stays with its own.
    SourceActions actions() { return await(c().future(sourceActionsProvider)); }
    // Uses the fixture's own profile, not the selected one. The tests that switch profiles
    // therefore write their paths out.
    QString sourcesPath(const QString& rest = {}) const { return QStringLiteral("/profiles/%1/sources%2").arg(m_fx.profile, rest); }

    // The body of the last request to a path, as the stand-in received it.
    QByteArray lastBody(const QString& path, const QString& method)
    {
        // Later matches overwrite earlier ones, so the last one remains. The method has to be
        // compared because listing and creating share a path. Without a match the body stays
        // empty, and the comparison in the test fails.
        QByteArray body;
        for (const auto& r : m_fx.backend.requests(path))
            if (r.method == method)
                body = r.body;
        return body;
    }

    // The braces take interval, host, password, user name, in this order. The password comes
    // before the user name, and since both are texts, a swap would compile and only show up in the
    // stored values.
    Source createXtream(const QString& name, std::optional<int> interval = std::nullopt)
    {
        return await(actions().create(name, kXtreamUrl,
                                      {interval, QStringLiteral("http://iptv.example:8080"), QStringLiteral("p"), QStringLiteral("u")}));
    }

private slots:
    // A failure here makes QTest skip the test functions, instead of letting each one fail against
    // a backend that is not running.
    void initTestCase() { QVERIFY(m_fx.backend.start()); }

    void init()
    {
        QVERIFY(m_fx.setUp());
        // The profile id is part of the request paths; an empty one would ask for
        // "/profiles//sources".
        QVERIFY(!m_fx.profile.isEmpty());
    }
    void cleanup()
    {
        m_fx.tearDown();
    }

    void createSendsItsBodyAsListed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("interval");  // -1: not given
        QTest::addColumn<QString>("host");  // null: not given
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sourceType");
        QTest::addColumn<QVariant>("storedInterval");

        // A create leaves out what was not given: no empty credentials and no is_active, unlike
        // the update further down.
        QTest::newRow("playlist without an interval")
            << kPlaylist << -1 << QString() << QString() << QString()
            << js("{'name':'Den','url':'http://m3u.example/list.m3u'}") << "m3u" << QVariant();
        QTest::newRow("playlist with an interval")
            << kPlaylist << 3 << QString() << QString() << QString()
            << js("{'name':'Den','url':'http://m3u.example/list.m3u','auto_sync_every_days':3}") << "m3u" << QVariant(3);
        // The body is compared byte for byte, so the order is fixed too: on a create the interval
        // stands before the credentials, on an update after them.
        QTest::newRow("xtream account")
            << kXtreamUrl << 7 << "http://iptv.example:8080" << "u" << "p"
            << js("{'name':'Den','url':'http://iptv.example:8080/get.php?username=u&password=p&type=m3u_plus',"
                  "'auto_sync_every_days':7,'xtream_host':'http://iptv.example:8080','xtream_username':'u','xtream_password':'p'}")
            << "xtream" << QVariant(7);
        // The credentials go together or not at all. The host and the user name are dropped with
        // the missing password, and the source is stored as a playlist even though its address is
        // of the Xtream kind.
        QTest::newRow("host and user name without a password send no credentials")
            << kXtreamUrl << -1 << "http://iptv.example:8080" << "u" << QString()
            << js("{'name':'Den','url':'http://iptv.example:8080/get.php?username=u&password=p&type=m3u_plus'}") << "m3u"
            << QVariant();
    }
    void createSendsItsBodyAsListed()
    {
        QFETCH(QString, url);
        QFETCH(int, interval);
        QFETCH(QString, host);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QByteArray, body);
        QFETCH(QString, sourceType);
        QFETCH(QVariant, storedInterval);

        // Same order in the braces as in createXtream, password before user name, although the
        // table lists the user name first.
        const Source created = await(actions().create(QStringLiteral("Den"), url, {days(interval), given(host), given(password), given(username)}));
        QCOMPARE(lastBody(sourcesPath(), QStringLiteral("POST")), body);
        QCOMPARE(created.name(), QStringLiteral("Den"));
        QCOMPARE(created.sourceType(), sourceType);
        // A missing period becomes an invalid QVariant and a present one an int, the same forms
        // that the table uses, so one comparison covers both.
        QCOMPARE(created.autoSyncEveryDays() ? QVariant(int(*created.autoSyncEveryDays())) : QVariant(), storedInterval);
        // The profile's list holds it; the reply never carries a password.
        const SourceList listed = await(c().future(sourcesProvider));
        QCOMPARE(modelIds(listed), QStringList{created.id()});
        QVERIFY(!listed.first().xtreamPassword());
    }

    void updateSendsEveryCredentialMember_data()
    {
        QTest::addColumn<QString>("host");  // null: not given
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("interval");  // -1: not given
        QTest::addColumn<bool>("active");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sourceType");
        QTest::addColumn<QVariant>("storedInterval");
        QTest::addColumn<QString>("storedHost");

        // Here absent credentials are sent as empty texts, which clears the stored ones and turns
        // the source into a playlist. An absent interval is left out of the body, so the 5 from
        // the creation stays.
        QTest::newRow("without credentials nor an interval: a playlist, the period kept")
            << QString() << QString() << QString() << -1 << true
            << js("{'name':'Den','url':'http://m3u.example/list.m3u','is_active':true,"
                  "'xtream_host':'','xtream_username':'','xtream_password':''}")
            << "m3u" << QVariant(5) << "";
        // The address is that of a playlist, and still the type is "xtream": the credentials
        // decide. The & in the password needs no encoding, since it travels in JSON and not in an
        // address.
        QTest::newRow("new credentials and interval")
            << "http://other.example" << "v" << "p&w" << 14 << true
            << js("{'name':'Den','url':'http://m3u.example/list.m3u','is_active':true,"
                  "'xtream_host':'http://other.example','xtream_username':'v','xtream_password':'p&w','auto_sync_every_days':14}")
            << "xtream" << QVariant(14) << "http://other.example";
        // Leaving the interval out and sending 0 differ: the first keeps the stored period, the
        // second removes it, so nothing is left of the 5.
        QTest::newRow("interval 0 is no period; switched off")
            << "http://iptv.example:8080" << "u" << "p" << 0 << false
            << js("{'name':'Den','url':'http://m3u.example/list.m3u','is_active':false,"
                  "'xtream_host':'http://iptv.example:8080','xtream_username':'u','xtream_password':'p','auto_sync_every_days':0}")
            << "xtream" << QVariant() << "http://iptv.example:8080";
    }
    void updateSendsEveryCredentialMember()
    {
        QFETCH(QString, host);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(int, interval);
        QFETCH(bool, active);
        QFETCH(QByteArray, body);
        QFETCH(QString, sourceType);
        QFETCH(QVariant, storedInterval);
        QFETCH(QString, storedHost);

        // Begins as an Xtream source with a period of 5, so each row can tell a value that was
        // kept from one that was replaced or cleared.
        const Source original = createXtream(QStringLiteral("Old"), 5);
        // The update takes the credentials as separate arguments, again host, password, user name;
        // only the interval is in braces.
        const Source updated = await(actions().update(original.id(), QStringLiteral("Den"), kPlaylist, active, given(host), given(password),
                                                      given(username), {days(interval)}));
        QCOMPARE(lastBody(sourcesPath(QLatin1Char('/') + original.id()), QStringLiteral("PUT")), body);
        QCOMPARE(updated.id(), original.id());
        QCOMPARE(updated.name(), QStringLiteral("Den"));
        QCOMPARE(updated.isActive(), active);
        QCOMPARE(updated.sourceType(), sourceType);
        QCOMPARE(updated.autoSyncEveryDays() ? QVariant(int(*updated.autoSyncEveryDays())) : QVariant(), storedInterval);

        // What the credential read gives back now (a cleared password reads as the empty text).
        const XtreamCredentials stored = await(actions().getXtreamCredentials(original.id()));
        QCOMPARE(stored.host(), storedHost);
        QCOMPARE(stored.password(), password.isNull() ? QString() : password);
    }

    void linkAndUnlinkMoveASourceBetweenProfiles()
    {
        const Source shared = createXtream(QStringLiteral("Shared"));
        // This profile is made directly at the backend, behind the container's back. The profile
        // list has to be invalidated before the new id is selected, or it would still be the one
        // without Kids.
        const QString kids = m_fx.backend.createProfile(m_fx.tokens.access, QStringLiteral("Kids"));
        c().invalidate(profilesProvider);
        c().notifier(selectedProfileIdProvider).select(kids);
        // Taken only after the selection, so that these actions are bound to the new profile; the
        // next line checks it.
        const SourceActions forKids = actions();
        QCOMPARE(forKids.profileId(), kids);
        // The shared source exists, but in the other profile: the list follows the selection.
        QVERIFY(await(c().future(sourcesProvider)).isEmpty());

        // Forgets the requests made so far, so that the count of one below belongs to the link
        // alone.
        m_fx.backend.clearRequests();
        await(forKids.link(shared.id()));
        const auto linkRequests = m_fx.backend.requests(QStringLiteral("/profiles/%1/sources/%2/link").arg(kids, shared.id()));
        QCOMPARE(linkRequests.size(), size_t(1));
        QCOMPARE(linkRequests.front().method, QStringLiteral("POST"));
        QVERIFY(linkRequests.front().body.isEmpty());
        // The list was read as empty above and would still be answered that way without this.
        c().invalidate(sourcesProvider);
        const SourceList linked = await(c().future(sourcesProvider));
        QCOMPARE(modelIds(linked), QStringList{shared.id()});
        // The count covers both profiles. It is the number that decides whether a removal is
        // worded for the profile or for the account.
        QCOMPARE(linked.first().profileCount(), 2);

        await(forKids.unlink(shared.id()));
        // The DELETE goes to the path below the profile, so it removes the link and not the source
        // itself; the account list below still holds it.
        QCOMPARE(m_fx.backend.requests(QStringLiteral("/profiles/%1/sources/%2").arg(kids, shared.id())).back().method, QStringLiteral("DELETE"));
        c().invalidate(sourcesProvider);
        QVERIFY(await(c().future(sourcesProvider)).isEmpty());
        // Still the account's, and still the first profile's.
        QCOMPARE(modelIds(await(c().future(userSourcesProvider))), QStringList{shared.id()});
        // A second unlink finds no link any more and ends in 404, although the source still
        // exists.
        QCOMPARE(statusOf([&] { await(forKids.unlink(shared.id())); }), 404);
    }

    void credentialsAreNeverAnsweredFromTheCache()
    {
        const Source source = createXtream(QStringLiteral("Den"));
        // This read succeeds before the fault is set, so a cached answer would exist by then if
        // credentials were stored at all.
        const XtreamCredentials read = await(actions().getXtreamCredentials(source.id()));
        QCOMPARE(read.host(), QStringLiteral("http://iptv.example:8080"));
        QCOMPARE(read.username(), QStringLiteral("u"));
        QCOMPARE(read.password(), QStringLiteral("p"));
        // Fills the response cache with the statistics, for the comparison below.
        QCOMPARE(await(c().future(sourceStatsProvider(source.id()))).total(), 0);

        // The backend fails both: the statistics come from the cache, the credentials do not.
        m_fx.backend.addFault({{"path", sourcesPath(QStringLiteral("/%1/*").arg(source.id()))}, {"status", 503}});
        QCOMPARE(statusOf([&] { await(actions().getXtreamCredentials(source.id())); }), 503);
        // Without this the provider would answer with the value it already holds, and no request
        // would be made.
        c().invalidate(sourceStatsProvider);
        QCOMPARE(await(c().future(sourceStatsProvider(source.id()))).total(), 0);
        // Shows that the backend was really asked and did fail, so the 0 above can only be the
        // cached answer.
        QCOMPARE(m_fx.backend.requests(sourcesPath(QStringLiteral("/%1/stats").arg(source.id()))).back().status, 503);
    }

    void statisticsCountTheSourceTitles()
    {
        const Source source = createXtream(QStringLiteral("Den"));
        const auto item = [](const QString& name) { return QJsonObject{{"name", name}}; };
        // Two films, one series and three live titles: different numbers, so a mix-up of the kinds
        // would show, and 2 + 1 + 3 gives the total of 6.
        m_fx.backend.seedCatalogue(
            {{"source_id", source.id()},
             {"categories", QJsonArray{QJsonObject{{"type", "movie"}, {"name", "Films"}, {"items", QJsonArray{item("A"), item("B")}}},
                                       QJsonObject{{"type", "series"}, {"name", "Shows"}, {"items", QJsonArray{item("C")}}},
                                       QJsonObject{{"type", "live"}, {"name", "News"}, {"items", QJsonArray{item("D"), item("E"), item("F")}}}}}});
        const SourceStats stats = await(c().future(sourceStatsProvider(source.id())));
        QCOMPARE(stats.total(), 6);
        QCOMPARE(stats.movies(), 2);
        QCOMPARE(stats.series(), 1);
        QCOMPARE(stats.live(), 3);
        // Someone else's or an unknown source is not found.
        QCOMPARE(statusOf([&] { await(c().future(sourceStatsProvider(QStringLiteral("nope")))); }), 404);
    }

    void records_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("read");  // the record's values, or "fails"
        // The values read are in the order total, movies, series, live. A count that is missing
        // reads as 0.
        QTest::newRow("stats without live") << js("{'total':3,'movies':2,'series':1}") << "3 2 1 0";
        // A null counts like a missing value. The total is taken from its own member and not added
        // up, so it is 0 beside 4 movies.
        QTest::newRow("stats with nulls") << js("{'total':null,'movies':4}") << "0 4 0 0";
        // Lenient about absence, strict about type: a number written as text is refused, not
        // converted.
        QTest::newRow("stats with a text") << js("{'total':'3'}") << "fails";
        QTest::newRow("credentials with a null password")
            << js("{'xtream_host':'h','xtream_username':'u','xtream_password':null}") << "h|u|";
        // Three empty texts with their separators: missing credentials are no error.
        QTest::newRow("credentials missing") << js("{}") << "||";
        QTest::newRow("credentials with a number") << js("{'xtream_host':'h','xtream_username':5}") << "fails";
    }
    void records()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, read);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        QString got;
        try {
            // The name of the row chooses the record. A new row for the statistics has to begin
            // with "stats", or its JSON would be read as credentials.
            if (QTest::currentDataTag() && QByteArray(QTest::currentDataTag()).startsWith("stats")) {
                const SourceStats s = SourceStats::fromJson(object);
                got = QStringLiteral("%1 %2 %3 %4").arg(s.total()).arg(s.movies()).arg(s.series()).arg(s.live());
            } else {
                const XtreamCredentials x = XtreamCredentials::fromJson(object);
                got = x.host() + QLatin1Char('|') + x.username() + QLatin1Char('|') + x.password();
            }
        } catch (const FormatError&) {
            // Only the reader's own error turns into "fails"; another exception would leave the
            // test.
            got = QStringLiteral("fails");
        }
        QCOMPARE(got, read);
    }

    void theListsAndWhatIsDerivedFromThem()
    {
        QCOMPARE(await(c().future(hasSourcesProvider)), false);
        QVERIFY(await(c().future(sourcesProvider)).isEmpty());
        // The map is read directly, without a future: it is derived from the list that the line
        // above has loaded.
        QVERIFY(c().read(sourceNameMapProvider).isEmpty());

        const Source first = createXtream(QStringLiteral("First"));
        const Source second = await(actions().create(QStringLiteral("Second"), kPlaylist));
        QCOMPARE(await(c().future(userSourcesProvider)).size(), 2);
        // Its answer from the beginning of the test, false, would otherwise still stand.
        c().invalidate(hasSourcesProvider);
        QCOMPARE(await(c().future(hasSourcesProvider)), true);
        c().invalidate(sourcesProvider);
        await(c().future(sourcesProvider));
        // The list is loaded before this read, since the answer is derived from what it holds.
        QCOMPARE(c().read(hasMultipleSourcesProvider), true);

        // One switched off: still named, no longer several.
        await(actions().update(second.id(), QStringLiteral("Second"), kPlaylist, false, {}, {}, {}));
        c().invalidate(sourcesProvider);
        await(c().future(sourcesProvider));
        const SourceNameMap names = c().read(sourceNameMapProvider);
        QCOMPARE(names.value(first.id()), QStringLiteral("First"));
        QCOMPARE(names.value(second.id()), QStringLiteral("Second"));
        // Only active sources count here, so one of two is not several. The name map above keeps
        // both, so titles of the inactive one can still be labelled.
        QCOMPARE(c().read(hasMultipleSourcesProvider), false);

        // The account's list holds the sources of every profile.
        const QString other = m_fx.backend.createProfile(m_fx.tokens.access, QStringLiteral("Other"));
        // Posted straight to the backend, so the container does not learn of it: the account list
        // keeps its two entries until it is invalidated.
        m_fx.backend.call("POST", QStringLiteral("/profiles/%1/sources").arg(other), m_fx.tokens.access, {{"name", "Theirs"}, {"url", kPlaylist}});
        QCOMPARE(await(c().future(userSourcesProvider)).size(), 2);  // kept until invalidated
        c().invalidate(userSourcesProvider);
        QCOMPARE(await(c().future(userSourcesProvider)).size(), 3);
    }

    void whileReloadingTheDerivedProvidersKeepThePreviousList()
    {
        const Source a = createXtream(QStringLiteral("A"));
        const Source b = createXtream(QStringLiteral("B"));
        await(c().future(sourcesProvider));
        // The callback has nothing to do. Listening makes the name map a provider that is being
        // watched during the reload, not one that is merely read now and then.
        auto watching = c().listen(sourceNameMapProvider, [] {});
        QCOMPARE(c().read(sourceNameMapProvider).size(), 2);

        // Holds back the next listing for 300 ms, long enough to look at the derived values while
        // it is under way. With "times" at 1 the later requests are answered normally.
        m_fx.backend.addFault({{"method", "GET"}, {"path", sourcesPath()}, {"delay_ms", 300}, {"times", 1}});
        c().invalidate(sourcesProvider);
        // Makes sure the two reads below really happen during the reload; nothing in between runs
        // the event loop that could finish it.
        QVERIFY(c().read(sourcesProvider).isLoading());
        QCOMPARE(c().read(sourceNameMapProvider).size(), 2);
        QCOMPARE(c().read(hasMultipleSourcesProvider), true);
        await(c().future(sourcesProvider));

        // A failed load (one the cache does not cover) shows nothing.
        m_fx.backend.addFault({{"method", "GET"}, {"path", sourcesPath()}, {"status", 400}});
        c().invalidate(sourcesProvider);
        QCOMPARE(statusOf([&] { await(c().future(sourcesProvider)); }), 400);
        // A failure differs from a reload: the previous list is not kept, so the map is empty and
        // there are not several sources.
        QVERIFY(c().read(sourceNameMapProvider).isEmpty());
        QCOMPARE(c().read(hasMultipleSourcesProvider), false);
        Q_UNUSED(a);
        Q_UNUSED(b);
    }

    void aMalformedListFailsTheProvider()
    {
        // The reply has status 200 and valid JSON, but its one entry lacks user_id. The entry is
        // not skipped: the whole list fails, and the error names the missing member.
        m_fx.backend.addFault({{"method", "GET"}, {"path", sourcesPath()}, {"status", 200},
                               {"body", QJsonObject{{"sources", QJsonArray{QJsonObject{{"id", "s"}, {"name", "no user"}}}}}}});
        QVERIFY(failureOf([&] { await(c().future(sourcesProvider)); }).contains(QLatin1String("user_id")));
        // Removes the first fault, so that the second part is not influenced by it.
        m_fx.backend.clearFaults();
        // Here "sources" is a number instead of a list. The question whether there are any sources
        // must then fail too, and not answer false. Its path is that of the account, not of a
        // profile.
        m_fx.backend.addFault({{"method", "GET"}, {"path", "/users/me/sources"}, {"status", 200}, {"body", QJsonObject{{"sources", 3}}}});
        QVERIFY(!failureOf([&] { await(c().future(hasSourcesProvider)); }).isEmpty());
    }

    void theProviderAccountOfAnXtreamSource()
    {
        velto::test::StandinProvider provider;
        QVERIFY(provider.start());
        const Source good = await(actions().create(QStringLiteral("Good"), kXtreamUrl,
                                                   {std::nullopt, provider.url(), QStringLiteral("pass"), QStringLiteral("user")}));
        const XtreamAccountInfo info = await(c().future(xtreamAccountInfoProvider(good.id())));
        QVERIFY(info.isActive());

        // Only the password differs from the good source. Creating it succeeds, since the
        // credentials are not tried at that point; the error appears when the account is read.
        const Source bad = await(actions().create(QStringLiteral("Bad"), kXtreamUrl,
                                                  {std::nullopt, provider.url(), QStringLiteral("wrong"), QStringLiteral("user")}));
        // The exact sentence is compared, because the message is meant to be read by the user and
        // not just any failure will do.
        QCOMPARE(failureOf([&] { await(c().future(xtreamAccountInfoProvider(bad.id()))); }),
                 QStringLiteral("Authentication failed. Check your username and password."));
    }
};

VELTO_CORE_TEST_MAIN(TestSourceProviders)
#include "tst_source_providers.moc"
