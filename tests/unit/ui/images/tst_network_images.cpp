// Network images: decoded at the asked size (SVG rendered at it), kept in memory within its
// budget until cleared, served from the disk copy afterwards and in a new process, a stale copy
// asked again with its tag, and failures reported. One transfer
// per address serves every waiting view and is aborted when the last one leaves, through the
// provider's responses and through an Image in a window.
#include "ImageLoads.h"
#include "base/Clock.h"
#include "support/StandinImages.h"
#include "support/TestMain.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"
#include "ui/images/DecodedImageCache.h"
#include "ui/images/NetworkImages.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QFutureWatcher>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace velto;
using velto::test::Loaded;
using velto::test::load;
using velto::test::StandinImages;
using velto::test::TestHttpServer;
using velto::test::waitUntil;

namespace {

// Drives the process-wide image cache in three ways: by direct loads, through provider responses
// wrapped in Watched, and through a NetImage in a window. Two local servers answer: m_server gives
// fixed pictures with chosen cache headers, and m_images can hold a picture back, so a test can
// act while its transfer is still open. The cache and its disk copy live on from test to test, so
// tests use addresses of their own, clear the memory first or compare counters with a value taken
// before. The same executable also serves as a child process that stands for a fresh start of the
// application.
std::string png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // One flat colour, stored without loss by PNG, lets a test compare a pixel exactly even after
    // the picture has been scaled down.
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A view's request through the provider, as the engine makes it.
struct Watched {
    std::unique_ptr<QQuickImageResponse> response;
    std::unique_ptr<QSignalSpy> finished;

    // The whole address is percent-encoded, slashes and question mark included, so that it travels
    // as a single image id. The provider is a local that dies when the constructor ends, so the
    // response has to work without it. The spy is attached only after the request is made, so a
    // finish signalled inside requestImageResponse itself would not be counted.
    Watched(const QString& url, QSize size)
    {
        NetworkImageProvider provider;
        response.reset(provider.requestImageResponse(QString::fromUtf8(QUrl::toPercentEncoding(url)), size));
        finished = std::make_unique<QSignalSpy>(response.get(), &QQuickImageResponse::finished);
    }
    bool waitFinished() const { return waitUntil([this] { return !finished->isEmpty(); }); }
    QImage image() const
    {
        // textureFactory hands its result to the caller, so it is owned here and freed on return.
        // A response without a picture may give no factory; that becomes a null QImage, which the
        // tests read as "no picture".
        const std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        return texture ? texture->image() : QImage();
    }
};

// Keeps the image decodes queued while it lives: the pool runs one task, and this one waits.
class HeldDecodes {
public:
    // The old thread count is read in the initializer, before the body changes it, so that the
    // destructor can put it back.
    HeldDecodes() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        // Earlier tasks must be finished first: the blocking task then gets the pool's only thread
        // at once, and whatever is started later queues behind it.
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        // The task refers to this object's semaphore, so the object must outlive it; the
        // destructor sees to that by waiting for the pool.
        QThreadPool::globalInstance()->start([this] { m_gate.acquire(); });
    }
    ~HeldDecodes()
    {
        // The gate opens before the wait, since waitForDone would otherwise wait forever for the
        // blocked task. The queued decodes then run to their end on the single thread before the
        // old count returns.
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    void release()
    {
        // A test may release early and the destructor calls this again; the exchange opens the
        // gate only on the first call.
        if (!std::exchange(m_released, true))
            m_gate.release();
    }

private:
    const int m_threads;
    QSemaphore m_gate;
    // A plain bool is enough, because the pool's task touches the semaphore and not this flag.
    bool m_released = false;
};

// A waiter leaves the way the engine or its owner may make it.
void leave(Watched& watched, const QString& how)
{
    // The texts must match the "how" column of the data function. Any other text falls through to
    // the last branch, which cancels and then deletes.
    if (how == QLatin1String("cancel")) {
        watched.response->cancel();
    } else if (how == QLatin1String("cancel elsewhere")) {
        // The join makes cancel return before the test goes on, so the raw pointer stays valid
        // throughout: the response is still owned by watched.
        std::thread([response = watched.response.get()] { response->cancel(); }).join();
    } else if (how == QLatin1String("delete")) {
        watched.response.reset();
    } else {
        // No events are processed between the two calls, so anything the cancel left queued finds
        // the response already gone.
        watched.response->cancel();
        watched.response.reset();
    }
}

// A row's name as a part of an address.
QString pathPart(const char* tag)
{
    // Each run of characters other than letters becomes one dash: "cancelled, then deleted at
    // once" gives "cancelled-then-deleted-at-once". Rows thus get different addresses, and one
    // row's cached picture cannot answer for the next.
    return QString::fromUtf8(tag).replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("-"));
}

