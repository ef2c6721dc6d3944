// A source's synchronisation against the stand-in provider and backend: the Xtream and M3U
// uploads end to end (items, labels, the uploaded document as the backend reads it, the catalogue
// it builds, the guide file beside it), the account-level uploads, the wake lock around the
// upload, the ids in every path it sends, and how the sequence meets failures: a refused
// playlist, a cancelled token, the backend's "error" event, malformed, cut or silent event
// streams.
#include "base/JsonReader.h"
#include "Catalogue.h"
#include "features/sources/SourceActions.h"
#include "features/sync/ClientSyncService.h"
#include "features/sync/SyncEventReader.h"
#include "net/BackendClient.h"
#include "platform/SystemWakeLock.h"
#include "support/AccountFixture.h"
#include "support/ReferenceUpload.h"
#include "support/StandinProvider.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <mutex>

using namespace velto;
using velto::test::await;
using standin::Catalogue;

namespace {

// The running provider in initTestCase and the second catalogue in providerLists are both built
// from these four values, so the byte comparisons of uploaded documents hold only while both sides
// use the same ones.
constexpr int kMovies = 30;
constexpr int kSeries = 6;
constexpr int kLive = 12;
constexpr quint64 kSeed = 11;

// What one synchronisation yielded: the items received up to its end and the exception that ended
// it, if there was one. An item with the phase "error" is an ordinary item and leaves the
// exception pointer null, so tests check the two separately.
struct Run {
    std::vector<SyncProgress> items;
    std::exception_ptr error;

    // Keeps arrival order and repeats, so comparing the whole list also catches an extra, missing
    // or doubled phase.
    QStringList phases() const
    {
        QStringList out;
        for (const auto& i : items)
            out << i.phase();
        return out;
    }
    // Gives the first item of that phase, or null when there is none. The pointer leads into
    // items, so it holds only while this Run lives and its vector is unchanged.
    const SyncProgress* find(const QString& phase) const
    {
        for (const auto& i : items)
            if (i.phase() == phase)
                return &i;
        return nullptr;
    }
    QString errorText() const { return error ? errorMessage(error) : QString(); }
};

// The sequence and the predicate are taken by value so that they live in the coroutine's frame
// across suspensions. The Run is only pointed to and must outlive the coroutine, which collect
// ensures by waiting for it.
QCoro::Task<> drain(QCoro::AsyncGenerator<SyncProgress> sequence, Run* run, std::function<bool(const SyncProgress&)> stopAt)
{
    try {
        auto it = co_await sequence.begin();
        while (it != sequence.end()) {
            // Stored before the predicate is asked, so the item that stops the reading is also the
            // last one in the run.
            run->items.push_back(*it);
            if (stopAt && stopAt(*it))
                co_return;  // leaving the sequence closes the stream
            co_await ++it;
        }
    } catch (...) {
        // Kept instead of passed on, so a test can look at the items that came before the failure
        // as well as at the failure itself. Both begin and the increment can end up here.
        run->error = std::current_exception();
    }
}

// Turns the asynchronous sequence into a plain result the tests can compare. Without a predicate
// it reads until the sequence ends or throws.
Run collect(QCoro::AsyncGenerator<SyncProgress> sequence, std::function<bool(const SyncProgress&)> stopAt = {})
{
    Run run;
    await(drain(std::move(sequence), &run, std::move(stopAt)), 30000);
    return run;
}

// The six list replies the stand-in provider sends for these options.
XtreamListBodies providerLists(bool supportsHls)
{
    // A fresh catalogue with the provider's seed and counts gives the same lists again, without
    // asking the provider over HTTP.
    standin::CatalogueOptions options;
    options.seed = kSeed;
    options.movies = kMovies;
    options.series = kSeries;
    options.live = kLive;
    const Catalogue catalogue(options);
    // Copies by pointer and length, so the result stays valid after the temporary string is gone.
    const auto bytes = [](const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); };
    XtreamListBodies lists;
    lists.vodCategories = bytes(standin::canonicalJson(catalogue.categories(Catalogue::Kind::Movie)));
    lists.vodStreams = bytes(catalogue.listJson(Catalogue::Kind::Movie));
    lists.seriesCategories = bytes(standin::canonicalJson(catalogue.categories(Catalogue::Kind::Series)));
    lists.seriesList = bytes(catalogue.listJson(Catalogue::Kind::Series));
    lists.liveCategories = bytes(standin::canonicalJson(catalogue.categories(Catalogue::Kind::Live)));
    lists.liveStreams = bytes(catalogue.listJson(Catalogue::Kind::Live));
    // This value does not come from the catalogue: it is what the caller expects the client to
    // conclude from the account's login reply.
    lists.supportsHls = supportsHls;
    return lists;
}

// The access token on every request (a client of the test's own, without renewal).
class Bearer : public HttpInterceptor {
public:
    explicit Bearer(QString token) : m_token(std::move(token)) {}
    QCoro::Task<> onRequest(HttpRequest& request) override
    {
        request.headers.insert("Authorization", "Bearer " + m_token.toUtf8());
        // Nothing is awaited here, but the bare co_return is what makes the function a coroutine,
        // as its Task return type requires.
        co_return;
    }

private:
    QString m_token;
};

