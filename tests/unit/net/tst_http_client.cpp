// The HTTP client against a real server on 127.0.0.1: addresses and encoding, replies and their
// failures, cut bodies, the three time-outs (and what must not be cut by them), cancellation,
// partial reads, the limits on a body, interceptors, and the address redaction used in every
// message.
#include "net/CurlSession.h"
#include "net/HttpClient.h"
#include "support/Deflate.h"
#include "support/HttpMetaTypes.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::TestHttpServer;

namespace {

template <class F>
HttpException failureOf(F&& run)
{
    try {
        run();
    } catch (const HttpException& e) {
        return e;
    }
    throw std::runtime_error("the request did not fail");
}

// AddressSanitizer holds freed memory back (its quarantine): there the peak tells nothing of
// what a transfer held.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakMemoryTells = false;
#else
constexpr bool kPeakMemoryTells = true;
#endif

// The most memory the process has held so far (VmHWM), in bytes.
qint64 peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// A port whose accept queue is full: new connections hang in their handshake.
class BlackHole {
public:
    BlackHole()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listener, 0);
        socklen_t len = sizeof addr;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        for (int i = 0; i < 4; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            m_fillers.push_back(fd);
        }
    }
    ~BlackHole()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

}  // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    std::atomic<qint64> m_floodSent{0};
    std::atomic<bool> m_endlessOver{false};
    std::atomic<int> m_gzipServed{0};
    std::atomic<int> m_heldIn{0};
    std::atomic<bool> m_heldOpen{false};
    std::atomic<int> m_markerServed{0};

    std::unique_ptr<HttpClient> client(Milliseconds connect = 2000ms, Milliseconds receive = 5000ms)
    {
        HttpClientOptions o;
        o.baseUrl = QUrl(m_server.url(QStringLiteral("/api")));
        o.connectTimeout = connect;
        o.receiveTimeout = receive;
        o.headers.insert("Content-Type", "application/json");
        return std::make_unique<HttpClient>(o);
    }

