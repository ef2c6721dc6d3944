// The reachability check of a playlist address: HEAD decides when it gets a reply (405 fails,
// with no GET); only a HEAD without any reply falls back to a GET of the first 1024 bytes, which
// stops there even when the server ignores "Range" and never ends; statuses 200..399 pass; the
// check's own user agent goes with both requests.
#include "net/PlaylistCheck.h"
#include "net/SyncFailure.h"
#include "support/PlaylistServer.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::PlaylistServer;
using velto::test::TestHttpServer;

namespace {

PlaylistCheckOptions shortTimeouts()
{
    PlaylistCheckOptions o;
    o.connectTimeout = std::chrono::milliseconds(2000);
    o.receiveTimeout = std::chrono::milliseconds(400);
    return o;
}

}  // namespace

class TestPlaylistCheck : public QObject {
    Q_OBJECT
    TestHttpServer m_server;

private slots:
    void initTestCase()
    {
        auto& s = m_server.server();
        // /status/<n>: HEAD and GET answered with that status.
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("#EXTM3U\n", "audio/x-mpegurl");
        });
        // HEAD waits past the receive time-out; GET ignores "Range" and never ends.
        s.Get("/slow-head-endless-get", [](const httplib::Request& req, httplib::Response& res) {
            if (req.method == "HEAD") {
                std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                res.status = 200;
                return;
            }
            res.status = 200;
            res.set_chunked_content_provider("audio/x-mpegurl", [](size_t, httplib::DataSink& sink) {
                const std::string block(4096, '#');
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return sink.write(block.data(), block.size());
            });
        });
        m_server.start();
    }
    void init() { m_server.clearLog(); }

    void statusOfTheHead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("passes");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("206") << 206 << true;
        QTest::newRow("399") << 399 << true;
        QTest::newRow("400") << 400 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("405") << 405 << false;
        QTest::newRow("500") << 500 << false;
    }
    void statusOfTheHead()
    {
        QFETCH(int, status);
        QFETCH(bool, passes);
        const QString url = m_server.url(QStringLiteral("/status/%1").arg(status));
        if (passes) {
            QCOMPARE(await(checkPlaylistReachable(url)), status);
        } else {
            try {
                await(checkPlaylistReachable(url));
                QFAIL("the check passed");
            } catch (const SyncFailure& f) {
                QCOMPARE(f.kind(), SyncFailure::kProvider);
                QCOMPARE(f.statusCode(), std::optional<int>(status));
                QCOMPARE(f.details(), std::optional<QString>(QStringLiteral("Provider returned HTTP %1").arg(status)));
            }
        }
        // A HEAD with a reply decides: no GET follows.
        const auto log = m_server.log();
        QCOMPARE(log.size(), size_t(1));
        QCOMPARE(log[0].method, std::string("HEAD"));
        QCOMPARE(log[0].headers.find("User-Agent")->second, std::string(kPlaylistCheckUserAgent));
    }

    void aHeadWithoutReplyFallsBackToARangedGet()
    {
        PlaylistServer server;
        server.headStatus = 0;  // HEAD gets no reply
        QCOMPARE(await(checkPlaylistReachable(server.url())), 206);
        // Qt sends an idempotent request again once when the connection closes under it.
        QVERIFY(server.requestLines.size() >= 2);
        QVERIFY(server.requestLines.first().startsWith("HEAD /list.m3u"));
        QVERIFY(server.requestLines.last().startsWith("GET /list.m3u"));
        QCOMPARE(server.requestLines.count(server.requestLines.last()), 1);
    }

    void theGetReadsOneKilobyteAndStops()
    {
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(await(checkPlaylistReachable(m_server.url(QStringLiteral("/slow-head-endless-get")), shortTimeouts())), 200);
        QVERIFY2(clock.elapsed() < 3000, "the endless body was not cut");
        const auto log = m_server.log();
        bool ranged = false;
        for (const auto& entry : log) {
            if (entry.method == "GET") {
                ranged = entry.headers.find("Range") != entry.headers.end() && entry.headers.find("Range")->second == "bytes=0-1023";
                QCOMPARE(entry.headers.find("User-Agent")->second, std::string(kPlaylistCheckUserAgent));
            }
        }
        QVERIFY(ranged);
    }

    void aFailedGetIsTheCheck()
    {
        // Nothing listens there: HEAD and GET both fail, and the GET's failure comes out.
        try {
            await(checkPlaylistReachable(QStringLiteral("http://127.0.0.1:1/list.m3u")));
            QFAIL("the check passed");
        } catch (const HttpException& e) {
            QCOMPARE(e.type(), HttpException::Type::ConnectionError);
        }
    }
};

VELTO_CORE_TEST_MAIN(TestPlaylistCheck)
#include "tst_playlist_check.moc"