// Every item a reply stream carries, read the way the onboarding reads it.
QCoro::Task<> readStream(HttpResponse reply, std::vector<SyncProgress>* items)
{
    // One reader serves the whole reply, because an event can begin in one chunk and end in a
    // later one. A new reader for each chunk would lose the first half.
    SyncEventReader reader;
    while (auto chunk = co_await reply.stream->next()) {
        reader.feed(*chunk);
        // A chunk can complete several events or none, so the reader is emptied before the next
        // chunk is awaited.
        while (auto item = reader.next())
            items->push_back(*item);
    }
}

}  // namespace

// One backend and one provider serve all the tests, while init renews the account and settings
// before each of them. A test therefore creates its own source, and sets its rules, account
// replies and switches before it starts the synchronisation they are meant to affect.
class TestClientSyncService : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    // Created in initTestCase, where its options are filled in, so it is null until then.
    std::unique_ptr<velto::test::StandinProvider> m_provider;

    // Read from the container on each call and not kept in a member, so no test works with a
    // client left over from an earlier one.
    std::shared_ptr<HttpClient> client() { return m_fx.container().read(dioProvider); }
    SourceActions actions() { return SourceActions(client(), m_fx.profile); }

    // Creates a source with a playlist address and separate credentials for the same account. The
    // braces take host, password, then username; all are strings, so swapping the last two would
    // still compile.
    Source createXtream()
    {
        return await(actions().create(QStringLiteral("Provider"), m_provider->url(QStringLiteral("/get.php?username=user&password=pass")),
                                      {std::nullopt, m_provider->url(), QStringLiteral("pass"), QStringLiteral("user")}));
    }
    // An empty address stands for the provider's own playlist. No credentials are passed, which
    // sets this source apart from the one createXtream makes.
    Source createM3u(const QString& url = {})
    {
        const QString playlist = url.isEmpty() ? m_provider->url(QStringLiteral("/get.php?username=user&password=pass&type=m3u_plus")) : url;
        return await(actions().create(QStringLiteral("Playlist"), playlist));
    }
    // Asks the backend's control route for its record of the source's upload. A reply that is not
    // an object becomes an empty one, in which every member reads as undefined.
    QJsonObject lastUpload(const QString& sourceId)
    {
        return m_fx.backend.control("GET", QStringLiteral("/__control/sync/uploads/%1").arg(sourceId)).toObject();
    }
    // The record carries the document in the URL-safe Base64 alphabet, so the matching option is
    // needed to decode "-" and "_". A missing member gives an empty array.
    static QByteArray documentOf(const QJsonObject& upload)
    {
        return QByteArray::fromBase64(upload.value(QLatin1String("document_base64url")).toString().toLatin1(),
                                      QByteArray::Base64UrlEncoding);
    }
    // Finds the source in the profile's list, as a client would see it. When the id is not listed
    // the result is an empty object, whose flags read as false, so a false flag alone does not
    // prove that the source exists.
    QJsonObject source(const QString& id)
    {
        const QJsonArray list = m_fx.backend.call("GET", QStringLiteral("/profiles/%1/sources").arg(m_fx.profile), m_fx.tokens.access)
                                    .toObject()
                                    .value(QLatin1String("sources"))
                                    .toArray();
        for (const QJsonValue& s : list)
            if (s.toObject().value(QLatin1String("id")).toString() == id)
                return s.toObject();
        return {};
    }
    // Adds up the channels of all categories of one kind. An entry listed under two categories
    // counts twice, so a duplicate would push the total above the expected number.
    int catalogueCount(const QString& kind)
    {
        int count = 0;
        const QJsonArray categories = m_fx.backend.call("GET", QStringLiteral("/profiles/%1/catalogue/%2").arg(m_fx.profile, kind), m_fx.tokens.access)
                                          .toObject()
                                          .value(QLatin1String("categories"))
                                          .toArray();
        for (const QJsonValue& c : categories)
            count += c.toObject().value(QLatin1String("channels")).toArray().size();
        return count;
    }
    // The switches sit in the backend and shape the event stream, so they must be posted before
    // the synchronisation starts. init sends a DELETE to the same address before each test, so
    // tests do not undo them.
    void setSwitches(const QJsonObject& switches) { m_fx.backend.control("POST", QStringLiteral("/__control/sync"), switches); }
    // Counts logged requests by the end of their path, whatever their method, so it serves for
    // reads such as "/credentials" too. The log goes back to the last clearRequests, which tests
    // call after creating their source.
    int uploadsTo(const QString& suffix)
    {
        int n = 0;
        for (const auto& r : m_fx.backend.requests())
            if (r.path.endsWith(suffix))
                ++n;
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.backend.start());
        // These must match the options in providerLists, or the expected documents would differ
        // from the uploaded ones.
        velto::test::StandinProvider::Options options;
        options.seed = kSeed;
        options.movies = kMovies;
        options.series = kSeries;
        options.live = kLive;
        m_provider = std::make_unique<velto::test::StandinProvider>(options);
        QVERIFY(m_provider->start());
        // Two threads at most: the suite runs on two cores.
        ClientSyncService::defaultOptions().pipelineThreads = 2;
        // The default options are one shared object, so this holds for the whole run of the suite.
        // The short delay keeps tests in which the provider fails from waiting long between
        // attempts.
        ClientSyncService::defaultOptions().xtream.retryBaseDelay = std::chrono::milliseconds(20);
    }

    // Runs before each test and each data row, so rules, accounts and switches from the previous
    // one do not carry over.
    void init()
    {
        QVERIFY(m_fx.setUp());
        m_provider->reset();
        m_fx.backend.control("DELETE", QStringLiteral("/__control/sync"));
    }
    // A failed check returns from the test at once, so the account is taken down here, where Qt
    // Test still comes after a failure, and not at the end of each test.
    void cleanup()
    {
        m_fx.tearDown();
    }

    void xtreamEndToEnd()
    {
        const Source created = createXtream();
        // The spy has to exist before the synchronisation starts, or it would miss the signal that
        // the lock was taken.
        QSignalSpy wakeLock(&SystemWakeLock::instance(), &SystemWakeLock::heldChanged);
        // Drops the requests made by creating the source, so the count of guide uploads further
        // down covers the synchronisation alone.
        m_fx.backend.clearRequests();
        const Run run = collect(actions().syncWithProgress(created.id(), created));
        QVERIFY2(!run.error, qPrintable(run.errorText()));
        // The exact list also guards the lines below: once it matches, the first two items exist
        // and find cannot return null for the phases looked up.
        QCOMPARE(run.phases(), (QStringList{"fetching", "server_processing", "connecting", "parsing", "storing", "storing_live", "categories",
                                            "cleanup", "done"}));
        QCOMPARE(run.items[0].phaseLabel(), QStringLiteral("Downloading from provider..."));
        QCOMPARE(run.items[1].phaseLabel(), QStringLiteral("Processing on server — you can leave the app"));
        // 30 movies, 6 series and 12 live channels make 48, so the label must read "Parsed 48
        // channels" and the result must report 48 inserted.
        const int entries = kMovies + kSeries + kLive;
        QCOMPARE(run.find("parsing")->phaseLabel(), QStringLiteral("Parsed %1 channels").arg(entries));
        QCOMPARE(run.find("storing")->phaseLabel(), QStringLiteral("Storing channels..."));
        const SyncProgress* done = run.find("done");
        QVERIFY(done->result());
        QCOMPARE(done->result()->inserted(), qint64(entries));
        QCOMPARE(done->phaseLabel(), QStringLiteral("done"));

        // The wake lock covered the upload and let go.
        QVERIFY(wakeLock.count() >= 2);
        // The count above is a lower bound, one signal for taking the lock and one for releasing
        // it. Further pairs in between are allowed, so only the first and last signals are fixed:
        // true, then false.
        QCOMPARE(wakeLock.first().first().toBool(), true);
        QCOMPARE(wakeLock.last().first().toBool(), false);
        QVERIFY(!SystemWakeLock::instance().isHeld());

        // The stand-in read the document: members in order, every item unchanged, gzip without a
        // "Content-Encoding" header on the profile path.
        const QJsonObject upload = lastUpload(created.id());
        QCOMPARE(upload.value(QLatin1String("path")).toString(),
                 QStringLiteral("/api/profiles/%1/sources/%2/sync/xtream").arg(m_fx.profile, created.id()));
        // isNull is true only for a member that is present with a JSON null. A missing member is
        // undefined and would fail here, so an empty record cannot pass.
        QVERIFY(upload.value(QLatin1String("content_encoding")).isNull());
        QCOMPARE(upload.value(QLatin1String("content_type")).toString(), QStringLiteral("application/octet-stream"));
        QCOMPARE(upload.value(QLatin1String("accept")).toString(), QStringLiteral("text/event-stream"));
        QCOMPARE(upload.value(QLatin1String("members")).toVariant().toStringList(),
                 (QStringList{"vod_categories", "vod_streams", "series_categories", "series_list", "live_categories", "live_streams",
                              "supports_hls"}));
        // Compares byte for byte, so member order, spacing and escaping count as well as the
        // values. The argument true says that the provider's unaltered account is expected to
        // offer HLS.
        QVERIFY(documentOf(upload) == QByteArray::fromStdString(test::referenceDocument(providerLists(true))));

        // The catalogue holds the titles; the flags went through the import and the matching.
        QCOMPARE(catalogueCount(QStringLiteral("movies")), kMovies);
        QCOMPARE(catalogueCount(QStringLiteral("series")), kSeries);
        QCOMPARE(catalogueCount(QStringLiteral("live")), kLive);
        // Matching can finish after the sequence has ended, so its flag is polled. The other flags
        // are read afterwards, from a single reply.
        QVERIFY(velto::test::waitUntil([&] { return source(created.id()).value(QLatin1String("tmdb_initial_match_done")).toBool(); }));
        const QJsonObject after = source(created.id());
        QVERIFY(!after.value(QLatin1String("content_sync_in_progress")).toBool());
        QVERIFY(!after.value(QLatin1String("live_sync_in_progress")).toBool());
        QVERIFY(!after.value(QLatin1String("tmdb_sync_in_progress")).toBool());
        // The checks above would also pass on an empty object; this one needs the source to be
        // there and to carry a time.
        QVERIFY(after.value(QLatin1String("last_synced_at")).isString());

        // The guide file went up beside it.
        QJsonObject guide;
        // The guide may arrive after the "done" item, so the record is asked for until it has its
        // programmes. The lambda stores each reply in guide, which leaves the complete one for the
        // next check.
        QVERIFY(velto::test::waitUntil([&] {
            guide = m_fx.backend.control("GET", QStringLiteral("/__control/sync/guides/%1").arg(created.id())).toObject();
            return guide.contains(QLatin1String("programmes"));
        }));
        QVERIFY(guide.value(QLatin1String("programmes")).toInt() > 0);
        // Counted before the second run, because the log is not cleared again and that run could
        // add to it.
        QCOMPARE(uploadsTo(QStringLiteral("/epg/upload")), 1);

        // Once more: nothing new.
        const Run again = collect(actions().syncWithProgress(created.id(), created));
        QVERIFY(!again.error);
        QCOMPARE(again.find("done")->result()->summaryMessage(), QStringLiteral("No changes"));
    }

    void supportsHlsFollowsTheLogin_data()
    {
        QTest::addColumn<QJsonObject>("userInfo");
        QTest::addColumn<bool>("supportsHls");
        // The expected value is true only when "m3u8" is among the formats of an accepted login.
        QTest::newRow("ts and m3u8") << QJsonObject{{"allowed_output_formats", QJsonArray{"ts", "m3u8"}}} << true;
        QTest::newRow("ts only") << QJsonObject{{"allowed_output_formats", QJsonArray{"ts"}}} << false;
        // QJsonValue() is a JSON null given for the key, so this row has no list to search at all.
        QTest::newRow("no formats member") << QJsonObject{{"allowed_output_formats", QJsonValue()}} << false;
        // A refused login turns the flag off but must not stop the synchronisation: the test still
        // demands a "done" item for this row.
        QTest::newRow("a refused login") << QJsonObject{{"auth", 0}} << false;
    }
    void supportsHlsFollowsTheLogin()
    {
        QFETCH(QJsonObject, userInfo);
        QFETCH(bool, supportsHls);
        // Set before the source is created and synchronised, so each login that follows gets this
        // row's reply.
        m_provider->setAccount(QStringLiteral("user"), QStringLiteral("pass"), userInfo);
        const Source created = createXtream();
        const Run run = collect(actions().syncWithProgress(created.id(), created));
        QVERIFY2(!run.error && run.find("done"), qPrintable(run.errorText()));
        // The six lists are the same for each row; supports_hls is the one member that may differ
        // between the expected documents.
        QVERIFY(documentOf(lastUpload(created.id())) == QByteArray::fromStdString(test::referenceDocument(providerLists(supportsHls))));
    }

    void accountLevelUploads()
    {
        // The service is called directly here. These calls return the raw reply, and readStream
        // turns its event stream into items.
        const ClientSyncService service(client());
        // Xtream: credentials given, "Content-Encoding: gzip" on the account path.
        const Source xtream = createXtream();
        std::vector<SyncProgress> items;
        // The inner await yields the reply, the outer one reads its stream to the end. As in
        // createXtream, the password comes before the username.
        await(readStream(await(service.syncXtreamSourceForUser(xtream.id(), m_provider->url(), QStringLiteral("pass"), QStringLiteral("user"))),
                         &items));
        QVERIFY2(items.back().phase() == SyncProgress::kDone, qPrintable(items.back().error().value_or(QString())));
        QJsonObject upload = lastUpload(xtream.id());
        QCOMPARE(upload.value(QLatin1String("path")).toString(), QStringLiteral("/api/users/me/sources/%1/sync/xtream").arg(xtream.id()));
        QCOMPARE(upload.value(QLatin1String("content_encoding")).toString(), QStringLiteral("gzip"));
        QVERIFY(documentOf(upload) == QByteArray::fromStdString(test::referenceDocument(providerLists(true))));
        // Credentials read from the account's source when not given.
        items.clear();
        // Cleared so that the credentials request counted below can only come from the call that
        // was given no credentials.
        m_fx.backend.clearRequests();
        await(readStream(await(service.syncXtreamSourceForUser(xtream.id())), &items));
        QCOMPARE(items.back().phase(), SyncProgress::kDone);
        QCOMPARE(uploadsTo(QStringLiteral("/users/me/sources/%1/credentials").arg(xtream.id())), 1);
        // M3U: the playlist's bytes unchanged, no guide file on this path.
        const Source m3u = createM3u();
        items.clear();
        m_fx.backend.clearRequests();
        // Here the address comes first and the id second, while the Xtream call begins with the
        // id. Both are strings, so a swap would compile.
        await(readStream(await(service.syncM3USourceForUser(m3u.url(), m3u.id())), &items));
        QCOMPARE(items.back().phase(), SyncProgress::kDone);
        upload = lastUpload(m3u.id());
        QVERIFY(upload.value(QLatin1String("content_encoding")).isNull());
        // Only the beginning is checked on this path; m3uEndToEnd compares the whole playlist.
        QVERIFY(documentOf(upload).startsWith("#EXTM3U"));
        QCOMPARE(uploadsTo(QStringLiteral("/epg/url")), 0);
    }

    void idsStayInOneSegmentOfEveryPath()
    {
        // A backend that answers every call and keeps each request's target as it was sent.
        std::mutex lock;
        QStringList targets;
        const std::string credentials =
            QJsonDocument(QJsonObject{{"xtream_host", m_provider->url()}, {"xtream_username", "user"}, {"xtream_password", "pass"}})
                .toJson(QJsonDocument::Compact)
                .toStdString();
        // Handlers run on the server's threads, hence the mutex. The target is the request line's
        // text with its percent signs; the path is already decoded and would hide whether an id
        // had been escaped.
        const auto keep = [&](const httplib::Request& req) {
            const std::lock_guard guard(lock);
            targets << QString::fromStdString(req.method + ' ' + req.target);
        };
        // Declared after the mutex, the list and the credentials its handlers refer to, so it is
        // destroyed before them.
        test::TestHttpServer server;
        // A request for credentials gets the provider's address and login, so that the Xtream
        // calls can go on to their upload. Any other read gets an empty guide address.
        server.server().Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
            keep(req);
            res.set_content(req.path.ends_with("/credentials") ? credentials : std::string(R"({"epg_url":""})"), "application/json");
        });
        // An empty event stream is enough, since this test looks at what was sent and reads no
        // events.
        server.server().Post(".*", [&](const httplib::Request& req, httplib::Response& res) {
            keep(req);
            res.set_content("", "text/event-stream");
        });
        server.start();
        HttpClientOptions options;
        options.baseUrl = QUrl(server.url(QStringLiteral("/api")));
        const ClientSyncService service(std::make_shared<HttpClient>(options));

        // An unescaped "/" would split the id into two segments and a "?" would start the query.
        // Escaped, "p/1?x" becomes "p%2F1%3Fx" and stays one segment.
        const QString profile = QStringLiteral("p/1?x");
        const QString source = QStringLiteral("s/2?y");
        const QString playlist = m_provider->url(QStringLiteral("/get.php?username=user&password=pass&type=m3u_plus"));
        // Each call is awaited before the next begins, which gives the recorded targets a fixed
        // order.
        await(service.syncXtreamSource(profile, source));
        await(service.syncM3USource(playlist, profile, source));
        await(service.syncXtreamSourceForUser(source));
        await(service.syncM3USourceForUser(playlist, source));
        // The empty guide address from the server must give no guide data, after a single request.
        QVERIFY(!await(service.fetchEPGData(profile, source)));
        await(service.uploadEPGData("<tv/>", profile, source));

        const QString ofProfile = QStringLiteral("/api/profiles/p%2F1%3Fx/sources/s%2F2%3Fy");
        const QString ofAccount = QStringLiteral("/api/users/me/sources/s%2F2%3Fy");
        // The server is still running, so the list is read under the lock. This guard is declared
        // last and is released before the server is destroyed.
        const std::lock_guard guard(lock);
        // Six calls make eight requests, because each of the two Xtream calls, given no
        // credentials, fetches them before its upload.
        QCOMPARE(targets, (QStringList{"GET " + ofProfile + "/credentials", "POST " + ofProfile + "/sync/xtream",
                                       "POST " + ofProfile + "/sync/m3u", "GET " + ofAccount + "/credentials",
                                       "POST " + ofAccount + "/sync/xtream", "POST " + ofAccount + "/sync/m3u",
                                       "GET " + ofProfile + "/epg/url", "POST " + ofProfile + "/epg/upload"}));
    }

    void m3uEndToEnd()
    {
        const Source created = createM3u();
        const Run run = collect(actions().syncWithProgress(created.id(), created));
        QVERIFY2(!run.error, qPrintable(run.errorText()));
        QCOMPARE(run.phases().first(), QStringLiteral("fetching"));
        QCOMPARE(run.phases().last(), QStringLiteral("done"));
        const QJsonObject upload = lastUpload(created.id());
        QCOMPARE(upload.value(QLatin1String("path")).toString(),
                 QStringLiteral("/api/profiles/%1/sources/%2/sync/m3u").arg(m_fx.profile, created.id()));
        QVERIFY(upload.value(QLatin1String("content_encoding")).isNull());
        // The playlist as the provider sent it.
        const HttpResponse playlist = await(HttpClient().fetch(HttpRequest{.path = created.url(), .responseType = ResponseType::Bytes}));
        // The playlist is fetched a second time with a plain client. The comparison works because
        // the provider gives the same playlist for the same address, and it fails if the upload
        // changes a single byte.
        QCOMPARE(documentOf(upload), playlist.body);
        QCOMPARE(catalogueCount(QStringLiteral("movies")), kMovies);
        QCOMPARE(catalogueCount(QStringLiteral("series")), kSeries);
        QCOMPARE(catalogueCount(QStringLiteral("live")), kLive);
        // A playlist source has no guide address here: nothing is fetched besides.
        QCOMPARE(uploadsTo(QStringLiteral("/epg/upload")), 0);
    }

    void m3uGuideOnTheFirstSync()
    {
        // A playlist whose header names two guides, the first of which does not answer; the
        // guide's times as many files write them: minutes, a named zone, no stop.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // BST is one hour ahead of UTC, so an hour is added before the zone is written: 12:00 UTC
        // becomes "1300 BST". A reader that ignored the zone would place each programme an hour
        // late.
        const auto bst = [](const QDateTime& t) { return t.addSecs(3600).toString(QStringLiteral("yyyyMMddhhmm")).toStdString() + " BST"; };
        // The first programme began 30 minutes ago and has no stop; the second runs from 30 to 90
        // minutes ahead. The present moment thus falls in the first. With the zone ignored, "On
        // now" would start 30 minutes in the future and the last check would fail.
        const std::string guide = "<?xml version=\"1.0\"?><!DOCTYPE tv SYSTEM \"xmltv.dtd\"><tv>"
                                  "<programme channel=\"news.tv\" start=\"" + bst(now.addSecs(-1800)) + "\"><title>On now</title></programme>"
                                  "<programme start=\"" + bst(now.addSecs(1800)) + "\" stop=\"" + bst(now.addSecs(5400)) +
                                  "\" channel=\"news.tv\"><title>Next</title></programme></tv>";
        test::TestHttpServer server;
        // Raised on a server thread and read on the test's thread, hence atomic.
        std::atomic<int> guideDownloads{0};
        server.server().Get("/guide.xml", [&](const httplib::Request& req, httplib::Response& res) {
            // Only downloads under the service's own User-Agent count, so the later check for
            // exactly one also proves that this header was sent.
            if (req.get_header_value("User-Agent") == ClientSyncService::kUserAgent.toStdString())
                ++guideDownloads;
            res.set_content(guide, "application/xml");
        });
        server.start();
        // The header lists two addresses separated by a comma. It is put together after the server
        // has started, because the second address needs the server's port.
        const std::string playlist = "#EXTM3U x-tvg-url=\"http://127.0.0.1:1/gone.xml," + server.url(QStringLiteral("/guide.xml")).toStdString() +
                                     "\"\n#EXTINF:-1 tvg-id=\"news.tv\" group-title=\"News\",News\nhttp://127.0.0.1:1/news.ts\n";
        // Added after the start for the same reason, but before the source is created, as nothing
        // asks for the playlist earlier.
        server.server().Get("/list.m3u", [&](const httplib::Request&, httplib::Response& res) { res.set_content(playlist, "audio/x-mpegurl"); });

        const Source created = createM3u(server.url(QStringLiteral("/list.m3u")));
        m_fx.backend.clearRequests();
        const Run run = collect(actions().syncWithProgress(created.id(), created));
        QVERIFY2(!run.error && run.find("done"), qPrintable(run.errorText()));

        // The guide went up on this first synchronisation, its address asked before the upload.
        QJsonObject record;
        QVERIFY(velto::test::waitUntil([&] {
            record = m_fx.backend.control("GET", QStringLiteral("/__control/sync/guides/%1").arg(created.id())).toObject();
            return record.contains(QLatin1String("programmes"));
        }));
        // Both programmes must be read, including the one without a stop.
        QCOMPARE(record.value(QLatin1String("programmes")).toInt(), 2);
        QCOMPARE(guideDownloads.load(), 1);
        QStringList order;
        // Keeps only the two kinds of request in question, cut to their last two segments, so a
        // path ending in "/epg/url" becomes "epg/url". The list compared next then shows their
        // order and that each was sent once.
        for (const auto& r : m_fx.backend.requests())
            if (r.path.endsWith(QLatin1String("/epg/url")) || r.path.endsWith(QLatin1String("/sync/m3u")))
                order << r.path.section(QLatin1Char('/'), -2);
        QCOMPARE(order, (QStringList{"epg/url", "sync/m3u"}));

        // The channel shows what is on.
        const QJsonArray categories = m_fx.backend.call("GET", QStringLiteral("/profiles/%1/catalogue/live").arg(m_fx.profile), m_fx.tokens.access)
                                          .toObject()
                                          .value(QLatin1String("categories"))
                                          .toArray();
        // The single entry has the group "News", so there is one category. This check also comes
        // before first is called on the list.
        QCOMPARE(categories.size(), 1);
        const QJsonObject channel = categories.first().toObject().value(QLatin1String("channels")).toArray().first().toObject();
        QCOMPARE(channel.value(QLatin1String("epg")).toObject().value(QLatin1String("current_program")).toObject().value(QLatin1String("title")).toString(),
                 QStringLiteral("On now"));
    }

    void refusedPlaylist()
    {
        // The rule is in place before the source is created, which shows that creating one does
        // not depend on a readable playlist.
        m_provider->addRule(QJsonObject{{"path", "/get.php"}, {"status", 404}, {"body", "Not here"}});
        const Source created = createM3u();
        m_fx.backend.clearRequests();
        const Run run = collect(actions().syncWithProgress(created.id(), created));
        QVERIFY(!run.error);
        // A provider failure ends the sequence normally with an "error" item, so no exception is
        // expected. It comes before "server_processing", in line with the check below that nothing
        // was uploaded.
        QCOMPARE(run.phases(), (QStringList{"fetching", "error"}));
        QCOMPARE(*run.items[1].error(),
                 QStringLiteral("The remote source rejected or interrupted the sync (HTTP 404). Check the URL, credentials, and provider "
                                "availability, then try again. Technical details: Provider returned HTTP 404"));
        QCOMPARE(uploadsTo(QStringLiteral("/sync/m3u")), 0);
    }

    void malformedProviderList()
    {
        // The reply is valid JSON and its first entry is an object; the second is a bare string.
        // The failure therefore has to come from checking each entry, not from parsing the list.
        // The rule names one action, so the other lists stay as they are.
        m_provider->addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_live_streams"}, {"body", "[{\"category_id\":\"1\"},\"corrupt\"]"}});
        const Source created = createXtream();
        const Run run = collect(actions().syncWithProgress(created.id(), created));
        QCOMPARE(run.phases(), (QStringList{"fetching", "error"}));
        QVERIFY2(run.items[1].error()->contains(QLatin1String("not an object")), qPrintable(*run.items[1].error()));
    }

    void cancelledBeforeListening()
    {
        const Source created = createXtream();
        auto token = CancelToken::create();
        token->cancel();
        // Both logs are cleared after the source exists, since creating it talks to the backend
        // too. What they hold afterwards belongs to the synchronisation.
        m_fx.backend.clearRequests();
        m_provider->clearLog();
        const Run run = collect(actions().syncWithProgress(created.id(), created, token));
        QVERIFY(!run.error);
        // Not even "fetching" may appear: a token cancelled beforehand ends the sequence before
        // its first item, without an exception and without a request to either side.
        QVERIFY(run.items.empty());
        QVERIFY(m_fx.backend.requests().empty());
        QCOMPARE(m_provider->requestLog().size(), 0);
    }

    void cancelledWhileReading()
    {
        // The delay keeps the later events from being there already when the token is cancelled at
        // "parsing".
        setSwitches(QJsonObject{{"event_delay_ms", 150}});
        const Source created = createXtream();
        auto token = CancelToken::create();
        const Run run = collect(actions().syncWithProgress(created.id(), created, token), [&](const SyncProgress& p) {
            if (p.phase() == QLatin1String("parsing"))
                token->cancel();
            // The listener goes on reading, so it is the token that ends the sequence and not
            // drain leaving it.
            return false;
        });
        QVERIFY(!run.error);
        QCOMPARE(run.phases().last(), QStringLiteral("parsing"));
    }

    void eventStreamSwitches_data()
    {
        QTest::addColumn<QJsonObject>("switches");
        QTest::addColumn<QStringList>("tail");     // the phases after "server_processing"
        QTest::addColumn<QString>("failure");      // a fragment of the sequence's failure; empty: none
        // The full course of a successful import. Rows that only disturb the way the stream is
        // delivered must still produce all of it.
        const QStringList whole{"connecting", "parsing", "storing", "storing_live", "categories", "cleanup", "done"};
        QTest::newRow("characters split between chunks") << QJsonObject{{"split_utf8", true}} << whole << QString();
        QTest::newRow("blocks without data, data without an event") << QJsonObject{{"dataless_blocks", true}} << whole << QString();
        // "matching" comes after "done" and is still expected, so the sequence must not end by
        // itself at the result.
        QTest::newRow("events after the result") << QJsonObject{{"events_after_result", true}}
                                                 << QStringList(whole) + QStringList{"matching"} << QString();
        // An event that reports an error arrives as an item, so the failure column is empty. In
        // the two rows after it the stream itself is broken and the sequence throws.
        QTest::newRow("an error event") << QJsonObject{{"error_event", true}, {"error_message", "Import failed"}}
                                        << QStringList{"connecting", "parsing", "error"} << QString();
        QTest::newRow("data that is not JSON") << QJsonObject{{"bad_json", true}} << QStringList{"connecting"}
                                               << QStringLiteral("not valid JSON");
        QTest::newRow("an early close") << QJsonObject{{"early_close", true}} << QStringList{"connecting", "parsing"}
                                        << QStringLiteral("closed");
    }
    void eventStreamSwitches()
    {
        QFETCH(QJsonObject, switches);
        QFETCH(QStringList, tail);
        QFETCH(QString, failure);
        setSwitches(switches);
        const Source created = createXtream();
        const Run run = collect(actions().syncWithProgress(created.id(), created));
        // The first two phases are the same for each row. For "data that is not JSON" the whole
        // list is "fetching", "server_processing", "connecting".
        QCOMPARE(run.phases(), QStringList({"fetching", "server_processing"}) + tail);
        // When a failure is expected but nothing was thrown, errorText is empty and cannot contain
        // the fragment, so that case fails as well.
        if (failure.isEmpty())
            QVERIFY2(!run.error, qPrintable(run.errorText()));
        else
            QVERIFY2(run.errorText().contains(failure, Qt::CaseInsensitive), qPrintable(run.errorText()));
        // Whether this item should be present has been settled by the phase list above, so the
        // condition skips only rows that do not expect it.
        if (const SyncProgress* error = run.find("error"))
            QCOMPARE(*error->error(), QStringLiteral("The Velto server failed while processing the sync. Please try again in a moment. If it "
                                                     "keeps happening, inspect the server logs. Details: Import failed"));
        // Even with events after the result, the result must still report all 48 entries.
        if (const SyncProgress* done = run.find("done"))
            QCOMPARE(done->result()->inserted(), qint64(kMovies + kSeries + kLive));
    }

    void errorEventWithoutMessage()
    {
        setSwitches(QJsonObject{{"error_event", true}});
        const Source created = createXtream();
        const Run run = collect(actions().syncWithProgress(created.id(), created));
        QVERIFY(run.error == nullptr);
        QVERIFY(run.find("error")->error()->endsWith(QLatin1String(" Details: Unknown error")));
        // The import failed: the source keeps no synchronisation time and its flags are clear.
        QVERIFY(velto::test::waitUntil([&] { return !source(created.id()).value(QLatin1String("content_sync_in_progress")).toBool(); }));
        // Needs last_synced_at to be present with a JSON null, so a source that had vanished from
        // the list would fail here although its flags read as false.
        QVERIFY(source(created.id()).value(QLatin1String("last_synced_at")).isNull());
    }

    void aLongSilenceIsATimeOutNotACancellation()
    {
        // The silence of 3000 ms is five times the client's limit of 600 ms, so the time-out comes
        // well before the backend speaks again.
        setSwitches(QJsonObject{{"silence_ms", 3000}});
        const Source created = createXtream();
        // A backend client whose receive time-out is short.
        HttpClientOptions options = client()->options();
        // Changes a copy of the options, so the container's client keeps its own limit.
        options.receiveTimeout = std::chrono::milliseconds(600);
        auto impatient = std::make_shared<HttpClient>(options);
        // The new client is built from options alone, so the token has to be added to it by an
        // interceptor of its own.
        impatient->addInterceptor(std::make_shared<Bearer>(m_fx.tokens.access));
        const Run run = collect(SourceActions(impatient, m_fx.profile).syncWithProgress(created.id(), created));
        // "connecting" is expected, so the stream must have opened and delivered an event before
        // it fell silent.
        QCOMPARE(run.phases(), (QStringList{"fetching", "server_processing", "connecting"}));
        // Must come before the rethrow, because rethrowing a null exception pointer is undefined.
        QVERIFY(run.error);
        try {
            // Thrown again to reach its type: the text alone would not tell a time-out from
            // another failure.
            std::rethrow_exception(run.error);
        } catch (const HttpException& e) {
            QCOMPARE(e.type(), HttpException::Type::ReceiveTimeout);
            QVERIFY(!e.message().isEmpty());
        }
    }

    void listenerThatStopsAtDoneClosesTheStream()
    {
        // Further events with a delay between them mean the stream still has something to deliver
        // when the listener leaves at "done".
        setSwitches(QJsonObject{{"events_after_result", true}, {"event_delay_ms", 100}});
        const Source created = createXtream();
        // Returning true makes drain return, which destroys the sequence while its stream is open.
        // The last phase must then be "done" and not "matching".
        const Run run = collect(actions().syncWithProgress(created.id(), created), [](const SyncProgress& p) { return p.phase() == SyncProgress::kDone; });
        QVERIFY(!run.error);
        QCOMPARE(run.phases().last(), QStringLiteral("done"));
        // The backend saw the stream end (it ends its matching then).
        QVERIFY(velto::test::waitUntil([&] { return source(created.id()).value(QLatin1String("tmdb_initial_match_done")).toBool(); }));
    }

    void guideFileProblemsChangeNothing_data()
    {
        QTest::addColumn<bool>("emptyAddress");
        QTest::newRow("an empty guide address") << true;
        QTest::newRow("a guide download answered 500") << false;
    }
    void guideFileProblemsChangeNothing()
    {
        QFETCH(bool, emptyAddress);
        const Source created = createXtream();
        if (emptyAddress)
            m_fx.backend.setSourceState(created.id(), QJsonObject{{"epg_url", ""}});
        else
            m_provider->addRule(QJsonObject{{"path", "/xmltv.php"}, {"status", 500}});
        // Cleared once the source and its fault are set up, so the count at the end covers the
        // synchronisation alone.
        m_fx.backend.clearRequests();
        const Run run = collect(actions().syncWithProgress(created.id(), created));
        QVERIFY(!run.error);
        QCOMPARE(run.phases().last(), QStringLiteral("done"));
        // The marker goes first because a guide upload can follow the "done" item, and a count
        // taken straight away might be zero merely for being early.
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_fx.container()));
        QCOMPARE(uploadsTo(QStringLiteral("/epg/upload")), 0);
    }
};

// The test class is declared in this source file with Q_OBJECT, so the moc output included below
// has to come after the class.
VELTO_CORE_TEST_MAIN(TestClientSyncService)
#include "tst_client_sync_service.moc"
