// What a detail page shows of its title: a matched movie's facts from the movie database in
// English and in French, an unmatched title's own rating and plot, the synopsis that folds past
// 150 characters, the source, and nothing before the detail or after another title is asked for.
#include "features/detail/TitleFacts.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace velto;

namespace {

// Shows hand-built movies through TitleFacts and compares the texts a page would display.
// factsChannel lays the given keys over a minimal movie, a repeated key replacing the basic one,
// so a test names only the fields it is about. A title enters with show and leaves with clear;
// setLanguageCode picks other texts of the title already shown, without a second show.
Channel factsChannel(const QJsonObject& more)
{
    QJsonObject json{{"id", "t"}, {"name", "Own Name"}, {"type", "movie"}, {"source_id", "s"}, {"stream_url", "http://m/t"},
                     {"created_at", "2025-01-01T00:00:00Z"}};
    for (auto it = more.begin(); it != more.end(); ++it)
        json[it.key()] = it.value();
    return Channel::fromJson(json);
}

// It carries both a database rating, 7.46, and its own, 4.0, so the test can tell which of the two
// takes precedence.
Channel matchedMovie()
{
    return factsChannel({{"tmdb_id", 11},
                    {"tmdb_title", "Harbour Light"},
                    {"tmdb_title_fr", "Lumière du port"},
                    {"tmdb_backdrop_url", "http://i/back.jpg"},
                    {"tmdb_backdrop_url_fr", "http://i/back-fr.jpg"},
                    {"tmdb_overview", "A quiet harbour town."},
                    {"tmdb_overview_fr", "Un port tranquille."},
                    {"tmdb_rating", 7.46},
                    {"tmdb_genres", QJsonArray{28, 35}},
                    {"tmdb_year", 2021},
                    {"tmdb_certification", "PG-13"},
                    {"tmdb_runtime", 135},
                    {"rating_value", "4.0"}});
}

}  // namespace

class TestTitleFacts : public QObject {
    Q_OBJECT

private slots:
    void aMatchedMovie()
    {
        TitleFacts facts;
        int changes = 0;
        connect(&facts, &TitleFacts::changed, this, [&] { ++changes; });
        facts.show(matchedMovie(), QStringLiteral("Den"), true);
        // One call to show sends one signal, however many facts it changes.
        QCOMPARE(changes, 1);
        QCOMPARE(facts.type(), QStringLiteral("movie"));
        QCOMPARE(facts.title(), QStringLiteral("Harbour Light"));
        QCOMPARE(facts.backdropUrl(), QStringLiteral("http://i/back.jpg"));
        QCOMPARE(facts.year(), QStringLiteral("2021"));
        QCOMPARE(facts.certification(), QStringLiteral("PG-13"));
        // 135 minutes are 2 × 60 + 15.
        QCOMPARE(facts.runtime(), QStringLiteral("2h 15min"));
        // 7.46 is rounded to one decimal, 7.5; the title's own 4.0 is not used for a matched
        // movie.
        QCOMPARE(facts.rating(), QStringLiteral("7.5 /10"));
        // The genres are stored as numbers and turned into names in the order given: 28 is Action,
        // 35 is Comedy.
        QCOMPARE(facts.genres(), (QStringList{"Action", "Comedy"}));
        QCOMPARE(facts.synopsis(), QStringLiteral("A quiet harbour town."));
        QVERIFY(!facts.synopsisExpandable());
        QVERIFY(facts.matched());
        QCOMPARE(facts.sourceName(), QStringLiteral("Den"));
        QVERIFY(facts.showSource());

        facts.setLanguageCode(QStringLiteral("fr"));
        QCOMPARE(changes, 2);
        QCOMPARE(facts.title(), QStringLiteral("Lumière du port"));
        QCOMPARE(facts.backdropUrl(), QStringLiteral("http://i/back-fr.jpg"));
        QCOMPARE(facts.synopsis(), QStringLiteral("Un port tranquille."));
        // The same language again must not send a signal, so the count stays at 2.
        facts.setLanguageCode(QStringLiteral("fr"));
        QCOMPARE(changes, 2);
    }

    void anUnmatchedTitle()
    {
        TitleFacts facts;
        facts.show(factsChannel({{"rating_value", "4.0"}, {"plot", "Its own plot."}}), QStringLiteral("Den"), false);
        QCOMPARE(facts.title(), QStringLiteral("Own Name"));
        QCOMPARE(facts.year(), QString());
        QCOMPARE(facts.certification(), QString());
        QCOMPARE(facts.runtime(), QString());
        // Its own rating is shown as the text it came as, without the "/10" that a database rating
        // gets.
        QCOMPARE(facts.rating(), QStringLiteral("4.0"));
        QCOMPARE(facts.genres(), QStringList());
        QCOMPARE(facts.synopsis(), QStringLiteral("Its own plot."));
        QVERIFY(!facts.matched());
        // A source name was given too, but the last argument of show decides whether the page
        // displays it.
        QVERIFY(!facts.showSource());
    }

    void aLongSynopsisFolds_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("expandable");
        // The limit itself still fits: 150 characters do not fold, 151 do.
        QTest::newRow("150") << 150 << false;
        QTest::newRow("151") << 151 << true;
    }
    void aLongSynopsisFolds()
    {
        QFETCH(int, length);
        QFETCH(bool, expandable);
        TitleFacts facts;
        facts.show(factsChannel({{"plot", QString(length, QLatin1Char('a'))}}), QString(), false);
        QCOMPARE(facts.synopsisExpandable(), expandable);
    }

    void nothingWithoutTheDetail()
    {
        TitleFacts facts;
        // Before the first show each getter has to answer with an empty value, as a page may read
        // it while its detail is loading.
        QCOMPARE(facts.title(), QString());
        QCOMPARE(facts.type(), QString());
        QVERIFY(!facts.matched());
        facts.show(matchedMovie(), QStringLiteral("Den"), true);
        facts.clear();
        QCOMPARE(facts.title(), QString());
        QCOMPARE(facts.rating(), QString());
        QCOMPARE(facts.sourceName(), QString());
        // show had set this to true, so clear has to take back the flag as well as the texts.
        QVERIFY(!facts.showSource());
        QVERIFY(!facts.matched());
    }
};

VELTO_TEST_MAIN(TestTitleFacts)
#include "tst_title_facts.moc"