// Compares the path alone, so callers leave out the query: the address "/held/shared.png?w=200" is
// counted under "/held/shared.png".
int requestsFor(const StandinImages& images, const QString& path)
{
    int count = 0;
    for (const QJsonValue& request : images.requests())
        count += request.toObject().value(QStringLiteral("path")).toString() == path;
    return count;
}

// The image cache in a process of its own, as an application start: it loads the address at the
// width given, prints the size it got (or the failure), and ends once its disk copy is written.
const char* const kPictureChild = "network_images_child";

// The exit code tells only whether the process ran properly: 2 for a wrong number of arguments,
// otherwise that of the event loop. A failed load is still a normal end and shows in the printed
// text, which the parent compares.
int pictureChildMain(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s <address> <width>\n", kPictureChild);
        return 2;
    }
    auto& cache = NetworkImageCache::instance();
    QFutureWatcher<void> flushed;
    // Connected before the watcher is given its future, so that the finished signal cannot be
    // missed.
    QObject::connect(&flushed, &QFutureWatcherBase::finished, &app, &QCoreApplication::quit);
    // The height of 0 leaves that side to the picture's own proportions, so only the width has to
    // be passed in.
    cache.load(args[1], QSize(args[2].toInt(), 0), [&](QImage image, QString error) {
        std::printf("%s\n", qPrintable(image.isNull() ? QStringLiteral("error: ") + error
                                                      : QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
        std::fflush(stdout);
        // Quitting straight after printing could end the process before the picture is on disk,
        // and the next start would then have to ask the server again.
        flushed.setFuture(cache.diskFlushed());
    });
    return app.exec();
}

// Registered while the program's statics are set up, so the name is known by the time main runs
// and the parent can start this same executable with it as the first argument.
const bool pictureChildRegistered = velto::test::registerTest(kPictureChild, pictureChildMain);

}  // namespace

class TestNetworkImages : public QObject {
    Q_OBJECT
    TestHttpServer m_server;
    StandinImages m_images;
    // Atomic because the test's thread sets it while the server's handler reads it on another.
    std::atomic<bool> m_taggedFails{false};

