// A title's detail against the stand-in backend: the record with its seasons and variants, the
// parse rules of the reply (absent, null and malformed parts), and a stored reply that answers
// when the backend fails.
#include "features/catalogue/ChannelDetailProvider.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::failureOf;

namespace {

// Reads channelDetailProvider through the container of an account fixture and checks the
// ChannelDetail that comes out. The backend is started once, the account is set up anew for each
// test and each table row. Replies come about in two ways: a seeded catalogue lets the backend
// compose the detail itself, while a fault puts a given status or body on one path, which is how
// malformed replies and outages are made. A failed read surfaces when its future is awaited, and
// failureOf() then yields a text that isn't empty.
QJsonObject titleJson(const QString& id, const QString& name, const QJsonObject& more = {})
{
    QJsonObject item{{"id", id}, {"name", name}, {"stream_url", "http://media.example/" + id}};
    for (auto it = more.begin(); it != more.end(); ++it)
        item.insert(it.key(), it.value());
    return item;
}

// The id doubles as the name, and the season number should agree with the key under which the
// caller files the episode.
QJsonObject episodeJson(const QString& id, int season, int number)
{
    return QJsonObject{{"id", id}, {"name", id}, {"stream_url", "http://media.example/" + id}, {"type", "series"},
                       {"season_number", season}, {"episode_number", number}};
}

}  // namespace

