// The download engine against the stand-in media server: whole transfers byte for byte, what a
// transfer sends, resumption after every kind of interruption, the pauses between attempts (with
// a recording clock), giving up, a server gone silent, the file names, cancel and delete, the
// rate cap of two transfers side by side (in real time, briefly), what sign-out leaves, and what
// a start finds after a process killed mid-transfer (the engine runs in a child process then).
#include "features/downloads/DownloadProvider.h"
#include "storage/TokenStorage.h"
#include "support/HostileServer.h"
#include "support/MediaServer.h"
#include "support/TestSupport.h"
#include "ui/snackbar/ScaffoldMessenger.h"
#include "ui/theme/Theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <limits>

#include <qcoro/qcorotimer.h>
#include <cstdio>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::HostileServer;
using velto::test::MediaServer;
using velto::test::memoryStorage;
using velto::test::waitUntil;
using download_detail::partialPath;

namespace {

// Runs a real DownloadNotifier against local servers and compares the list it publishes, the files
// on disk, the requests received and the pauses taken. Bytes are written under partialPath and get
// their final name on completion; the manifest in the storage carries completed downloads to the
// next container or process. A test changes m_settings first, because engine() copies them when it
// builds the container, then starts a server and a download. Most tests wait for the transfer to
// end before they check anything; those that cancel, delete or sign out keep the task and await it
// afterwards.
constexpr qint64 MiB = 1 << 20;
const QString kGenerated = QStringLiteral("/generated.bin");

// The snack bars the engine raises, as an attached host sees them.
class SnackRecorder : public QObject {
    Q_OBJECT
public:
    // The messenger is shared by the whole process, so the recorder attaches itself as a host for
    // as long as it lives and the destructor detaches it; otherwise the messenger would keep a
    // pointer to a destroyed object.
    SnackRecorder()
    {
        ScaffoldMessenger::key().attachHost(this);
        connect(&ScaffoldMessenger::key(), &ScaffoldMessenger::styledSnackBarRequested, this,
                [this](int, const QVariantMap& bar) { bars.append(bar); });
    }
    ~SnackRecorder() override { ScaffoldMessenger::key().detachHost(this); }
    // Joins title and text as "title: text", so one comparison covers the number of bars, their
    // order and their wording.
    QStringList texts() const
    {
        QStringList out;
        for (const auto& bar : bars)
            out << bar.value(QStringLiteral("title")).toString() + QStringLiteral(": ") + bar.value(QStringLiteral("text")).toString();
        return out;
    }
    QList<QVariantMap> bars;
};

// A retry pause that is recorded and over at once.
QCoro::Task<> recordedPause(QList<qint64>* record, Milliseconds delay, std::shared_ptr<CancelToken>)
{
    // Noted before the first suspension, so the list has the pauses in the order of the attempts.
    // The token is not looked at, because the pause is over after a millisecond anyway.
    record->append(delay.count());
    QTimer timer;
    timer.setSingleShot(true);
    // Short, but still a turn of the event loop, as a real pause would be.
    timer.start(1);
    co_await qCoro(timer).waitForTimeout();
}

// Writes the beginning of the same byte sequence the server generates, so a file that is continued
// from here can be compared as a whole. A failed check leaves only this helper, not the calling
// test.
void prefill(const QString& file, qint64 bytes)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(MediaServer::generatedBytes(0, bytes)), bytes);
}

// The engine in a process of its own, for the test that kills it: over the preference file and
// the download location it is given, it downloads "whole" from the first address to its end,
// then "cut" from the second, and runs until it is killed.
const char* const kEngineChild = "download_engine_child";

// The texts are taken by value because they are used after suspensions. The second download starts
// only when the first has ended, so a growing "cut" tells the parent that "whole" is done.
QCoro::Task<> runEngineChild(DownloadNotifier& engine, QString whole, QString cut)
{
    co_await engine.startDownload(QStringLiteral("whole"), QStringLiteral("Whole"), whole, std::nullopt, QStringLiteral("movie"));
    std::puts("whole");
    // Output into a pipe is buffered, and a killed process never flushes it; without this the
    // parent would not see the word.
    std::fflush(stdout);
    co_await engine.startDownload(QStringLiteral("cut"), QStringLiteral("Cut"), cut, std::nullopt, QStringLiteral("movie"));
}

int engineChildMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The name and the four values, so that the indexes 1 to 4 used below exist.
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: %s <preference file> <location> <address> <address>\n", kEngineChild);
        return 2;
    }
    auto storage = memoryStorage(args[1]);
    Container container({Override::value(tokenStorageProvider, storage)});
    // The coroutine reads the captured locals after it has suspended. They outlive it because this
    // function stays in exec until the process ends.
    auto run = [&]() -> QCoro::Task<> {
        // Saved before the engine is first asked for, so that it finds the location when it looks
        // for its folder.
        co_await storage->saveDownloadLocation(args[2]);
        co_await runEngineChild(container.notifier(downloadProvider), args[3], args[4]);
    };
    auto running = run();
    // Nothing calls quit: the loop drives both downloads and ends with the kill.
    return app.exec();
}

// Initialised before main runs, so the name is already registered when the test program is started
// again with it as an argument.
const bool childRegistered = velto::test::registerTest(kEngineChild, engineChildMain);

}  // namespace

