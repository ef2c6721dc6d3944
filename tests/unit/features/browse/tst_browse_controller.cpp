// The pure parts of the browse grid and the platform cards: the history entries offered to
// continue (none while filtered or for live channels), the last card of a grid line that keeps
// Right, and the selection after a platform card is chosen.
#include "features/browse/BrowseController.h"
#include "features/browse/PlatformCardsController.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

using namespace velto;

namespace {

// Builds the entry by parsing JSON, as a backend reply would be, so the model's own reader is
// exercised too. The id doubles as the name, and the total is fixed at 10 episodes, even for
// films.
WatchHistoryItem entry(const QString& id, const QString& type, qint64 progress, qint64 duration, qint64 episodesWatched = 0)
{
    return WatchHistoryItem::fromJson(QJsonObject{{"channel", QJsonObject{{"id", id}, {"source_id", "s1"}, {"name", id}, {"type", type},
                                                                           {"created_at", "2024-03-09T21:00:00Z"}}},
                                                  {"progress_seconds", progress}, {"duration_seconds", duration},
                                                  {"watched_episode_count", episodesWatched}, {"total_episode_count", 10},
                                                  {"watched_at", "2024-03-10T21:00:00Z"}});
}

}  // namespace

class TestBrowseController : public QObject {
    Q_OBJECT

private slots:
    void theEntriesToContinue_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("films") << "movie" << false << QStringList{"started", "half"};
        QTest::newRow("series") << "series" << false << QStringList{"show"};
        // Same type and history as the "films" row, so only the flag can empty the list.
        QTest::newRow("a filtered grid") << "movie" << true << QStringList{};
        // The history does hold a live entry with 600 seconds watched, so an empty result shows
        // that the type rules it out.
        QTest::newRow("live channels") << "live" << false << QStringList{};
    }
    void theEntriesToContinue()
    {
        QFETCH(QString, type);
        QFETCH(bool, filtered);
        QFETCH(QStringList, expected);
        // The films sit around the limits: 11 seconds counts as started and 10 does not, while
        // 4900 of 5400 (about 91%) counts as finished and 2700 (50%) does not. The series has no
        // progress or duration, so its 2 of 10 watched episodes must qualify it.
        const QList<WatchHistoryItem> history{entry("started", "movie", 11, 5400), entry("barely", "movie", 10, 5400),
                                              entry("done", "movie", 4900, 5400),  entry("half", "movie", 2700, 5400),
                                              entry("show", "series", 0, 0, 2),   entry("news", "live", 600, 0)};
        QStringList ids;
        for (const WatchHistoryItem& item : browseContinueWatching(history, type, filtered))
            ids << item.channel().id();
        // Compares order as well as content: the entries kept stay in history order.
        QCOMPARE(ids, expected);
    }

    // With 4 columns, items 3 and 7 and the last one; with 1, every item.
    void theLastCardOfALine()
    {
        QList<int> last;
        for (int i = 0; i < 10; ++i)
            if (BrowseController::isLastInRow(i, 4, 10))
                last << i;
        QCOMPARE(last, (QList<int>{3, 7, 9}));
        QVERIFY(BrowseController::isLastInRow(0, 1, 3));
        QVERIFY(BrowseController::isLastInRow(1, 1, 3));
    }

    void choosingAPlatform()
    {
        // The first argument is the card chosen, the second the current selection; choosing the
        // selected platform again clears it.
        QCOMPARE(platformChoice(8, std::nullopt), std::optional<qint64>(8));
        QCOMPARE(platformChoice(8, 337), std::optional<qint64>(8));
        QCOMPARE(platformChoice(8, 8), std::nullopt);
    }
};

VELTO_CORE_TEST_MAIN(TestBrowseController)
#include "tst_browse_controller.moc"
