// A title's similar titles and its credits against the stand-in backend: the similar list with its
// limit; the credits' order (directors first, a person who also acts listed once), their parse
// rules, their reload and their failure.
#include "features/detail/DetailProviders.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::failureOf;

namespace {

// Members in `more` are inserted last, so they add to the item or replace the id, name or address
// set here.
QJsonObject title(const QString& id, const QString& name, const QJsonObject& more = {})
{
    QJsonObject item{{"id", id}, {"name", name}, {"stream_url", "http://media.example/" + id}};
    for (auto it = more.begin(); it != more.end(); ++it)
        item.insert(it.key(), it.value());
    return item;
}

}  // namespace

// The backend starts once and each test gets a fresh account. Tests either seed a catalogue and
// let the backend compose the reply, or plant a reply of their own to reach shapes that it would
// not send. Both are then read through the container's providers.
class TestDetailProviders : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;

    Container& c() { return m_fx.container(); }
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1%2").arg(m_fx.profile, rest); }

    // The name also ends the source's address, so two sources differ in both. A reply without an
    // id gives an empty string.
    QString addSource(const QString& name)
    {
        return m_fx.backend.call("POST", profilePath(QStringLiteral("/sources")), m_fx.tokens.access, {{"name", name}, {"url", "http://m3u.example/" + name}})
            .toObject()
            .value("source")
            .toObject()
            .value("id")
            .toString();
    }

    void seed(const QString& source, const QJsonArray& categories)
    {
        m_fx.backend.seedCatalogue(QJsonObject{{"source_id", source}, {"categories", categories}});
    }

    // Answers the next request below a title's detail with this body.
    void replyWith(const QJsonObject& body, const QString& id, const QString& below)
    {
        // The path is joined as it stands, so `below` needs its leading slash: "x" and "/credits"
        // lead to the credits of title x.
        m_fx.backend.addFault({{"method", "GET"}, {"path", profilePath("/channels/" + id + below)}, {"status", 200},
                               {"body", body}, {"times", 1}});
    }

    // The credits as "7d 3 5": the person ids, "d" for a director, ":character" when one is set.
    static QString creditsText(const QList<CastMember>& people)
    {
        QStringList out;
        // The plus signs bind before the stream operator, so each person becomes one entry: id 3
        // with the character Nadia gives "3:Nadia".
        for (const CastMember& m : people)
            out << QString::number(m.id()) + (m.isDirector() ? QStringLiteral("d") : QString()) +
                       (m.character().isEmpty() ? QString() : QLatin1Char(':') + m.character());
        return out.join(QLatin1Char(' '));
    }
    // Names follow from the ids, so 7 is P7 wherever it appears. The character is left out when
    // empty, not sent as an empty string, and is the same for the whole list otherwise.
    static QJsonArray persons(const QList<int>& ids, const QString& character = {})
    {
        QJsonArray out;
        for (int id : ids) {
            QJsonObject p{{"id", id}, {"name", QStringLiteral("P%1").arg(id)}, {"profile_url", QJsonValue::Null}};
            if (!character.isEmpty())
                p.insert("character", character);
            out.append(p);
        }
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.backend.start()); }

    void init()
    {
        QVERIFY(m_fx.setUp());
    }
    void cleanup()
    {
        m_fx.tearDown();
    }

    // The title itself and the series of the same source must be missing, while the film of the
    // second source is included. The ids are compared unsorted, as the order of the reply is part
    // of the check.
    void theSimilarTitlesKeepTheReplyOrderAndTheLimit()
    {
        const QString first = addSource(QStringLiteral("First"));
        const QString second = addSource(QStringLiteral("Second"));
        seed(first, {QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"},
                                 {"items", QJsonArray{title("dune", "Dune", {{"quality", "4K"}}), title("other", "Other")}}},
                     QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"}, {"items", QJsonArray{title("show", "Show")}}}});
        seed(second, {QJsonObject{{"id", "fr"}, {"type", "movie"}, {"name", "|FR| Films"},
                                  {"items", QJsonArray{title("dune-fr", "Dune", {{"quality", "1080p"}, {"group_title", "|FR| Films"}})}}}});

        const QList<Channel> similar = await(c().future(similarChannelsProvider(QStringLiteral("dune"))));
        QStringList ids;
        for (const Channel& channel : similar)
            ids << channel.id();
        QCOMPARE(ids, (QStringList{"other", "dune-fr"}));
        const auto requests = m_fx.backend.requests(profilePath(QStringLiteral("/channels/dune/similar")));
        QCOMPARE(requests.size(), size_t(1));
        // The whole query is compared, so the limit must be 12 and no other parameter may be sent.
        QCOMPARE(requests.front().query, QStringLiteral("limit=12"));
    }

    // Directors may be absent or null, which both mean none, but the cast is required even when
    // there are directors. A person in both lists is kept as a director and dropped from the cast:
    // directors 7 and 9 with cast 3, 7, 5 give "7d 9d 3 5".
    void theCreditsPutDirectorsFirst_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("people");  // "!" for a failure
        QTest::newRow("a director who acts is listed once") << QJsonObject{{"directors", persons({7, 9})}, {"cast", persons({3, 7, 5})}}
                                                           << "7d 9d 3 5";
        QTest::newRow("no directors") << QJsonObject{{"cast", persons({3, 7, 5})}} << "3 7 5";
        QTest::newRow("null directors") << QJsonObject{{"directors", QJsonValue::Null}, {"cast", persons({3})}} << "3";
        QTest::newRow("directors and an empty cast") << QJsonObject{{"directors", persons({7})}, {"cast", QJsonArray()}} << "7d";
        // Only the overlap between the lists is removed: 7 goes from the cast, while the doubled 7
        // and the doubled 3 stay.
        QTest::newRow("repeats within a list stay") << QJsonObject{{"directors", persons({7, 7})}, {"cast", persons({3, 3, 7})}} << "7d 7d 3 3";
        // The character sent for a director is dropped; the one sent for an actor is kept.
        QTest::newRow("characters of actors only") << QJsonObject{{"directors", persons({7}, "Ignored")}, {"cast", persons({3}, "Nadia")}}
                                                   << "7d 3:Nadia";
        QTest::newRow("directors alone, no cast") << QJsonObject{{"directors", persons({7})}} << "!";
        QTest::newRow("a null cast") << QJsonObject{{"cast", QJsonValue::Null}} << "!";
        QTest::newRow("directors not a list") << QJsonObject{{"directors", QJsonObject()}, {"cast", persons({3})}} << "!";
        QTest::newRow("an actor without a name") << QJsonObject{{"cast", QJsonArray{QJsonObject{{"id", 3}}}}} << "!";
    }
    void theCreditsPutDirectorsFirst()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, people);
        replyWith(body, QStringLiteral("x"), QStringLiteral("/credits"));
        const auto& provider = creditsProvider(QStringLiteral("x"));
        if (people == QLatin1String("!")) {
            // Waiting for the result is what raises the failure, so it has to happen inside the
            // callback.
            QVERIFY(!failureOf([&] { await(c().future(provider)); }).isEmpty());
            return;
        }
        QCOMPARE(creditsText(await(c().future(provider))), people);
    }

    // The stand-in's credits of matched films (one of them with a director who acts); an
    // invalidation asks the backend again; a title it no longer knows fails them.
    void theCreditsLoadAgainButNeverFromAStoredReply()
    {
        const QString source = addSource(QStringLiteral("Only"));
        QJsonArray films;
        for (int i = 1; i <= 8; ++i)
            films.append(title(QStringLiteral("f%1").arg(i), QStringLiteral("Film %1").arg(i)));
        seed(source, {QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", films}}});
        int both = 0;
        for (int i = 1; i <= 8; ++i) {
            const QString id = QStringLiteral("f%1").arg(i);
            // The raw reply is fetched past the provider, so the expected numbers come from the
            // backend and not from the code under test.
            const QJsonObject raw = m_fx.backend.call("GET", profilePath("/channels/" + id + "/credits"), m_fx.tokens.access).toObject();
            const QList<CastMember> people = await(c().future(creditsProvider(id)));
            const int directors = int(raw.value("directors").toArray().size());
            QVERIFY(directors >= 1);
            QSet<qint64> seen;
            for (int n = 0; n < people.size(); ++n) {
                // Says two things at once: the first entries, as many as the raw directors, are
                // marked as directors, and nobody after them is.
                QCOMPARE(people[n].isDirector(), n < directors);
                QVERIFY(!seen.contains(people[n].id()));
                seen.insert(people[n].id());
            }
            // With 1 director, 6 actors and 6 people in the result, 1 + 6 - 6 = 1 person was in
            // both lists. The sum over the films must be above zero, or the removal would never
            // have been exercised.
            const int dropped = directors + int(raw.value("cast").toArray().size()) - int(people.size());
            QVERIFY(dropped == 0 || dropped == 1);
            both += dropped;
        }
        QVERIFY(both > 0);  // someone directs and acts in one of them

        const auto& provider = creditsProvider(QStringLiteral("f1"));
        const QString path = profilePath(QStringLiteral("/channels/f1/credits"));
        // Drops the requests of the loop above, so the single one counted below belongs to the
        // reload.
        m_fx.backend.clearRequests();
        // The loop has already loaded f1, so without the invalidation the held credits would be
        // returned and nothing asked.
        c().invalidate(provider);
        QVERIFY(!await(c().future(provider)).isEmpty());
        QCOMPARE(m_fx.backend.requests(path).size(), size_t(1));
        m_fx.backend.addFault({{"method", "GET"}, {"path", path}, {"status", 404}, {"body", QJsonObject{{"error", "Channel not found"}}}});
        c().invalidate(provider);
        // The credits loaded a moment ago must not stand in for the failed reload; the status has
        // to reach the caller.
        QVERIFY(failureOf([&] { await(c().future(provider)); }).contains("404"));
    }
};

// The generated moc code is included below because the Q_OBJECT class is declared in this source
// file.
VELTO_CORE_TEST_MAIN(TestDetailProviders)
#include "tst_detail_providers.moc"
