// The search page's pure parts: the grouped entries of a state (the cast first, then films,
// series and live channels, the load-more entry while more is said) and the grid's cells with
// the progress of their titles, each applied to its keyed model with exact signals.
#include "features/search/SearchController.h"
#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace velto;

namespace {

// Feeds channels and history entries, built by the models' own JSON readers, into searchSections
// and searchCells and compares the plain values that come back; the tests themselves ask no
// backend or container. The signal test hands searchCells output to a SearchResultModel twice
// while spies count what it emits. Equal arguments make equal channels here, which the test with a
// repeated title relies on. Each test builds its own state, so none depends on another's run.
Channel resultChannel(const QString& id, const QString& type)
{
    return Channel::fromJson(QJsonObject{{"id", id}, {"name", id.toUpper()}, {"type", type}, {"source_id", "src"},
                                         {"stream_url", "http://media.example/" + id}, {"created_at", "2025-01-01T00:00:00Z"}});
}

WatchHistoryItem entry(const QString& id, qint64 progress, qint64 duration)
{
    return WatchHistoryItem::fromJson(QJsonObject{{"channel", QJsonObject{{"id", id}, {"name", id}, {"type", "movie"}, {"source_id", "src"},
                                                                           {"stream_url", "http://media.example/" + id},
                                                                           {"created_at", "2025-01-01T00:00:00Z"}}},
                                                  {"progress_seconds", progress},
                                                  {"duration_seconds", duration},
                                                  {"watched_at", "2025-02-01T00:00:00Z"}});
}

// Reduces the sections to their keys in order, so one comparison catches a wrong order, an extra
// section and an absent one.
QStringList keysOf(const QList<SearchSection>& sections)
{
    QStringList keys;
    for (const auto& s : sections)
        keys << s.key;
    return keys;
}

}  // namespace

class TestSearchController : public QObject {
    Q_OBJECT

private slots:
    void sectionsInTheirOrder_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<bool>("actors");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<QStringList>("keys");
        // The live channel is given first and the films last, so the expected order cannot come
        // from the results' own order. The two films share one section.
        QTest::newRow("every kind") << QStringList{"live", "series", "movie", "movie"} << true << true
                                    << QStringList{"cast", "movie", "series", "live", "loadMore"};
        QTest::newRow("actors alone") << QStringList{} << true << false << QStringList{"cast"};
        QTest::newRow("films only, no more") << QStringList{"movie"} << false << false << QStringList{"movie"};
        // The unknown kind gets no section, yet it neither hides the series beside it nor stops
        // the load-more entry.
        QTest::newRow("an unknown kind shows nowhere") << QStringList{"episode", "series"} << false << true << QStringList{"series", "loadMore"};
    }
    void sectionsInTheirOrder()
    {
        QFETCH(QStringList, types);
        QFETCH(bool, actors);
        QFETCH(bool, hasMore);
        QFETCH(QStringList, keys);
        SearchState state;
        // The ids come from the position, so the two films of the first row stay distinct as t2
        // and t3.
        for (int i = 0; i < types.size(); ++i)
            state.results << resultChannel(QStringLiteral("t%1").arg(i), types[i]);
        if (actors)
            state.actors << ActorSearchResult::fromJson(QJsonObject{{"id", 1}, {"name", "Ada"}});
        state.hasMore = hasMore;
        const QList<SearchSection> sections = searchSections(state);
        QCOMPARE(keysOf(sections), keys);
        // An index into keys is also valid for sections, because the comparison above leaves the
        // test when the two differ.
        if (keys.contains("movie"))
            QCOMPARE(sections[keys.indexOf("movie")].channels, state.movies());
    }

    void aFurtherPageKeepsTheRowsItHad()
    {
        SearchResultModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<Channel> results{resultChannel("a", "movie"), resultChannel("b", "movie")};
        model.setItems(searchCells(results, {}));
        // The spies start after the first filling, so its own two rows are not counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A title that comes again on the next page is a cell of its own.
        results << resultChannel("b", "movie") << resultChannel("c", "movie");
        model.setItems(searchCells(results, {}));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(inserted.size(), 1);
        // Arguments 1 and 2 are the first and last new row: a and b keep rows 0 and 1, and the
        // additions take 2 to 3 in one signal.
        QCOMPARE(inserted[0][1].toInt(), 2);
        QCOMPARE(inserted[0][2].toInt(), 3);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(changed.size(), 0);
    }

    void cellsCarryTheirTitlesProgress()
    {
        // The fractions are 30/120 = 0.25, which is not watched, and 110/120, about 0.92, which
        // is. The zero duration of c must not be divided by, and d has no entry at all.
        WatchHistoryMap history;
        history.insert("a", entry("a", 30, 120));
        history.insert("b", entry("b", 110, 120));
        history.insert("c", entry("c", 5, 0));
        const auto cells = searchCells({resultChannel("a", "movie"), resultChannel("b", "movie"), resultChannel("c", "movie"), resultChannel("d", "movie")}, history);
        QCOMPARE(cells.size(), size_t(4));
        QCOMPARE(cells[0].progress, std::optional<double>(0.25));
        QVERIFY(!cells[0].isWatched);
        QVERIFY(cells[1].isWatched);
        QCOMPARE(cells[2].progress, std::optional<double>(0));  // a duration under 1 s
        // No history gives no value, which stays distinct from the 0 of a title whose duration is
        // unusable.
        QCOMPARE(cells[3].progress, std::nullopt);
        QVERIFY(!cells[3].isWatched);
    }
};

VELTO_CORE_TEST_MAIN(TestSearchController)
#include "tst_search_controller.moc"
