// The stand-in provider's real live stream: the looped clip carries its clocks and counters on
// across loops, live connections end, reset, stall or fail when the test says so, and replays
// log the start and length they ask for.
#include "Catalogue.h"
#include "LiveStream.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <map>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velto;
using velto::test::StandinProvider;
using velto::test::waitUntil;
using Kind = standin::Catalogue::Kind;

namespace {

// The same clip feeds the provider's live stream and, loaded directly, the loop test, so both work
// on one known length.
const QString kClip = QStringLiteral(VELTO_TEST_MEDIA_DIR "/stream.ts");

// The stream ids of the provider's default catalogue.
int liveId(int index)
{
    // The id is worked out here without asking the provider, so these four values have to match
    // the catalogue the provider builds for itself. With others, the requested stream could be one
    // it does not have.
    standin::CatalogueOptions o;
    o.seed = 1;
    o.movies = 12;
    o.series = 4;
    o.live = 8;
    return standin::Catalogue(o).streamId(Kind::Live, index);
}

// What the tests need of one transport packet: a 13-bit pid, a 4-bit counter, whether it carries
// payload, and a timestamp in 90 kHz ticks where one starts in it.
struct PacketInfo {
    int pid;
    int counter;
    bool payload;
    std::optional<std::int64_t> pts;
};

PacketInfo inspect(const char* packet)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(packet);
    // For header bytes 47 41 00 35 (hex) this gives pid 0x100, counter 5 and payload true; the
    // upper half of the last byte, 3, has bit 1 for payload and bit 2 for an adaptation field.
    PacketInfo info{((p[1] & 0x1F) << 8) | p[2], p[3] & 0x0F, ((p[3] >> 4) & 1) != 0, std::nullopt};
    std::size_t at = 4;
    // The adaptation field's length byte does not count itself, hence the extra 1: a length of 7
    // puts the payload at offset 12.
    if ((p[3] >> 4) & 2)
        at += 1 + p[4];
    // The bound comes before the reads because a long adaptation field can push the offset past
    // the packet; the last byte used is at + 13. After it come the start code 00 00 01 and the
    // flag that a timestamp is present.
    if ((p[1] & 0x40) && at + 14 <= 188 && p[at] == 0 && p[at + 1] == 0 && p[at + 2] == 1 && ((p[at + 7] >> 6) & 2)) {
        const std::uint8_t* t = p + at + 9;
        // The 33 bits lie in five bytes as 3, 8, 7, 8 and 7, with marker bits between that the
        // shifts drop. Bytes 21 00 05 BF 21 (hex) give 65536 + 24448 + 16 = 90000, one second.
        info.pts = (std::int64_t((t[0] >> 1) & 7) << 30) | (std::int64_t(t[1]) << 22) | (std::int64_t(t[2] >> 1) << 15) |
                   (std::int64_t(t[3]) << 7) | (std::int64_t(t[4]) >> 1);
    }
    return info;
}

// A bare client socket, to tell a reset from an orderly close (Qt reports both alike).
class RawClient {
public:
    explicit RawClient(int port, const QString& path)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        // A read that waits five seconds fails, which readToEnd reports as "timeout". Without this
        // a connection left open would block the test for good.
        timeval timeout{5, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        const QByteArray request = "GET " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        m_connected = ::send(m_fd, request.constData(), size_t(request.size()), 0) == request.size();
    }
    ~RawClient() { ::close(m_fd); }

