// The Xtream client against the stand-in provider on 127.0.0.1: its address forms, the account
// check, the six lists and their limit, retries and their pauses, cancellation, the shapes it
// tolerates, the replay probes and the replay-form detection, the walk over a listing's text, and
// that no credential reaches a text or a log.
#include "base/JsonReader.h"
#include "Catalogue.h"
#include "net/SyncFailure.h"
#include "net/xtream/CatchupProbe.h"
#include "net/xtream/XtreamClient.h"
#include "support/StandinProvider.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <functional>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::StandinProvider;

namespace {

// Both values hold characters that change a URL when they go in raw: a blank, an at sign, an
// ampersand, a hash, a plus, a slash and a letter outside ASCII. A call that forgets to encode
// them sends another query or path, and the exact comparisons below catch it.
const QString kUser = QStringLiteral("john doe@example.com");
const QString kPassword = QStringLiteral("p&ss w#rd+1/é");
// These sizes go both into the provider's options and into catalogue(), so the expected lists are
// built from the same numbers as the served ones.
constexpr int kMovies = 12;
constexpr int kSeries = 4;
constexpr int kLive = 6;
constexpr int kMalformedEvery = 2;
// Short enough to wait for in a test, long enough to measure: three tries wait 120 ms and then 240
// ms, and the retry test reads both pauses from the provider's log.
constexpr auto kRetryBase = 120ms;

// Runs the operation and returns a copy of the exception, so the caller can compare its fields
// after the catch block has ended. An exception of another type passes through and fails the test.
template <class E, class F>
E failureOf(F&& run)
{
    try {
        run();
    } catch (const E& e) {
        return e;
    }
    // Reached when run() returned normally. It stands after the try block, so the handler above
    // cannot take this error for the expected one, even with a broad E.
    throw std::runtime_error("the operation did not fail as expected");
}

// The user name and password in every form a text could carry them.
QStringList credentialForms()
{
    QStringList forms;
    for (const QString& secret : {kUser, kPassword}) {
        forms << secret << encodeUriComponent(secret) << QString::fromLatin1(QUrl::toPercentEncoding(secret))
              << QString::fromLatin1(QUrl::toPercentEncoding(secret, "@/")) << secret.toHtmlEscaped();
    }
    // Fragments that stay recognisable when a text is cut off or only partly masked, so half a
    // user name or the start of the password counts as a leak too.
    forms << QStringLiteral("john doe") << QStringLiteral("john%20doe") << QStringLiteral("p&ss") << QStringLiteral("p%26ss");
    forms.removeDuplicates();
    return forms;
}

// Plans against the present second. Listings built from a moment read just before are therefore
// judged by an equal or slightly later time, and what was past when the test built it is still
// past here.
CatchupProbePlan planOf(const QJsonArray& listings)
{
    return planCatchupProbes(listings, QDateTime::currentSecsSinceEpoch());
}

// Returns the first text that holds a credential in one of its forms, so a failing check can print
// the offender. A null string means nothing was found; it cannot be confused with a hit, because
// an empty text contains none of the forms.
QString leakIn(const QStringList& texts)
{
    for (const QString& text : texts)
        for (const QString& form : credentialForms())
            if (text.contains(form))
                return text;
    return QString();
}

}  // namespace

// One provider serves all the tests. A test adds rules to make it misbehave, runs a client against
// it, and then reads the provider's request log to see what was really sent and how often. The
// counts hold because init() resets the provider before each test and each data row, so a new test
// must not rely on rules or log entries of an earlier one.
class TestXtreamClient : public QObject {
    Q_OBJECT

    StandinProvider m_provider{StandinProvider::Options{7, kMovies, kSeries, kLive, kMalformedEvery, kUser, kPassword, {}, {}}};

    // Time limits cut down for the tests. They are tied to the delays in the rules: a probe
    // delayed by 1500 ms runs past the 400 ms probe limit, while the same delay on a list stays
    // under the 2000 ms receive limit, which is why the time-out tests lower that limit
    // themselves.
    XtreamClientOptions fastOptions() const
    {
        XtreamClientOptions o;
        o.retryBaseDelay = kRetryBase;
        o.probeTimeout = 400ms;
        o.receiveTimeout = 2000ms;
        return o;
    }
    // Builds a client for the provider's address with the awkward credentials. Without a token
    // nothing can cancel it, and without options it takes the fast ones. Calls such as
    // await(client().authenticate()) work on a temporary, which lives until the whole expression
    // ends and so until await has returned.
    XtreamClient client(std::shared_ptr<CancelToken> token = {}, std::optional<XtreamClientOptions> options = {}) const
    {
        return XtreamClient(m_provider.url(), kUser, kPassword, std::move(token), options.value_or(fastOptions()));
    }
    // Rebuilds the catalogue the provider serves. The seed 7 and the four sizes must match the
    // options given to m_provider; changed in one place alone, the expected lists no longer equal
    // the served ones.
    static standin::Catalogue catalogue()
    {
        standin::CatalogueOptions o;
        o.seed = 7;
        o.movies = kMovies;
        o.series = kSeries;
        o.live = kLive;
        o.malformedEvery = kMalformedEvery;
        return standin::Catalogue(o);
    }
    // Parses the catalogue's own text with Qt, so both sides of a comparison are QJsonArray values
    // and neither key order nor spacing matters.
    static QJsonArray expectedList(standin::Catalogue::Kind kind)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(catalogue().listJson(kind))).array();
    }
    QJsonObject rule(const QString& path, const QString& action = {}) const
    {
        QJsonObject r{{"path", path}};
        if (!action.isNull())
            r.insert("action", action);
        return r;
    }
    // The past listings of a channel that keeps an archive (as the provider sends them).
    QJsonArray listings(qint64 now, std::initializer_list<std::pair<qint64, qint64>> offsets) const
    {
        // Each pair is a start and a stop in seconds relative to now, so {-1800, -600} is a
        // programme of 20 minutes that ended ten minutes ago. The times are written as text, which
        // makes the planner read numbers out of strings; other tests add numeric ones.
        QJsonArray out;
        for (const auto& [from, to] : offsets)
            out.append(QJsonObject{{"start_timestamp", QString::number(now + from)}, {"stop_timestamp", QString::number(now + to)}});
        return out;
    }

