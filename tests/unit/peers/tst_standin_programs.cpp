// The stand-ins as programs: each prints its usage for --help (and refuses what it does not
// know), and the demo's media are laid out once per catalogue, the live channels' logos with them
// where the demo provider names them.
#include "Catalogue.h"
#include "support/MediaServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The exit code stays -1 unless the program ended normally, so a test expecting 0 or 2 also fails
// on a program that did not start, hung or crashed.
struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end and returns its exit code and both output streams, kept apart because
// the tests check which stream the usage goes to.
Ran runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    Ran ran;
    // False after 20 seconds without an end, and also when the program could not be started. The
    // second wait lets the killed process finish before the QProcess is destroyed; the result then
    // keeps its defaults, with no output.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return ran;
    }
    // exitCode() means nothing after a crash, so a crash is reported as -1.
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.out = QString::fromUtf8(process.readAllStandardOutput());
    ran.err = QString::fromUtf8(process.readAllStandardError());
    return ran;
}

// A file that cannot be opened reads as empty, so the stamp checks, which look for text in it,
// fail on a missing stamp.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held, and counts a short write as a failure. The folder has to exist
// already, so writing the marker into movie/ relies on an earlier layout.
bool writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

// The programs are run as separate processes and judged by exit code, output and the files they
// leave. Both layout tests share one temporary folder for the source clips but lay out into
// subfolders of their own, so neither sees the other's stamp.
class TestStandinPrograms : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Seed, films and series are fixed, so two runs into the same folder differ only in the number
    // of live channels or in the clip. An empty vod stands for clip.mkv.
    Ran layOut(const QString& out, int live, const QString& vod = {})
    {
        return runProgram(QStringLiteral(VELTO_DEMO_MEDIA),
                          {"--out", out, "--vod", vod.isEmpty() ? m_dir.filePath("clip.mkv") : vod, "--live", m_dir.filePath("live.ts"), "--seed",
                           "7", "--movies", "4", "--series", "2", "--live-channels", QString::number(live)});
    }