    bool connected() const { return m_connected; }
    // Reads until the server ends the connection: "reset", "closed", or "timeout".
    QString readToEnd(QByteArray& received)
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                received.append(buffer, n);
                continue;
            }
            if (n == 0)
                return QStringLiteral("closed");
            // Any error other than a reset by the peer counts as "timeout", the receive timeout
            // among them.
            return errno == ECONNRESET ? QStringLiteral("reset") : QStringLiteral("timeout");
        }
    }
    // Reads what arrives within a short while.
    void readSome(QByteArray& received, qsizetype atLeast)
    {
        char buffer[65536];
        // Each read takes what is there, so the buffer may end up longer than asked; it stays
        // shorter if the connection ends or times out. The bytes are raw: status line, headers and
        // chunk sizes are among them.
        while (received.size() < atLeast) {
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            received.append(buffer, n);
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

}  // namespace

// One provider serves all the tests, so each relies on cleanup having brought it back to no live
// connections.
class TestStandinLive : public QObject {
    Q_OBJECT

    StandinProvider m_provider{[] {
        StandinProvider::Options o;
        o.liveClip = kClip;
        return o;
    }()};
    QNetworkAccessManager m_network;

    QNetworkReply* get(const QString& path)
    {
        QNetworkRequest request(QUrl(m_provider.url(path)));
        return m_network.get(request);
    }

    QString livePath() const { return QStringLiteral("/live/user/pass/%1.ts").arg(liveId(0)); }

    // Opens the live stream and waits until it has sent something.
    QNetworkReply* openLive(QByteArray& received)
    {
        QNetworkReply* reply = get(livePath());
        // The buffer is the caller's and is filled for as long as the reply lives, so it must
        // outlast the use of the reply. With the reply as context, the connection goes when the
        // reply does.
        connect(reply, &QNetworkReply::readyRead, reply, [reply, &received] { received += reply->readAll(); });
        // Waits for 64 packets, 12032 bytes, and for exactly one live connection; a second one
        // open at the same time would keep this from coming true.
        waitUntil([&] { return received.size() >= 188 * 64 && m_provider.liveConnections() == 1; });
        return reply;
    }

private slots:
    void initTestCase() { QVERIFY(m_provider.start()); }

    void cleanup()
    {
        m_provider.reset();
        // The provider may still count a connection just dropped, and openLive in the next test
        // waits for exactly one.
        QVERIFY(waitUntil([&] { return m_provider.liveConnections() == 0; }));
    }

    void theLoopCarriesItsClocksAndCountersOn()
    {
        const auto clip = standin::TransportClip::load(kClip.toStdString());
        QVERIFY(clip);
        // The clip is 4 s long.
        QVERIFY2(std::abs(clip->loopTicks() - 4 * 90000) < 9000, qPrintable(QString::number(clip->loopTicks())));

        // One counter for each of the 8192 possible pids. The array is handed to every call and
        // not cleared between the loops, which is what lets the second loop count on from the
        // first.
        std::uint8_t counters[8192] = {};
        std::map<int, int> lastCounter;
        // The first timestamp of each stream in each loop.
        std::map<int, std::int64_t> firstPts[2];
        char packet[188];
        const std::size_t packets = clip->packetCount();
        for (std::size_t n = 0; n < 2 * packets; ++n) {
            const std::size_t loop = n / packets;
            clip->packet(n % packets, std::int64_t(loop), counters, packet);
            QCOMPARE(packet[0], char(0x47));
            const PacketInfo info = inspect(packet);
            // Null packets are padding and their counter has no meaning, so they are left out of
            // the check.
            if (info.pid == 0x1FFF)
                continue;
            // The counter moves on with payload and wraps from 15 to 0: (15 + 1) & 0x0F is 0. A
            // pid's first packet has nothing before it to compare with.
            if (info.payload && lastCounter.count(info.pid))
                QCOMPARE(info.counter, (lastCounter[info.pid] + 1) & 0x0F);
            if (info.payload)
                lastCounter[info.pid] = info.counter;
            if (info.pts && !firstPts[loop].count(info.pid))
                firstPts[loop][info.pid] = *info.pts;
        }
        // Without a single timestamp the loop below would check nothing and still pass.
        QVERIFY(!firstPts[0].empty());
        for (const auto& [pid, pts] : firstPts[0])
            QCOMPARE(firstPts[1][pid], pts + clip->loopTicks());
    }

    void aLiveConnectionEndsCleanly()
    {
        QByteArray received;
        QNetworkReply* reply = openLive(received);
        QVERIFY(reply->isRunning());
        QCOMPARE(received.front(), char(0x47));
        m_provider.liveEvent(QStringLiteral("close"));
        QVERIFY(waitUntil([&] { return reply->isFinished(); }));
        // An error here would mean the body was cut off; a clean end completes the chunked reply.
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }

    void aLiveConnectionIsReset()
    {
        RawClient client(m_provider.port(), livePath());
        QVERIFY(client.connected());
        QByteArray received;
        client.readSome(received, 188 * 64);
        QVERIFY(received.startsWith("HTTP/1.1 200"));
        QVERIFY(waitUntil([&] { return m_provider.liveConnections() == 1; }));
        m_provider.liveEvent(QStringLiteral("reset"));
        QCOMPARE(client.readToEnd(received), QStringLiteral("reset"));
        // The chunked body never got its last chunk.
        QVERIFY(!received.endsWith("\r\n0\r\n\r\n"));

        // A new connection plays again.
        QByteArray again;
        QNetworkReply* next = openLive(again);
        QVERIFY(again.size() >= 188 * 64);
        next->abort();
        next->deleteLater();
    }

    void aStalledConnectionStaysOpenWithoutData()
    {
        QByteArray received;
        QNetworkReply* reply = openLive(received);
        m_provider.liveEvent(QStringLiteral("stall"));
        // What the connection sent before it stalled arrives, and a later look finds nothing more
        // sent or received.
        const auto live = [&] {
            return QJsonDocument::fromJson(velto::test::peerControl(m_provider.port(), "GET", QStringLiteral("/__control/live"), {}, 5, "provider"))
                .object();
        };
        QVERIFY(waitUntil([&] { return live().value(QLatin1String("stalled")).toInt() == 1; }, 10000));
        // Read after the stall is reported, since until then the count could still grow.
        const qint64 sent = live().value(QLatin1String("bytes_before_stalls")).toInteger();
        QVERIFY(waitUntil([&] { return received.size() >= sent; }, 10000));
        const qsizetype stalledAt = received.size();
        QCOMPARE(stalledAt, sent);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(live().value(QLatin1String("bytes_before_stalls")).toInteger(), sent);
        QCOMPARE(received.size(), stalledAt);
        // Still running and still counted: this is what sets a stall apart from a close.
        QVERIFY(reply->isRunning());
        QCOMPARE(m_provider.liveConnections(), 1);
        // The provider lets the connection go once the client does.
        reply->abort();
        reply->deleteLater();
        QVERIFY(waitUntil([&] { return m_provider.liveConnections() == 0; }));
    }

    void newLiveRequestsFail()
    {
        m_provider.setLiveFailure(503);
        QNetworkReply* reply = get(livePath());
        QVERIFY(waitUntil([&] { return reply->isFinished(); }));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        reply->deleteLater();
        m_provider.setLiveFailure(std::nullopt);
        QByteArray received;
        QNetworkReply* again = openLive(received);
        QVERIFY(received.size() >= 188 * 64);
        again->abort();
        again->deleteLater();
    }

    void replaysLogWhatTheyAskFor()
    {
        m_provider.clearLog();
        const int id = liveId(0);
        // The path form puts the length before the start. In the query form arg() replaces the
        // lowest marker, %1, and leaves %3A for the server to decode to a colon; a second arg()
        // would take the 3 for a marker.
        const QStringList paths{QStringLiteral("/timeshift/user/pass/80/1710015000/%1.ts").arg(id),
                                QStringLiteral("/streaming/timeshift.php?username=user&password=pass&stream=%1&start=2024-03-09%3A21-30&duration=60").arg(id)};
        for (const QString& path : paths) {
            QByteArray received;
            QNetworkReply* reply = get(path);
            connect(reply, &QNetworkReply::readyRead, reply, [reply, &received] { received += reply->readAll(); });
            QVERIFY(waitUntil([&] { return received.size() >= 188 * 64; }));
            QCOMPARE(received.front(), char(0x47));
            reply->abort();
            reply->deleteLater();
        }
        QList<QJsonObject> replays;
        for (const QJsonValue& entry : m_provider.requestLog())
            if (entry.toObject().contains(QStringLiteral("replay")))
                replays << entry.toObject().value(QStringLiteral("replay")).toObject();
        QCOMPARE(replays.size(), 2);
        // The log keeps the order of the requests and the values as text, just as they were asked
        // for.
        QCOMPARE(replays[0], (QJsonObject{{"form", "xtream_path"}, {"start", "1710015000"}, {"duration", "80"}}));
        QCOMPARE(replays[1], (QJsonObject{{"form", "streaming_php"}, {"start", "2024-03-09:21-30"}, {"duration", "60"}}));
    }
};

VELTO_CORE_TEST_MAIN(TestStandinLive)
#include "tst_standin_live.moc"