class TestDownloadNotifier : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SnackRecorder> m_snacks;
    std::unique_ptr<MediaServer> m_server;
    std::unique_ptr<Container> m_container;
    // The engine last handed out: a container that goes takes it away on a later turn.
    QPointer<DownloadNotifier> m_engine;
    // Read by every container of a test, as by every run of the application.
    std::shared_ptr<TokenStorage> m_storage;
    // Filled by the retryWait set in init, in milliseconds; it stays empty when no attempt failed.
    QList<qint64> m_pauses;
    // Changes take effect only before the first call of engine() in a test.
    DownloadSettings m_settings;

    // The storage holds the parent, m_dir itself; the engine puts its files into "downloads" below
    // it.
    QString folder() const { return m_dir->filePath(QStringLiteral("downloads")); }

    // The engine in a fresh container, with the test's settings.
    DownloadNotifier& engine()
    {
        // Built on first use, which gives a test time to adjust the settings, the manifest or the
        // files a start should find.
        if (!m_container) {
            // A copy goes into the factory, so an engine rebuilt after an invalidate gets the same
            // settings as the first.
            const DownloadSettings settings = m_settings;
            m_container = std::make_unique<Container>(std::vector<Override>{
                Override::with(downloadProvider, [settings](Ref) { return std::make_unique<DownloadNotifier>(settings); }),
                Override::value(tokenStorageProvider, m_storage)});
        }
        // Noted at every call, because after an invalidate the provider may hand out another
        // engine than before.
        m_engine = &m_container->notifier(downloadProvider);
        return *m_engine;
    }
    void dropContainer()
    {
        m_container.reset();
        // The engine may still use the storage, the server and the folder until it is destroyed,
        // so the wait has to end before any of these go. If no engine was ever asked for, the
        // pointer is null and the wait is over at once.
        QVERIFY(waitUntil([&] { return m_engine.isNull(); }, 10000));
    }
    // Needs the container, so engine() has to have been called before; the same holds for item().
    std::vector<DownloadItem> items() { return m_container->read(downloadProvider).items(); }
    std::optional<DownloadItem> item(const QString& id) { return m_container->read(downloadItemProvider(id)); }

    // The arguments are a copy, so adding the size leaves the caller's list, such as a row's data,
    // unchanged. A server from before is replaced.
    bool startServer(QStringList arguments, qint64 generatedSize)
    {
        m_server = std::make_unique<MediaServer>();
        return m_server->start(arguments << QStringLiteral("--generated-size") << QString::number(generatedSize));
    }
    QString url(const QString& path = kGenerated) const { return m_server->url(path).toString(); }

    // Returns when the transfer has ended, whether completed or failed; the caller has to check
    // the status.
    void download(const QString& id, const QString& address, int timeoutMs = 20000)
    {
        await(engine().startDownload(id, QStringLiteral("Title ") + id, address, QStringLiteral("http://img/p.jpg"), QStringLiteral("movie")),
              timeoutMs);
    }

    // Empty if nothing was ever written, which differs from "[]", the list after the last entry
    // was deleted.
    std::optional<QString> manifest() { return await(m_storage->getPref(QString::fromLatin1(prefs::kDownloadsManifest))); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString prefs = m_dir->filePath(QStringLiteral("prefs.ini"));
        m_storage = memoryStorage(prefs);
        // Done before any engine exists, so that every test's files land in its own temporary
        // folder.
        await(m_storage->saveDownloadLocation(m_dir->path()));
        m_snacks = std::make_unique<SnackRecorder>();
        m_pauses.clear();
        m_settings = DownloadSettings();
        // The cast comes before the shift, since 1 << 40 does not fit an int.
        m_settings.rateCapBytesPerSecond = qint64(1) << 40;  // no cap, but for the cap's own test
        // Captures the address of m_pauses, not the list, so the entries appear in the member;
        // init clears that list but never replaces it.
        m_settings.retryWait = [record = &m_pauses](Milliseconds delay, std::shared_ptr<CancelToken> token) {
            return recordedPause(record, delay, std::move(token));
        };
    }
    void cleanup()
    {
        // The engine goes first, while the server, the recorder and the folder it works with are
        // still there.
        dropContainer();
        m_server.reset();
        m_snacks.reset();
        m_dir.reset();
    }

    void aDownloadArrivesWholeAndIsRemembered()
    {
        // The 7 extra bytes make the size no multiple of a block, so a lost last piece would show.
        QVERIFY(startServer({}, 12 * MiB + 7));
        download(QStringLiteral("12:a b"), url());

        const auto it = item(QStringLiteral("12:a b"));
        QVERIFY(it);
        QCOMPARE(it->status(), DownloadStatus::Completed);
        // The colon and the space of the id each become an underscore; the ending comes from the
        // address.
        QCOMPARE(it->localPath(), folder() + QStringLiteral("/12_a_b.bin"));
        QCOMPARE(it->totalBytes(), 12 * MiB + 7);
        QCOMPARE(it->downloadedBytes(), 12 * MiB + 7);
        QVERIFY(MediaServer::matchesGenerated(it->localPath(), 12 * MiB + 7));
        QCOMPARE(m_snacks->texts(), QStringList{QStringLiteral("Title 12:a b: Download complete")});
        QCOMPARE(m_snacks->bars.first().value(QStringLiteral("iconColor")).value<QColor>(), Theme::successColor());
        QVERIFY(m_pauses.isEmpty());

        // One request, without a range, as a media player asks, for the stored bytes.
        const auto requests = m_server->requests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests[0].headers.contains(QStringLiteral("range")));
        QCOMPARE(requests[0].headers.value(QStringLiteral("user-agent")), QStringLiteral("VLC/3.0.20 LibVLC/3.0.20"));
        QCOMPARE(requests[0].headers.value(QStringLiteral("accept")), QStringLiteral("*/*"));
        QCOMPARE(requests[0].headers.value(QStringLiteral("accept-encoding")), QStringLiteral("identity"));

        // The manifest: the keys in their order, and of the address only its server.
        const QString expected = QStringLiteral(
                                     "[{\"channelId\":\"12:a b\",\"title\":\"Title 12:a b\",\"streamUrl\":\"http://127.0.0.1:%1\","
                                     "\"posterUrl\":\"http://img/p.jpg\",\"type\":\"movie\",\"localPath\":\"%2\",\"totalBytes\":%3,"
                                     "\"downloadedBytes\":%3,\"status\":\"completed\"}]")
                                     .arg(m_server->port())
                                     .arg(it->localPath())
                                     .arg(12 * MiB + 7);
        QCOMPARE(manifest(), std::optional<QString>(expected));

        // Starting it again does nothing.
        download(QStringLiteral("12:a b"), url());
        // The id is already completed, so there is neither a second request nor a second entry.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(items().size(), size_t(1));
    }

    void resumption_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("prefilled");
        // Per request; "" for none, "N" for the size of the file when the attempt before failed
        // (Qt drops what it had not handed over yet when a connection closes).
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<QList<qint64>>("pauses");
        QTest::addColumn<bool>("startsOver");  // the progress goes back to 0 on the way

        // Cuts the connection after the given number of bytes, once; the request after that is
        // answered in full.
        const auto drop = [](qint64 at) { return QStringList{QStringLiteral("--drop-after"), QString::number(at), QStringLiteral("--faults"), QStringLiteral("1")}; };
        QTest::newRow("connection dropped mid-transfer") << drop(5 * MiB) << 12 * MiB << qint64(0)
                                                          << QStringList{QString(), QStringLiteral("bytes=N-")} << QList<qint64>{3000} << false;
        // The server cuts after 3 MiB and then answers the range request with the whole file. The
        // bytes already there may not be kept in front of it, so the count returns to 0.
        QTest::newRow("a 200 answer to the range") << (drop(3 * MiB) << QStringLiteral("--ignore-range")) << 8 * MiB << qint64(0)
                                                    << QStringList{QString(), QStringLiteral("bytes=N-")} << QList<qint64>{3000} << true;
        // 40 MiB are 41943040 bytes, so the first request already asks for the rest and no pause
        // is needed.
        QTest::newRow("a partial file from before") << QStringList{} << 48 * MiB << 40 * MiB
                                                     << QStringList{QStringLiteral("bytes=41943040-")} << QList<qint64>{} << false;
        // The range begins at 2097152, right behind the last byte. There is nothing to send, the
        // attempt fails, and the second one asks for the whole file without a range.
        QTest::newRow("a whole file left over") << QStringList{} << 2 * MiB << 2 * MiB
                                                 << QStringList{QStringLiteral("bytes=2097152-"), QString()} << QList<qint64>{3000} << false;
        // The first answer is a page with status 200. The second request asks for the same 1048576
        // again, so nothing of the page was added to the file.
        QTest::newRow("a web page in place of the file")
            << QStringList{QStringLiteral("--status"), QStringLiteral("200"), QStringLiteral("--faults"), QStringLiteral("1")} << 4 * MiB << MiB
            << QStringList{QStringLiteral("bytes=1048576-"), QStringLiteral("bytes=1048576-")} << QList<qint64>{3000} << false;
        // Each error costs one attempt, and the pause grows by 3000 ms with each.
        QTest::newRow("server errors, then the file")
            << QStringList{QStringLiteral("--status"), QStringLiteral("503"), QStringLiteral("--faults"), QStringLiteral("2")} << 4 * MiB << qint64(0)
            << QStringList{QString(), QString(), QString()} << QList<qint64>{3000, 6000} << false;
        // The answer begins at byte 0 although 1048576 was asked for. Appending it would damage
        // the file, so the next attempt drops the range.
        QTest::newRow("a server that resumes from the start")
            << QStringList{QStringLiteral("--range-from-start")} << 4 * MiB << MiB
            << QStringList{QStringLiteral("bytes=1048576-"), QString()} << QList<qint64>{3000} << false;
        // Two redirects and the file make three requests within a single attempt, hence three
        // equal ranges and no pause.
        QTest::newRow("redirects keep the range") << QStringList{QStringLiteral("--redirect"), QStringLiteral("2")} << 4 * MiB << MiB
                                                  << QStringList(3, QStringLiteral("bytes=1048576-")) << QList<qint64>{} << false;
    }
    void resumption()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(qint64, size);
        QFETCH(qint64, prefilled);
        QFETCH(QStringList, ranges);
        QFETCH(QList<qint64>, pauses);
        QFETCH(bool, startsOver);
        QVERIFY(startServer(serverArgs, size));
        const QString file = folder() + QStringLiteral("/42.bin");
        // Written under the final name, not the partial one; the ranges expected show that the
        // engine continues from such a file as well.
        if (prefilled > 0)
            prefill(file, prefilled);
        QList<qint64> sizesAtPause;
        // Has to be set before engine() is called below, as the settings are copied there.
        m_settings.retryWait = [&, record = &m_pauses](Milliseconds delay, std::shared_ptr<CancelToken> token) {
            // The size at the start of the pause is where the next request has to continue, and it
            // cannot be known beforehand: part of what the server sent may be lost with the
            // connection.
            sizesAtPause.append(QFileInfo(partialPath(file)).size());
            return recordedPause(record, delay, std::move(token));
        };

        // The progress as the list shows it.
        QList<qint64> progress;
        // Called for its side effect: listen needs the container that engine() builds.
        engine();
        auto watching = m_container->listen(downloadProvider, [&] {
            // Notes only changed values, so the list holds the course of the count without
            // repeats.
            if (const auto it = item(QStringLiteral("42")); it && (progress.isEmpty() || progress.last() != it->downloadedBytes()))
                progress.append(it->downloadedBytes());
        });
        download(QStringLiteral("42"), url());

        const auto it = item(QStringLiteral("42"));
        QVERIFY(it);
        QCOMPARE(it->status(), DownloadStatus::Completed);
        QCOMPARE(it->totalBytes(), size);
        QVERIFY(MediaServer::matchesGenerated(file, size));
        QCOMPARE(m_pauses, pauses);
        QStringList sent;
        for (const auto& r : m_server->requests())
            sent << r.headers.value(QStringLiteral("range"));
        // Request i follows pause i - 1, so the first request has no size to fill in and the loop
        // begins at 1.
        for (qsizetype i = 1; i < ranges.size(); ++i) {
            if (ranges[i] == QStringLiteral("bytes=N-")) {
                // A size of 0 would mean the cut saved nothing, and the row would no longer test a
                // resumption.
                QVERIFY(sizesAtPause.size() >= i && sizesAtPause[i - 1] > 0);
                ranges[i] = QStringLiteral("bytes=%1-").arg(sizesAtPause[i - 1]);
            }
        }
        QCOMPARE(sent, ranges);
        QCOMPARE(m_snacks->texts(), QStringList{QStringLiteral("Title 42: Download complete")});
        // Counting starts from 0 again exactly when the server sends the whole file anew.
        bool wentBack = false;
        for (qsizetype i = 1; i < progress.size(); ++i)
            wentBack = wentBack || progress[i] < progress[i - 1];
        QCOMPARE(wentBack, startsOver);
    }

    void theSizeOfTheFile_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<qint64>("prefilled");
        QTest::addColumn<qint64>("total");
        QTest::newRow("Content-Range of a 206") << QStringList{} << qint64(100) << qint64(1000);
        // Without a Content-Range the total has to be added up: 100 bytes on disk and 900
        // announced make 1000.
        QTest::newRow("a 206 without Content-Range") << QStringList{QStringLiteral("--no-content-range")} << qint64(100) << qint64(1000);
        // An unknown size stays 0 in the finished entry, and the transfer still counts as
        // completed when the server ends it.
        QTest::newRow("no length at all") << QStringList{QStringLiteral("--no-length")} << qint64(0) << qint64(0);
    }
    void theSizeOfTheFile()
    {
        QFETCH(QStringList, serverArgs);
        QFETCH(qint64, prefilled);
        QFETCH(qint64, total);
        QVERIFY(startServer(serverArgs, 1000));
        const QString file = folder() + QStringLiteral("/7.bin");
        if (prefilled > 0)
            prefill(file, prefilled);
        QList<qint64> totals;
        engine();
        auto watching = m_container->listen(downloadProvider, [&] {
            // The entry exists before the answer does, with no bytes and no size yet; such states
            // are left out.
            if (const auto it = item(QStringLiteral("7")); it && it->downloadedBytes() > 0)
                totals.append(it->totalBytes());
        });
        download(QStringLiteral("7"), url());
        const auto it = item(QStringLiteral("7"));
        QVERIFY(it);
        QCOMPARE(it->status(), DownloadStatus::Completed);
        QCOMPARE(it->totalBytes(), total);
        QVERIFY(MediaServer::matchesGenerated(file, 1000));
        // Without a size nothing is published while the bytes arrive.
        for (qint64 t : totals)
            QCOMPARE(t, total);
        // Together with the loop above: a known size is right from the first bytes on, and an
        // unknown one means no progress was published at all.
        QCOMPARE(totals.isEmpty(), total == 0);
    }

    void theAnnouncedSizeAtThe64BitExtremes_data()
    {
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<QByteArray>("contentLength");
        QTest::addColumn<qint64>("existing");
        QTest::addColumn<qint64>("total");  // -1 for none
        QTest::newRow("a whole file") << 200 << QByteArray() << QByteArray("1000") << qint64(0) << qint64(1000);
        QTest::newRow("a 206 after 100 bytes") << 206 << QByteArray() << QByteArray("900") << qint64(100) << qint64(1000);
        QTest::newRow("a 206 that names the total") << 206 << QByteArray("bytes 100-999/1000") << QByteArray("900") << qint64(100) << qint64(1000);
        QTest::newRow("the largest length, whole") << 200 << QByteArray() << QByteArray::number(largest) << qint64(0) << largest;
        QTest::newRow("the largest length over nothing") << 206 << QByteArray() << QByteArray::number(largest) << qint64(0) << largest;
        // One byte more than the largest value would overflow, so the sum must come out as no size
        // rather than as a negative one.
        QTest::newRow("the largest length over one byte") << 206 << QByteArray() << QByteArray::number(largest) << qint64(1) << qint64(-1);
        QTest::newRow("the largest length over 100 bytes") << 206 << QByteArray() << QByteArray::number(largest) << qint64(100) << qint64(-1);
        // (largest - 100) + 100 is exactly the largest value and still valid; the next row,
        // (largest - 99) + 100, is one too many.
        QTest::newRow("a length that just fits") << 206 << QByteArray() << QByteArray::number(largest - 100) << qint64(100) << largest;
        QTest::newRow("a length one past") << 206 << QByteArray() << QByteArray::number(largest - 99) << qint64(100) << qint64(-1);
        // One above the largest signed 64-bit value, so the text cannot be read as a number even
        // with nothing to add.
        QTest::newRow("a length beyond 64 bits") << 200 << QByteArray() << QByteArray("9223372036854775808") << qint64(0) << qint64(-1);
        // The total named in Content-Range is taken as it stands. Adding the length to the 100
        // bytes would overflow, and the row would give none.
        QTest::newRow("the largest total in Content-Range") << 206 << QByteArray("bytes 100-199/9223372036854775807")
                                                            << QByteArray::number(largest) << qint64(100) << largest;
        QTest::newRow("a Content-Range total beyond 64 bits, no length")
            << 206 << QByteArray("bytes 100-199/9223372036854775808") << QByteArray() << qint64(100) << qint64(-1);
        QTest::newRow("not a number") << 206 << QByteArray() << QByteArray("many") << qint64(100) << qint64(-1);
        // This text can be read as a number, so it has to be refused for its sign.
        QTest::newRow("negative") << 200 << QByteArray() << QByteArray("-1") << qint64(0) << qint64(-1);
    }
    void theAnnouncedSizeAtThe64BitExtremes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(QByteArray, contentLength);
        QFETCH(qint64, existing);
        QFETCH(qint64, total);
        HttpResponse response;
        response.status = status;
        if (!contentRange.isEmpty())
            response.headers.insert("content-range", contentRange);
        if (!contentLength.isEmpty())
            response.headers.insert("content-length", contentLength);
        // Called directly with a hand-made answer, as no server could send files of these sizes.
        // The second argument says whether the answer continues the bytes already there.
        const auto announced = download_detail::announcedTotal(response, status == 206, existing);
        // No real size is negative, so -1 can stand for none in the table.
        QCOMPARE(announced.value_or(-1), total);
    }

    void givingUp_data()
    {
        QTest::addColumn<QStringList>("serverArgs");
        QTest::newRow("503 every time") << QStringList{QStringLiteral("--status"), QStringLiteral("503")};
        QTest::newRow("404 every time") << QStringList{QStringLiteral("--status"), QStringLiteral("404")};
        // Bytes do arrive here before each cut, yet the same ten pauses are expected: partial
        // progress does not earn further attempts.
        QTest::newRow("cut every time") << QStringList{QStringLiteral("--drop-after"), QStringLiteral("1000")};
    }
    void givingUp()
    {
        QFETCH(QStringList, serverArgs);
        QVERIFY(startServer(serverArgs, 4 * MiB));
        download(QStringLiteral("9"), url());

        // Eleven attempts, ten pauses between them. Qt itself sends a GET again at times when its
        // connection closes before the reply began, so the server may count more requests.
        QCOMPARE(m_pauses, (QList<qint64>{3000, 6000, 9000, 12000, 15000, 18000, 21000, 24000, 27000, 30000}));
        QVERIFY(m_server->requests().size() >= 11);
        const auto it = item(QStringLiteral("9"));
        QVERIFY(it);
        QCOMPARE(it->status(), DownloadStatus::Failed);
        // A download that was given up must not count as running, or it could not be started
        // again.
        QVERIFY(!engine().isDownloading(QStringLiteral("9")));
        QCOMPARE(m_snacks->texts(), QStringList{QStringLiteral("Title 9: Download failed")});
        QCOMPARE(m_snacks->bars.first().value(QStringLiteral("duration")).toInt(), 3000);
        QCOMPARE(m_snacks->bars.first().value(QStringLiteral("iconColor")).value<QColor>(), Theme::dangerColor());
        QVERIFY(!manifest());  // only completions and deletions write it
    }

    // A server that goes silent, before the first byte or midway, ends each attempt at the idle
    // limit (shortened here); the retries and the failure follow, and the partial file stays.
    void aSilentServerFailsTheAttempt_data()
    {
        QTest::addColumn<qint64>("sentFirst");
        QTest::newRow("silent from the start") << qint64(0);
        QTest::newRow("silent midway") << qint64(300'000);
    }
    void aSilentServerFailsTheAttempt()
    {
        QFETCH(qint64, sentFirst);
        // Checks the real default before the test shortens it, so that the limit used in practice
        // is covered too.
        QCOMPARE(DownloadSettings().receiveTimeout, Milliseconds(30'000));
        m_settings.receiveTimeout = 300ms;
        m_settings.attempts = 3;
        HostileServer server;
        // Announces 1,800,000 bytes, sends the first part of them and then nothing; the tag is how
        // the test finds its own requests again.
        const QString address = server.url(QStringLiteral("/stall?bytes=1800000&after=%1&tag=s").arg(sentFirst));
        // Well before the server's own end of the connection, 20 s on.
        download(QStringLiteral("s"), address, 10000);

        const auto it = item(QStringLiteral("s"));
        QVERIFY(it);
        QCOMPARE(it->status(), DownloadStatus::Failed);
        // Three attempts have two pauses between them.
        QCOMPARE(m_pauses, (QList<qint64>{3000, 6000}));
        QCOMPARE(m_snacks->texts(), QStringList{QStringLiteral("Title s: Download failed")});
        QVERIFY(!engine().isDownloading(QStringLiteral("s")));
        // Three attempts, each given up by the client at the limit, not by the server.
        const auto exchanges = server.tagged("s");
        QCOMPARE(exchanges.size(), size_t(3));
        // The server notices a closed connection a little later than the client closes it, so the
        // exchanges are fetched again once it is idle.
        QVERIFY(waitUntil([&] { return server.idle(); }));
        for (const auto& e : server.tagged("s")) {
            // The client left and the reply was never ended, which tells the idle limit apart from
            // a server that hung up.
            QVERIFY(e.clientGone);
            QVERIFY(!e.replyEnded);
        }
        if (sentFirst > 0) {
            QCOMPARE(it->totalBytes(), qint64(1'800'000));
            QVERIFY(it->downloadedBytes() >= sentFirst);
        }
        // After three attempts the file holds just the bytes sent first, neither more nor doubled.
        // In the row with 0, a file that does not exist reports size 0 as well.
        QCOMPARE(QFileInfo(partialPath(it->localPath())).size(), sentFirst);
    }

    void aFailedDownloadIsTakenUpAgain_data()
    {
        QTest::addColumn<bool>("byRetry");
        QTest::newRow("retry") << true;
        QTest::newRow("start again") << false;
    }
    void aFailedDownloadIsTakenUpAgain()
    {
        QFETCH(bool, byRetry);
        // With a single attempt the first cut is final, so the download fails without a pause and
        // the partial file can be examined.
        m_settings.attempts = 1;
        QVERIFY(startServer({QStringLiteral("--drop-after"), QString::number(4 * MiB), QStringLiteral("--faults"), QStringLiteral("1")}, 10 * MiB));
        download(QStringLiteral("5"), url());
        QCOMPARE(item(QStringLiteral("5"))->status(), DownloadStatus::Failed);
        const QString file = item(QStringLiteral("5"))->localPath();
        // The partial file stays (with what reached it before the connection closed), under its
        // partial name.
        QVERIFY(!QFile::exists(file));
        const qint64 partial = QFileInfo(partialPath(file)).size();
        // The server sent 4 MiB, but what Qt had not yet handed over at the cut is lost, so only
        // an upper bound is known.
        QVERIFY2(partial > 0 && partial <= 4 * MiB, qPrintable(QString::number(partial)));

        // A retry needs only the id, while a new start brings title and address again; both have
        // to continue the same entry and the same partial file.
        if (byRetry)
            await(engine().retryDownload(QStringLiteral("5")), 20000);
        else
            download(QStringLiteral("5"), url());
        QCOMPARE(items().size(), size_t(1));
        QCOMPARE(item(QStringLiteral("5"))->status(), DownloadStatus::Completed);
        QCOMPARE(item(QStringLiteral("5"))->localPath(), file);
        // The second transfer begins exactly at the size found on disk; a request from 0 would
        // throw the first part away.
        QCOMPARE(m_server->requests().last().headers.value(QStringLiteral("range")), QStringLiteral("bytes=%1-").arg(partial));
        QVERIFY(MediaServer::matchesGenerated(file, 10 * MiB));
        // The partial name has been given up for the final one, not copied.
        QVERIFY(!QFile::exists(partialPath(file)));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("mkv") << "42" << "/movie/u/p/42.mkv" << "42.mkv";
        // Without a usable ending the name falls back to mp4.
        QTest::newRow("no dot") << "42" << "/movie/u/p/42" << "42.mp4";
        QTest::newRow("query not counted") << "42" << "/live/u/p/42.ts?token=a.b" << "42.ts";
        // Seven letters are too many for an ending; the row after this one shows that five are
        // still accepted.
        QTest::newRow("too long") << "42" << "/movie/42.longext" << "42.mp4";
        QTest::newRow("five letters") << "42" << "/movie/42.abcde" << "42.abcde";
        // Only the last part of the path is searched, so the dot in the folder name does not
        // count.
        QTest::newRow("dot in a folder") << "42" << "/a.b/c" << "42.mp4";
        QTest::newRow("colon") << "42" << "/x/42.a:b" << "42.mp4";
        QTest::newRow("trailing dot") << "42" << "/x/42." << "42.mp4";
        // Only what follows the last dot is kept, so "tar" is lost.
        QTest::newRow("last dot wins") << "42" << "/x/42.tar.gz" << "42.gz";
        // Each character other than plain letters, digits, dash and underscore turns into one
        // underscore, the accented letter included.
        QTest::newRow("id characters") << "série/1 a:b" << "/x/1.mkv" << "s_rie_1_a_b.mkv";
        QTest::newRow("id keeps dashes") << "ab-12_x" << "/x/1.mkv" << "ab-12_x.mkv";
    }
    void fileNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QFETCH(QString, name);
        m_settings.attempts = 1;
        QVERIFY(startServer({}, 10));  // these paths do not exist there: 404 at once
        download(id, url(path));
        // The name is set before the answer comes, so it can be checked although the download
        // itself has failed.
        QCOMPARE(item(id)->localPath(), folder() + QLatin1Char('/') + name);
    }

    void cancelRemovesTheEntryAndTheFile()
    {
        // 40 MiB at 4 MiB/s take about ten seconds, which leaves time to cancel in the middle.
        QVERIFY(startServer({QStringLiteral("--rate"), QString::number(4 * MiB)}, 40 * MiB));
        // The task is kept instead of awaited, so that the test can act while the transfer runs.
        auto running = engine().startDownload(QStringLiteral("c"), QStringLiteral("C"), url(), std::nullopt, QStringLiteral("movie"));
        // The entry appears only some time after the start, so it is looked for before its count
        // is read.
        QVERIFY(waitUntil([&] { return item(QStringLiteral("c")) && item(QStringLiteral("c"))->downloadedBytes() > MiB; }, 5000));
        const QString file = item(QStringLiteral("c"))->localPath();
        QVERIFY(QFile::exists(partialPath(file)));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(m_container->read(activeDownloadsProvider).size(), size_t(1));
        engine().cancelDownload(QStringLiteral("c"));
        // The transfer removes its file as it winds down, so the checks have to wait for its end.
        await(std::move(running), 5000);
        QVERIFY(items().empty());
        QVERIFY(m_container->read(activeDownloadsProvider).empty());
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QFile::exists(partialPath(file)));
        // A cancel is the user's own doing and is not reported as a failure.
        QVERIFY(m_snacks->bars.isEmpty());
        QVERIFY(!manifest());
    }

    void cancelDuringARetryPause()
    {
        // With no function set, the engine waits by itself, and that wait is what the cancel has
        // to interrupt.
        m_settings.retryWait = nullptr;  // a real pause, of a minute
        m_settings.retryPauseStep = 60s;
        QVERIFY(startServer({QStringLiteral("--status"), QStringLiteral("503")}, 1000));
        velto::test::LogCapture log;
        auto running = engine().startDownload(QStringLiteral("p"), QStringLiteral("P"), url(), std::nullopt, QStringLiteral("movie"));
        QVERIFY(waitUntil([&] { return m_server->requests().size() == 1; }, 5000));
        // The failed attempt is logged as the pause begins.
        QVERIFY(waitUntil([&] { return log.count(QStringLiteral("[Download] attempt 1 of")) > 0; }, 10000));
        QElapsedTimer clock;
        clock.start();
        engine().cancelDownload(QStringLiteral("p"));
        await(std::move(running), 5000);
        // The pause would last 60 seconds, so an end within two can only come from the cancel.
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(items().empty());
        // The cancelled pause must not be taken for one that has run out, which would bring a
        // second attempt.
        QCOMPARE(m_server->requests().size(), 1);
    }

    void deleteStopsARunningTransfer()
    {
        QVERIFY(startServer({QStringLiteral("--rate"), QString::number(4 * MiB)}, 40 * MiB));
        auto running = engine().startDownload(QStringLiteral("d"), QStringLiteral("D"), url(), std::nullopt, QStringLiteral("movie"));
        QVERIFY(waitUntil([&] { return item(QStringLiteral("d")) && item(QStringLiteral("d"))->downloadedBytes() > MiB; }, 5000));
        const QString file = item(QStringLiteral("d"))->localPath();
        // Deleting works on a running transfer too and has to stop it, or the file would be
        // written again after its removal.
        await(engine().deleteDownload(QStringLiteral("d")));
        await(std::move(running), 5000);  // the transfer ended with the delete
        QVERIFY(items().empty());
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QFile::exists(partialPath(file)));
        QVERIFY(m_snacks->bars.isEmpty());
        // Unlike a cancel, a delete writes the manifest, here as an empty list.
        QCOMPARE(manifest(), std::optional<QString>(QStringLiteral("[]")));
    }

    void deleteRemovesACompletedDownload()
    {
        QVERIFY(startServer({}, 3000));
        download(QStringLiteral("a"), url());
        download(QStringLiteral("b"), url());
        const QString fileA = item(QStringLiteral("a"))->localPath();
        // Two files of 3000 bytes each.
        QCOMPARE(await(engine().totalStorageUsed()), qint64(6000));
        await(engine().deleteDownload(QStringLiteral("a")));
        QVERIFY(!QFile::exists(fileA));
        QCOMPARE(items().size(), size_t(1));
        QCOMPARE(await(engine().totalStorageUsed()), qint64(3000));
        // Read back from the storage, because the list in memory alone would not show whether the
        // deletion survives a restart.
        const QJsonArray stored = QJsonDocument::fromJson(manifest()->toUtf8()).array();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].toObject().value(QStringLiteral("channelId")).toString(), QStringLiteral("b"));
    }

    // A second start of the same id while the first still looks for its folder starts nothing.
    void twoStartsMakeOneTransfer()
    {
        QVERIFY(startServer({}, 5000));
        auto first = engine().startDownload(QStringLiteral("t"), QStringLiteral("T"), url(), std::nullopt, QStringLiteral("movie"));
        // Made without a turn of the event loop in between, so the first start has to claim the id
        // before it waits for anything.
        auto second = engine().startDownload(QStringLiteral("t"), QStringLiteral("T"), url(), std::nullopt, QStringLiteral("movie"));
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(items().size(), size_t(1));
        // Both tasks come to an end, but only one of them has asked the server.
        QCOMPARE(m_server->requests().size(), 1);
    }

    void theListAfterARestart()
    {
        QVERIFY(startServer({}, 3000));
        download(QStringLiteral("kept"), url());
        download(QStringLiteral("gone"), url());
        // Removed behind the engine's back, so the manifest still lists a file that no longer
        // exists.
        QFile::remove(item(QStringLiteral("gone"))->localPath());

        dropContainer();
        engine();
        // The manifest is read in the background; before that an empty list would say nothing.
        QVERIFY(waitUntil([&] { return engine().isLoaded(); }));
        // The entry whose file is gone is dropped, the other stays.
        QCOMPARE(items().size(), size_t(1));
        QCOMPARE(items()[0].channelId(), QStringLiteral("kept"));
        QCOMPARE(items()[0].status(), DownloadStatus::Completed);
        QVERIFY(engine().isDownloaded(QStringLiteral("kept")));
    }

    void readingTheManifest_data()
    {
        QTest::addColumn<QString>("manifest");
        QTest::addColumn<int>("kept");
        // Left open at the end, so that each row can add its fields and close the object and the
        // list.
        const QString entry = QString::fromUtf8("[{\"channelId\":\"1\",\"title\":\"T\",\"streamUrl\":\"http://h\",\"posterUrl\":null,\"type\":\"movie\",\"localPath\":\"FILE\"");
        QTest::newRow("whole entry") << entry + QString::fromUtf8(",\"totalBytes\":5,\"downloadedBytes\":5,\"status\":\"completed\"}]") << 1;
        // Sizes and status may be absent or null: an entry counts as completed unless it says
        // otherwise.
        QTest::newRow("sizes and status absent") << entry + QStringLiteral("}]") << 1;
        QTest::newRow("sizes and status null") << entry + QString::fromUtf8(",\"totalBytes\":null,\"downloadedBytes\":null,\"status\":null}]") << 1;
        QTest::newRow("a failed entry is not kept") << entry + QString::fromUtf8(",\"status\":\"failed\"}]") << 0;
        // A status that is not known drops the entry instead of being read as completed.
        QTest::newRow("unknown status") << entry + QString::fromUtf8(",\"status\":\"paused\"}]") << 0;
        QTest::newRow("size not an integer") << entry + QString::fromUtf8(",\"totalBytes\":1.5}]") << 0;
        QTest::newRow("size as text") << entry + QString::fromUtf8(",\"totalBytes\":\"5\"}]") << 0;
        QTest::newRow("missing title") << QString::fromUtf8("[{\"channelId\":\"1\",\"streamUrl\":\"h\",\"type\":\"movie\",\"localPath\":\"FILE\"}]") << 0;
        QTest::newRow("element not an object") << QStringLiteral("[1]") << 0;
        QTest::newRow("not an array") << QStringLiteral("{}") << 0;
        QTest::newRow("not JSON") << QStringLiteral("[{") << 0;
    }
    void readingTheManifest()
    {
        QFETCH(QString, manifest);
        QFETCH(int, kept);
        const QString file = m_dir->filePath(QStringLiteral("1.mp4"));
        // The file exists in each row, so an entry that is dropped was dropped for its text and
        // not for want of its file.
        prefill(file, 5);
        QString text = manifest;
        text.replace(QStringLiteral("FILE"), file);
        await(m_storage->setPref(QString::fromLatin1(prefs::kDownloadsManifest), text));
        // The engine is built here for the first time, after the manifest was stored, and so reads
        // this text.
        QVERIFY(waitUntil([&] { return engine().isLoaded(); }));
        QCOMPARE(int(items().size()), kept);
        if (kept) {
            QCOMPARE(items()[0].status(), DownloadStatus::Completed);
            QCOMPARE(items()[0].localPath(), file);
        }
        // The member function has to be named through this, because the column of the same name
        // hides it. Even a manifest that cannot be read is not overwritten by loading.
        QCOMPARE(this->manifest(), std::optional<QString>(text));  // left as it was
    }

    // The process is killed in the middle of a transfer, after another one completed: the next
    // start lists the completed download and leaves no partial file behind.
    void aProcessKilledMidTransferLeavesNothingBehind()
    {
        // A server of its own without a rate limit, so "whole" completes at once while "cut", at 1
        // MiB/s, would need 40 seconds.
        MediaServer fast;
        QVERIFY(fast.start({QStringLiteral("--generated-size"), QStringLiteral("3000")}));
        QVERIFY(startServer({QStringLiteral("--rate"), QString::number(MiB)}, 40 * MiB));
        const QString prefs = m_dir->filePath(QStringLiteral("prefs.ini"));
        QProcess child;
        // Errors of the child go to the test's own output; its standard output stays readable for
        // the check below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kEngineChild), prefs, m_dir->path(), fast.url(kGenerated).toString(), url()});
        QVERIFY(child.waitForStarted());
        const QString whole = folder() + QStringLiteral("/whole.bin");
        const QString cut = folder() + QStringLiteral("/cut.bin");
        // More than 1 MiB of "cut" on disk also means that "whole" has ended, since the child
        // downloads one after the other.
        QVERIFY(waitUntil([&] { return QFileInfo(partialPath(cut)).size() > MiB; }, 10000));
        QVERIFY(child.readAllStandardOutput().contains("whole"));
        child.kill();  // SIGKILL
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(MediaServer::matchesGenerated(whole, 3000));
        // The kill leaves no time for any tidying, so the partial file has to be there for the
        // next start to find.
        QVERIFY(QFile::exists(partialPath(cut)));

        // A new storage object over the same file, as the old one was created before the child
        // wrote to it.
        m_storage = memoryStorage(prefs);  // what the child left in the file
        QVERIFY(waitUntil([&] { return engine().isLoaded(); }));
        QCOMPARE(items().size(), size_t(1));
        QCOMPARE(items()[0].channelId(), QStringLiteral("whole"));
        QCOMPARE(items()[0].status(), DownloadStatus::Completed);
        // Hidden files are listed as well, so a partial file with a hidden name could not be
        // overlooked.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("whole.bin")});
        QVERIFY(MediaServer::matchesGenerated(whole, 3000));

        // Downloaded again, it starts from nothing and completes.
        m_server.reset();
        QVERIFY(startServer({}, 2 * MiB));
        download(QStringLiteral("cut"), url());
        QCOMPARE(item(QStringLiteral("cut"))->status(), DownloadStatus::Completed);
        // The partial file was swept away, so there is nothing to continue and no range to ask
        // for.
        QVERIFY(!m_server->requests()[0].headers.contains(QStringLiteral("range")));
        QVERIFY(MediaServer::matchesGenerated(cut, 2 * MiB));
    }

    // What a start finds in the folders: the partial files of no transfer go, in today's folder
    // and in an earlier location that holds a listed download; a whole file still under its
    // partial name, which the manifest lists, takes its name; files of others stay.
    void theStartSweepsPartialFiles()
    {
        const QString earlier = m_dir->filePath(QStringLiteral("earlier/downloads"));
        const QString named = earlier + QStringLiteral("/named.mkv");
        // It holds 500 bytes, the total its manifest entry names: a complete file that lacks only
        // its final name.
        prefill(partialPath(named), 500);
        // No entry names this one, so it belongs to no download and has to go, although its folder
        // is no longer the current one.
        prefill(partialPath(earlier + QStringLiteral("/orphan.mkv")), 400);
        prefill(partialPath(folder() + QStringLiteral("/left.mp4")), 300);
        // The ending alone does not make a file the engine's own; this one has to survive the
        // sweep.
        prefill(folder() + QStringLiteral("/notes.part"), 10);
        prefill(folder() + QStringLiteral("/kept.mp4"), 20);  // a download of before a sign-out
        // This entry's path is the only thing that leads the engine to the earlier folder, since
        // the saved location names another.
        await(m_storage->setPref(QString::fromLatin1(prefs::kDownloadsManifest),
                                 QString::fromUtf8("[{\"channelId\":\"named\",\"title\":\"N\",\"streamUrl\":\"http://h\",\"type\":\"movie\","
                                                   "\"localPath\":\"%1\",\"totalBytes\":500,\"downloadedBytes\":500}]")
                                     .arg(named)));
        QVERIFY(waitUntil([&] { return engine().isLoaded(); }));
        QCOMPARE(items().size(), size_t(1));
        QCOMPARE(items()[0].localPath(), named);
        QVERIFY(MediaServer::matchesGenerated(named, 500));
        QCOMPARE(QDir(earlier).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("named.mkv")});
        // kept.mp4 is in no manifest and stays all the same: a file under a final name is never
        // swept.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("kept.mp4"), QStringLiteral("notes.part")}));
    }

    // Two transfers side by side each keep to 5 MiB/s (measured over some 2.5 s of real time).
    void twoTransfersEachKeepToTheCap()
    {
        m_settings.rateCapBytesPerSecond = 5 * MiB;
        QVERIFY(startServer({}, 48 * MiB));
        QElapsedTimer clock;
        clock.start();
        auto a = engine().startDownload(QStringLiteral("ra"), QStringLiteral("A"), url(), std::nullopt, QStringLiteral("movie"));
        auto b = engine().startDownload(QStringLiteral("rb"), QStringLiteral("B"), url(), std::nullopt, QStringLiteral("movie"));
        // Measured once each has 12 MiB, 2.4 s at the cap.
        const auto bytesOf = [&](const QString& id) { return item(id) ? item(id)->downloadedBytes() : 0; };
        QVERIFY(waitUntil([&] { return bytesOf(QStringLiteral("ra")) >= 12 * MiB && bytesOf(QStringLiteral("rb")) >= 12 * MiB; }, 30000));
        // The clock has run since before the first start, so the average includes the time to
        // connect and comes out slightly low rather than high.
        const double seconds = clock.elapsed() / 1000.0;
        const qint64 bytesA = item(QStringLiteral("ra"))->downloadedBytes();
        const qint64 bytesB = item(QStringLiteral("rb"))->downloadedBytes();
        // 48 MiB are more than either can have by now, so both are still running when they are
        // measured.
        QCOMPARE(m_container->read(activeDownloadsProvider).size(), size_t(2));
        engine().cancelDownload(QStringLiteral("ra"));
        engine().cancelDownload(QStringLiteral("rb"));
        await(std::move(a));
        await(std::move(b));
        qDebug("rates: %.2f and %.2f MiB/s", bytesA / seconds / MiB, bytesB / seconds / MiB);
        // At most the cap plus the chunk that went over it; at least well on the way to it.
        const double cap = 5.0 * MiB * seconds;
        for (qint64 bytes : {bytesA, bytesB}) {
            QVERIFY2(bytes <= cap + 2.5 * MiB, qPrintable(QStringLiteral("%1 bytes in %2 s").arg(bytes).arg(seconds)));
            // Were the cap shared, each would reach only half of it; 0.6 lies above that, so the
            // check tells the two cases apart.
            QVERIFY2(bytes >= 0.6 * cap, qPrintable(QStringLiteral("%1 bytes in %2 s").arg(bytes).arg(seconds)));
        }
    }

    // Sign-out forgets the manifest and rebuilds the engine (by its name): running transfers
    // stop and leave nothing; files already downloaded stay on disk, unlisted.
    void signOutEmptiesTheEngine()
    {
        QVERIFY(startServer({QStringLiteral("--rate"), QString::number(2 * MiB)}, 40 * MiB));
        engine();
        // A completed download, from an entry in the manifest.
        const QString done = m_dir->filePath(QStringLiteral("done.mp4"));
        prefill(done, 10);
        await(m_storage->setPref(QString::fromLatin1(prefs::kDownloadsManifest),
                                 QString::fromUtf8("[{\"channelId\":\"x\",\"title\":\"X\",\"streamUrl\":\"http://h\",\"type\":\"movie\",\"localPath\":\"%1\"}]").arg(done)));
        // The engine built above had read an empty storage; only a rebuilt one picks up the
        // manifest just written.
        m_container->invalidate(downloadProvider);
        QVERIFY(waitUntil([&] { return engine().isLoaded() && items().size() == 1; }));

        auto running = engine().startDownload(QStringLiteral("s"), QStringLiteral("S"), url(), std::nullopt, QStringLiteral("movie"));
        QVERIFY(waitUntil([&] { return item(QStringLiteral("s")) && item(QStringLiteral("s"))->downloadedBytes() > 0; }, 5000));
        const QString partial = partialPath(item(QStringLiteral("s"))->localPath());
        QVERIFY(QFile::exists(partial));

        // Cleared before the rebuild, or the new engine would read the old list again.
        await(m_storage->clear());
        // The sign-out finds the engine by this text, so renaming the provider would leave the old
        // engine running.
        const ProviderBase* byName = ProviderBase::find(QStringLiteral("downloadProvider"));
        QCOMPARE(byName, static_cast<const ProviderBase*>(&downloadProvider));
        m_container->invalidate(*byName);
        QVERIFY(waitUntil([&] { return engine().isLoaded(); }));
        QVERIFY(items().empty());
        // The task belongs to the engine that was replaced; its end is awaited before looking for
        // the partial file it has to remove.
        await(std::move(running), 5000);
        QVERIFY(!QFile::exists(partial));
        QVERIFY(QFile::exists(done));
        // The stopping engine must not write its old list back into the cleared storage.
        QVERIFY(!manifest());
        QVERIFY(m_snacks->bars.isEmpty());
    }
};

VELTO_CORE_TEST_MAIN(TestDownloadNotifier)
#include "tst_download_notifier.moc"
