// The catch-up data against the stand-in backend and the stand-in provider: the plain programme
// list, the Xtream road (credentials, the provider's listings posted as they came with the replay
// form that answers), the information reply's cases, the list's failures, the archived channels,
// and the listings read out of a provider's reply, and at what memory.
#include "features/auth/AuthProvider.h"
#include "features/catchup/CatchupProviders.h"
#include "net/xtream/XtreamClient.h"
#include "support/AccountFixture.h"
#include "support/LoopProbes.h"
#include "support/StandinProvider.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::failureOf;

namespace {

// Keeps the order of the result, so comparing with a literal list checks the sorting of the
// programmes as well as which ones came through.
QStringList titlesOf(const CatchupProgramsResult& result)
{
    QStringList titles;
    for (const CatchupProgram& p : result.programs)
        titles << p.title();
    return titles;
}

// Listings as a provider writes them, ten minutes each, ending `ahead` programmes after now, to
// about `bytes`.
QByteArray providerListings(qint64 now, qint64 bytes, int ahead)
{
    // The division fixes the number of elements, not the exact size: 8 MiB / 350 gives 23,967
    // listings. Callers therefore measure the text they get back instead of relying on `bytes`.
    const qint64 count = bytes / 350;
    const QByteArray about = QByteArray("Un programme de la soirée, ses invités et ses reportages").toBase64();
    QByteArray text = "[";
    for (qint64 i = 0; i < count; ++i) {
        const qint64 start = now + 600 * (ahead - count + i);
        // Titles and descriptions travel as base64 and timestamps as text. The markers are filled
        // lowest number first, and base64 has no percent sign, so an inserted title cannot be
        // taken for a later marker.
        text += (i ? "," : "") + QStringLiteral(R"({"id":"%1","epg_id":"3","title":"%2","lang":"fr","start":"","end":"","description":"%3",)"
                                                R"("channel_id":"chan.fr","start_timestamp":"%4","stop_timestamp":"%5","now_playing":0,"has_archive":1})")
                                     .arg(i)
                                     .arg(QString::fromLatin1(QByteArray("Titre " + QByteArray::number(i)).toBase64()), QString::fromLatin1(about))
                                     .arg(start)
                                     .arg(start + 600)
                                     .toUtf8();
    }
    return text + "]";
}

}  // namespace