private slots:
    // Qt Test calls this once before the first test; when it fails, the tests are not run at all.
    void initTestCase()
    {
        QVERIFY(m_provider.start());
    }

    // Qt Test calls this before each test and before each row of a data-driven one. Without the
    // reset, a rule left by one row would answer the next, and the exact request counts would add
    // up.
    void init()
    {
        m_provider.reset();
    }

    // One row gives the account and the five addresses expected from it. The path replay takes its
    // start as seconds, the script replay as local date and time; the two are separate inputs in
    // the test, so the rows hold in any time zone even though both texts stand in one row.
    void addressForms_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("episode");
        QTest::addColumn<QString>("pathReplay");
        QTest::addColumn<QString>("scriptReplay");
        QTest::addColumn<QString>("playlist");
        QTest::newRow("plain") << "http://h:8080" << "bob" << "pw" << "http://h:8080/player_api.php?username=bob&password=pw"
                               << "http://h:8080/series/bob/pw/77.mkv" << "http://h:8080/timeshift/bob/pw/45/1741377900/12.ts"
                               << "http://h:8080/streaming/timeshift.php?username=bob&password=pw&stream=12&start=2025-03-07%3A21-05&duration=45"
                               << "http://h:8080/get.php?username=bob&password=pw&type=m3u_plus";
        // The slash at the end of the host is removed before /player_api.php is added, so the
        // address does not get two.
        QTest::newRow("one trailing slash dropped") << "http://h/" << "bob" << "pw" << "http://h/player_api.php?username=bob&password=pw"
                                                    << "http://h/series/bob/pw/77.mkv" << "http://h/timeshift/bob/pw/45/1741377900/12.ts"
                                                    << "http://h/streaming/timeshift.php?username=bob&password=pw&stream=12&start=2025-03-07%3A21-05&duration=45"
                                                    << "http://h/get.php?username=bob&password=pw&type=m3u_plus";
        QTest::newRow("two trailing slashes keep one") << "http://h//" << "bob" << "pw" << "http://h//player_api.php?username=bob&password=pw"
                                                       << "http://h//series/bob/pw/77.mkv" << "http://h//timeshift/bob/pw/45/1741377900/12.ts"
                                                       << "http://h//streaming/timeshift.php?username=bob&password=pw&stream=12&start=2025-03-07%3A21-05&duration=45"
                                                       << "http://h//get.php?username=bob&password=pw&type=m3u_plus";
        // The marks ! * ' ( ) and ~ stay as they are, while =, +, #, & and @ are encoded and é
        // becomes its two UTF-8 bytes, %C3%A9. A general percent-encoder such as
        // QUrl::toPercentEncoding would also encode the first five and give another address.
        QTest::newRow("blank, at sign, query marks")
            << "https://h" << "john doe@x.com" << "p&ss#w+rd=!*'()~é"
            << "https://h/player_api.php?username=john%20doe%40x.com&password=p%26ss%23w%2Brd%3D!*'()~%C3%A9"
            << "https://h/series/john%20doe%40x.com/p%26ss%23w%2Brd%3D!*'()~%C3%A9/77.mkv"
            << "https://h/timeshift/john%20doe%40x.com/p%26ss%23w%2Brd%3D!*'()~%C3%A9/45/1741377900/12.ts"
            << "https://h/streaming/timeshift.php?username=john%20doe%40x.com&password=p%26ss%23w%2Brd%3D!*'()~%C3%A9&stream=12&start=2025-03-07%3A21-05&duration=45"
            << "https://h/get.php?username=john%20doe%40x.com&password=p%26ss%23w%2Brd%3D!*'()~%C3%A9&type=m3u_plus";
    }
    void addressForms()
    {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, login);
        QFETCH(QString, episode);
        QFETCH(QString, pathReplay);
        QFETCH(QString, scriptReplay);
        QFETCH(QString, playlist);
        const XtreamClient c(host, user, password);
        const XtreamUrls urls(host, user, password);
        const QDateTime start(QDate(2025, 3, 7), QTime(21, 5));  // local time
        QCOMPARE(urls.playerApi(), login);
        // The action is appended after the credentials, so the login address is an exact prefix of
        // every list address checked here.
        QCOMPARE(urls.playerApi(QStringLiteral("get_live_streams")), login + QStringLiteral("&action=get_live_streams"));
        QCOMPARE(c.seriesStreamURL(QStringLiteral("77"), QStringLiteral("mkv")), episode);
        // The arguments are stream, minutes, start, but the path has them as minutes, start,
        // stream: 45/1741377900/12.ts. The seconds go in unchanged.
        QCOMPARE(c.timeshiftURL(QStringLiteral("12"), 45, 1741377900), pathReplay);
        QCOMPARE(c.streamingTimeshiftURL(QStringLiteral("12"), 45, start), scriptReplay);
        QCOMPARE(urls.playlist(), playlist);
    }

    // The text is made from the date and clock fields of the QDateTime as given; a caller that has
    // another zone must convert first. The second check converts a UTC time on both sides, so it
    // passes in whatever zone the tests run.
    void theScriptFormTakesLocalTime()
    {
        QCOMPARE(XtreamUrls::timeshiftStartText(QDateTime(QDate(2025, 3, 7), QTime(21, 5))), QStringLiteral("2025-03-07:21-05"));
        QCOMPARE(XtreamUrls::timeshiftStartText(QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC).toLocalTime()),
                 QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC).toLocalTime().toString(QStringLiteral("yyyy-MM-dd:HH-mm")));
    }

    void authenticatesWithEncodedCredentials()
    {
        const QJsonObject reply = await(client().authenticate());
        const QJsonObject user = reply.value("user_info").toObject();
        QCOMPARE(user.value("auth").toInt(), 1);
        QCOMPARE(user.value("status").toString(), QStringLiteral("Active"));
        QVERIFY(reply.contains("server_info"));
        const QJsonArray logged = m_provider.requests(QStringLiteral("/player_api.php"));
        QCOMPARE(logged.size(), 1);
        const QJsonObject request = logged.at(0).toObject();
        // Compared as the raw query, not as decoded values, so the encoding itself is checked: the
        // blank as %20 and not as a plus, the plus as %2B and the slash as %2F.
        QCOMPARE(request.value("query").toString(),
                 QStringLiteral("username=john%20doe%40example.com&password=p%26ss%20w%23rd%2B1%2F%C3%A9"));
        // Account and list calls go out with a browser's user agent; the replay probes use a
        // different one, which probes() checks.
        QCOMPARE(request.value("headers").toObject().value("user-agent").toString(),
                 QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36"));
    }

    // The object holds the fields set on the provider's account, and an empty failure text means
    // the login must succeed. The refusals cover both ways a provider says no, through auth and
    // through status.
    void theAccountCheck_data()
    {
        QTest::addColumn<QJsonObject>("userInfo");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("failure");
        QTest::newRow("active") << QJsonObject{{"auth", 1}, {"status", "Active"}} << kPassword << "";
        QTest::newRow("wrong password") << QJsonObject{} << "wrong" << "Authentication failed. Check your username and password.";
        // Some replies carry numbers as text, so "0" has to refuse the login just as the number
        // would.
        QTest::newRow("auth as text 0") << QJsonObject{{"auth", "0"}} << kPassword << "Authentication failed. Check your username and password.";
        // The status is matched without regard to case: EXPIRED, Banned and disabled are all
        // recognised, and the message writes them in lower case.
        QTest::newRow("expired, upper case") << QJsonObject{{"status", "EXPIRED"}} << kPassword << "Account is expired on the provider.";
        QTest::newRow("banned") << QJsonObject{{"status", "Banned"}} << kPassword << "Account is banned on the provider.";
        QTest::newRow("disabled") << QJsonObject{{"status", "disabled"}} << kPassword << "Account is disabled on the provider.";
        // Just the known bad words refuse an account. A status the client does not know lets the
        // login through.
        QTest::newRow("another status passes") << QJsonObject{{"status", "Trial"}} << kPassword << "";
    }
    void theAccountCheck()
    {
        QFETCH(QJsonObject, userInfo);
        QFETCH(QString, password);
        QFETCH(QString, failure);
        m_provider.setAccount(kUser, kPassword, userInfo);
        const XtreamClient c(m_provider.url(), kUser, password, {}, fastOptions());
        if (failure.isEmpty()) {
            const QJsonObject reply = await(c.authenticate());
            // On success the reply comes back with the provider's values unchanged, including the
            // status in its own spelling.
            for (auto it = userInfo.begin(); it != userInfo.end(); ++it)
                QCOMPARE(reply.value("user_info").toObject().value(it.key()), it.value());
            return;
        }
        const auto e = failureOf<SyncFailure>([&] { await(c.authenticate()); });
        QCOMPARE(e.kind(), QStringLiteral("provider"));
        QCOMPARE(e.failureMessage(), failure);
        // The refusal is read from the content of the reply, so the failure carries neither an
        // HTTP status nor details. The count below shows that a refused login is not tried again.
        QCOMPARE(e.statusCode(), std::nullopt);
        QCOMPARE(e.details(), std::nullopt);
        QCOMPARE(m_provider.requests(QStringLiteral("/player_api.php")).size(), 1);
    }

    // A login reply must be a JSON object; a list, a page or an empty body fails. An object that
    // lacks user_info passes, because nothing in it says the account is refused.
    void loginRepliesOfAnotherShape_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("fails");
        QTest::newRow("a list") << "[]" << true;
        QTest::newRow("a page") << "<html>Welcome</html>" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("an object without user_info") << R"({"server_info":{}})" << false;
    }
    void loginRepliesOfAnotherShape()
    {
        QFETCH(QString, body);
        QFETCH(bool, fails);
        // The empty action makes the rule match the login, which is the call to this path that
        // sends no action.
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", ""}, {"status", 200}, {"body", body}, {"content_type", "application/json"}});
        if (!fails) {
            QCOMPARE(await(client().authenticate()), QJsonDocument::fromJson(body.toUtf8()).object());
            return;
        }
        const auto e = failureOf<SyncFailure>([&] { await(client().authenticate()); });
        QCOMPARE(e.failureMessage(), QStringLiteral("Unexpected response from provider."));
        QCOMPARE(e.statusCode(), std::nullopt);
    }

    void theSixListsArriveAsSent()
    {
        using Kind = standin::Catalogue::Kind;
        const XtreamClient c = client();
        // All six calls are made before the first result is awaited, so their requests may
        // overlap; each must still end with its own list. The client is a named variable here
        // because the operations outlive the expressions that start them.
        auto vodCategories = c.getVODCategories();
        auto seriesCategories = c.getSeriesCategories();
        auto liveCategories = c.getLiveCategories();
        auto movies = c.getAllVODStreams();
        auto series = c.getAllSeries();
        auto live = c.getAllLiveStreams();
        const auto cat = catalogue();
        // The catalogue's JSON type is turned into text and read again by Qt, so that it can be
        // compared with what the client returns.
        const auto json = [](const standin::Json& j) { return QJsonDocument::fromJson(QByteArray::fromStdString(standin::canonicalJson(j))).array(); };
        QCOMPARE(await(std::move(vodCategories)), json(cat.categories(Kind::Movie)));
        QCOMPARE(await(std::move(seriesCategories)), json(cat.categories(Kind::Series)));
        QCOMPARE(await(std::move(liveCategories)), json(cat.categories(Kind::Live)));
        const QJsonArray movieList = await(std::move(movies));
        QCOMPARE(movieList.size(), kMovies);
        QCOMPARE(movieList, expectedList(Kind::Movie));
        QCOMPARE(await(std::move(series)), expectedList(Kind::Series));
        QCOMPARE(await(std::move(live)), expectedList(Kind::Live));
        // The malformed items come through untouched, the element that is not an object too.
        QVERIFY(std::any_of(movieList.begin(), movieList.end(), [](const QJsonValue& v) { return v.isString(); }));
        QVERIFY(std::any_of(movieList.begin(), movieList.end(), [](const QJsonValue& v) { return v.toObject().value("stream_id").isString(); }));
    }

    // A list is read whole: one that declares more than the largest catalogues fails at once,
    // naming the limit, before any of it is read.
    void aListPastItsLimitFails()
    {
        // A server of its own, since the reply needs a declared length that the provider's rules
        // do not offer here. httplib sends the given size as the content length and asks for the
        // data block by block, so no 128 MiB body is ever built in memory.
        velto::test::TestHttpServer server;
        server.server().Get("/player_api.php", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(std::size_t(XtreamClient::kListBodyLimit) + 1, "application/json",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         const std::string block(64 * 1024, ' ');
                                         return sink.write(block.data(), block.size());
                                     });
        });
        server.start();
        const XtreamClient c(server.url(), kUser, kPassword, {}, fastOptions());
        const auto e = failureOf<SyncFailure>([&] { await(c.getListBody(XtreamClient::kVodStreams)); });
        QCOMPARE(e.kind(), QStringLiteral("provider"));
        // The limit is 128 x 1024 x 1024 = 134217728 bytes and the server declares one more, the
        // smallest size that must fail. The message gives the declared size in bytes and the limit
        // in MiB.
        QCOMPARE(e.details(), QStringLiteral("the reply declares 134217729 bytes, more than its limit of 128 MiB"));
    }

    void aServerErrorIsTriedThreeTimesWithGrowingPauses()
    {
        // The default base of one second is checked through the pure function, without waiting:
        // after the first failed try the pause is the base, after the second it is twice the base.
        // The measured part below uses the short base instead.
        QCOMPARE(XtreamClientOptions{}.retryBaseDelay, 1000ms);
        QCOMPARE(XtreamClient::retryDelay(1, 1000ms), 1000ms);
        QCOMPARE(XtreamClient::retryDelay(2, 1000ms), 2000ms);

        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_vod_categories"}, {"status", 503}, {"body", "busy"}});
        const auto e = failureOf<SyncFailure>([&] { await(client().getVODCategories()); });
        QCOMPARE(e.kind(), QStringLiteral("provider"));
        QCOMPARE(e.failureMessage(), QStringLiteral("Provider returned an unexpected HTTP status."));
        QCOMPARE(e.statusCode(), 503);
        QCOMPARE(e.details(), QStringLiteral("Provider returned HTTP 503"));
        const QJsonArray tries = m_provider.requests(QStringLiteral("/player_api.php"), QStringLiteral("get_vod_categories"));
        // Three tries in all, the first one included, so there are two pauses to measure between
        // them.
        QCOMPARE(tries.size(), 3);
        // The times are taken when requests reach the provider, so a difference holds the pause
        // plus the time of the failed exchange. That is why the upper bounds are loose.
        const qint64 first = tries.at(1).toObject().value("time_ms").toInteger() - tries.at(0).toObject().value("time_ms").toInteger();
        const qint64 second = tries.at(2).toObject().value("time_ms").toInteger() - tries.at(1).toObject().value("time_ms").toInteger();
        const qint64 base = kRetryBase.count();
        QVERIFY2(first >= base - 5 && first < base + 250, qPrintable(QString::number(first)));
        // With a base of 120 ms the first pause may lie in 115 to 369 ms and the second in 235 to
        // 489 ms. The ranges overlap, so the comparison second > first is needed to show that the
        // pause grows.
        QVERIFY2(second >= 2 * base - 5 && second < 2 * base + 250 && second > first, qPrintable(QString::number(second)));

        // The log is emptied so that the next count covers the login alone. A login that meets a
        // 503 fails after one try, unlike the lists, so a user who signs in is not kept waiting
        // through the pauses.
        m_provider.clearLog();
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", ""}, {"status", 503}});
        QCOMPARE(failureOf<SyncFailure>([&] { await(client().authenticate()); }).statusCode(), 503);
        QCOMPARE(m_provider.requests(QStringLiteral("/player_api.php")).size(), 1);
    }

    void aServerErrorThatPassesIsRetriedAway()
    {
        // The rule answers twice and then gives way, so the third and last permitted try reaches
        // the real list. One more failure would have turned into a SyncFailure.
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_live_categories"}, {"status", 502}, {"times", 2}});
        QCOMPARE(await(client().getLiveCategories()).size(), int(catalogue().categories(standin::Catalogue::Kind::Live).size()));
        QCOMPARE(m_provider.requests(QStringLiteral("/player_api.php"), QStringLiteral("get_live_categories")).size(), 3);
    }

    // A 404 will not go away by asking again, so it is reported after a single request. The shown
    // message carries the status in its first sentence and repeats the details at the end.
    void aClientErrorIsTriedOnce()
    {
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_series"}, {"status", 404}});
        const auto e = failureOf<SyncFailure>([&] { await(client().getAllSeries()); });
        QCOMPARE(e.statusCode(), 404);
        QCOMPARE(e.details(), QStringLiteral("Provider returned HTTP 404"));
        QCOMPARE(formatSyncErrorMessage(e),
                 QStringLiteral("The remote source rejected or interrupted the sync (HTTP 404). Check the URL, credentials, and provider "
                                "availability, then try again. Technical details: Provider returned HTTP 404"));
        QCOMPARE(m_provider.requests(QStringLiteral("/player_api.php"), QStringLiteral("get_series")).size(), 1);
    }

    void transportFailuresBecomeProviderFailures()
    {
        // Nothing listens on port 1 of this machine.
        const XtreamClient refused(QStringLiteral("http://127.0.0.1:1"), kUser, kPassword, {}, fastOptions());
        const auto r = failureOf<SyncFailure>([&] { await(refused.getVODCategories()); });
        QCOMPARE(r.kind(), QStringLiteral("provider"));
        QCOMPARE(r.failureMessage(), QStringLiteral("The remote service refused the connection."));
        QCOMPARE(r.statusCode(), std::nullopt);

        // The provider waits 1500 ms and this client gives up after 300 ms. A time-out counts as
        // passing trouble and is retried: the log must show three requests, so this part takes at
        // least 3 x 300 ms plus pauses of 120 and 240 ms.
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_vod_streams"}, {"delay_ms", 1500}});
        XtreamClientOptions slow = fastOptions();
        slow.receiveTimeout = 300ms;
        const auto t = failureOf<SyncFailure>([&] { await(client({}, slow).getAllVODStreams()); });
        QCOMPARE(t.failureMessage(), QStringLiteral("The request timed out."));
        QCOMPARE(m_provider.requests(QStringLiteral("/player_api.php"), QStringLiteral("get_vod_streams")).size(), 3);

        // Removes the delay before the rule that drops the connection is added, so the third part
        // sees a dropped connection and nothing else.
        m_provider.clearRules();
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_live_streams"}, {"drop", true}});
        const auto d = failureOf<SyncFailure>([&] { await(client().getAllLiveStreams()); });
        QCOMPARE(d.kind(), QStringLiteral("provider"));
        QCOMPARE(d.failureMessage(), QStringLiteral("A network connection could not be established."));
    }

    void cancellation()
    {
        // Cancelled while it waits to try again: the cancellation itself, at once, no second try.
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_vod_categories"}, {"status", 503}});
        XtreamClientOptions patient = fastOptions();
        // The 503 comes back at once and the first pause would last three seconds, so a cancel
        // after 300 ms falls inside that pause. The limit of two seconds below can be met only if
        // the pause is cut short.
        patient.retryBaseDelay = 3000ms;
        auto token = CancelToken::create();
        QTimer::singleShot(300, token.get(), &CancelToken::cancel);
        QElapsedTimer clock;
        clock.start();
        // A cancellation arrives as HttpException and not as SyncFailure, so callers can tell a
        // user's stop from a provider's fault.
        const auto e = failureOf<HttpException>([&] { await(client(token, patient).getVODCategories()); });
        QCOMPARE(e.type(), HttpException::Type::Cancel);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_provider.requests(QStringLiteral("/player_api.php"), QStringLiteral("get_vod_categories")).size(), 1);

        // Cancelled in flight.
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_series"}, {"delay_ms", 3000}});
        auto inFlight = CancelToken::create();
        QTimer::singleShot(200, inFlight.get(), &CancelToken::cancel);
        // Here the cancel comes while the provider still holds back its reply, so it must end a
        // running request and not a pause.
        QCOMPARE(failureOf<HttpException>([&] { await(client(inFlight).getAllSeries()); }).type(), HttpException::Type::Cancel);

        // Cancelled before it starts: nothing is sent.
        m_provider.clearLog();
        // The first token was cancelled above and stays so. The login must fail before anything
        // goes out, and the emptied log proves it.
        QCOMPARE(failureOf<HttpException>([&] { await(client(token).authenticate()); }).type(), HttpException::Type::Cancel);
        QCOMPARE(m_provider.requestLog().size(), 0);
    }

    // Replies that are well-formed HTTP but hold the wrong kind of content. Unlike the login,
    // these calls do not fail; they give an empty list or an empty object, so one odd answer reads
    // as "nothing there".
    void repliesOfTheWrongShape_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("which");  // 0 list, 1 background list, 2 series info, 3 programme table
        QTest::newRow("categories as an object") << "get_live_categories" << R"({"a":1})" << 0;
        QTest::newRow("categories as a page") << "get_vod_categories" << "<html></html>" << 0;
        QTest::newRow("streams as an object") << "get_live_streams" << R"({"error":"none"})" << 1;
        QTest::newRow("streams empty") << "get_vod_streams" << "" << 1;
        QTest::newRow("series info as a list") << "get_series_info" << "[1,2]" << 2;
        // The programme table is taken from the key epg_listings alone. Another key, a value that
        // is no list, or a list around the object all count as an empty table.
        QTest::newRow("programme table without listings") << "get_simple_data_table" << R"({"listings":[]})" << 3;
        QTest::newRow("programme table listings not a list") << "get_simple_data_table" << R"({"epg_listings":{}})" << 3;
        QTest::newRow("programme table as a list") << "get_simple_data_table" << R"([{"epg_listings":[]}])" << 3;
    }
    void repliesOfTheWrongShape()
    {
        QFETCH(QString, action);
        QFETCH(QString, body);
        QFETCH(int, which);
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", action}, {"status", 200}, {"body", body}});
        const XtreamClient c = client();
        switch (which) {
        case 0:
            QCOMPARE(await(action == QLatin1String("get_live_categories") ? c.getLiveCategories() : c.getVODCategories()), QJsonArray());
            break;
        case 1:
            QCOMPARE(await(action == QLatin1String("get_live_streams") ? c.getAllLiveStreams() : c.getAllVODStreams()), QJsonArray());
            break;
        case 2:
            QCOMPARE(await(c.getSeriesInfo(QStringLiteral("1"))), QJsonObject());
            // The call that returns bytes replaces a body of the wrong kind with {} instead of
            // passing it on, so whoever parses the result still gets an object.
            QCOMPARE(await(c.getSeriesInfoBody(QStringLiteral("1"))), QByteArray("{}"));
            break;
        default:
            QCOMPARE(await(c.getSimpleDataTable(QStringLiteral("1"))), QJsonArray());
        }
    }

    // A list that begins properly and then breaks off is an error, in contrast to a reply of the
    // wrong shape. Taken as empty it would look as if the provider had no series. The fault is in
    // the content, so it is not tried again.
    void aBrokenStreamListFails()
    {
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_series"}, {"status", 200}, {"body", R"([{"name":"x"},)"}});
        QVERIFY_THROWS_EXCEPTION(FormatError, await(client().getAllSeries()));
        QCOMPARE(m_provider.requests(QStringLiteral("/player_api.php"), QStringLiteral("get_series")).size(), 1);
    }

    void seriesInfoBodyKeepsTheProvidersBytes()
    {
        // The keys are out of order on purpose: z before episodes, and season 2 before season 1.
        // Parsing into a QJsonObject and writing it again would sort them, so equality shows that
        // the provider's bytes were handed on.
        const QByteArray body = R"({"z":1,"episodes":{"2":[{"id":"b"}],"1":[{"id":"a"}]}})";
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_series_info"}, {"status", 200}, {"body", QString::fromUtf8(body)}});
        QCOMPARE(await(client().getSeriesInfoBody(QStringLiteral("1"))), body);
    }

    void seriesInfoAndProgrammeTable()
    {
        const QJsonObject info = await(client().getSeriesInfo(QStringLiteral("1")));
        QVERIFY(info.value("episodes").isObject());
        QVERIFY(!info.value("seasons").toArray().isEmpty());
        // Episodes are an object keyed by the season number as text, each value being the list of
        // that season's episodes.
        const QJsonObject firstEpisode = info.value("episodes").toObject().value("1").toArray().at(0).toObject();
        QVERIFY(!firstEpisode.value("id").toString().isEmpty());
        // The last parameter of the query is the series id, after the credentials and the action.
        QCOMPARE(m_provider.requests(QStringLiteral("/player_api.php"), QStringLiteral("get_series_info")).at(0).toObject().value("query").toString().section('&', -1),
                 QStringLiteral("series_id=1"));

        const QJsonArray table = await(client().getSimpleDataTable(QStringLiteral("1")));
        QVERIFY(table.size() > 3);
        QVERIFY(table.at(0).toObject().contains("start_timestamp"));
    }

    // A stream id goes into the query as one encoded value: it can add no parameter of its own.
    void theProgrammeTablesStreamIdIsEncoded()
    {
        // Put into the query raw, this id would add a second action and turn the rest into a
        // fragment. Encoded, it is one strange id that the provider has no listings for, hence the
        // empty list.
        QCOMPARE(await(client().getSimpleDataTable(QStringLiteral("7&action=get_series #x"))), QJsonArray());
        const QJsonArray sent = m_provider.requests(QStringLiteral("/player_api.php"), QStringLiteral("get_simple_data_table"));
        QCOMPARE(sent.size(), 1);
        const QString query = sent.at(0).toObject().value("query").toString();
        QCOMPARE(query.section('&', -1), QStringLiteral("stream_id=7%26action%3Dget_series%20%23x"));
        // The query is parsed the way a server would: there is one action, the one the client
        // chose.
        QCOMPARE(QUrlQuery(query).allQueryItemValues(QStringLiteral("action")), QStringList{QStringLiteral("get_simple_data_table")});
    }

    // Each row replaces the provider's answer to a replay address, and the empty rule keeps its
    // normal one. The rows settle what wins when status, content type and body disagree.
    void probes_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("answer");
        const QJsonValue noType = QJsonValue::Null;
        // 200 hex digits, so 100 bytes. Cutting the text to 128 digits gives the 64-byte row: with
        // no content type, 100 bytes are enough to count as a stream and 64 are not.
        const QString zeros = QString(QStringLiteral("00")).repeated(100);
        QTest::newRow("206 video/mp2t") << QJsonObject{} << true;
        QTest::newRow("200 html") << QJsonObject{{"status", 200}, {"content_type", "text/html; charset=utf-8"}, {"body", "<html>x</html>"}} << false;
        QTest::newRow("200 empty type, 100 bytes from 0x00") << QJsonObject{{"status", 200}, {"content_type", noType}, {"body_hex", zeros}} << true;
        QTest::newRow("200 text/plain, 100 bytes from 0x00") << QJsonObject{{"status", 200}, {"content_type", "text/plain"}, {"body_hex", zeros}} << false;
        // A first byte of 0x47 outweighs the type text/plain, even in a body of three bytes,
        // whereas 100 bytes that start with 0x00 do not.
        QTest::newRow("200 text/plain from 0x47") << QJsonObject{{"status", 200}, {"content_type", "text/plain"}, {"body_hex", "470000"}} << true;
        QTest::newRow("200 empty type, 64 bytes") << QJsonObject{{"status", 200}, {"content_type", noType}, {"body_hex", zeros.left(128)}} << false;
        QTest::newRow("200 empty type, no body") << QJsonObject{{"status", 200}, {"content_type", noType}, {"body", ""}} << false;
        // The type is compared without regard to case, and this one is accepted even when no byte
        // follows.
        QTest::newRow("200 octet-stream, empty") << QJsonObject{{"status", 200}, {"content_type", "Application/Octet-Stream"}, {"body", ""}} << true;
        // The status is decisive: a 404 is no even with a media type and a fitting first byte.
        QTest::newRow("404 with a media type") << QJsonObject{{"status", 404}, {"content_type", "video/mp2t"}, {"body_hex", "47"}} << false;
        QTest::newRow("time-out") << QJsonObject{{"delay_ms", 1500}} << false;
        QTest::newRow("dropped") << QJsonObject{{"drop", true}} << false;
        // The provider ignores the requested range and keeps sending. The probe has to stop
        // reading by itself; the time limit in probes() would expose one that waits for the end.
        QTest::newRow("range ignored, endless") << QJsonObject{{"ignore_range", true}, {"endless", true}} << true;
    }
    void probes()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, answer);
        const XtreamClient c = client();
        const qint64 start = QDateTime::currentSecsSinceEpoch() - 3600;
        const QString url = c.timeshiftURL(QStringLiteral("1"), 30, start);
        // The row with the empty rule must stay without one, so that the provider's own answer is
        // tested. For the others the path pattern covers the whole replay tree, as the start time
        // differs from run to run.
        if (!rule.isEmpty()) {
            rule.insert("path", "/timeshift/*");
            m_provider.addRule(rule);
        }
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(await(c.probeCatchupURL(url)), answer);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // The expected path is put together here from encoded parts, so the probe is also checked
        // to send the address as built, without decoding or encoding it a second time.
        const QJsonArray sent = m_provider.requests(QStringLiteral("/timeshift/") + encodeUriComponent(kUser) + QLatin1Char('/') +
                                                    encodeUriComponent(kPassword) + QStringLiteral("/30/%1/1.ts").arg(start));
        // A probe is sent once, whatever the answer; the failing rows would show more requests if
        // it were retried.
        QCOMPARE(sent.size(), 1);
        const QJsonObject headers = sent.at(0).toObject().value("headers").toObject();
        // The probe asks for the first 1024 bytes, enough to judge the start of a stream without
        // loading a programme. With the identity encoding, the bytes it inspects are those of the
        // stream and not of a compressed copy.
        QCOMPARE(headers.value("range").toString(), QStringLiteral("bytes=0-1023"));
        QCOMPARE(headers.value("user-agent").toString(), QStringLiteral("TiviMate/5.1.0"));
        QCOMPARE(headers.value("accept-encoding").toString(), QStringLiteral("identity"));
    }

    // A refused connection makes the answer no. It does not throw, so detection can go on to the
    // next address.
    void aProbeOfANoServerIsFalse()
    {
        QCOMPARE(await(client().probeCatchupURL(QStringLiteral("http://127.0.0.1:1/timeshift/a/b/1/2/3.ts"))), false);
    }

    // The forms are those the provider answers; the last two columns count the probes sent to each
    // address form.
    void replayFormDetection_data()
    {
        QTest::addColumn<QStringList>("forms");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("pathProbes");
        QTest::addColumn<int>("scriptProbes");
        // The path form is tried first, and once it answers the script form is not asked.
        QTest::newRow("both answer") << QStringList{"xtream_path", "streaming_php"} << "xtream_path" << 1 << 0;
        QTest::newRow("script only") << QStringList{"streaming_php"} << "streaming_php" << 1 << 1;
        // Three programmes are tried in both forms, six probes in all, and when none answers the
        // path form is the result. A caller therefore always gets a usable mode from a list
        // without faults.
        QTest::newRow("none falls back after three programmes") << QStringList{} << "xtream_path" << 3 << 3;
    }
    void replayFormDetection()
    {
        QFETCH(QStringList, forms);
        QFETCH(QString, mode);
        QFETCH(int, pathProbes);
        QFETCH(int, scriptProbes);
        m_provider.setCatchupForms(forms);
        const XtreamClient c = client();
        // The provider's own table: programmes of the coming hours are skipped.
        const QJsonArray table = await(c.getSimpleDataTable(QStringLiteral("1")));
        QCOMPARE(await(c.detectCatchupURLMode(QStringLiteral("1"), planOf(table))), mode);
        int paths = 0;
        int scripts = 0;
        for (const QJsonValue& entry : m_provider.requestLog()) {
            const QString path = entry.toObject().value("path").toString();
            // The comparison adds 1 or 0, so the loop counts without an if.
            paths += path.startsWith(QLatin1String("/timeshift/"));
            scripts += path == QLatin1String("/streaming/timeshift.php");
        }
        QCOMPARE(paths, pathProbes);
        QCOMPARE(scripts, scriptProbes);
    }

    void detectionWalksTheNewestPastProgrammes()
    {
        m_provider.setCatchupForms({});
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Five past programmes in rising order of start. Detection may try three, so the two
        // oldest must not turn up among the probes.
        QJsonArray items = listings(now, {{-14400, -10800}, {-10800, -7200}, {-7200, -3630}, {-3600, -3510}, {-3000, -2980}});
        // The four that follow must be passed over without an error: a start in the future, a
        // start of 0, a stop before the start, and a start that is no number. They stand at the
        // end of the list, where the walk begins, so they also must not use up one of the three
        // places.
        items.append(QJsonObject{{"start_timestamp", now + 600}, {"stop_timestamp", now + 4200}});  // ten minutes from now
        items.append(QJsonObject{{"start_timestamp", 0}, {"stop_timestamp", now}});
        items.append(QJsonObject{{"start_timestamp", now - 100}, {"stop_timestamp", now - 200}});
        items.append(QJsonObject{{"start_timestamp", "soon"}});
        QCOMPARE(await(client().detectCatchupURLMode(QStringLiteral("1"), planOf(items))), XtreamClient::kXtreamPath);
        QStringList pathProbes;
        QStringList scriptDurations;
        for (const QJsonValue& entry : m_provider.requestLog()) {
            const QJsonObject e = entry.toObject();
            const QString path = e.value("path").toString();
            if (path.startsWith(QLatin1String("/timeshift/")))
                pathProbes << path.section('/', 4);
            else if (path == QLatin1String("/streaming/timeshift.php"))
                scriptDurations << QUrlQuery(e.value("query").toString()).queryItemValue("duration");
        }
        // Newest first; 20 s reads as 0 minutes and becomes 60; 90 s rounds up to 2; 3570 s to 60.
        QCOMPARE(pathProbes, (QStringList{QStringLiteral("60/%1/1.ts").arg(now - 3000), QStringLiteral("2/%1/1.ts").arg(now - 3600),
                                          QStringLiteral("60/%1/1.ts").arg(now - 7200)}));
        // The script form was asked for the same three programmes in the same order and with the
        // same rounded lengths.
        QCOMPARE(scriptDurations, (QStringList{"60", "2", "60"}));

        m_provider.clearLog();
        // With no programme to try, the path form is returned without a single request.
        QCOMPARE(await(client().detectCatchupURLMode(QStringLiteral("1"), planOf(QJsonArray()))), XtreamClient::kXtreamPath);
        QCOMPARE(m_provider.requestLog().size(), 0);
        // The 5 is not an object. It ends the planning, and as no probe has settled the mode,
        // detection throws instead of falling back: a broken table is not taken for a provider
        // without replay.
        QVERIFY_THROWS_EXCEPTION(FormatError, await(client().detectCatchupURLMode(QStringLiteral("1"), planOf(QJsonArray{listings(now, {{-600, -60}}).at(0), 5}))));
    }

    // Times at the edges of a signed 64-bit integer. Smallest to largest is a span of 2^64 - 1 and
    // even -1 to the largest is 2^63, both beyond qint64, so a bad start has to be sorted out
    // before the subtraction.
    void detectionAtThe64BitExtremes_data()
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QString hourAgo = QString::number(now - 3600);
        const QString largest = QStringLiteral("9223372036854775807");
        const QString smallest = QStringLiteral("-9223372036854775808");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        // The path probe's length and start ("" when the listing is passed over as malformed).
        QTest::addColumn<QString>("probe");
        // The control row: 3600 - 600 = 3000 seconds, which is 50 minutes.
        QTest::newRow("an ordinary programme") << hourAgo << QString::number(now - 600) << QStringLiteral("50/%1/1.ts").arg(hourAgo);
        // A time before 1970 is passed over as a missing one is.
        QTest::newRow("a start before 1970") << QStringLiteral("-3600") << QString::number(now - 600) << QString();
        QTest::newRow("both before 1970") << QStringLiteral("-7200") << QStringLiteral("-3600") << QString();
        QTest::newRow("from the smallest to the largest") << smallest << largest << QString();
        QTest::newRow("from minus the largest to the largest") << QStringLiteral("-") + largest << largest << QString();
        QTest::newRow("from -1 to the largest") << QStringLiteral("-1") << largest << QString();
        // Start 1 is valid and lies in the past, and that is enough; the stop may lie in the
        // future. The span divided by 60 is about 153722867280912930.1, but doubles of that size
        // are 32 apart, so the length comes out as 153722867280912928. Whole-number arithmetic
        // would give a different text and fail this row.
        QTest::newRow("from 1 to the largest") << QStringLiteral("1") << largest << QStringLiteral("153722867280912928/1/1.ts");
        QTest::newRow("from the smallest to 1") << smallest << QStringLiteral("1") << QString();
        // This span fits into 64 bits, and yet the listing is passed over, because the rule looks
        // at the sign of the start and not at whether the subtraction works.
        QTest::newRow("from the smallest to -1") << smallest << QStringLiteral("-1") << QString();
    }
    void detectionAtThe64BitExtremes()
    {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(QString, probe);
        // No form answers, so whatever was planned is really probed and shows up in the log; an
        // empty list of path probes means the listing was passed over.
        m_provider.setCatchupForms({});
        const QJsonArray items{QJsonObject{{"start_timestamp", start}, {"stop_timestamp", stop}}};
        QCOMPARE(await(client().detectCatchupURLMode(QStringLiteral("1"), planOf(items))), XtreamClient::kXtreamPath);
        QStringList pathProbes;
        for (const QJsonValue& entry : m_provider.requestLog())
            if (const QString path = entry.toObject().value("path").toString(); path.startsWith(QLatin1String("/timeshift/")))
                pathProbes << path.section('/', 4);
        QCOMPARE(pathProbes, probe.isEmpty() ? QStringList() : QStringList{probe});
    }

    // Texts on which the walk must agree with QJsonDocument about what is a list. The rows collect
    // places where a quick splitter and a full parser tend to differ: depth, odd numbers, broken
    // elements and text after the end.
    void theWalkOverAListingsText_data()
    {
        // 1023 nested lists. One more pair around them makes 1024 levels, which is accepted, and
        // two more make 1025, which is refused.
        const QByteArray deepest = QByteArray(1023, '[') + QByteArray(1023, ']');
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty") << QByteArray("[]") << true;
        QTest::newRow("as written") << QByteArray(" [ {\"b\":2, \"a\":1} ,{}\n]\t") << true;
        QTest::newRow("every kind") << QByteArray(R"([{"start_timestamp":"10","stop_timestamp":70},7,"t\u00e9",null,true,[{"a":[]}],-1.5e3])") << true;
        QTest::newRow("a lone surrogate escape") << QByteArray(R"(["\ud800"])") << true;
        // Strict JSON wants a digit before the point. QJsonDocument accepts the number without it,
        // so the walk has to accept it as well or a listing would be lost.
        QTest::newRow("a number only QJsonDocument takes") << QByteArray("[.63,{}]") << true;
        QTest::newRow("as deep as a whole list may go") << "[" + deepest + "]" << true;
        QTest::newRow("one deeper") << "[[" + deepest + "]]" << false;
        QTest::newRow("not a list") << QByteArray(R"({"0":{}})") << false;
        QTest::newRow("a broken element") << QByteArray(R"([{},{"a":}])") << false;
        QTest::newRow("a broken word") << QByteArray("[{},tru]") << false;
        // Correct in form but too large for a double, so the whole list is refused, including the
        // good element before it.
        QTest::newRow("a number out of range") << QByteArray("[{},1e999]") << false;
        QTest::newRow("brackets crossed") << QByteArray(R"([{"a":[1}],{}])") << false;
        QTest::newRow("no comma") << QByteArray("[{} {}]") << false;
        QTest::newRow("a comma too many") << QByteArray("[{},]") << false;
        QTest::newRow("a list after it") << QByteArray("[{}] [{}]") << false;
        QTest::newRow("a bracket after it") << QByteArray("[{}]]") << false;
        QTest::newRow("cut short") << QByteArray(R"([{"a":1},{"b")") << false;
        QTest::newRow("bad UTF-8") << QByteArray("[\"\xC3\x28\"]") << false;
    }
    void theWalkOverAListingsText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        QJsonParseError error{};
        const QJsonDocument whole = QJsonDocument::fromJson(text, &error);
        // Checks the row itself: the expected answer must be what Qt really says. A change in Qt's
        // parser shows here and is not mistaken for a fault in the walk.
        QCOMPARE(error.error == QJsonParseError::NoError && whole.isArray(), taken);
        // The padding past the text holds what simdjson could take for the list's end.
        const QByteArray padded = text + QByteArray(kCatchupListingPadding, ']');
        // The view ends with the text, but the buffer behind it goes on for the padding the walk
        // may read. The elements point into that buffer, so padded has to live as long as they are
        // used.
        const auto elements = catchupListingTexts(QByteArrayView(padded.constData(), text.size()));
        QCOMPARE(elements.has_value(), taken);
        if (!taken)
            return;
        const QJsonArray items = whole.array();
        QCOMPARE(qsizetype(elements->size()), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QByteArrayView element = elements->at(size_t(i));
            // Each element must lie inside the text itself. One that reached into the padding
            // would have swallowed closing brackets that are not part of the list.
            QVERIFY(element.data() >= padded.constData() && element.data() + element.size() <= padded.constData() + text.size());
            // QJsonDocument does not parse a bare number or string as a document, so the element
            // is wrapped in brackets and taken out again.
            QCOMPARE(QJsonDocument::fromJson("[" + element.toByteArray() + "]").array().at(0), items.at(i));
        }
    }

    // The probes are written flat, as start and minutes in turn. The fault names the listing by
    // its position, counted from 0.
    void theWalkPlansAsTheParsedList_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<qint64>>("probes");
        QTest::addColumn<QString>("fault");
        const QByteArray past = R"({"start_timestamp":"1000","stop_timestamp":"4600"})";
        QTest::newRow("none") << QByteArray("[]") << QList<qint64>{} << QString();
        // Read from the end at time 10000: the start 50000 is still to come, the listing without
        // times is skipped, then 9000 to 9600 gives 10 minutes, 20 seconds give 60 and 90 seconds
        // give 2. That makes three, so the listing at 1000 is not reached.
        QTest::newRow("newest first, at most three")
            << "[" + past + R"(,{"start_timestamp":2000,"stop_timestamp":2090},{"start_timestamp":3000,"stop_timestamp":3020},)" +
                   R"({"start_timestamp":"9000","stop_timestamp":"9600"},{"title":"no times"},{"start_timestamp":50000,"stop_timestamp":60000}])"
            << QList<qint64>{9000, 10, 3000, 60, 2000, 2} << QString();
        // The last element is the string at position 3. The walk starts there and stops at once,
        // so the valid listings before it give no probe and the earlier fault at position 1 is not
        // reported.
        QTest::newRow("stops at the first that is no object")
            << "[" + past + R"(,[1],{"start_timestamp":"2000","stop_timestamp":"2600"},"x"])" << QList<qint64>{}
            << QStringLiteral("catch-up listing 3: expected an object");
        // The listing behind the fault has already been planned when the walk meets the 7, so it
        // is kept, 600 seconds as 10 minutes. The one before the 7 is not looked at.
        QTest::newRow("probes the ones after the fault")
            << "[" + past + R"(,7,{"start_timestamp":"2000","stop_timestamp":"2600"}])" << QList<qint64>{2000, 10}
            << QStringLiteral("catch-up listing 1: expected an object");
    }
    void theWalkPlansAsTheParsedList()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<qint64>, probes);
        QFETCH(QString, fault);
        // A fixed time in place of the clock, so that the starts in the rows stay past or future
        // for good.
        constexpr qint64 kNow = 10'000;
        const QByteArray padded = text + QByteArray(kCatchupListingPadding, '\0');
        const auto elements = catchupListingTexts(QByteArrayView(padded.constData(), text.size()));
        QVERIFY(elements);
        const CatchupProbePlan plan = planCatchupProbes(*elements, kNow);
        QList<qint64> planned;
        for (const CatchupProbeTarget& target : plan.targets)
            planned << target.start << target.minutes;
        QCOMPARE(planned, probes);
        QCOMPARE(plan.fault.value_or(QString()), fault);
        // The planner has one form for the texts and one for the parsed array. Both must give the
        // same targets and the same fault, so a change to one has to be made in the other as well.
        QVERIFY(plan == planCatchupProbes(QJsonDocument::fromJson(text).array(), kNow));
    }

    void theScriptProbeSendsTheLocalStart()
    {
        // The path form is not answered, so detection has to move on to the script form, whose
        // request is then examined.
        m_provider.setCatchupForms({QStringLiteral("streaming_php")});
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 start = now - 1800;
        QCOMPARE(await(client().detectCatchupURLMode(QStringLiteral("1"), planOf(listings(now, {{-1800, -600}})))), XtreamClient::kStreamingPhp);
        const QJsonObject request = m_provider.requests(QStringLiteral("/streaming/timeshift.php")).at(0).toObject();
        const QUrlQuery query(request.value("query").toString());
        // The start must be the listing's own time in local form. It is compared after decoding,
        // and the next check looks at the raw query to see that the colon was sent as %3A.
        QCOMPARE(query.queryItemValue("start", QUrl::FullyDecoded), XtreamUrls::timeshiftStartText(QDateTime::fromSecsSinceEpoch(start)));
        QVERIFY(request.value("query").toString().contains("%3A"));
        // From -1800 to -600 is 1200 seconds, hence 20 minutes.
        QCOMPARE(query.queryItemValue("duration"), QStringLiteral("20"));
        QCOMPARE(query.queryItemValue("stream"), QStringLiteral("1"));
    }

    // Provokes one failure after another, gathers what a user or a log would see of each, and
    // searches it all for the credentials. A new kind of failure in the client should get its own
    // collect call here.
    void noCredentialReachesATextOrALog()
    {
        QStringList texts;
        {
            // Gathers log lines during this block, so it is created before the first request, and
            // its lines are copied into texts before the block ends.
            velto::test::LogCapture capture;
            // Each failure gives three texts, the English and French messages and what(); an
            // HttpException adds its transport message and its address, which are the likeliest
            // places for a raw URL.
            const auto collect = [&](const std::function<void()>& run) {
                try {
                    run();
                } catch (const std::exception& e) {
                    texts << formatSyncErrorMessage(e, QStringLiteral("en")) << formatSyncErrorMessage(e, QStringLiteral("fr"))
                          << QString::fromUtf8(e.what());
                    if (const auto* h = dynamic_cast<const HttpException*>(&e))
                        texts << h->transportMessage() << h->url().toString();
                    return;
                }
                // QFAIL returns from this lambda, not from the test. The failure is recorded and
                // the calls that follow still run.
                QFAIL("the request did not fail");
            };
            m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_vod_categories"}, {"status", 404}});
            // A 503 is retried, so this call also brings in whatever is logged around the repeated
            // tries, which the 404 above does not.
            m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_series_categories"}, {"status", 503}});
            m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_live_streams"}, {"drop", true}});
            m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_series"}, {"delay_ms", 800}});
            XtreamClientOptions slow = fastOptions();
            slow.receiveTimeout = 200ms;
            collect([&] { await(client().getVODCategories()); });
            collect([&] { await(client().getSeriesCategories()); });
            collect([&] { await(client().getAllLiveStreams()); });
            collect([&] { await(client({}, slow).getAllSeries()); });
            // A refused connection on the login, whose address holds both credentials in the
            // query.
            collect([&] { await(XtreamClient(QStringLiteral("http://127.0.0.1:1/"), kUser, kPassword, {}, fastOptions()).authenticate()); });
            collect([&] { await(XtreamClient(m_provider.url(), kUser, QStringLiteral("wrong"), {}, fastOptions()).authenticate()); });
            auto token = CancelToken::create();
            // Cancelled before the call, which yields an HttpException and so takes the branch
            // that collects the address.
            token->cancel();
            collect([&] { await(client(token).getAllVODStreams()); });
            // A probe gives false instead of throwing, so there is no message to collect. It is
            // run for its log lines, since its address carries the credentials as path parts.
            QVERIFY(!await(client().probeCatchupURL(m_provider.url(QStringLiteral("/timeshift/") + encodeUriComponent(kUser) + QLatin1Char('/') + encodeUriComponent(kPassword) + QStringLiteral("/1/2/999.ts")))));
            texts << capture.lines();
        }
        // Guards against a check that passes because there was nothing to search. Seven failures
        // give at least 21 texts, and the next line asks for at least four log lines marked
        // [Xtream].
        QVERIFY(texts.size() > 20);
        QVERIFY(texts.filter(QStringLiteral("[Xtream]")).size() >= 4);
        QVERIFY2(leakIn(texts).isEmpty(), qPrintable(leakIn(texts)));

        // The provider writes a log of its own into the output directory. It receives the
        // credentials with the requests, so its lines are searched in the same way, after making
        // sure that there are enough of them.
        QFile providerLog(velto::test::outputDir() + QStringLiteral("/standin-provider.log"));
        QVERIFY(providerLog.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(providerLog.readAll()).split(QLatin1Char('\n'));
        QVERIFY(lines.size() > 10);
        QVERIFY2(leakIn(lines).isEmpty(), qPrintable(leakIn(lines)));
    }
};

// Supplies the program's main function for this class. The moc output is included after it by hand
// because the class with Q_OBJECT is defined in a .cpp file; without it the meta-object is missing
// and the program does not link.
VELTO_CORE_TEST_MAIN(TestXtreamClient)
#include "tst_xtream_client.moc"
