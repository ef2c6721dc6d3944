// Replay addresses: which ones are replays, the start they name, and how a seek rewrites them.
#include "features/player/replay/XtreamReplay.h"
#include "net/xtream/XtreamUrls.h"
#include "support/TestMain.h"

#include <QTest>
#include <limits>

using namespace velto;
using namespace std::chrono_literals;

namespace {

const QString kScript = QStringLiteral("http://tv.example:8080/streaming/timeshift.php?username=al%26ice&password=p%2Bss&stream=42");
// Built by concatenation: the encoded credentials hold "%2" and "%26", which QString::arg would take.
QString path(const QString& start)
{
    return QStringLiteral("http://tv.example:8080/timeshift/al%26ice/p%2Bss/90/") + start + QStringLiteral("/42.ts");
}
QString path(qint64 start)
{
    return path(QString::number(start));
}
QString script(const QString& start, int duration)
{
    return kScript + QStringLiteral("&start=") + start + QStringLiteral("&duration=") + QString::number(duration);
}

QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

}  // namespace

class TestXtreamReplay : public QObject {
    Q_OBJECT

private slots:
    void recognition_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("path");
        QTest::addColumn<bool>("replay");
        QTest::newRow("script form") << kScript + QStringLiteral("&start=2024-03-09:21-00&duration=90") << false << false << true;
        QTest::newRow("path form") << path(1710014400) << false << true << true;
        QTest::newRow("live, path form") << path(1710014400) << true << true << false;
        QTest::newRow("live, script form") << kScript << true << false << false;
        QTest::newRow("path form not ending in .ts") << QStringLiteral("http://h/timeshift/u/p/90/1/42.m3u8") << false << false << false;
        QTest::newRow("path form naming the script") << QStringLiteral("http://h/timeshift/u/timeshift.php/90/1/42.ts") << false << false
                                                     << false;
        QTest::newRow("a live channel") << QStringLiteral("http://h/live/u/p/42.ts") << false << false << false;
        QTest::newRow("a film") << QStringLiteral("http://h/movie/u/p/7.mkv") << false << false << false;
    }
    void recognition()
    {
        QFETCH(QString, url);
        QFETCH(bool, live);
        QFETCH(bool, path);
        QFETCH(bool, replay);
        QCOMPARE(isXtreamPathReplay(url), path);
        QCOMPARE(isXtreamReplay(url, live), replay);
    }

    void start_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<bool>("seconds");
        QTest::addColumn<QString>("separator");
        QTest::newRow("minutes") << script(QStringLiteral("2024-03-09:21-00"), 90) << local(2024, 3, 9, 21, 0) << false << "-";
        QTest::newRow("encoded colon") << script(QStringLiteral("2024-03-09%3A21-05"), 90) << local(2024, 3, 9, 21, 5) << false << "-";
        QTest::newRow("seconds after a hyphen") << script(QStringLiteral("2024-03-09:21-00-30"), 90) << local(2024, 3, 9, 21, 0, 30) << true
                                                << "-";
        QTest::newRow("seconds after a colon") << script(QStringLiteral("2024-03-09:21-00:30"), 90) << local(2024, 3, 9, 21, 0, 30) << true
                                               << ":";
        QTest::newRow("a blank instead of the colon") << script(QStringLiteral("2024-03-09%2021:00"), 90) << QDateTime() << false << "";
        QTest::newRow("no start") << kScript + QStringLiteral("&duration=90") << QDateTime() << false << "";
        QTest::newRow("an empty start") << script(QString(), 90) << QDateTime() << false << "";
        QTest::newRow("a date that does not exist") << script(QStringLiteral("2024-02-30:21-00"), 90) << QDateTime() << false << "";
        QTest::newRow("path form") << path(1710014400) << QDateTime::fromSecsSinceEpoch(1710014400) << true << "-";
        QTest::newRow("path form, start 0") << path(0) << QDateTime() << false << "";
        QTest::newRow("path form, start not a number") << path(QStringLiteral("12ab")) << QDateTime() << false << "";
        // Further than the dates a QDateTime holds (some 292 million years): no start, not an
        // invalid one a seek would write back as 0.
        QTest::newRow("path form, start of 17 digits") << path(QStringLiteral("99999999999999999")) << QDateTime() << false << "";
        QTest::newRow("path form, the latest start held") << path(QStringLiteral("9000000000000000"))
                                                         << QDateTime::fromSecsSinceEpoch(9'000'000'000'000'000) << true << "-";
        QTest::newRow("path form, too few segments") << QStringLiteral("http://h/timeshift/90/1710014400/42.ts") << QDateTime() << false
                                                     << "";
    }
    void start()
    {
        QFETCH(QString, url);
        QFETCH(QDateTime, start);
        QFETCH(bool, seconds);
        QFETCH(QString, separator);
        const auto parsed = parseXtreamReplayStart(url);
        QCOMPARE(parsed.has_value(), start.isValid());
        if (!parsed)
            return;
        QCOMPARE(parsed->start, start);
        QCOMPARE(parsed->style.seconds, seconds);
        if (seconds && isXtreamScriptReplay(url))
            QCOMPARE(QString(parsed->style.secondsSeparator), separator);
    }

    void startText()
    {
        QCOMPARE(formatXtreamReplayStart(local(2024, 3, 9, 21, 5, 0)), QStringLiteral("2024-03-09:21-05-00"));
        QCOMPARE(formatXtreamReplayStart(local(2024, 3, 9, 7, 5, 9), {true, QLatin1Char(':')}), QStringLiteral("2024-03-09:07-05:09"));
        QCOMPARE(formatXtreamReplayStart(local(2024, 3, 9, 7, 5, 9), {false, QLatin1Char('-')}), QStringLiteral("2024-03-09:07-05"));
        // The client's own addresses read back to the start they were built with.
        const XtreamUrls urls(QStringLiteral("http://tv.example:8080"), QStringLiteral("al&ice"), QStringLiteral("p+ss"));
        const QString built = urls.timeshiftScript(QStringLiteral("42"), 90, local(2024, 3, 9, 21, 0));
        QCOMPARE(parseXtreamReplayStart(built)->start, local(2024, 3, 9, 21, 0));
        QCOMPARE(parseXtreamReplayStart(urls.timeshiftPath(QStringLiteral("42"), 90, 1710014400))->start,
                 QDateTime::fromSecsSinceEpoch(1710014400));
    }

    void lengthInMinutes_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("minutes");
        QTest::newRow("59:45") << qint64(3585) << qint64(60);
        QTest::newRow("whole minutes") << qint64(4800) << qint64(80);
        QTest::newRow("one second") << qint64(1) << qint64(1);
        QTest::newRow("nothing left") << qint64(0) << qint64(1);
        QTest::newRow("less than nothing") << std::numeric_limits<qint64>::min() << qint64(1);
        // The longest length rounds up without passing the largest number.
        QTest::newRow("the longest") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::max() / 60 + 1;
    }
    void lengthInMinutes()
    {
        QFETCH(qint64, seconds);
        QFETCH(qint64, minutes);
        QCOMPARE(replayLengthMinutes(std::chrono::seconds(seconds)), minutes);
    }

    void seeking_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("expectedSeconds");
        QTest::addColumn<int>("targetMs");
        QTest::addColumn<int>("offsetMs");
        QTest::addColumn<QString>("rebuilt");
        // An address written to the minute is sought to the second all the same.
        QTest::newRow("script form, minutes") << script(QStringLiteral("2024-03-09:21-00"), 90) << 5400 << 1815400 << 1815000
                                              << script(QStringLiteral("2024-03-09%3A21-30-15"), 60);
        QTest::newRow("script form, seconds") << script(QStringLiteral("2024-03-09:21-00-30"), 90) << 5400 << 1815400 << 1815000
                                              << script(QStringLiteral("2024-03-09%3A21-30-45"), 60);
        QTest::newRow("script form, seconds after a colon")
            << script(QStringLiteral("2024-03-09:21-00:30"), 90) << 5400 << 600000 << 600000
            << script(QStringLiteral("2024-03-09%3A21-10%3A30"), 80);
        QTest::newRow("script form, to the very end") << script(QStringLiteral("2024-03-09:21-00"), 90) << 5400 << 9000000
                                                      << 5400000 << script(QStringLiteral("2024-03-09%3A22-30-00"), 1);
        QTest::newRow("script form, before the start") << script(QStringLiteral("2024-03-09:21-00"), 90) << 5400 << -5000 << 0
                                                       << script(QStringLiteral("2024-03-09%3A21-00-00"), 90);
        QTest::newRow("script form, the start and length missing")
            << kScript + QStringLiteral("&start=2024-03-09:21-00") << 5400 << 60000 << 60000
            << kScript + QStringLiteral("&start=2024-03-09%3A21-01-00&duration=89");
        QTest::newRow("path form") << path(1710014400) << 5400 << 600400 << 600000 << QStringLiteral(
                                          "http://tv.example:8080/timeshift/al%26ice/p%2Bss/80/1710015000/42.ts");
        QTest::newRow("script form, start unreadable") << script(QStringLiteral("2024-03-09%2021:00"), 90) << 5400 << 600000 << -1
                                                       << QString();
    }
    void seeking()
    {
        QFETCH(QString, url);
        QFETCH(int, expectedSeconds);
        QFETCH(int, targetMs);
        QFETCH(int, offsetMs);
        QFETCH(QString, rebuilt);
        const auto seek = planReplaySeek(url, std::chrono::seconds(expectedSeconds), std::chrono::milliseconds(targetMs));
        QCOMPARE(seek.has_value(), offsetMs >= 0);
        if (!seek)
            return;
        QCOMPARE(seek->offset.count(), offsetMs);
        QCOMPARE(seek->url, rebuilt);
    }

    // Every shape sought to 10 minutes into a 90-minute programme.
    void addressShapes_data()
    {
        const QString query = QStringLiteral("stream=42&start=2024-03-09:21-00&duration=90");
        const QString rewritten = QStringLiteral("stream=42&start=2024-03-09%3A21-10-00&duration=80");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("rebuilt");  // "" when the engine seeks instead
        QTest::newRow("script form") << QStringLiteral("http://tv.example:8080/streaming/timeshift.php?") + query
                                     << QStringLiteral("http://tv.example:8080/streaming/timeshift.php?") + rewritten;
        QTest::newRow("script form, user info and a fragment")
            << QStringLiteral("https://al:pw@tv.example/streaming/timeshift.php?") + query + QStringLiteral("#t")
            << QStringLiteral("https://al:pw@tv.example/streaming/timeshift.php?") + rewritten + QStringLiteral("#t");
        QTest::newRow("script form without a scheme") << QStringLiteral("tv.example:8080/streaming/timeshift.php?") + query
                                                      << QStringLiteral("tv.example:8080/streaming/timeshift.php?") + rewritten;
        QTest::newRow("script form without a scheme, an address in the query")
            << QStringLiteral("tv.example/streaming/timeshift.php?back=http://tv.example/&") + query
            << QStringLiteral("tv.example/streaming/timeshift.php?back=http://tv.example/&") + rewritten;
        QTest::newRow("script form named only in a query value")
            << QStringLiteral("http://tv.example:8080?open=/streaming/timeshift.php&") + query
            << QStringLiteral("http://tv.example:8080?open=/streaming/timeshift.php&") + rewritten;
        QTest::newRow("path form") << path(1710014400) << QStringLiteral("http://tv.example:8080/timeshift/al%26ice/p%2Bss/80/1710015000/42.ts");
        QTest::newRow("path form without a scheme") << QStringLiteral("tv.example:8080/timeshift/al/pw/90/1710014400/42.ts")
                                                    << QStringLiteral("tv.example:8080/timeshift/al/pw/80/1710015000/42.ts");
        QTest::newRow("path form without a scheme, an address in the query")
            << QStringLiteral("tv.example/timeshift/al/pw/90/1710014400/42.ts?from=http://tv.example/42.ts")
            << QStringLiteral("tv.example/timeshift/al/pw/80/1710015000/42.ts?from=http://tv.example/42.ts");
        QTest::newRow("path form named only in a query value")
            << QStringLiteral("http://tv.example/live/al/pw/42.ts?next=/timeshift/al/pw/90/1710014400/42.ts") << QString();
        QTest::newRow("path form named only in the query of an address without a path")
            << QStringLiteral("http://tv.example?next=/timeshift/al/pw/90/1710014400/42.ts") << QString();
    }
    void addressShapes()
    {
        QFETCH(QString, url);
        QFETCH(QString, rebuilt);
        QVERIFY(isXtreamReplay(url, false));
        const auto seek = planReplaySeek(url, 5400s, 600s);
        QCOMPARE(seek.has_value(), !rebuilt.isEmpty());
        if (!seek)
            return;
        QCOMPARE(seek->offset.count(), 600000);
        QCOMPARE(seek->url, rebuilt);
        // The rewritten address names the new start itself.
        QCOMPARE(parseXtreamReplayStart(seek->url)->start, parseXtreamReplayStart(url)->start.addSecs(600));
    }

    void rebuildingKeepsTheRestOfTheAddress()
    {
        // Duplicate start parameters collapse into the first one; the fragment stays.
        const QString url = QStringLiteral("http://h/streaming/timeshift.php?stream=1&start=2024-03-09:21-00&x=a+b&start=1&duration=9#f");
        QCOMPARE(buildXtreamReplayUrl(url, local(2024, 3, 9, 21, 10), 600s),
                 QStringLiteral("http://h/streaming/timeshift.php?stream=1&start=2024-03-09%3A21-10-00&x=a+b&duration=10#f"));
        // A path form without its segments comes back as it was.
        const QString shortPath = QStringLiteral("http://h/timeshift/u/p/42.ts");
        QCOMPARE(buildXtreamReplayUrl(shortPath, local(2024, 3, 9, 21, 10), 600s), shortPath);
        // The same rewrite again starts from the address's own start, not from the last seek.
        const QString pathForm = path(1710014400);
        QCOMPARE(planReplaySeek(pathForm, 5400s, 60s)->url, QStringLiteral("http://tv.example:8080/timeshift/al%26ice/p%2Bss/89/1710014460/42.ts"));
        QCOMPARE(planReplaySeek(pathForm, 5400s, 120s)->url, QStringLiteral("http://tv.example:8080/timeshift/al%26ice/p%2Bss/88/1710014520/42.ts"));
    }

    void aSeekPastTheLastDatePlaysFromTheStart()
    {
        // A programme "lasting" 292 million years, from a damaged listing.
        const auto seek = planReplaySeek(path(169999640), std::chrono::milliseconds::max(), std::chrono::milliseconds::max());
        QVERIFY(seek);
        QCOMPARE(seek->offset.count(), 0);
        QCOMPARE(parseXtreamReplayStart(seek->url)->start, QDateTime::fromSecsSinceEpoch(169999640));
    }

    void theRequestHeader()
    {
        QCOMPARE(replayHttpHeaders(), (HttpHeaders{{QStringLiteral("User-Agent"), QStringLiteral("TiviMate/5.1.0")}}));
    }
};

VELTO_CORE_TEST_MAIN(TestXtreamReplay)
#include "tst_xtream_replay.moc"