private slots:
    // The clips are plain filler bytes. clip.mkv has 2048 bytes and the later other.mkv 4096, so
    // the size of the laid-out clip tells which one was used.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeBytes(m_dir.filePath("clip.mkv"), QByteArray(2048, 'v')));
        QVERIFY(writeBytes(m_dir.filePath("live.ts"), QByteArray(1880, 'G')));
    }

    // The paths come from the build. The names have to match the usage text letter for letter,
    // including the underscore in media_server.
    void everyStandinPrintsItsUsage_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        QTest::newRow("backend") << VELTO_STANDIN_BACKEND << "velto-standin-backend";
        QTest::newRow("provider") << VELTO_STANDIN_PROVIDER << "velto-standin-provider";
        QTest::newRow("media server") << VELTO_MEDIA_SERVER << "media_server";
        QTest::newRow("image service") << VELTO_STANDIN_IMAGES << "velto-standin-images";
        QTest::newRow("demo media") << VELTO_DEMO_MEDIA << "velto-demo-media";
    }
    void everyStandinPrintsItsUsage()
    {
        QFETCH(QString, program);
        QFETCH(QString, name);
        for (const QString& help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            const Ran ran = runProgram(program, {help});
            QCOMPARE(ran.exitCode, 0);
            // The space after the name rules out a longer name that merely begins the same way.
            QVERIFY2(ran.out.startsWith("usage: " + name + " "), qPrintable(ran.out));
            QVERIFY2(ran.out.count('\n') > 2, qPrintable(ran.out));  // each switch said
            // Asked-for help goes to standard output alone; the refusal below puts the usage on
            // standard error and exits with 2.
            QCOMPARE(ran.err, QString());
        }
        const Ran refused = runProgram(program, {QStringLiteral("--no-such-switch"), QStringLiteral("1")});
        QCOMPARE(refused.exitCode, 2);
        // contains() and not startsWith(), so a message may come before the usage.
        QVERIFY2(refused.err.contains("usage: " + name), qPrintable(refused.err));
    }

    // Lays out the demo, builds the same catalogue in this process, and fetches every logo address
    // the catalogue names from a media server over that folder. It passes only if the names the
    // catalogue gives and the files the demo wrote agree.
    void theDemoShowsItsChannelsLogos()
    {
        const QString out = m_dir.filePath("logos");
        const Ran ran = layOut(out, 6);
        QCOMPARE(ran.exitCode, 0);

        // Where the provider of the same catalogue names them, on the media server.
        velto::test::MediaServer media(out);
        // The server has to be started before its port goes into mediaBase below.
        QVERIFY(media.start());
        velto::standin::CatalogueOptions options;
        // Seed and counts repeat the arguments of layOut(); if one side changes, the other must
        // too, or the catalogue would no longer be the one that was laid out.
        options.seed = 7;
        options.movies = 4;
        options.series = 2;
        options.live = 6;
        options.mediaBase = QStringLiteral("http://127.0.0.1:%1").arg(media.port()).toStdString();
        const velto::standin::Catalogue catalogue(options);
        QNetworkAccessManager network;
        int shown = 0;
        for (int i = 0; i < catalogue.size(velto::standin::Catalogue::Kind::Live); ++i) {
            const auto item = catalogue.item(velto::standin::Catalogue::Kind::Live, i);
            if (!item.is_object())
                continue;
            const QUrl logo(QString::fromStdString(item["stream_icon"].get<std::string>()));
            QVERIFY2(logo.path().startsWith("/images/live/"), qPrintable(logo.toString()));
            // Owned within the loop, so each reply is deleted before the network manager that made
            // it.
            std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(logo)));
            QVERIFY(velto::test::waitUntil([&] { return reply->isFinished(); }, 10000));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
            // Data that does not decode as PNG gives a null image of size 0 by 0, which the size
            // check then refuses.
            const QImage image = QImage::fromData(reply->readAll(), "PNG");
            QCOMPARE(image.size(), QSize(256, 256));
            ++shown;
        }
        // Entries that are not objects are skipped above, so without this count the loop could
        // pass having checked few logos or none.
        QCOMPARE(shown, 6);
        // Read straight from the folder; entryList() sorts by name, so these are the first two
        // files by name.
        const QImage first(out + "/images/live/" + QDir(out + "/images/live").entryList(QDir::Files).value(0));
        const QImage second(out + "/images/live/" + QDir(out + "/images/live").entryList(QDir::Files).value(1));
        // Each channel its own picture.
        QVERIFY(first != second);
        // Leaves one logo in the test output folder, where it can be looked at.
        QVERIFY(first.save(velto::test::outputDir() + "/channel-logo.png"));
    }

    // Works through one folder in sequence, each step starting from what the last one left: the
    // same arguments, fewer channels, another clip, then a missing stamp.
    void theDemoIsLaidOutOncePerCatalogue()
    {
        const QString out = m_dir.filePath("once");
        QCOMPARE(layOut(out, 6).exitCode, 0);
        const QString stamp = QString::fromUtf8(bytesOf(out + "/layout.stamp"));
        QVERIFY(stamp.contains("live 6"));
        // A file of its own in a laid-out folder tells whether the folder was made again.
        QVERIFY(writeBytes(out + "/movie/kept", "x"));

        // Exactly the arguments of the first run, so the folder should be left as it is, marker
        // included.
        const Ran again = layOut(out, 6);
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.out.contains("laid out already"), qPrintable(again.out));
        QVERIFY(QFile::exists(out + "/movie/kept"));

        // Another catalogue: laid out anew, nothing of the old one left.
        const Ran fewer = layOut(out, 3);
        QCOMPARE(fewer.exitCode, 0);
        QVERIFY(!QFile::exists(out + "/movie/kept"));
        // Three of each and not six: the logos and playlists of the earlier six channels are gone.
        QCOMPARE(QDir(out + "/images/live").entryList(QDir::Files).size(), 3);
        QCOMPARE(QDir(out + "/live").entryList({"*.m3u8"}, QDir::Files).size(), 3);
        QVERIFY(QString::fromUtf8(bytesOf(out + "/layout.stamp")).contains("live 3"));

        // Another clip too.
        QVERIFY(writeBytes(out + "/movie/kept", "x"));
        QVERIFY(writeBytes(m_dir.filePath("other.mkv"), QByteArray(4096, 'w')));
        // The channel count stays at 3, so only the clip can be the cause of the new layout. The
        // clips differ in name, size and content, and the test does not tell which of these is
        // noticed.
        QVERIFY(!layOut(out, 3, m_dir.filePath("other.mkv")).out.contains("laid out already"));
        QVERIFY(!QFile::exists(out + "/movie/kept"));
        QCOMPARE(QFileInfo(out + "/clips/vod.mkv").size(), 4096);

        // A layout cut short (no stamp) is made again.
        QVERIFY(QFile::remove(out + "/layout.stamp"));
        // The same arguments as the run before, which would otherwise count as laid out already;
        // only the removed stamp makes the difference.
        QVERIFY(!layOut(out, 3, m_dir.filePath("other.mkv")).out.contains("laid out already"));
        QVERIFY(QFile::exists(out + "/layout.stamp"));
    }
};

// The test class is declared in this .cpp, so its moc output has to be included here as well.
VELTO_CORE_TEST_MAIN(TestStandinPrograms)
#include "tst_standin_programs.moc"