class TestChannelDetailProvider : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;

    Container& c() { return m_fx.container(); }
    // With a profile p1, "/channels/x" becomes /profiles/p1/channels/x. Both parts go into one
    // arg() call, so a percent sign followed by a digit in rest isn't taken for a placeholder.
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1%2").arg(m_fx.profile, rest); }

    // Returns the id given out by the backend, which seed() needs to file titles under this
    // source.
    QString addSource(const QString& name)
    {
        return m_fx.addSource({{"name", name}, {"url", "http://m3u.example/" + name}}).value("id").toString();
    }
    void seed(const QString& source, const QJsonArray& categories)
    {
        m_fx.backend.seedCatalogue(QJsonObject{{"source_id", source}, {"categories", categories}});
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.backend.start()); }
    void init() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.tearDown(); }

    void theDetailCarriesSeasonsAndVariants()
    {
        // Both sources will hold a film named Dune under different ids, which is what makes one a
        // variant of the other.
        const QString first = addSource(QStringLiteral("First"));
        const QString second = addSource(QStringLiteral("Second"));
        seed(first, {QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"},
                                 {"items", QJsonArray{titleJson("dune", "Dune", {{"quality", "4K"}}), titleJson("other", "Other")}}},
                     QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"},
                                 {"items", QJsonArray{titleJson("show", "Show",
                                                                {{"episodes", QJsonObject{{"2", QJsonArray{episodeJson("s2e1", 2, 1)}},
                                                                                          {"1", QJsonArray{episodeJson("s1e1", 1, 1), episodeJson("s1e2", 1, 2)}}}}})}}}});
        seed(second, {QJsonObject{{"id", "fr"}, {"type", "movie"}, {"name", "|FR| Films"},
                                  {"items", QJsonArray{titleJson("dune-fr", "Dune", {{"quality", "1080p"}, {"group_title", "|FR| Films"}})}}}});

        const ChannelDetail dune = await(c().future(channelDetailProvider(QStringLiteral("dune"))));
        QCOMPARE(dune.channel().id(), QStringLiteral("dune"));
        // Absent and empty are different answers: the film has no season list at all, while the
        // show at the end of this test has a variant list with nothing in it.
        QVERIFY(!dune.episodes());
        QVERIFY(dune.qualityVariants());
        // The title asked for isn't listed among its own variants, so two copies of the film give
        // one entry.
        QCOMPARE(dune.qualityVariants()->size(), 1);
        const QualityVariant variant = dune.qualityVariants()->first();
        QCOMPARE(variant.channelId(), QStringLiteral("dune-fr"));
        QCOMPARE(variant.quality(), QStringLiteral("1080p"));
        // The variant names the source it came from, not the source of the title that was asked
        // for.
        QCOMPARE(variant.sourceId(), second);
        QCOMPARE(variant.groupTitle(), QStringLiteral("|FR| Films"));
        QCOMPARE(variant.streamUrl(), QStringLiteral("http://media.example/dune-fr"));

        const ChannelDetail show = await(c().future(channelDetailProvider(QStringLiteral("show"))));
        QVERIFY(show.episodes());
        QCOMPARE(show.episodes()->size(), 2);
        QCOMPARE(show.episodes()->at(0).number, 1);  // ascending, whatever the reply's order
        QCOMPARE(show.episodes()->at(0).episodes.size(), 2);
        QCOMPARE(show.episodes()->at(0).episodes.at(1).id(), QStringLiteral("s1e2"));
        QCOMPARE(show.episodes()->at(1).number, 2);
        QVERIFY(show.qualityVariants()->isEmpty());
    }

    void theReplyParsesByItsRules_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("seasons");  // -1: absent
        QTest::addColumn<int>("variants");  // -1: absent
        // The bodies are sent as they stand, past the catalogue, so the channel has to bring its
        // own source, type and date.
        const QJsonObject channel = titleJson("x", "X", {{"type", "series"}, {"source_id", "s"}, {"created_at", "2025-01-01T00:00:00Z"}});
        const QJsonObject variant{{"channel_id", "y"}, {"quality", QJsonValue::Null}, {"stream_url", "http://y"}, {"name", "Y"},
                                  {"source_id", "s"}, {"group_title", QJsonValue::Null}};
        QTest::newRow("neither") << QJsonObject{{"channel", channel}} << false << -1 << -1;
        QTest::newRow("both null") << QJsonObject{{"channel", channel}, {"episodes", QJsonValue::Null}, {"quality_variants", QJsonValue::Null}}
                                   << false << -1 << -1;
        // An empty object is a season list of length 0 and must not be folded into the absent
        // case, -1.
        QTest::newRow("empty seasons") << QJsonObject{{"channel", channel}, {"episodes", QJsonObject{}}} << false << 0 << -1;
        QTest::newRow("null quality and group") << QJsonObject{{"channel", channel}, {"quality_variants", QJsonArray{variant}}} << false << -1 << 1;
        // The counts in the failing rows are fillers: the test returns before it compares them.
        QTest::newRow("no channel") << QJsonObject{{"episodes", QJsonObject{}}} << true << 0 << 0;
        // One key that can't be read as a number fails the whole reply, even though its list is
        // empty.
        QTest::newRow("season not a number") << QJsonObject{{"channel", channel}, {"episodes", QJsonObject{{"s1", QJsonArray{}}}}} << true << 0 << 0;
        QJsonObject noName = variant;
        // Works on a copy, so the valid variant stays whole. A null quality is accepted, a missing
        // name is not.
        noName.remove("name");
        QTest::newRow("variant without name") << QJsonObject{{"channel", channel}, {"quality_variants", QJsonArray{noName}}} << true << 0 << 0;
    }
    void theReplyParsesByItsRules()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, fails);
        QFETCH(int, seasons);
        QFETCH(int, variants);
        // The fault answers the request for title x with the row's body, so nothing has to be
        // seeded. It is good for one request.
        m_fx.backend.addFault({{"method", "GET"}, {"path", profilePath("/channels/x")}, {"status", 200}, {"body", body}, {"times", 1}});
        const auto& provider = channelDetailProvider(QStringLiteral("x"));
        if (fails) {
            QVERIFY(!failureOf([&] { await(c().future(provider)); }).isEmpty());
            return;
        }
        const ChannelDetail detail = await(c().future(provider));
        // Turns an absent list into -1, so that one int column can tell it from an empty one.
        QCOMPARE(detail.episodes() ? int(detail.episodes()->size()) : -1, seasons);
        QCOMPARE(detail.qualityVariants() ? int(detail.qualityVariants()->size()) : -1, variants);
        if (variants > 0) {
            // Null in the reply reads as an empty string, so callers need no separate check for
            // it.
            QCOMPARE(detail.qualityVariants()->first().quality(), QString());
            QCOMPARE(detail.qualityVariants()->first().groupTitle(), QString());
        }
    }

    void aStoredReplyAnswersWhenTheBackendFails()
    {
        seed(addSource(QStringLiteral("Only")), {QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", QJsonArray{titleJson("m", "M")}}}});
        const auto& provider = channelDetailProvider(QStringLiteral("m"));
        // This successful read is what leaves a stored reply behind; without it the 503 below
        // would have nothing to fall back on.
        QCOMPARE(await(c().future(provider)).channel().name(), QStringLiteral("M"));
        m_fx.backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/channels/m"))}, {"status", 503}});
        // Makes the provider ask again. Without it the next read could be served from the value
        // already held and the 503 would never be met.
        c().invalidate(provider);
        QCOMPARE(await(c().future(provider)).channel().name(), QStringLiteral("M"));
        // This title was never read before, so no stored reply can stand in and the error reaches
        // the caller.
        m_fx.backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/channels/gone"))}, {"status", 404}});
        QVERIFY(!failureOf([&] { await(c().future(channelDetailProvider(QStringLiteral("gone")))); }).isEmpty());
    }
};

VELTO_CORE_TEST_MAIN(TestChannelDetailProvider)
#include "tst_channel_detail_provider.moc"