class TestCatchupProviders : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    // Outlives the single test, so its rules, replay forms and log have to be reset around each
    // one.
    velto::test::StandinProvider m_provider;
    QString m_xtreamSource;
    QString m_playlistSource;
    // Zero means no archived stream has been found yet; initTestCase fills it once and later tests
    // only read it.
    qint64 m_archivedStream = 0;
    // Taken once per test, so the seeded programmes and the expected times are worked out from the
    // same second.
    qint64 m_now = 0;

    Container& c() { return m_fx.container(); }
    // Both markers are replaced in one pass, so a percent sign in `rest` is left alone. `rest`
    // brings its own leading slash.
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1%2").arg(m_fx.profile, rest); }
    QString channelPath(const QString& id, const QString& rest) const { return profilePath("/catchup/channels/" + id + rest); }
    // Each step down the reply yields an empty value when the member is absent, so a refused
    // source comes back as an empty id, which init checks for.
    QString createSource(const QJsonObject& body)
    {
        return m_fx.backend.call("POST", profilePath(QStringLiteral("/sources")), m_fx.tokens.access, body)
            .toObject()
            .value("source")
            .toObject()
            .value("id")
            .toString();
    }
    // The GET of a playlist channel and the POST of an Xtream channel share one path, so the
    // method has to be looked at to tell the roads apart. Requests stay in the order of the log.
    std::vector<velto::test::StandinBackend::Request> posts(const QString& id)
    {
        std::vector<velto::test::StandinBackend::Request> out;
        for (auto& r : m_fx.backend.requests(channelPath(id, "/programs")))
            if (r.method == QLatin1String("POST"))
                out.push_back(r);
        return out;
    }
    // Earlier rules are dropped first, so this is the only one in force when the listings are
    // asked for. The body passes through a QString and must be valid UTF-8 to arrive byte for
    // byte.
    void listingsReply(const QByteArray& body)
    {
        m_provider.clearRules();
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_simple_data_table"}, {"status", 200},
                                       {"body", QString::fromUtf8(body)}, {"content_type", "application/json"}});
    }
    // The replay form the backend keeps for the Xtream source.
    QString storedMode()
    {
        // Asked through the backend's own interface, not through the app's providers, so it shows
        // what was really saved. A source that is not listed gives an empty string, which matches
        // no expected mode.
        for (const QJsonValue& s : m_fx.backend.call("GET", profilePath(QStringLiteral("/sources")), m_fx.tokens.access).toObject().value("sources").toArray())
            if (s.toObject().value("id").toString() == m_xtreamSource)
                return s.toObject().value("catchup_url_mode").toString();
        return {};
    }
    // Goes through the container, so a second call for the same channel returns the list already
    // held until the provider is invalidated. It throws when the load fails, which is what the
    // failure tests catch.
    CatchupProgramsResult programsOf(const QString& id) { return await(c().future(catchupProgramsProvider(id)), 30000); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.backend.start());
        QVERIFY(m_provider.start());
        // The stream id is taken from the provider's own list instead of being written here, so
        // that the catalogue seeded later points at a stream the provider knows as archived.
        const QJsonArray streams = await(XtreamClient(m_provider.url(), QStringLiteral("user"), QStringLiteral("pass")).getAllLiveStreams());
        // The zero check keeps the first archived stream. Going through QVariant accepts the flag
        // and the id as a number or as text.
        for (const QJsonValue& s : streams)
            if (s.toObject().value("tv_archive").toVariant().toInt() == 1 && m_archivedStream == 0)
                m_archivedStream = s.toObject().value("stream_id").toVariant().toLongLong();
        QVERIFY(m_archivedStream > 0);
    }

    // The order matters: the account must exist before sources can be created with its profile and
    // token, the sources before their catalogues can name them, and the logs are cleared last.
    void init()
    {
        QVERIFY(m_fx.setUp());
        m_xtreamSource = createSource({{"name", "Xtream"}, {"url", "http://xtream.example/"}, {"xtream_host", m_provider.url()},
                                       {"xtream_username", "user"}, {"xtream_password", "pass"}});
        m_playlistSource = createSource({{"name", "Playlist"}, {"url", "http://127.0.0.1:1/list.m3u"}});
        QVERIFY(!m_xtreamSource.isEmpty() && !m_playlistSource.isEmpty());
        m_now = QDateTime::currentSecsSinceEpoch();
        const qint64 hour = 3600;
        // x1 carries the archived stream found at the start. x2 has its archive flag off, so the
        // list of archived channels has something to leave out.
        m_fx.backend.seedCatalogue(QJsonObject{
            {"source_id", m_xtreamSource},
            {"categories", QJsonArray{QJsonObject{
                               {"id", "xnews"}, {"type", "live"}, {"name", "News"},
                               {"items", QJsonArray{QJsonObject{{"id", "x1"}, {"name", "X One"}, {"stream_url", "http://x/1.ts"},
                                                                {"xtream_id", m_archivedStream}, {"tv_archive", true}, {"tv_archive_duration", 3}},
                                                    QJsonObject{{"id", "x2"}, {"name", "X Two"}, {"stream_url", "http://x/2.ts"},
                                                                {"xtream_id", 999999}, {"tv_archive", false}}}}}}}});
        // Four programmes, of which two should be listed: "Now" has not ended, and "Beyond the
        // archive" began 30 hours ago while the channel's archive lasts one day. They are seeded
        // oldest first, so the expected newest-first order cannot come from the seeding.
        m_fx.backend.seedCatalogue(QJsonObject{
            {"source_id", m_playlistSource},
            {"categories", QJsonArray{QJsonObject{
                               {"id", "pnews"}, {"type", "live"}, {"name", "Playlist news"},
                               {"items", QJsonArray{QJsonObject{{"id", "p1"}, {"name", "P One"}, {"stream_url", "http://p/1.ts"}, {"tvg_id", "p1.tv"},
                                                                {"tv_archive", true}, {"tv_archive_duration", 1}}}}}}},
            {"programmes", QJsonArray{QJsonObject{{"tvg_id", "p1.tv"}, {"title", "Older"}, {"start", m_now - 3 * hour}, {"end", m_now - 2 * hour}},
                                      QJsonObject{{"tvg_id", "p1.tv"}, {"title", "Newer"}, {"description", "About"}, {"start", m_now - 2 * hour},
                                                  {"end", m_now - hour}},
                                      QJsonObject{{"tvg_id", "p1.tv"}, {"title", "Now"}, {"start", m_now - 600}, {"end", m_now + hour}},
                                      QJsonObject{{"tvg_id", "p1.tv"}, {"title", "Beyond the archive"}, {"start", m_now - 30 * hour},
                                                  {"end", m_now - 29 * hour}}}}});
        // A test may narrow the forms, and the provider lives on, so each test starts with both of
        // them answering.
        m_provider.setCatchupForms({QStringLiteral("xtream_path"), QStringLiteral("streaming_php")});
        // Creating sources and seeding must not show up in the counts that the tests make, many of
        // which expect exactly one request or none.
        m_provider.clearLog();
        m_fx.backend.clearRequests();
    }
    // The forms and the log are reset in init; the rules go here, so a refusal or an odd reply
    // planted by one test does not reach the next.
    void cleanup()
    {
        m_fx.tearDown();
        m_provider.clearRules();
    }

    void aPlaylistChannelReadsItsProgrammesWithAGet()
    {
        const CatchupProgramsResult result = programsOf(QStringLiteral("p1"));
        // The programme on air and the one older than the archive are gone, and the later of the
        // remaining two comes first.
        QCOMPARE(titlesOf(result), (QStringList{"Newer", "Older"}));
        const CatchupProgram& newer = result.programs.first();
        QCOMPARE(newer.description(), std::optional<QString>(QStringLiteral("About")));
        QCOMPARE(newer.startTime().toSecsSinceEpoch(), m_now - 7200);
        // The times arrive marked as UTC, not converted to local time; a comparison of seconds
        // alone would not notice the difference.
        QCOMPARE(newer.startTime().timeSpec(), Qt::UTC);
        QCOMPARE(newer.durationMinutes(), qint64(60));
        // The address is the channel's own with the programme's start as utc and its end as lutc:
        // two hours and one hour before m_now.
        QCOMPARE(newer.streamUrl(), QStringLiteral("http://p/1.ts?utc=%1&lutc=%2").arg(m_now - 7200).arg(m_now - 3600));
        QCOMPARE(m_fx.backend.requests(channelPath("p1", "/info")).size(), size_t(1));
        QCOMPARE(m_fx.backend.requests(channelPath("p1", "/programs")).size(), size_t(1));
        // Together with the single request counted above, this proves that the request was a GET.
        QVERIFY(posts("p1").empty());
        QCOMPARE(m_provider.requestLog().size(), 0);
    }

    void anXtreamChannelPostsTheListingsAsTheyCame()
    {
        // Members out of order, spaces and an escape: the text goes on unchanged, then the form.
        const qint64 start = m_now + 3600;
        // The odd shape is the point: parsing and writing the list again would reorder the
        // members, drop the spaces or turn the six characters of the escape into one letter. The
        // raw string keeps that escape unresolved.
        const QByteArray listings = QStringLiteral(R"([ {"stop_timestamp":"%1", "start_timestamp":"%2","title":"Q29taW5n","z":"\u00e9"} ])")
                                        .arg(start + 1800)
                                        .arg(start)
                                        .toUtf8();
        // A space before the list and another member after it check that the text is cut exactly
        // at the list's own brackets.
        listingsReply(R"({"epg_listings": )" + listings + R"(, "other": 1})");
        QVERIFY(programsOf(QStringLiteral("x1")).programs.isEmpty());  // nothing is past yet
        const auto sent = posts("x1");
        QCOMPARE(sent.size(), size_t(1));
        // Compared as bytes, not as JSON, since equal JSON could still have been rewritten on the
        // way. With nothing to probe, the form sent is xtream_path.
        QCOMPARE(sent.front().body, QByteArray(R"({"listings":)" + listings + R"(,"url_mode":"xtream_path"})"));
        QCOMPARE(sent.front().header("content-type"), QStringLiteral("application/json"));
        QCOMPARE(m_fx.backend.requests(profilePath("/sources/" + m_xtreamSource + "/credentials")).size(), size_t(1));
        const QJsonArray asked = m_provider.requests(QStringLiteral("/player_api.php"), QStringLiteral("get_simple_data_table"));
        QCOMPARE(asked.size(), 1);
        // The stream id has to come from the channel's information reply, as the test asks for the
        // channel by its catalogue id x1.
        QVERIFY(asked.first().toObject().value("query").toString().contains(QStringLiteral("stream_id=%1").arg(m_archivedStream)));
        // Every listing lies ahead: no probe ran.
        QCOMPARE(m_provider.requests(QStringLiteral("/streaming/timeshift.php")).size(), 0);
    }

    // Each row gives the forms the provider answers, the mode that should be sent and the start of
    // the addresses that result. When neither form answers, the list is still posted, with
    // xtream_path.
    void theFormThatAnswersGoesWithTheListings_data()
    {
        QTest::addColumn<QStringList>("forms");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("marker");
        QTest::newRow("path form") << QStringList{"xtream_path", "streaming_php"} << "xtream_path" << "/timeshift/user/pass/";
        QTest::newRow("script form") << QStringList{"streaming_php"} << "streaming_php" << "/streaming/timeshift.php?username=user";
        QTest::newRow("neither") << QStringList{} << "xtream_path" << "/timeshift/user/pass/";
    }
    void theFormThatAnswersGoesWithTheListings()
    {
        QFETCH(QStringList, forms);
        QFETCH(QString, mode);
        QFETCH(QString, marker);
        m_provider.setCatchupForms(forms);
        const CatchupProgramsResult result = programsOf(QStringLiteral("x1"));
        const auto sent = posts("x1");
        QCOMPARE(sent.size(), size_t(1));
        // No listings rule is set here, so the provider's own listings are used and there are past
        // ones to probe.
        const QJsonObject body = QJsonDocument::fromJson(sent.front().body).object();
        // QJsonObject hands out its keys sorted, so this proves only that there are no other
        // members. The order in the text is checked by the two comparisons below it.
        QCOMPARE(body.keys(), (QStringList{"listings", "url_mode"}));
        QCOMPARE(body.value("url_mode").toString(), mode);
        QVERIFY(sent.front().body.startsWith("{\"listings\":["));
        QVERIFY(sent.front().body.endsWith(",\"url_mode\":\"" + mode.toUtf8() + "\"}"));
        // Without this an empty list would pass the loop below unchecked.
        QVERIFY(!result.programs.isEmpty());
        for (const CatchupProgram& p : result.programs) {
            QVERIFY2(p.streamUrl().startsWith(m_provider.url(marker)), qPrintable(p.streamUrl()));
            // Compared with the present clock, not m_now, as a programme may have ended since the
            // test began.
            QVERIFY(p.endTime().toSecsSinceEpoch() <= QDateTime::currentSecsSinceEpoch());
        }
        // Probes run one after another, at most three listings in both forms.
        const int probes = m_provider.requests(QStringLiteral("/streaming/timeshift.php")).size();
        QVERIFY(probes <= 3);
        // The mode must also have reached the stored source, not only the reply; it is read back
        // after the list has loaded.
        QCOMPARE(storedMode(), mode);
    }

    void aLargeListingIsReadWhileTheUiThreadTurns()
    {
        // 8 MiB of a long archive, from a provider of its own on threads of its own: the stand-in
        // provider streams a rule's body, which cpp-httplib gzips at under 1 MB/s.
        constexpr qint64 kBytes = qint64(8) << 20;
        // These listings end after m_now, the nearest of them ten minutes later, so the number of
        // past programmes stays fixed while the test runs.
        constexpr int kAhead = 72;
        const QByteArray listings = providerListings(m_now, kBytes, kAhead);
        // The handler holds this text by reference and runs on the server's threads. It is
        // declared before the server so that it is destroyed after it.
        const std::string reply = (R"({"epg_listings":)" + listings + "}").toStdString();
        velto::test::TestHttpServer provider;
        provider.server().Get("/player_api.php", [&reply](const httplib::Request& req, httplib::Response& res) {
            // Any other action gets a 404, so nothing but the request for the listings can bring
            // the large reply.
            if (req.get_param_value("action") != "get_simple_data_table") {
                res.status = 404;
                return;
            }
            // A body of known length from a provider goes out as it is, not gzipped.
            res.set_content_provider(reply.size(), "application/json", [&reply](size_t offset, size_t length, httplib::DataSink& sink) {
                // The library asks for a piece at an offset; the minimum keeps the last piece
                // within the text. Returning the result of the write ends the transfer when the
                // client has gone.
                return sink.write(reply.data() + offset, std::min(length, reply.size() - offset));
            });
        });
        // Only the path form has a handler, which is why the expected body names xtream_path.
        provider.server().Get(R"(/timeshift/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.status = 206;
            res.set_content(std::string(1024, '\x47'), "video/mp2t");
        });
        provider.start();
        const QString source = createSource({{"name", "Long archive"}, {"url", "http://long.example/"}, {"xtream_host", provider.url()},
                                             {"xtream_username", "user"}, {"xtream_password", "pass"}});
        // The 23,967 listings of ten minutes reach back about 166 days, well inside an archive of
        // 400, so none is lost for its age and the count below is exact. The server does not look
        // at the stream id, so any number will do.
        m_fx.backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "long"}, {"type", "live"}, {"name", "Long"},
                                                  {"items", QJsonArray{QJsonObject{{"id", "l1"}, {"name", "L One"}, {"stream_url", "http://l/1.ts"},
                                                                                   {"xtream_id", 7}, {"tv_archive", true}, {"tv_archive_duration", 400}}}}}}}});

        velto::test::PeakMemory memory;
        // Read after the listing and the reply have been built, so those copies belong to the
        // starting point and the difference is what loading adds to the peak.
        const qint64 before = memory.peakBytes();
        velto::test::EventLoopProbe loop;
        // Started right before the load and stopped right after it, so that building and seeding
        // the data do not count as stalls.
        loop.start();
        const CatchupProgramsResult result = programsOf(QStringLiteral("l1"));
        loop.stop();
        const qint64 held = memory.peakBytes() - before;

        const auto sent = posts("l1");
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent.front().body, QByteArray(R"({"listings":)" + listings + R"(,"url_mode":"xtream_path"})"));
        // Each listing has one "id" member; "epg_id" and "channel_id" do not match because of the
        // opening quote. Taking off the 72 that end later leaves the past ones, so not one of them
        // may go missing.
        QCOMPARE(result.programs.size(), listings.count("\"id\"") - kAhead);
        // Read on the UI thread, the listing held it for 70 ms; off it, the longest turn is a few.
        if (velto::test::EventLoopProbe::meaningful())
            QVERIFY2(loop.longestStall() <= 50ms, qPrintable(QString::number(loop.longestStall().count())));
        // The listing is read at little more than its text (below); the programme reply read as
        // JSON is the road's peak, some six times the listing.
        if (velto::test::PeakMemory::meaningful())
            QVERIFY2(held <= 8 * kBytes, qPrintable(QString::number(held)));
    }

    void aLongListingIsReadAtLittleMoreThanItsText()
    {
        // No element stays parsed past its own check: the peak is the text, the walk's index and
        // the elements' places, where the list read whole as JSON had been about five times it.
        constexpr qint64 kBytes = qint64(8) << 20;
        const QByteArray listings = providerListings(m_now, kBytes, 72);
        QByteArray body = R"({"epg_listings":)" + listings + "}";
        // Must be taken before the body is moved into the read, after which its size can no longer
        // be relied on.
        const qint64 size = body.size();
        velto::test::PeakMemory memory;
        const qint64 before = memory.peakBytes();
        // Calls the reader alone, without the backend, so the programme reply that dominates the
        // peak in the test above plays no part here.
        const XtreamListings read = await(XtreamListings::read(std::move(body), m_now));
        const qint64 held = memory.peakBytes() - before;
        QCOMPARE(read.text, listings);
        // Thousands of listings are past, yet the plan stops at its limit. An absent fault shows
        // that none of those visited was malformed.
        QCOMPARE(read.probes.targets.size(), size_t(kMaxProbedListings));
        QVERIFY(!read.probes.fault);
        if (velto::test::PeakMemory::meaningful())
            QVERIFY2(held <= 3 * size, qPrintable(QString::number(held)));
    }

    // Every row is a reply with status 200 whose listings are empty, absent, of the wrong kind or
    // unreadable. "cut short" breaks off within an element, and nothing of the part already seen
    // may be sent.
    void listingsWithoutAListPostAnEmptyOne_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty list") << QByteArray(R"({"epg_listings":[]})");
        QTest::newRow("no member") << QByteArray(R"({"user_info":{}})");
        QTest::newRow("not a list") << QByteArray(R"({"epg_listings":{"0":1}})");
        QTest::newRow("a list reply") << QByteArray("[1,2]");
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
        QTest::newRow("cut short") << QByteArray(R"({"epg_listings":[{"start_timestamp":"1")");
    }
    void listingsWithoutAListPostAnEmptyOne()
    {
        QFETCH(QByteArray, reply);
        listingsReply(reply);
        QVERIFY(programsOf(QStringLiteral("x1")).programs.isEmpty());
        const auto sent = posts("x1");
        // The post still has to happen: an unusable reply counts as no listings, whereas a refusal
        // by the provider fails the list.
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent.front().body, QByteArray(R"({"listings":[],"url_mode":"xtream_path"})"));
    }

    // "S" and "7" are marks for the real source and stream ids, which the test puts in. Data
    // functions run before init, when the source of the coming test does not exist yet. Only the
    // row with both ids and a true flag posts; null counts as absent for each of the three.
    void theInformationDecidesTheRoad_data()
    {
        QTest::addColumn<QJsonValue>("sourceId");
        QTest::addColumn<QJsonValue>("xtreamId");
        QTest::addColumn<QJsonValue>("isXtream");
        QTest::addColumn<bool>("posts");
        QTest::newRow("all three") << QJsonValue("S") << QJsonValue("7") << QJsonValue(true) << true;
        QTest::newRow("no stream id") << QJsonValue("S") << QJsonValue(QJsonValue::Null) << QJsonValue(true) << false;
        QTest::newRow("no source id") << QJsonValue(QJsonValue::Null) << QJsonValue("7") << QJsonValue(true) << false;
        QTest::newRow("not Xtream") << QJsonValue("S") << QJsonValue("7") << QJsonValue(false) << false;
        QTest::newRow("Xtream unknown") << QJsonValue("S") << QJsonValue("7") << QJsonValue(QJsonValue::Null) << false;
    }
    void theInformationDecidesTheRoad()
    {
        QFETCH(QJsonValue, sourceId);
        QFETCH(QJsonValue, xtreamId);
        QFETCH(QJsonValue, isXtream);
        // Hides the method of the same name, hence the explicit this-> further down.
        QFETCH(bool, posts);
        const QJsonObject channel{{"id", "p1"}, {"name", "P One"}, {"stream_url", "http://p/1.ts"}, {"type", "live"}, {"source_id", "s"},
                                  {"created_at", "2024-01-01T00:00:00Z"}};
        // p1 belongs to the playlist source, but the information reply given here is what must
        // decide. The stream id is sent as text, because a number in its place fails the list.
        m_fx.backend.addFault({{"method", "GET"}, {"path", channelPath("p1", "/info")}, {"status", 200},
                               {"body", QJsonObject{{"channel", channel},
                                                    {"source_id", sourceId == QJsonValue("S") ? QJsonValue(m_xtreamSource) : sourceId},
                                                    {"xtream_id", xtreamId == QJsonValue("7") ? QJsonValue(QString::number(m_archivedStream)) : xtreamId},
                                                    {"is_xtream", isXtream}}}});
        // The stand-in refuses a POST for a channel of a playlist; the answer is given here.
        m_fx.backend.addFault({{"method", "POST"}, {"path", channelPath("p1", "/programs")}, {"status", 200}, {"body", QJsonObject{{"programs", QJsonArray{}}}}});
        programsOf(QStringLiteral("p1"));
        QCOMPARE(this->posts("p1").size(), size_t(posts ? 1 : 0));
        // Either road makes exactly one request for the programmes, so a POST is never followed by
        // a GET as well.
        QCOMPARE(m_fx.backend.requests(channelPath("p1", "/programs")).size(), size_t(1));
        QCOMPARE(m_provider.requests(QStringLiteral("/player_api.php")).size(), posts ? 1 : 0);
        // The credentials are fetched only on the Xtream road; the other four rows must not ask
        // for them.
        QCOMPARE(m_fx.backend.requests(profilePath("/sources/" + m_xtreamSource + "/credentials")).size(), size_t(posts ? 1 : 0));
    }

    // The rows start from a channel and a programme that are complete, and spoil one thing at a
    // time. Where a good programme stands before a bad one, the whole list must fail instead of
    // coming back shortened.
    void malformedRepliesFailTheList_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject channel{{"id", "p1"}, {"name", "P"}, {"stream_url", ""}, {"type", "live"}, {"source_id", "s"},
                                  {"created_at", "2024-01-01T00:00:00Z"}};
        const QJsonObject programme{{"id", "a"}, {"title", "A"}, {"start_time", "2024-01-01T10:00:00Z"}, {"end_time", "2024-01-01T11:00:00Z"},
                                    {"stream_url", "http://a"}};
        QJsonObject noUrl = programme;
        noUrl.remove("stream_url");
        QJsonObject badCategory = programme;
        badCategory.insert("category", 3);
        QTest::newRow("info without channel") << "/info" << QJsonObject{{"source_id", "s"}};
        QTest::newRow("info channel not an object") << "/info" << QJsonObject{{"channel", "p1"}};
        QTest::newRow("info channel unreadable") << "/info" << QJsonObject{{"channel", QJsonObject{{"name", "P"}}}};
        QTest::newRow("numeric stream id") << "/info" << QJsonObject{{"channel", channel}, {"xtream_id", 7}};
        QTest::newRow("textual flag") << "/info" << QJsonObject{{"channel", channel}, {"is_xtream", "true"}};
        QTest::newRow("no programs") << "/programs" << QJsonObject{{"channels", QJsonArray{}}};
        QTest::newRow("programs not a list") << "/programs" << QJsonObject{{"programs", QJsonObject{}}};
        QTest::newRow("element no object") << "/programs" << QJsonObject{{"programs", QJsonArray{programme, 1}}};
        QTest::newRow("element without address") << "/programs" << QJsonObject{{"programs", QJsonArray{programme, noUrl}}};
        // The category may be left out, as the complete programme here has none, but one of the
        // wrong type is an error and not treated as absent.
        QTest::newRow("mistyped category") << "/programs" << QJsonObject{{"programs", QJsonArray{badCategory}}};
    }
    void malformedRepliesFailTheList()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        m_fx.backend.addFault({{"method", "GET"}, {"path", channelPath("p1", path)}, {"status", 200}, {"body", body}});
        QVERIFY(!failureOf([&] { programsOf(QStringLiteral("p1")); }).isEmpty());
        // The information comes first and its failure ends the load, so the programmes are never
        // asked for.
        if (path == QLatin1String("/info"))
            QCOMPARE(m_fx.backend.requests(channelPath("p1", "/programs")).size(), size_t(0));
    }

    void repliesThatCarryTheirDefaults()
    {
        // The start has no zone and the end has an offset of two hours; the duration is missing
        // and the description is null.
        const QJsonObject bare{{"id", "a"}, {"title", "A"}, {"start_time", "2024-01-01T10:00:00"}, {"end_time", "2024-01-01T11:00:00+02:00"},
                               {"stream_url", "http://a"}, {"description", QJsonValue::Null}};
        m_fx.backend.addFault({{"method", "GET"}, {"path", channelPath("p1", "/programs")}, {"status", 200},
                               {"body", QJsonObject{{"programs", QJsonArray{bare}}}}});
        const CatchupProgramsResult result = programsOf(QStringLiteral("p1"));
        QCOMPARE(result.programs.size(), 1);
        // The missing duration becomes 0; it is not worked out from the start and the end, which
        // are both there.
        QCOMPARE(result.programs.first().durationMinutes(), qint64(0));
        QVERIFY(!result.programs.first().description());
        // A time without a zone is read as local time, while one with an offset keeps its instant:
        // 11:00 at +02:00 is 09:00 UTC.
        QCOMPARE(result.programs.first().startTime().timeSpec(), Qt::LocalTime);
        QCOMPARE(result.programs.first().endTime().toUTC(), QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC));
    }

    // One case for each step of the Xtream road, in the order the steps happen: information,
    // credentials, listings, post.
    void failuresOfTheRoadFailTheList_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("backend down") << "info";
        QTest::newRow("credentials incomplete") << "credentials";
        QTest::newRow("provider refuses") << "provider";
        QTest::newRow("programme post refused") << "post";
    }
    void failuresOfTheRoadFailTheList()
    {
        QFETCH(QString, what);
        if (what == QLatin1String("info"))
            m_fx.backend.addFault({{"method", "GET"}, {"path", channelPath("x1", "/info")}, {"status", 404}});
        else if (what == QLatin1String("credentials"))
            m_fx.backend.addFault({{"method", "GET"}, {"path", profilePath("/sources/" + m_xtreamSource + "/credentials")}, {"status", 200},
                                   {"body", QJsonObject{{"xtream_host", m_provider.url()}, {"xtream_username", "user"}}}});
        else if (what == QLatin1String("provider"))
            m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_simple_data_table"}, {"status", 403}, {"body", "no"}});
        else
            m_fx.backend.addFault({{"method", "POST"}, {"path", channelPath("x1", "/programs")}, {"status", 400}});
        QVERIFY(!failureOf([&] { programsOf(QStringLiteral("x1")); }).isEmpty());
        // A failure before the last step must leave nothing posted. A refused post is counted
        // once, so it was not tried again.
        QCOMPARE(posts("x1").size(), size_t(what == QLatin1String("post") ? 1 : 0));
    }

    void aRetryAsksAgainAndAChannelKeepsItsList()
    {
        QCOMPARE(titlesOf(programsOf(QStringLiteral("p1"))), (QStringList{"Newer", "Older"}));
        programsOf(QStringLiteral("p1"));
        // The second read was served from the list already held; only the invalidation below leads
        // to new requests.
        QCOMPARE(m_fx.backend.requests(channelPath("p1", "/programs")).size(), size_t(1));
        c().invalidate(catchupProgramsProvider(QStringLiteral("p1")));
        programsOf(QStringLiteral("p1"));
        QCOMPARE(m_fx.backend.requests(channelPath("p1", "/programs")).size(), size_t(2));
        // A reload starts over from the information instead of reusing the first answer, so a
        // channel whose source has changed can take the other road.
        QCOMPARE(m_fx.backend.requests(channelPath("p1", "/info")).size(), size_t(2));
    }

    void theArchivedChannelsOfTheProfile()
    {
        const QList<Channel> channels = await(c().future(catchupChannelsProvider));
        QStringList ids;
        for (const Channel& ch : channels)
            ids << ch.id();
        // Sorted because the order of the channels is not under test, only which ones are there:
        // x2 is left out for its archive flag.
        ids.sort();
        QCOMPARE(ids, (QStringList{"p1", "x1"}));
        QCOMPARE(m_fx.backend.requests(profilePath("/catchup/channels")).size(), size_t(1));
        m_fx.backend.addFault({{"method", "GET"}, {"path", profilePath("/catchup/channels")}, {"status", 200}, {"body", QJsonObject{{"channels", 3}}}});
        // Without this the list from the first read would be returned and the planted reply never
        // asked for. A "channels" member that is not a list must fail, not give an empty list.
        c().invalidate(catchupChannelsProvider);
        QVERIFY(!failureOf([&] { await(c().future(catchupChannelsProvider)); }).isEmpty());
    }

    // Looks the two providers up by name in the sign-out list, without signing out. A renamed
    // provider has to be renamed here too.
    void signOutResetsBoth()
    {
        const QStringList names = AuthNotifier::invalidatedProviders();
        QVERIFY(names.contains(QStringLiteral("catchupProgramsProvider")));
        QVERIFY(names.contains(QStringLiteral("catchupChannelsProvider")));
    }

    // Two results are independent. The text is the list cut from the reply, or "[]" when the list
    // cannot be used. The plan walks the elements from the last to the first and stops at the
    // first one that is no object, leaving a fault with its index, counted from 0. A fault does
    // not cost the text.
    void theListingsOfAReply_data()
    {
        const QByteArray deepest = QByteArray(1023, '[') + QByteArray(1023, ']');
        // At 10,000 s, from the end: "x" is no time and is passed over without a fault, 2000 to
        // 2090 gives a probe of 2 minutes for its 90 seconds, then 7 is no object and ends the
        // plan. The first listing, 1000 to 4600, is never reached. Times count both as text and as
        // numbers.
        const QByteArray planned = R"([{"start_timestamp":"1000","stop_timestamp":"4600"},7,{"start_timestamp":2000,"stop_timestamp":2090},{"start_timestamp":"x"}])";
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("text");
        // The probes planned at 10,000 s (start and minutes of each), and the fault the plan ends on.
        QTest::addColumn<QList<qint64>>("probes");
        QTest::addColumn<QString>("fault");
        QTest::newRow("as written") << QByteArray(R"({"a":1,"epg_listings":[ {"b":2, "a":1} ,{}]})") << QByteArray(R"([ {"b":2, "a":1} ,{}])")
                                    << QList<qint64>{} << QString();
        QTest::newRow("nested lists") << QByteArray(R"({"epg_listings":[[1],[2,[3]]],"x":[9]})") << QByteArray("[[1],[2,[3]]]") << QList<qint64>{}
                                      << QStringLiteral("catch-up listing 1: expected an object");
        QTest::newRow("planned from the end") << R"({"epg_listings":)" + planned + "}" << planned << QList<qint64>{2000, 2}
                                              << QStringLiteral("catch-up listing 1: expected an object");
        // The list's own bracket and the 1023 inside it make 1024 levels, not counting the object
        // around them. The row "one deeper" has 1025 and gives an empty list.
        QTest::newRow("as deep as a whole list may go") << R"({"epg_listings":[)" + deepest + "]}" << "[" + deepest + "]" << QList<qint64>{}
                                                        << QStringLiteral("catch-up listing 0: expected an object");
        QTest::newRow("a number only QJsonDocument takes") << QByteArray(R"({"epg_listings":[{},.63]})") << QByteArray("[{},.63]") << QList<qint64>{}
                                                           << QStringLiteral("catch-up listing 1: expected an object");
        QTest::newRow("one deeper") << R"({"epg_listings":[[)" + deepest + "]]}" << QByteArray("[]") << QList<qint64>{} << QString();
        QTest::newRow("empty") << QByteArray(R"({"epg_listings":[]})") << QByteArray("[]") << QList<qint64>{} << QString();
        QTest::newRow("null") << QByteArray(R"({"epg_listings":null})") << QByteArray("[]") << QList<qint64>{} << QString();
        QTest::newRow("nothing") << QByteArray() << QByteArray("[]") << QList<qint64>{} << QString();
        QTest::newRow("broken inside") << QByteArray(R"({"epg_listings":[{"a":}]})") << QByteArray("[]") << QList<qint64>{} << QString();
        QTest::newRow("a broken word") << QByteArray(R"({"epg_listings":[{"start_timestamp":"1000","stop_timestamp":"4600"},tru]})")
                                       << QByteArray("[]") << QList<qint64>{} << QString();
        // The second element would give a probe if read on its own; a list that is broken anywhere
        // gives neither text nor probes.
        QTest::newRow("no comma") << QByteArray(R"({"epg_listings":[{} {"start_timestamp":"1000","stop_timestamp":"4600"}]})")
                                  << QByteArray("[]") << QList<qint64>{} << QString();
        // QJsonDocument would take it; simdjson's scan of the reply never did.
        QTest::newRow("a bare control character") << QByteArray("{\"epg_listings\":[{\"title\":\"a\x01b\"}]}") << QByteArray("[]")
                                                   << QList<qint64>{} << QString();
    }
    void theListingsOfAReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, text);
        QFETCH(QList<qint64>, probes);
        QFETCH(QString, fault);
        // The time is passed in, so the planned probes do not depend on the clock.
        const XtreamListings listings = XtreamListings::fromReply(reply, 10'000);
        QCOMPARE(listings.text, text);
        QList<qint64> planned;
        // Each target adds two numbers, its start and its minutes, so a pair in the expected list
        // is one probe.
        for (const CatchupProbeTarget& target : listings.probes.targets)
            planned << target.start << target.minutes;
        QCOMPARE(planned, probes);
        QCOMPARE(listings.probes.fault.value_or(QString()), fault);
    }
};

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included below.
VELTO_CORE_TEST_MAIN(TestCatchupProviders)
#include "tst_catchup_providers.moc"
