// The picture loader against a server that misbehaves on purpose (support/HostileServer), with
// its limits shortened: an endless body, bodies past the limit, a silent server, bytes that stop,
// a body that drips, and pictures of 30,000 x 30,000 pixels in a small file. Each fails with the
// message named, in bounded memory and without stalling the event loop; the server sees its
// connection go; a picture that does not decode is not kept.
#include "ImageLoads.h"
#include "net/BodyDecoding.h"
#include "support/HostileServer.h"
#include "support/LoopProbes.h"
#include "support/TestSupport.h"
#include "ui/images/NetworkImages.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <chrono>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::HostileServer;
using velto::test::Loaded;
using velto::test::load;
using velto::test::RequestWatch;
using velto::test::waitUntil;

namespace {

constexpr qint64 kMiB = 1 << 20;
constexpr qint64 kBodyLimit = kMiB;
// What sockets, the transport's read-ahead and the decoder's own tables may hold besides.
constexpr qint64 kSlack = 24 * kMiB;

// A picture's limits, shortened so that each failure comes within a second or two.
PictureLimits shortLimits()
{
    PictureLimits limits;
    limits.bodyBytes = kBodyLimit;
    limits.connectTimeout = 2s;
    limits.receiveTimeout = 1s;
    limits.minimumRate = BodyRate{2 * 1024, 400ms};
    return limits;
}

}  // namespace

class TestPictureLimits : public QObject {
    Q_OBJECT

    HostileServer m_server;
    int m_serial = 0;

    QString tagged(const QString& path, std::string& tag)
    {
        tag = "p" + std::to_string(++m_serial);
        return m_server.url(path) + (path.contains(QLatin1Char('?')) ? QStringLiteral("&tag=") : QStringLiteral("?tag=")) + QString::fromStdString(tag);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images")).removeRecursively();
        NetworkImageCache::instance().setLimits(shortLimits());
        // The transport's and the decoders' first use (threads, plugins) is no part of any case.
        std::string tag;
        const Loaded first = load(tagged(QStringLiteral("/picture?w=20&h=30"), tag), QSize());
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        QCOMPARE(first.image.size(), QSize(20, 30));
    }
    void cleanupTestCase() { NetworkImageCache::instance().setLimits(PictureLimits()); }

    void cleanup()
    {
        QVERIFY(waitUntil([] { return NetworkImageCache::instance().runningTransfers() == 0; }));
    }

    // Every hostile picture fails with its own message, within the memory a picture may take and
    // without a stall; a transfer's failure closes its connection.
    void hostilePicturesFailInBoundedMemory_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("connectionGoes");
        QTest::newRow("an endless body") << "/endless" << QSize(200, 0) << http::overLimitText(kBodyLimit) << true;
        QTest::newRow("a body past the limit") << "/flood?framing=chunked" << QSize(200, 0) << http::overLimitText(kBodyLimit) << true;
        QTest::newRow("a body past the limit, without a length") << "/flood?framing=close" << QSize(200, 0) << http::overLimitText(kBodyLimit)
                                                                  << true;
        QTest::newRow("a length past the limit") << "/flood?framing=length&cap=2097152" << QSize(200, 0)
                                                 << "the reply declares 2097152 bytes, more than its limit of 1 MiB" << true;
        QTest::newRow("a silent server") << "/silent" << QSize(200, 0) << "receive timed out" << true;
        QTest::newRow("bytes that stop") << "/stall?bytes=100000&after=64" << QSize(200, 0)
                                         << "the reply's body came slower than 2 KiB in 400 ms" << true;
        QTest::newRow("a body that drips above the rate") << "/drip?every=20&piece=200&bytes=900000" << QSize(200, 0)
                                                          << "the reply did not end within 1 s" << true;
        QTest::newRow("30,000 x 30,000 pixels") << "/picture" << QSize() << "the picture is 30000 × 30000 pixels, more than its limit of 16.8 million"
                                                << false;
        QTest::newRow("30,000 x 30,000 pixels, asked small") << "/picture" << QSize(200, 0)
                                                             << "the picture is 30000 × 30000 pixels, more than its limit of 16.8 million" << false;
        QTest::newRow("an SVG of 30,000 x 30,000 pixels") << "/picture?kind=svg" << QSize()
                                                          << "the picture is 30000 × 30000 pixels, more than its limit of 16.8 million" << false;
    }
    void hostilePicturesFailInBoundedMemory()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(QString, message);
        QFETCH(bool, connectionGoes);
        std::string tag;
        const QString url = tagged(path, tag);
        RequestWatch watch;
        const Loaded loaded = load(url, size);
        watch.stop();
        QVERIFY(loaded.done);
        QVERIFY(loaded.image.isNull());
        QCOMPARE(loaded.error, message);
        if (connectionGoes)
            QVERIFY(waitUntil([&] {
                const auto e = m_server.exchange(tag);
                return e && e->clientGone;
            }));
        const QString broken = watch.brokenBounds(kBodyLimit + kSlack);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // The decoder's own allocation limit holds where the header's size passes: a picture of
    // 112 MB decoded (one bit a pixel) against a limit of 64 MiB.
    void theDecoderKeepsItsAllocationLimit()
    {
        PictureLimits limits = shortLimits();
        limits.decode.pixels = qint64(1) << 40;
        limits.decode.allocationMiB = 64;
        NetworkImageCache::instance().setLimits(limits);
        std::string tag;
        RequestWatch watch;
        const Loaded loaded = load(tagged(QStringLiteral("/picture"), tag), QSize());
        watch.stop();
        NetworkImageCache::instance().setLimits(shortLimits());
        QVERIFY(loaded.done && loaded.image.isNull());
        QVERIFY(!loaded.error.isEmpty());
        const QString broken = watch.brokenBounds(64 * kMiB + kSlack);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // A vector picture of huge dimensions renders at the size asked, which is within the limit.
    void aHugeVectorAskedSmallRendersSmall()
    {
        std::string tag;
        const Loaded loaded = load(tagged(QStringLiteral("/picture?kind=svg"), tag), QSize(200, 0));
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        QCOMPARE(loaded.image.size(), QSize(200, 200));
        QCOMPARE(loaded.image.pixelColor(100, 100).green(), 255);
    }

    // A body that does not decode is not kept on disk: asked again, it is asked of the server again.
    void aPictureThatDoesNotDecodeIsNotKept()
    {
        std::string tag;
        const QString url = tagged(QStringLiteral("/picture"), tag);
        QVERIFY(!load(url, QSize()).error.isEmpty());
        QVERIFY(!load(url, QSize()).error.isEmpty());
        QCOMPARE(m_server.tagged(tag).size(), size_t(2));
    }
};

VELTO_TEST_MAIN(TestPictureLimits)
#include "tst_picture_limits.moc"