    // Waits until that many held pictures are stopped on the server.
    bool waitHeld(int waiting) const
    {
        // Asks for the exact number, not at least that many: waitHeld(1) also fails if a second
        // transfer for a shared address stays stopped beside the first, and waitHeld(0) means none
        // is left.
        return waitUntil([&] { return m_images.heldPictures().waiting == waiting; });
    }

private slots:
    void initTestCase()
    {
        // Must come before the cache path is looked up below: it moves the standard locations to
        // test ones, so the removal does not touch the user's own cache.
        QStandardPaths::setTestModeEnabled(true);
        // A disk copy of an earlier run would answer for the servers, whose ports may repeat.
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images")).removeRecursively();
        // The graphics API has to be chosen before the first window is made. The software renderer
        // needs no graphics hardware.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QVERIFY(m_images.start());
        const std::string poster = png(400, 600);
        // The picture is captured by value because the handler is called long after this function
        // has returned. An hour of freshness lets a repeated load be answered from disk without
        // asking the server.
        m_server.server().Get("/poster.png", [poster](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "max-age=3600");
            res.set_content(poster, "image/png");
        });
        m_server.server().Get("/avatar.svg", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "max-age=3600");
            res.set_content(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="#00ff00"/></svg>)",
                            "image/svg+xml");
        });
        m_server.server().Get("/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // Fresh for a minute, then asked again with its tag; answers 503 while told to fail.
        m_server.server().Get("/tagged.png", [this, poster](const httplib::Request& req, httplib::Response& res) {
            // The failure is answered before any header is set, so the 503 carries neither a tag
            // nor a new lifetime.
            if (m_taggedFails) {
                res.status = 503;
                return;
            }
            res.set_header("Cache-Control", "max-age=60");
            res.set_header("ETag", "\"v1\"");
            // A request with the current tag gets only the headers and no body, so the client has
            // to take the picture from its own copy.
            if (req.get_header_value("If-None-Match") == "\"v1\"") {
                res.status = 304;
                return;
            }
            res.set_content(poster, "image/png");
        });
        m_server.start();
    }

    void init()
    {
        // The hold stops the addresses under /held/, while tests that load from /tmdb/poster/
        // count on their pictures arriving with it still on. Clearing the requests makes each
        // test's counts start at zero.
        m_images.holdPictures(true);
        m_images.clearRequests();
    }
    void cleanup()
    {
        // The hold is lifted before the waits, since a transfer stopped on the server could not
        // end otherwise. This runs after a failed test too, so a test that returned early leaves
        // no transfer behind for the next.
        m_images.holdPictures(false);
        QVERIFY(waitUntil([] { return NetworkImageCache::instance().runningTransfers() == 0; }));
        QVERIFY(waitHeld(0));
        // Restored here and not in the test that shrinks it, because a failing check there returns
        // at once.
        NetworkImageCache::instance().setMemoryBudget(NetworkImageCache::kDefaultMemoryBudget);
    }

    void bitmapsShrinkToTheAskedSize()
    {
        // A height of 0 follows the proportions: 400 x 600 asked at 200 wide gives 200 x 300.
        const auto loaded = load(m_server.url("/poster.png"), QSize(200, 0));
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        QCOMPARE(loaded.image.size(), QSize(200, 300));
        QCOMPARE(loaded.image.pixelColor(10, 10), QColor(200, 30, 30));
    }

    void vectorsRenderAtTheAskedSize()
    {
        const auto loaded = load(m_server.url("/avatar.svg"), QSize(256, 256));
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        // The drawing's view box is only 10 x 10, so 256 x 256 can come only from the asked size.
        QCOMPARE(loaded.image.size(), QSize(256, 256));
        QCOMPARE(loaded.image.pixelColor(128, 128).green(), 255);
    }

    void theLogoutHookEmptiesTheMemory()
    {
        load(m_server.url("/poster.png?copy=3"), QSize(100, 150));
        // Makes sure there is something to empty; without it the zero below would prove nothing.
        QVERIFY(NetworkImageCache::instance().memoryCount() > 0);
        DecodedImageCache::clearAll();
        QCOMPARE(NetworkImageCache::instance().memoryCount(), 0);
    }

    void memoryThenDisk()
    {
        NetworkImageCache::instance().clearMemory();
        m_server.clearLog();
        // The query makes this an address of its own, with no copy left by other tests, while the
        // server's handler still matches it by path.
        load(m_server.url("/poster.png?copy=2"), QSize(100, 150));
        load(m_server.url("/poster.png?copy=2"), QSize(100, 150));
        QCOMPARE(m_server.log().size(), size_t(1));  // the second came from memory
        QVERIFY(NetworkImageCache::instance().memoryCount() > 0);
        // Drops only the decoded pictures. The disk copy stays, and the unchanged log count below
        // shows that it answered.
        NetworkImageCache::instance().clearMemory();
        QCOMPARE(NetworkImageCache::instance().memoryCount(), 0);
        const auto again = load(m_server.url("/poster.png?copy=2"), QSize(100, 150));
        QCOMPARE(again.image.size(), QSize(100, 150));
        QCOMPARE(m_server.log().size(), size_t(1));  // decoded again from the disk copy
    }

    // A copy past its time is asked again with its tag: a 304 serves it and makes it fresh again,
    // and while the server cannot answer it serves all the same.
    void aStaleCopyIsAskedAgainWithItsTag()
    {
        auto& cache = NetworkImageCache::instance();
        // The clock moves only while the disk's thread has nothing to do.
        const auto diskDone = [&] {
            // The future is taken once and then polled; asking for a new one at each poll could
            // keep moving the moment waited for.
            const QFuture<void> flushed = cache.diskFlushed();
            return waitUntil([&] { return flushed.isFinished(); });
        };
        qint64 now = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(diskDone());
        // From here the cache's time stands still and moves only when the test adds to now, so
        // freshness does not depend on how fast the test runs.
        clock::setForTesting([&now] { return QDateTime::fromMSecsSinceEpoch(now); });
        const auto loadAfresh = [&] {
            // With the memory emptied, a load can be answered only by the disk copy or the server.
            cache.clearMemory();
            return load(m_server.url("/tagged.png"), QSize(100, 150));
        };
        // Lists one entry for each request that reached the server, holding the tag it carried or
        // "-" for none, so its size also tells how often the server was asked.
        const auto asked = [&] {
            QStringList tags;
            for (const auto& request : m_server.log())
                if (request.path == "/tagged.png")
                    tags << QString::fromStdString(request.headers.count("If-None-Match") ? request.headers.find("If-None-Match")->second : "-");
            return tags;
        };
        m_server.clearLog();
        QCOMPARE(loadAfresh().image.size(), QSize(100, 150));
        QCOMPARE(loadAfresh().image.size(), QSize(100, 150));
        QCOMPARE(asked(), QStringList{QStringLiteral("-")});  // fresh: the disk copy answered

        QVERIFY(diskDone());
        // Two minutes exceed the max-age of 60 seconds, so the copy is stale and the next load
        // must ask with the tag "v1".
        now += 2 * 60 * 1000;
        QCOMPARE(loadAfresh().image.size(), QSize(100, 150));
        QCOMPARE(asked(), QStringList({QStringLiteral("-"), QStringLiteral("\"v1\"")}));
        QVERIFY(diskDone());
        // The 304 came at the two minute mark and started a new 60 seconds; 30 seconds later the
        // copy is still fresh, so the count stays at 2.
        now += 30 * 1000;
        QCOMPARE(loadAfresh().image.size(), QSize(100, 150));
        QCOMPARE(asked().size(), 2);  // fresh again after the 304

        QVERIFY(diskDone());
        // Now 150 seconds after the 304, so the copy is stale again. This third request meets the
        // 503, and the load is still expected to bring the picture without an error.
        now += 2 * 60 * 1000;
        m_taggedFails = true;
        const auto served = loadAfresh();
        m_taggedFails = false;
        QVERIFY(diskDone());
        clock::setForTesting({});
        QVERIFY2(served.error.isEmpty(), qPrintable(served.error));
        QCOMPARE(served.image.size(), QSize(100, 150));
        QCOMPARE(asked().size(), 3);
    }

    // A new start of the application finds the pictures of the last one on disk: the second
    // process asks the server nothing.
    void aRestartShowsThePicturesFromDisk()
    {
        // Empty at first and shared by both children, so the second can know the picture only from
        // what the first one wrote there.
        QTemporaryDir home;
        const QString path = QStringLiteral("/tmdb/poster/restart.png");
        const auto start = [&] {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // On Linux the standard cache location is built from this variable, which keeps the
            // children apart from this process's cache as well.
            env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path());
            child.setProcessEnvironment(env);
            // Errors go straight to the test's own output, so that standard output holds nothing
            // but the size to compare.
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPictureChild), m_images.url(path + QStringLiteral("?w=300")),
                                                                  QStringLiteral("150")});
            if (!child.waitForFinished(20000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
                return QStringLiteral("the child failed: %1").arg(child.exitCode());
            return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        };
        m_images.holdPictures(false);
        QCOMPARE(start(), QStringLiteral("150x225"));
        QCOMPARE(requestsFor(m_images, path), 1);
        QCOMPARE(start(), QStringLiteral("150x225"));
        // The count covers both children: it was 1 after the first and must not have grown.
        QCOMPARE(requestsFor(m_images, path), 1);
    }

    void failuresAreReported()
    {
        QVERIFY(!load(m_server.url("/missing.png"), QSize()).error.isEmpty());
        // An address that is not a web address ends in an error too, and does not leave the caller
        // waiting.
        QVERIFY(!load(QStringLiteral("file:///etc/passwd"), QSize()).error.isEmpty());
    }

    void aFailureNamesNoCredentials_data()
    {
        // Unusual values, so that finding them in a text can only mean that they came from the
        // address.
        const QString user = QStringLiteral("velto-user-7");
        const QString password = QStringLiteral("pa55-w0rd-9");
        const QString query = QStringLiteral("?username=") + user + QStringLiteral("&password=") + password;
        QTest::addColumn<QString>("address");
        QTest::newRow("in the query") << m_server.url(QStringLiteral("/missing.png") + query);
        QTest::newRow("in the path") << m_server.url(QStringLiteral("/movie/") + user + QLatin1Char('/') + password + QStringLiteral("/logo.png"));
        // Inserts user and password in front of the host and keeps the query, so this row carries
        // them in two places at once.
        QTest::newRow("as user info") << m_server.url(QStringLiteral("/missing.png") + query)
                                             .replace(QStringLiteral("http://"), QStringLiteral("http://") + user + QLatin1Char(':') + password + QLatin1Char('@'));
    }
    void aFailureNamesNoCredentials()
    {
        QFETCH(QString, address);
        Loaded loaded;
        QStringList lines;
        {
            // The capture lives only around the load, so the lines belong to this one failure.
            // They are copied out before it ends.
            velto::test::LogCapture capture;
            loaded = load(address, QSize());
            lines = capture.lines();
        }
        QVERIFY(loaded.done && loaded.image.isNull());
        const QStringList failures = lines.filter(QStringLiteral("[IMAGE]"));
        QCOMPARE(failures.size(), 1);
        // The transport's text is kept, with the address in its shown form.
        QVERIFY2(failures.front().contains(QStringLiteral("the server replied 404")), qPrintable(failures.front()));
        // Both ways out are searched: every line logged during the load, not only the image one,
        // and the error handed to the caller.
        const QStringList texts = lines + QStringList{loaded.error};
        for (const QString& text : texts) {
            QVERIFY2(!text.contains(QStringLiteral("velto-user-7")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("pa55-w0rd-9")), qPrintable(text));
        }
    }

    void theRequestsOfOneAddressShareOneTransfer()
    {
        const QString url = m_images.url(QStringLiteral("/held/shared.png?w=200"));
        // The count of dropped transfers runs on across the tests, so it is compared with its
        // value from before.
        const int dropped = m_images.heldPictures().dropped;
        // Three waiters, two sizes and one address: sharing has to go by address alone, while the
        // decode goes by size as well.
        const Watched small(url, QSize(50, 0));
        const Watched first(url, QSize(100, 0));
        const Watched second(url, QSize(100, 0));
        QVERIFY(waitHeld(1));
        QCOMPARE(NetworkImageCache::instance().runningTransfers(), 1);
        QVERIFY(small.finished->isEmpty() && first.finished->isEmpty() && second.finished->isEmpty());

        m_images.holdPictures(false);
        QVERIFY(small.waitFinished() && first.waitFinished() && second.waitFinished());
        // Each at its own size.
        QCOMPARE(small.image().size(), QSize(50, 75));
        QCOMPARE(first.image().size(), QSize(100, 150));
        QCOMPARE(second.image().size(), QSize(100, 150));
        // Counted at the server too, so a second transfer that had come and gone between the
        // checks would still show.
        QCOMPARE(requestsFor(m_images, QStringLiteral("/held/shared.png")), 1);
        QCOMPARE(m_images.heldPictures().dropped, dropped);
        QCOMPARE(NetworkImageCache::instance().runningTransfers(), 0);
    }

    void aWaiterThatLeavesKeepsTheTransferForTheOthers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelled") << QStringLiteral("cancel");
        QTest::newRow("cancelled from the image reader's thread") << QStringLiteral("cancel elsewhere");
        QTest::newRow("deleted") << QStringLiteral("delete");
        QTest::newRow("cancelled, then deleted at once") << QStringLiteral("cancel and delete");
    }
    void aWaiterThatLeavesKeepsTheTransferForTheOthers()
    {
        QFETCH(QString, how);
        const QString path = QStringLiteral("/held/kept-%1.png").arg(pathPart(QTest::currentDataTag()));
        // Not const like the one that stays, because leave may reset its response.
        Watched leaving(m_images.url(path), QSize(100, 0));
        const Watched staying(m_images.url(path), QSize(100, 0));
        QVERIFY(waitHeld(1));
        const int dropped = m_images.heldPictures().dropped;

        leave(leaving, how);
        // A deleted response can signal nothing; a cancelled one must still finish, or whoever
        // holds it would wait on.
        if (leaving.response)
            QVERIFY(leaving.waitFinished());
        // The remaining waiter alone keeps the transfer running. The picture is still held on the
        // server, so it cannot have ended by itself.
        QCOMPARE(NetworkImageCache::instance().runningTransfers(), 1);

        m_images.holdPictures(false);
        QVERIFY(staying.waitFinished());
        QCOMPARE(staying.image().size(), QSize(100, 150));
        // The server must not have seen its client go: a transfer aborted and started again would
        // also deliver the picture, but would count here.
        QCOMPARE(m_images.heldPictures().dropped, dropped);
        if (leaving.response) {
            // The cancelled one finished once, with no picture.
            QCOMPARE(leaving.finished->size(), 1);
            QVERIFY(leaving.image().isNull());
        }
    }

    // Both tests use the same ways of leaving; only the number of waiters that leave differs.
    void theLastWaiterToLeaveAbortsTheTransfer_data() { aWaiterThatLeavesKeepsTheTransferForTheOthers_data(); }
    void theLastWaiterToLeaveAbortsTheTransfer()
    {
        QFETCH(QString, how);
        const QString path = QStringLiteral("/held/aborted-%1.png").arg(pathPart(QTest::currentDataTag()));
        Watched first(m_images.url(path), QSize(100, 0));
        // Another size than the first, so the abort has to wait for the last waiter of the address
        // and not of one size.
        Watched second(m_images.url(path), QSize(60, 0));
        QVERIFY(waitHeld(1));
        const int dropped = m_images.heldPictures().dropped;
        // Taken while the picture is still held, so a decode made for this address would raise the
        // count.
        const int decoded = NetworkImageCache::instance().memoryCount();

        leave(first, how);
        leave(second, how);
        // The server sees its client go.
        QVERIFY(waitUntil([&] { return m_images.heldPictures().dropped == dropped + 1; }));
        QCOMPARE(NetworkImageCache::instance().runningTransfers(), 0);
        // In the rows that delete, both responses are null by now and there is nothing left to
        // ask.
        for (const Watched* watched : {&first, &second}) {
            if (!watched->response)
                continue;
            QVERIFY(watched->waitFinished());
            QCOMPARE(watched->finished->size(), 1);
            QVERIFY(watched->image().isNull());
        }
        // Nothing was decoded for it.
        QCOMPARE(NetworkImageCache::instance().memoryCount(), decoded);
        QCOMPARE(requestsFor(m_images, path), 1);
    }

    void aDecodeUnderWayServesNewWaitersAndSkipsThoseGone()
    {
        const QString url = m_images.url(QStringLiteral("/tmdb/poster/decoding.png?w=200"));
        // The callbacks write into this by reference, so it is declared outside the block that
        // holds the decodes and outlives them.
        QString delivered;
        quint64 gone = 0;
        {
            HeldDecodes decodes;
            gone = NetworkImageCache::instance().load(url, QSize(100, 0), [&](QImage, QString) { delivered += QLatin1String("gone "); });
            // A ticket other than 0 means the load is pending and can be cancelled; 0 is what a
            // picture already in memory returns.
            QVERIFY(gone != 0);
            // The transfer ends; its decode waits.
            QVERIFY(waitUntil([] { return NetworkImageCache::instance().runningTransfers() == 0; }));
            QImage image;
            const quint64 joining = NetworkImageCache::instance().load(url, QSize(100, 0), [&](QImage i, QString) {
                image = i;
                delivered += QLatin1String("joining ");
            });
            QVERIFY(joining != 0);
            // Joining starts no transfer: the bytes have arrived and only their decode is waiting.
            QCOMPARE(NetworkImageCache::instance().runningTransfers(), 0);
            // Leaves while the decode is still queued, so the decode must go on for the other
            // waiter without calling this one.
            NetworkImageCache::instance().cancel(gone);
            decodes.release();
            QVERIFY(waitUntil([&] { return !delivered.isEmpty(); }));
            // The exact text shows both that the waiter which left was skipped and that the other
            // was called once.
            QCOMPARE(delivered, QStringLiteral("joining "));
            QCOMPARE(image.size(), QSize(100, 150));
        }
        QCOMPARE(requestsFor(m_images, QStringLiteral("/tmdb/poster/decoding.png")), 1);
    }

    void aDecodeWhoseWaitersLeftIsKeptButNotDelivered()
    {
        const QString url = m_images.url(QStringLiteral("/tmdb/poster/left.png?w=200"));
        const int before = NetworkImageCache::instance().memoryCount();
        bool delivered = false;
        {
            HeldDecodes decodes;
            const quint64 ticket = NetworkImageCache::instance().load(url, QSize(100, 0), [&](QImage, QString) { delivered = true; });
            QVERIFY(waitUntil([] { return NetworkImageCache::instance().runningTransfers() == 0; }));
            // Cancelled while the gate is shut. The end of the block then opens it and waits for
            // the decode to run.
            NetworkImageCache::instance().cancel(ticket);
        }
        // The picture is decoded by now but may enter the memory a little later, so the count is
        // waited for.
        QVERIFY(waitUntil([&] { return NetworkImageCache::instance().memoryCount() == before + 1; }));
        QVERIFY(!delivered);
        QImage cached;
        // Returning 0 means that the callback ran before load came back, which is why the size can
        // be checked on the next line without waiting.
        QCOMPARE(NetworkImageCache::instance().load(url, QSize(100, 0), [&](QImage image, QString) { cached = image; }), quint64(0));
        QCOMPARE(cached.size(), QSize(100, 150));
    }

    void everyWaiterOfAFailedAddressGetsTheError_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("requests");
        // The last column counts requests at m_images: 0 for addresses that lead elsewhere, 1
        // where three waiters share a single transfer.
        QTest::newRow("not an image address") << QStringLiteral("file:///etc/passwd") << 0;
        QTest::newRow("nobody listening") << QStringLiteral("http://127.0.0.1:1/poster.png") << 0;
        QTest::newRow("not found") << m_images.url(QStringLiteral("/9.x/unknown-style/png?seed=a")) << 1;
        // Here the transfer itself succeeds and the failure comes from decoding, which must reach
        // every waiter just the same.
        QTest::newRow("not a picture") << m_images.url(QStringLiteral("/broken/body.png")) << 1;
    }
    void everyWaiterOfAFailedAddressGetsTheError()
    {
        QFETCH(QString, url);
        QFETCH(int, requests);
        const Watched first(url, QSize(100, 0));
        const Watched second(url, QSize(50, 0));
        // Asks for no size at all, so the failure has to reach three different sizes.
        const Watched third(url, QSize());
        for (const Watched* watched : {&first, &second, &third}) {
            QVERIFY(watched->waitFinished());
            QCOMPARE(watched->finished->size(), 1);
            QVERIFY(watched->image().isNull());
            QVERIFY(!watched->response->errorString().isEmpty());
        }
        QCOMPARE(int(m_images.requests().size()), requests);
        QCOMPARE(NetworkImageCache::instance().runningTransfers(), 0);
    }

    void theMemoryKeepsItsBudget()
    {
        auto& cache = NetworkImageCache::instance();
        cache.clearMemory();
        // The cost is the decoded bytes.
        QImage one;
        cache.load(m_images.url(QStringLiteral("/tmdb/poster/budget-0.png?w=100")), QSize(), [&](QImage image, QString) { one = image; });
        QVERIFY(waitUntil([&] { return !one.isNull(); }));
        // The memory was just cleared, so the whole cost is that of this one picture.
        QCOMPARE(cache.memoryCost(), one.sizeInBytes());

        // Room for three and a half pictures: three fit and a fourth does not. At four bytes a
        // pixel, 100 x 150 costs 60000, so the budget is 210000, three cost 180000 and four
        // 240000.
        const qsizetype budget = one.sizeInBytes() * 7 / 2;
        cache.setMemoryBudget(budget);
        QVERIFY(cache.memoryCost() <= budget);
        // The twelve pictures are as large as the first, so the count can settle at exactly 3. The
        // budget is checked after each one and not only at the end.
        for (int i = 1; i <= 12; ++i) {
            QImage image;
            cache.load(m_images.url(QStringLiteral("/tmdb/poster/budget-%1.png?w=100").arg(i)), QSize(), [&](QImage decoded, QString) { image = decoded; });
            QVERIFY(waitUntil([&] { return !image.isNull(); }));
            QVERIFY2(cache.memoryCost() <= budget, qPrintable(QString::number(cache.memoryCost())));
        }
        QCOMPARE(cache.memoryCount(), 3);

        // One image larger than the whole budget is delivered, not kept, and evicts nothing.
        QImage large;
        // 600 x 900 has 36 times the pixels of the 100 x 150 pictures, far more than the three and
        // a half that the budget allows.
        cache.load(m_images.url(QStringLiteral("/tmdb/poster/budget-large.png?w=600")), QSize(), [&](QImage image, QString) { large = image; });
        QVERIFY(waitUntil([&] { return !large.isNull(); }));
        QCOMPARE(large.size(), QSize(600, 900));
        QVERIFY(cache.memoryCost() <= budget);
        QCOMPARE(cache.memoryCount(), 3);
    }

    void aNetImageDecodesAtItsWidth_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::addColumn<QSize>("decoded");
        // The server gives 300 x 450 for w=300. A width of 120 keeps the proportions and gives 120
        // x 180.
        QTest::newRow("natural size") << QString() << QSize(300, 450);
        QTest::newRow("decode width") << QStringLiteral("decodeWidth: 120") << QSize(120, 180);
        // With both given, the caller's sourceSize wins over decodeWidth.
        QTest::newRow("the caller's source size") << QStringLiteral("decodeWidth: 120; sourceSize: Qt.size(60, 90)") << QSize(60, 90);
    }
    void aNetImageDecodesAtItsWidth()
    {
        QFETCH(QString, properties);
        QFETCH(QSize, decoded);
        m_images.holdPictures(false);
        QQmlEngine engine;
        // Declared after the engine and so destroyed before it, as objects made by an engine must
        // be.
        auto window = showImage(engine, properties);
        QVERIFY(window);
        auto* image = window->findChild<QQuickItem*>(QStringLiteral("poster"));
        QVERIFY(image);
        image->setProperty("url", m_images.url(QStringLiteral("/tmdb/poster/net-image.png?w=300")));
        // Image.Ready or Image.Error.
        QVERIFY(waitUntil([&] { return image->property("status").toInt() == 1 || image->property("status").toInt() == 3; }));
        // The wait also ends on an error, so that a failed load is reported at once and not as a
        // timeout; this check tells the two apart.
        QCOMPARE(image->property("status").toInt(), 1);
        QCOMPARE(QSizeF(image->implicitWidth(), image->implicitHeight()).toSize(), decoded);
    }

    void anImageClearedBeforeItsPictureArrivesAbortsTheTransfer()
    {
        QQmlEngine engine;
        auto window = showImage(engine, QStringLiteral("decodeWidth: 200"));
        QVERIFY(window);
        auto* image = window->findChild<QQuickItem*>(QStringLiteral("poster"));
        QVERIFY(image);
        const int dropped = m_images.heldPictures().dropped;
        image->setProperty("url", m_images.url(QStringLiteral("/held/cleared.png")));
        // The address is cleared only once the request has stopped at the server. Cleared sooner,
        // the request might never get there and no drop would be counted.
        QVERIFY(waitHeld(1));
        QCOMPARE(NetworkImageCache::instance().runningTransfers(), 1);

        image->setProperty("url", QString());
        QVERIFY(waitUntil([&] { return m_images.heldPictures().dropped == dropped + 1; }));
        QCOMPARE(NetworkImageCache::instance().runningTransfers(), 0);
        QCOMPARE(image->property("status").toInt(), 0);  // Image.Null
    }

private:
    // A window with one NetImage ("poster", 100 x 150) given those extra properties.
    static std::unique_ptr<QQuickWindow> showImage(QQmlEngine& engine, const QString& properties)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider, so it is not deleted here.
        engine.addImageProvider(QStringLiteral("net"), new NetworkImageProvider);
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Velto\n"
                                         "Window { width: 200; height: 300; visible: true\n"
                                         "  NetImage { objectName: \"poster\"; width: 100; height: 150; %1 }\n"
                                         "}\n").arg(properties).toUtf8(),
                          QUrl());
        // The cast gives null both when the text does not compile and when its root is not a
        // window. Callers get a null pointer in these cases, and also when the window is not shown
        // in time, so they check it first.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
        if (!window)
            qWarning() << "the test window could not be made:" << component.errorString();
        else if (!QTest::qWaitForWindowExposed(window.get()))
            window.reset();
        return window;
    }
};

VELTO_TEST_MAIN(TestNetworkImages)
#include "tst_network_images.moc"