private slots:
    void initTestCase()
    {
        auto& s = m_server.server();
        s.Get("/api/echo", [](const httplib::Request& req, httplib::Response& res) {
            QJsonObject o;
            for (const auto& [k, v] : req.params)
                o.insert(QString::fromStdString(k), QString::fromStdString(v));
            res.set_content(QJsonDocument(o).toJson().toStdString(), "application/json");
        });
        s.Post("/api/items", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 201;
            res.set_content(req.body, req.get_header_value("Content-Type").c_str());
        });
        s.Get("/api/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content(R"({"error":"Nothing here"})", "application/json");
        });
        s.Get("/api/html-error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 502;
            res.set_content("<html>bad gateway</html>", "text/html");
        });
        s.Get("/api/broken-json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"a\": ", "application/json");
        });
        s.Get("/api/stall", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write("x", 1);
                    return true;
                }
                std::this_thread::sleep_for(1500ms);
                sink.done();
                return true;
            });
        });
        s.Get("/api/events", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/event-stream", [](size_t offset, httplib::DataSink& sink) {
                static thread_local int sent = 0;
                if (offset == 0)
                    sent = 0;
                if (sent == 8) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(150ms);
                const std::string line = "data: " + std::to_string(sent++) + "\n\n";
                sink.write(line.data(), line.size());
                return true;
            });
        });
        s.Post("/api/slow-upload", [](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
            size_t total = 0;
            read([&](const char*, size_t n) {
                total += n;
                std::this_thread::sleep_for(2ms);  // a slow reader: the upload takes a while
                return true;
            });
            Q_UNUSED(req);
            res.set_content(std::to_string(total), "text/plain");
        });
        s.Get("/api/big", [](const httplib::Request&, httplib::Response& res) {
            // Ignores any Range header and streams a megabyte.
            res.set_chunked_content_provider("video/mp2t", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= (1u << 20)) {
                    sink.done();
                    return true;
                }
                const std::string block(64 * 1024, 'z');
                return sink.write(block.data(), block.size());
            });
        });
        s.Get("/api/flood", [this](const httplib::Request&, httplib::Response& res) {
            // 32 MiB as fast as the reader takes them, counting what left the server.
            m_floodSent = 0;
            res.set_content_provider(32u << 20, "application/octet-stream", [this](size_t, size_t length, httplib::DataSink& sink) {
                const std::string block(std::min<size_t>(length, 64 * 1024), 'f');
                if (!sink.write(block.data(), block.size()))
                    return false;
                m_floodSent += qint64(block.size());
                return true;
            });
        });
        // Bodies that never end (one behind an error status) and one that declares a gigabyte,
        // telling when the client went away. Their type is one the server does not compress.
        const auto endless = [this](httplib::DataSink& sink) {
            const std::string block(64 * 1024, 'e');
            if (!sink.write(block.data(), block.size())) {
                m_endlessOver = true;
                return false;
            }
            return true;
        };
        s.Get("/api/endless", [this, endless](const httplib::Request&, httplib::Response& res) {
            m_endlessOver = false;
            res.set_chunked_content_provider("application/octet-stream", [endless](size_t, httplib::DataSink& sink) { return endless(sink); });
        });
        s.Get("/api/endless-error", [this, endless](const httplib::Request&, httplib::Response& res) {
            m_endlessOver = false;
            res.status = 500;
            res.set_chunked_content_provider("application/octet-stream", [endless](size_t, httplib::DataSink& sink) { return endless(sink); });
        });
        s.Get("/api/gigabyte", [this, endless](const httplib::Request&, httplib::Response& res) {
            m_endlessOver = false;
            res.set_content_provider(size_t(1) << 30, "application/octet-stream",
                                     [endless](size_t, size_t, httplib::DataSink& sink) { return endless(sink); });
        });
        s.Get("/api/slow-reply", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(300ms);
            res.set_content("{}", "application/json");
        });
        s.Get("/api/sized", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.get_param_value("bytes")), 's'), "application/octet-stream");
        });
        s.Post("/api/cut-events", [](const httplib::Request&, httplib::Response& res) {
            // The answer to an upload: two events at once, then the connection closes without the
            // last chunk.
            res.set_chunked_content_provider("text/event-stream", [sent = 0](size_t, httplib::DataSink& sink) mutable {
                if (sent++ == 2)
                    return false;
                const std::string block = "event: progress\ndata: {}\n\n";
                return sink.write(block.data(), block.size());
            });
        });
        s.Get("/api/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Accept-Encoding") + "|" + req.get_header_value("X-Test"), "text/plain");
        });
        s.Get("/api/cut", [](const httplib::Request&, httplib::Response& res) {
            // Promises 100 kB, sends 512 bytes, closes the connection.
            res.set_content_provider(100000, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0)
                    return false;
                const std::string some(512, 'x');
                sink.write(some.data(), some.size());
                return false;
            });
        });
        // A gzip body: 200,000 "g" bytes, or with ?json a JSON object, or with ?status an error
        // reply; what the request asked for comes back in a header.
        s.Get("/api/gzip", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string plain = req.has_param("json") ? "{\"error\":\"Too slow\",\"detail\":\"" + std::string(200000, 'g') + "\"}"
                                                            : std::string(200000, 'g');
            res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 200;
            res.set_header("X-Accept-Encoding", req.get_header_value("Accept-Encoding"));
            res.set_header("Content-Encoding", "gzip");
            res.set_content(velto::test::deflated(plain), "application/octet-stream");  // not compressed again by the server
            ++m_gzipServed;
        });
        // A reply held until the test opens it (each one keeps a connection of the client busy),
        // and a marker that counts its requests.
        s.Get("/api/held", [this](const httplib::Request&, httplib::Response& res) {
            ++m_heldIn;
            while (!m_heldOpen)
                std::this_thread::sleep_for(1ms);
            res.set_content("{}", "application/json");
        });
        s.Get("/api/marker", [this](const httplib::Request&, httplib::Response& res) {
            ++m_markerServed;
            res.set_content("{}", "application/json");
        });
        m_server.start();
    }

    void pathsAndQueriesAreEncodedAsComponents()
    {
        auto c = client();
        HttpRequest r;
        r.path = QStringLiteral("/echo");
        r.query = {{QStringLiteral("username"), QStringLiteral("user name@x.com")},
                   {QStringLiteral("password"), QStringLiteral("p&ss+w#rd=1 %")}};
        const auto response = await(c->fetch(r));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.json.toObject().value("username").toString(), QStringLiteral("user name@x.com"));
        QCOMPARE(response.json.toObject().value("password").toString(), QStringLiteral("p&ss+w#rd=1 %"));
        const auto logged = m_server.log().back();
        QCOMPARE(QString::fromStdString(logged.path), QStringLiteral("/api/echo"));
        QVERIFY(logged.query.find("p%26ss%2Bw%23rd%3D1%20%25") != std::string::npos);
    }

    void uriComponentsKeepTheirMarks()
    {
        QCOMPARE(encodeUriComponent(QStringLiteral("a b@c&d#e+f=g/h!*'()~-_.é")),
                 QStringLiteral("a%20b%40c%26d%23e%2Bf%3Dg%2Fh!*'()~-_.%C3%A9"));
    }

    void aBodyCutShortIsAFailure()
    {
        auto c = client();
        // Every try must fail, however the close meets the reply.
        for (int i = 0; i < 10; ++i) {
            auto e = failureOf([&] { await(c->get(QStringLiteral("/cut"))); });
            QCOMPARE(e.type(), HttpException::Type::ConnectionError);
            QCOMPARE(e.cause(), HttpException::Cause::Socket);
        }
    }

    // A chunked reply cut before its last chunk: the stream must fail every time, after the
    // events that came, and the upload must not go out twice.
    void aCutChunkedStreamFails()
    {
        auto c = client();
        HttpRequest events;
        events.method = "POST";
        events.path = QStringLiteral("/cut-events");
        events.body = QByteArray("the upload");
        events.headers.insert("Content-Type", "application/octet-stream");
        events.responseType = ResponseType::Stream;
        for (int i = 0; i < 100; ++i) {
            const auto response = await(c->fetch(events));
            QByteArray all;
            std::optional<HttpException> failure;
            try {
                while (auto chunk = await(response.stream->next()))
                    all += *chunk;
            } catch (const HttpException& e) {
                failure = e;
            }
            QVERIFY2(failure, qPrintable(QStringLiteral("cut %1 ended clean").arg(i + 1)));
            QCOMPARE(failure->type(), HttpException::Type::ConnectionError);
            QCOMPARE(failure->cause(), HttpException::Cause::Socket);
            QVERIFY2(failure->message().contains(QLatin1String("closed")), qPrintable(failure->message()));
            QCOMPARE(all.count("event: progress"), 2);
        }
        const auto uploads = [&] {
            const auto log = m_server.log();
            return std::count_if(log.begin(), log.end(), [](const TestHttpServer::Logged& entry) { return entry.path == "/api/cut-events"; });
        };
        QVERIFY(QTest::qWaitFor([&] { return uploads() >= 100; }));
        QCOMPARE(uploads(), std::ptrdiff_t(100));
    }

    // A body held whole fails the moment it passes its limit (the request's, else the client's),
    // or at once when it declares more: the transfer ends there (the server finds the connection
    // gone) and the process never held much more than the limit.
    void bodiesPastTheirLimitFail_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<ResponseType>("type");
        QTest::addColumn<qint64>("requestLimit");  // 0: none
        QTest::addColumn<qint64>("clientLimit");
        QTest::addColumn<QString>("message");
        constexpr qint64 kMiB = 1 << 20;
        QTest::newRow("an endless body, the request's limit")
            << "/endless" << ResponseType::Bytes << 4 * kMiB << kDefaultBodyLimit << "the reply is longer than its limit of 4 MiB";
        QTest::newRow("an endless body, the client's limit")
            << "/endless" << ResponseType::Json << qint64(0) << 2 * kMiB << "the reply is longer than its limit of 2 MiB";
        QTest::newRow("a declared length past the limit")
            << "/gigabyte" << ResponseType::Bytes << 4 * kMiB << kDefaultBodyLimit
            << "the reply declares 1073741824 bytes, more than its limit of 4 MiB";
        QTest::newRow("the error reply of a streamed request")
            << "/endless-error" << ResponseType::Stream << 4 * kMiB << kDefaultBodyLimit << "the reply is longer than its limit of 4 MiB";
    }
    void bodiesPastTheirLimitFail()
    {
        QFETCH(QString, path);
        QFETCH(ResponseType, type);
        QFETCH(qint64, requestLimit);
        QFETCH(qint64, clientLimit);
        QFETCH(QString, message);
        HttpClientOptions o = client()->options();
        o.bodyLimit = clientLimit;
        HttpClient c(o);
        HttpRequest r;
        r.path = path;
        r.responseType = type;
        if (requestLimit > 0)
            r.bodyLimit = requestLimit;
        const qint64 peakBefore = peakMemory();
        const auto e = failureOf([&] { await(c.fetch(r)); });
        QCOMPARE(e.type(), HttpException::Type::Unknown);
        QVERIFY(!e.hasResponse());
        QCOMPARE(e.transportMessage(), message);
        QVERIFY(e.message().contains(message));
        QVERIFY(QTest::qWaitFor([&] { return m_endlessOver.load(); }));
        const qint64 limit = requestLimit > 0 ? requestLimit : clientLimit;
        if (kPeakMemoryTells)
            QVERIFY2(peakMemory() - peakBefore < limit + (16 << 20), qPrintable(QString::number(peakMemory() - peakBefore)));
    }

    void bodiesWithinTheirLimitArrive()
    {
        constexpr qint64 kLimit = 4 << 20;
        HttpClientOptions o = client()->options();
        o.bodyLimit = kLimit;
        HttpClient c(o);

        HttpRequest exact;
        exact.path = QStringLiteral("/sized");
        exact.query = {{QStringLiteral("bytes"), QString::number(kLimit)}};
        exact.responseType = ResponseType::Bytes;
        QCOMPARE(await(c.fetch(exact)).body.size(), kLimit);

        // A probe stops at its own size, whatever the file declares.
        HttpRequest probe;
        probe.path = QStringLiteral("/gigabyte");
        probe.maxBodyBytes = 1024;
        probe.responseType = ResponseType::Bytes;
        QCOMPARE(await(c.fetch(probe)).body.size(), 1024);

        // A streamed body is never held whole: it has no limit.
        HttpRequest flood;
        flood.path = QStringLiteral("/flood");
        flood.responseType = ResponseType::Stream;
        const auto response = await(c.fetch(flood));
        qint64 total = 0;
        while (auto chunk = await(response.stream->next()))
            total += chunk->size();
        QCOMPARE(total, qint64(32) << 20);
    }

    // A compressed reply is inflated as it arrives, or, for a request decoded off the UI thread,
    // whole on a worker (and read as JSON there): both give the plain body, within the body's
    // limit, and error replies carry theirs.
    void compressedRepliesArriveWhole_data()
    {
        QTest::addColumn<bool>("offThread");
        QTest::newRow("inflated as it arrives") << false;
        QTest::newRow("inflated on a worker") << true;
    }
    void compressedRepliesArriveWhole()
    {
        QFETCH(bool, offThread);
        auto c = client();
        HttpRequest r;
        r.path = QStringLiteral("/gzip");
        r.responseType = ResponseType::Text;
        r.decodeOffThread = offThread;
        const auto response = await(c->fetch(r));
        QCOMPARE(response.body, QByteArray(200000, 'g'));
        QCOMPARE(response.header("X-Accept-Encoding"), QByteArray("gzip, deflate"));
        // What the headers said of the encoded body is gone with it.
        QVERIFY(response.header("Content-Encoding").isEmpty() && response.header("Content-Length").isEmpty());

        r.responseType = ResponseType::Json;
        r.query = {{QStringLiteral("json"), QStringLiteral("1")}};
        QCOMPARE(await(c->fetch(r)).json.toObject().value("error").toString(), QStringLiteral("Too slow"));

        r.query.push_back({QStringLiteral("status"), QStringLiteral("503")});
        const auto e = failureOf([&] { await(c->fetch(r)); });
        QCOMPARE(e.status(), 503);
        QCOMPARE(e.backendError(), QStringLiteral("Too slow"));

        r.query = {};
        r.responseType = ResponseType::Bytes;
        r.bodyLimit = 100000;
        QCOMPARE(failureOf([&] { await(c->fetch(r)); }).transportMessage(), QStringLiteral("the reply is longer than its limit of 98 KiB"));
    }

    // A request cancelled while its body is inflated on a worker ends as cancelled, not with the body.
    void aCancelWhileTheBodyIsDecodedWins()
    {
        auto c = client();
        auto token = std::make_shared<CancelToken>();
        HttpRequest r;
        r.path = QStringLiteral("/gzip");
        r.responseType = ResponseType::Bytes;
        r.decodeOffThread = true;
        r.cancelToken = token;
        // The pool's threads are all held, so the decoding waits until the cancel is in.
        QThreadPool* pool = QThreadPool::globalInstance();
        std::atomic<bool> release{false};
        std::vector<QFuture<void>> holders;
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            holders.push_back(QtConcurrent::run([&] {
                while (!release)
                    std::this_thread::sleep_for(1ms);
            }));
        // All but one of the client's connections to the server are held, the reply on the last
        // one, and a marker queued behind it: the marker goes out once the reply has left the
        // wire, which is when its body is handed to the pool.
        m_heldIn = 0;
        m_heldOpen = false;
        HttpRequest held;
        held.path = QStringLiteral("/held");
        held.responseType = ResponseType::Bytes;
        std::vector<QCoro::Task<HttpResponse>> holding;
        for (int i = 0; i < CurlSession::kConnectionsPerServer - 1; ++i)
            holding.push_back(c->fetch(held));
        QTRY_COMPARE_WITH_TIMEOUT(m_heldIn.load(), CurlSession::kConnectionsPerServer - 1, 10000);
        const int served = m_gzipServed.load();
        auto task = c->fetch(r);
        QTRY_VERIFY_WITH_TIMEOUT(m_gzipServed.load() > served, 10000);
        const int markers = m_markerServed.load();
        HttpRequest marker;
        marker.path = QStringLiteral("/marker");
        marker.responseType = ResponseType::Bytes;
        auto marked = c->fetch(marker);
        QTRY_VERIFY_WITH_TIMEOUT(m_markerServed.load() > markers, 10000);
        token->cancel();
        release = true;
        const auto e = failureOf([&] { await(std::move(task)); });
        QCOMPARE(e.type(), HttpException::Type::Cancel);
        for (auto& h : holders)
            h.waitForFinished();
        m_heldOpen = true;
        QCOMPARE(await(std::move(marked)).status, 200);
        for (auto& h : holding)
            QCOMPARE(await(std::move(h)).status, 200);
    }

    void messagesNameAddressesWithoutCredentials()
    {
        const QUrl url(QStringLiteral("http://h.example/player_api.php?username=bob%40x&password=p%26w"));
        QCOMPARE(withoutAddress(QStringLiteral("Error transferring %1 - server replied: Not Found").arg(url.toString()), url),
                 QStringLiteral("Error transferring http://h.example/player_api.php - server replied: Not Found"));
        const HttpException e(HttpException::Type::BadResponse, url,
                              QStringLiteral("Error transferring %1 - server replied: Gone").arg(url.toString(QUrl::FullyEncoded)));
        QVERIFY(!e.transportMessage().contains(QStringLiteral("bob")));
        QVERIFY(!e.message().contains(QStringLiteral("bob")));
    }

    // What a page shows of a failure names no address: neither the request's, nor its shown
    // form, nor its host; the logs keep the shown form.
    void shownTextsNameNoAddress_data()
    {
        using T = HttpException::Type;
        using C = HttpException::Cause;
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        const QString url = QStringLiteral("http://10.1.2.3:8080/api/profiles/p1/channels/xs/episodes?token=t0k");
        QTest::newRow("receive time-out") << int(T::ReceiveTimeout) << int(C::None) << "receive timed out" << 0 << "The reply timed out";
        QTest::newRow("connect time-out") << int(T::ConnectionTimeout) << int(C::None) << "connection timed out" << 0 << "The connection timed out";
        QTest::newRow("send time-out") << int(T::SendTimeout) << int(C::None) << "" << 0 << "Sending the request timed out";
        QTest::newRow("status") << int(T::BadResponse) << int(C::None) << "" << 503 << "HTTP 503";
        QTest::newRow("cancel") << int(T::Cancel) << int(C::None) << "cancelled" << 0 << "The request was cancelled";
        QTest::newRow("host unknown") << int(T::ConnectionError) << int(C::HostNotFound) << "Host 10.1.2.3 not found" << 0 << "The server was not found";
        QTest::newRow("curl names the host and port")
            << int(T::ConnectionError) << int(C::Socket) << "Failed to connect to 10.1.2.3 port 8080 after 3 ms: Couldn't connect to server" << 0
            << "The request failed: Failed to connect to the server after 3 ms: Couldn't connect to server";
        QTest::newRow("the address itself") << int(T::ConnectionError) << int(C::Socket) << "Error transferring " + url + " - server replied: Gone" << 0
                                            << "The request failed: Error transferring the server - server replied: Gone";
        QTest::newRow("host and port") << int(T::BadCertificate) << int(C::None) << "SSL: no alternative name matches 10.1.2.3:8080" << 0
                                       << "TLS failure: SSL: no alternative name matches the server";
        QTest::newRow("no address") << int(T::ConnectionError) << int(C::Socket) << "the connection closed before the reply ended, after 12 bytes" << 0
                                    << "The request failed: the connection closed before the reply ended, after 12 bytes";
    }
    void shownTextsNameNoAddress()
    {
        QFETCH(int, type);
        QFETCH(int, cause);
        QFETCH(QString, transport);
        QFETCH(int, status);
        QFETCH(QString, shown);
        const QUrl url(QStringLiteral("http://10.1.2.3:8080/api/profiles/p1/channels/xs/episodes?token=t0k"));
        std::optional<HttpResponse> response;
        if (status) {
            response = HttpResponse();
            response->status = status;
        }
        const HttpException e(HttpException::Type(type), url, transport, HttpException::Cause(cause), response);
        QCOMPARE(e.shownMessage(), shown);
        QCOMPARE(errorMessage(std::make_exception_ptr(e)), shown);
        QVERIFY2(e.message().contains(QStringLiteral("http://10.1.2.3:8080/api/profiles/p1/channels/xs/episodes")), qPrintable(e.message()));
        QVERIFY(!e.message().contains(QStringLiteral("t0k")));
    }

    void jsonBodiesAndReplies()
    {
        auto c = client();
        const auto response = await(c->post(QStringLiteral("items"), QJsonObject{{"name", "é"}}));
        QCOMPARE(response.status, 201);
        QCOMPARE(response.json.toObject().value("name").toString(), QStringLiteral("é"));
        QCOMPARE(m_server.log().back().headers.find("Content-Type")->second, std::string("application/json"));
    }

    void errorStatusesCarryTheirReply()
    {
        auto c = client();
        auto e = failureOf([&] { await(c->get(QStringLiteral("/missing"))); });
        QCOMPARE(e.type(), HttpException::Type::BadResponse);
        QCOMPARE(e.status(), 404);
        QCOMPARE(e.backendError(), QStringLiteral("Nothing here"));

        auto html = failureOf([&] { await(c->get(QStringLiteral("/html-error"))); });
        QCOMPARE(html.status(), 502);
        QCOMPARE(html.backendError(), std::nullopt);  // a body that is not JSON is kept as bytes
        QCOMPARE(html.response()->body, QByteArray("<html>bad gateway</html>"));

        HttpRequest all;
        all.path = QStringLiteral("/missing");
        all.acceptAllStatuses = true;
        QCOMPARE(await(c->fetch(all)).status, 404);

        auto broken = failureOf([&] { await(c->get(QStringLiteral("/broken-json"))); });
        QCOMPARE(broken.type(), HttpException::Type::Unknown);
        QVERIFY(!broken.hasResponse());
    }

    void transportFailuresAreClassified()
    {
        HttpClientOptions o;
        o.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1/api"));
        HttpClient refused(o);
        auto e = failureOf([&] { await(refused.get(QStringLiteral("/x"))); });
        QCOMPARE(e.type(), HttpException::Type::ConnectionError);
        QCOMPARE(e.cause(), HttpException::Cause::ConnectionRefused);
        QVERIFY(!e.hasResponse());

        o.baseUrl = QUrl(QStringLiteral("http://no-such-host.invalid/api"));
        HttpClient unknown(o);
        auto host = failureOf([&] { await(unknown.get(QStringLiteral("/x"))); });
        QCOMPARE(host.type(), HttpException::Type::ConnectionError);
        QCOMPARE(host.cause(), HttpException::Cause::HostNotFound);
    }

    void connectTimeoutIsNotACancel()
    {
        BlackHole hole;
        HttpClientOptions o;
        o.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(hole.port()));
        o.connectTimeout = 300ms;
        HttpClient c(o);
        auto e = failureOf([&] { await(c.get(QStringLiteral("/x"))); });
        QCOMPARE(e.type(), HttpException::Type::ConnectionTimeout);
    }

    void receiveTimeoutIsAnIdleLimit()
    {
        auto c = client(2000ms, 400ms);
        HttpRequest stall;
        stall.path = QStringLiteral("/stall");
        stall.responseType = ResponseType::Bytes;
        auto e = failureOf([&] { await(c->fetch(stall)); });
        QCOMPARE(e.type(), HttpException::Type::ReceiveTimeout);

        // A stream that keeps sending (every 150 ms, 1.2 s in all) is never cut at 400 ms.
        HttpRequest events;
        events.path = QStringLiteral("/events");
        events.responseType = ResponseType::Stream;
        const auto response = await(c->fetch(events));
        QCOMPARE(response.status, 200);
        QByteArray all;
        while (auto chunk = await(response.stream->next()))
            all += *chunk;
        QCOMPARE(all.count("data: "), 8);
        QVERIFY(all.endsWith("data: 7\n\n"));
    }

    // Requests beyond the connections a server gets wait in the client's own queue; their connect
    // and receive limits start when they are sent, so a burst of slow replies all arrive.
    void requestsWaitingTheirTurnDoNotTimeOut()
    {
        auto c = client(200ms, 500ms);
        std::vector<QCoro::Task<HttpResponse>> sent;
        for (int i = 0; i < 18; ++i)
            sent.push_back(c->get(QStringLiteral("/slow-reply")));
        QElapsedTimer spent;
        spent.start();
        for (auto& request : sent)
            QCOMPARE(await(std::move(request)).status, 200);
        // Three waves of six, each well past both limits if they counted from the call.
        QVERIFY2(spent.elapsed() >= 850, qPrintable(QString::number(spent.elapsed())));
    }

    void aSlowLargeUploadIsNotCutByTheConnectTimeout()
    {
        auto c = client(300ms, 5000ms);
        HttpRequest upload;
        upload.method = "POST";
        upload.path = QStringLiteral("/slow-upload");
        upload.body = QByteArray(4 << 20, 'u');
        upload.headers.insert("Content-Type", "application/octet-stream");
        upload.responseType = ResponseType::Text;
        const auto response = await(c->fetch(upload));
        QCOMPARE(response.body, QByteArray::number(4 << 20));
    }

    void cancellation()
    {
        auto c = client();
        auto token = CancelToken::create();
        HttpRequest stall;
        stall.path = QStringLiteral("/stall");
        stall.responseType = ResponseType::Bytes;
        stall.cancelToken = token;
        QTimer::singleShot(100, token.get(), &CancelToken::cancel);
        auto e = failureOf([&] { await(c->fetch(stall)); });
        QCOMPARE(e.type(), HttpException::Type::Cancel);

        m_server.clearLog();
        auto before = failureOf([&] { await(c->fetch(stall)); });  // the token is already cancelled
        QCOMPARE(before.type(), HttpException::Type::Cancel);
        QVERIFY(m_server.log().empty());  // nothing was sent
    }

    void aClientDestroyedMidRequestCancelsIt()
    {
        auto c = std::make_unique<HttpClient>(HttpClientOptions{QUrl(m_server.url(QStringLiteral("/api")))});
        HttpRequest stall;
        stall.path = QStringLiteral("/stall");
        stall.responseType = ResponseType::Bytes;
        auto pending = c->fetch(stall);
        QTimer::singleShot(50, [&] { c.reset(); });
        auto e = failureOf([&] { await(std::move(pending)); });
        QCOMPARE(e.type(), HttpException::Type::Cancel);
    }

    // A reader that falls behind holds the sender back (the body never piles up in memory), and
    // its own slowness is no receive time-out.
    void aSlowStreamReaderHoldsTheTransferBack()
    {
        auto c = client(2000ms, 300ms);
        HttpRequest flood;
        flood.path = QStringLiteral("/flood");
        flood.responseType = ResponseType::Stream;
        const auto response = await(c->fetch(flood));
        auto first = await(response.stream->next());
        QVERIFY(first);
        // A request begun now with the same idle limit runs out of it: the flood, unread all that
        // time, was held back longer than its own limit.
        HttpRequest idle;
        idle.path = QStringLiteral("/stall");
        idle.responseType = ResponseType::Bytes;
        QCOMPARE(failureOf([&] { await(c->fetch(idle)); }).type(), HttpException::Type::ReceiveTimeout);
        // The socket buffers of the loopback take a few MiB; the rest waits at the server.
        QVERIFY2(m_floodSent < (16 << 20), qPrintable(QString::number(m_floodSent)));
        qint64 total = first->size();
        qint64 largest = 0;
        while (auto chunk = await(response.stream->next())) {
            total += chunk->size();
            largest = std::max<qint64>(largest, chunk->size());
        }
        QCOMPARE(total, qint64(32) << 20);
        QVERIFY2(largest <= (2 << 20), qPrintable(QString::number(largest)));
    }

    void aProbeReadsAtMostItsLimit()
    {
        auto c = client();
        HttpRequest probe;
        probe.path = QStringLiteral("/big");
        probe.maxBodyBytes = 1024;  // as when a server ignores the Range of a probe
        probe.responseType = ResponseType::Bytes;
        probe.identityEncoding = true;
        const auto response = await(c->fetch(probe));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body.size(), 1024);
        // The server logs a request once its reply is over, and the requests of other tests may
        // still be finishing: find this one by its path.
        std::optional<TestHttpServer::Logged> logged;
        QVERIFY(QTest::qWaitFor([&] {
            for (const auto& entry : m_server.log())
                if (entry.path == "/api/big")
                    logged = entry;
            return logged.has_value();
        }));
        QCOMPARE(QByteArray::fromStdString(logged->headers.find("Accept-Encoding")->second), QByteArray("identity"));
    }

    void interceptorsRunInOrderAndMayResolveFailures()
    {
        struct Recorder : HttpInterceptor {
            QStringList* trail;
            QString name;
            bool resolve = false;
            QCoro::Task<> onRequest(HttpRequest& r) override
            {
                trail->append(name + QStringLiteral(":request"));
                r.headers.insert("X-Test", name.toUtf8());
                co_return;
            }
            QCoro::Task<> onResponse(const HttpRequest&, HttpResponse&) override
            {
                trail->append(name + QStringLiteral(":response"));
                co_return;
            }
            QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest&, const HttpException& e) override
            {
                trail->append(name + QStringLiteral(":error %1").arg(e.status()));
                if (!resolve)
                    co_return std::nullopt;
                HttpResponse stored;
                stored.status = 200;
                stored.json = QJsonObject{{"from", "store"}};
                co_return stored;
            }
        };
        QStringList trail;
        auto c = client();
        auto first = std::make_shared<Recorder>();
        first->trail = &trail;
        first->name = QStringLiteral("auth");
        auto second = std::make_shared<Recorder>();
        second->trail = &trail;
        second->name = QStringLiteral("cache");
        second->resolve = true;
        c->addInterceptor(first);
        c->addInterceptor(second);

        HttpRequest headers;
        headers.path = QStringLiteral("/headers");
        headers.responseType = ResponseType::Text;
        QCOMPARE(await(c->fetch(headers)).body.split('|').last(), QByteArray("cache"));
        QCOMPARE(trail, (QStringList{"auth:request", "cache:request", "auth:response", "cache:response"}));

        trail.clear();
        const auto resolved = await(c->get(QStringLiteral("/missing")));
        QCOMPARE(resolved.json.toObject().value("from").toString(), QStringLiteral("store"));
        QCOMPARE(trail, (QStringList{"auth:request", "cache:request", "auth:error 404", "cache:error 404"}));
    }

    void addressesAreRedacted_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("query dropped") << "http://h.example:8080/player_api.php?username=u&password=p"
                                       << "http://h.example:8080/player_api.php";
        QTest::newRow("user info dropped") << "http://bob:secret@h.example/get.php?x=1" << "http://h.example/get.php";
        QTest::newRow("live credentials") << "http://h.example/live/bob/s%40cret/123.ts" << "http://h.example/live/***/***/123.ts";
        QTest::newRow("movie credentials") << "http://h.example/movie/bob/pw/9.mkv" << "http://h.example/movie/***/***/9.mkv";
        QTest::newRow("series credentials") << "http://h.example/series/bob/pw/77.mp4" << "http://h.example/series/***/***/77.mp4";
        QTest::newRow("timeshift credentials") << "http://h.example/timeshift/bob/pw/60/2024-01-01:10-00/5.ts"
                                               << "http://h.example/timeshift/***/***/60/2024-01-01:10-00/5.ts";
        QTest::newRow("device code poll") << "http://127.0.0.1:8787/api/auth/device/poll/AB12CD" << "http://127.0.0.1:8787/api/auth/device/poll/***";
        QTest::newRow("device code confirmation") << "http://127.0.0.1:8787/api/auth/device/confirm/AB12CD"
                                                  << "http://127.0.0.1:8787/api/auth/device/confirm/***";
        QTest::newRow("backend path kept") << "http://127.0.0.1:8787/api/profiles/p1/sources" << "http://127.0.0.1:8787/api/profiles/p1/sources";
    }
    void addressesAreRedacted()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(redactedUrlText(QUrl(url)), shown);
    }
};

VELTO_CORE_TEST_MAIN(TestHttpClient)
#include "tst_http_client.moc"
