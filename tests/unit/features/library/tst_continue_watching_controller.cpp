// Resuming a continue-watching entry: a film straight into the player at its saved position, a
// series and an entry without a stream address on their detail page, a live channel alone in the
// plain player; the share of its progress bar and its spoken label.
#include "features/library/ContinueWatchingController.h"
#include "nav/Router.h"
#include "support/AppHarness.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

using namespace velto;

namespace {

// Goes through fromJson rather than setting fields, so the tests also depend on the JSON keys it
// reads. The entries of extra land in the channel object, not beside the progress, and one that
// shares a key with the defaults replaces it.
WatchHistoryItem entry(const QString& id, const QString& type, const QString& stream, qint64 progress, qint64 duration, QJsonObject extra = {})
{
    QJsonObject channel{{"id", id}, {"source_id", "s1"}, {"name", "Title " + id}, {"type", type}, {"stream_url", stream},
                        {"created_at", "2024-03-09T21:00:00Z"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        channel.insert(it.key(), it.value());
    return WatchHistoryItem::fromJson(QJsonObject{
        {"channel", channel}, {"progress_seconds", progress}, {"duration_seconds", duration}, {"watched_at", "2024-03-10T21:00:00Z"}});
}

}  // namespace

class TestContinueWatchingController : public QObject {
    Q_OBJECT

    std::unique_ptr<velto::test::ElementHarness> m_harness;
    // Both pointers borrow from m_harness: they dangle once cleanup() resets it, and init() sets
    // them anew before each data row.
    Router* m_router = nullptr;
    ContinueWatchingController* m_controller = nullptr;

private slots:
    void init()
    {
        m_harness = std::make_unique<velto::test::ElementHarness>("ContinueWatchingController");
        m_router = &m_harness->router();
        m_controller = m_harness->as<ContinueWatchingController>();
        // A failure here keeps QTest from running the test function, so the tests use m_controller
        // without checking it again.
        QVERIFY2(m_controller, qPrintable(m_harness->error()));
    }
    void cleanup() { m_harness.reset(); }

    // The id is a/b, so the detail path has to carry it as a%2Fb; a bare slash would split it into
    // two segments. The series row has a stream address on purpose: its kind decides, not the
    // address.
    void resumeOpensByKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("live");
        QTest::newRow("a film") << "movie" << "http://cdn.example/f.mp4" << "/player" << false;
        QTest::newRow("a series") << "series" << "http://cdn.example/s.mp4" << "/channel/a%2Fb" << false;
        QTest::newRow("a live channel") << "live" << "http://tv.example/l.ts" << "/player" << true;
        QTest::newRow("a film without address") << "movie" << "" << "/channel/a%2Fb" << false;
    }
    void resumeOpensByKind()
    {
        QFETCH(QString, type);
        QFETCH(QString, stream);
        QFETCH(QString, path);
        QFETCH(bool, live);
        m_controller->resume(entry(QStringLiteral("a/b"), type, stream, 600, 1200));
        QCOMPARE(m_router->depth(), 2);
        QCOMPARE(m_router->current()->request().path, path);
        const QVariantMap args = m_router->current()->args();
        // The detail page gets the id decoded again, as a/b. The checks after this return concern
        // arguments of the player alone.
        if (path != QLatin1String("/player")) {
            QCOMPARE(args.value(QStringLiteral("id")).toString(), QStringLiteral("a/b"));
            return;
        }
        QCOMPARE(args.value(QStringLiteral("streamUrl")).toString(), stream);
        QCOMPARE(args.value(QStringLiteral("title")).toString(), QStringLiteral("Title a/b"));
        QCOMPARE(args.value(QStringLiteral("isLive")).toBool(), live);
        // A film resumes from its saved progress; a live channel has none.
        QCOMPARE(args.value(QStringLiteral("channelId")).toString(), live ? QString() : QStringLiteral("a/b"));
    }

    void barAndLabel_data()
    {
        // The columns are qint64, so the rows wrap their numbers: QTest wants the exact column
        // type, and a plain int literal would not match.
        QTest::addColumn<qint64>("progress");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<double>("share");
        QTest::addColumn<QString>("label");
        // 1080 of 1800 seconds is a share of 0.6, and the remaining 720 seconds are spoken as
        // 12min.
        QTest::newRow("an episode") << qint64(1080) << qint64(1800) << QJsonObject{{"season_number", 1}, {"episode_number", 2}} << 0.6
                                    << "Continue Watching: Title x, S01E02, 12min left";
        // Without a length there is nothing to divide by: the share is 0 and the label names no
        // time left.
        QTest::newRow("no length") << qint64(30) << qint64(0) << QJsonObject() << 0.0 << "Continue Watching: Title x";
        // Nothing remains at a share of 1, so the label leaves the time out instead of saying
        // 0min.
        QTest::newRow("played to the end") << qint64(1800) << qint64(1800) << QJsonObject() << 1.0 << "Continue Watching: Title x";
    }
    void barAndLabel()
    {
        QFETCH(qint64, progress);
        QFETCH(qint64, duration);
        QFETCH(QJsonObject, extra);
        const WatchHistoryItem item = entry(QStringLiteral("x"), QStringLiteral("series"), QString(), progress, duration, extra);
        // QTEST compares with the named column of the current row, and doubles are compared with a
        // tolerance.
        QTEST(ContinueWatchingController::progressOf(item), "share");
        QTEST(m_controller->spokenLabel(item, QStringLiteral("Continue Watching")), "label");
    }
};

VELTO_TEST_MAIN(TestContinueWatchingController)
#include "tst_continue_watching_controller.moc"
