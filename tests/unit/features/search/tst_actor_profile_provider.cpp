// The actor page's data: what a reply must hold, the request per person and language (one load
// per key, the other language another), the fact chips in their order and languages, the photo
// at its large size, and the stand-in's people with their filmographies.
#include "features/search/ActorProfileController.h"
#include "features/search/ActorProfileProvider.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::failureOf;

namespace {

// Tests the actor page's data at two levels. Replies built by the helpers here go straight through
// ActorProfile::fromJson and actorFactChips, while actorProfileProvider is run against the
// fixture's backend, once with a planted reply and once with the backend's own people. The backend
// starts once for the class, and the account is set up and torn down around each test. The
// backend's request log shows which awaits led to a load.
QJsonObject castTitle(const QString& id, const QString& type)
{
    return QJsonObject{{"id", id}, {"name", id.toUpper()}, {"type", type}, {"source_id", "src"}, {"stream_url", "http://media.example/" + id},
                       {"created_at", "2025-01-01T00:00:00Z"}};
}

// Starts from the two fields a person must have, id and name, and adds the given facts; a fact
// with the same key would replace the field.
QJsonObject person(const QJsonObject& facts = {})
{
    QJsonObject p{{"id", 42}, {"name", "Ada Marlowe"}};
    for (auto it = facts.begin(); it != facts.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}

}  // namespace

class TestActorProfileProvider : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;

    // Built at each call from the fixture's current profile, so it has to be asked for after
    // init().
    QString path(qint64 id) const { return QStringLiteral("/profiles/%1/actors/%2").arg(m_fx.profile).arg(id); }

private slots:
    // If the backend does not start, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_fx.backend.start()); }

    void init()
    {
        QVERIFY(m_fx.setUp());
    }
    void cleanup()
    {
        m_fx.tearDown();
    }

    // "failure" holds a part of the expected message, the key that could not be read, so the
    // message has to name the field at fault.
    void whatAReplyMustHold_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("failure");  // empty: it reads
        QTest::newRow("the person alone") << QJsonObject{{"person", person()}} << "";
        // null counts as an absent filmography and reads as an empty list.
        QTest::newRow("a null filmography") << QJsonObject{{"person", person()}, {"filmography", QJsonValue::Null}} << "";
        QTest::newRow("every fact") << QJsonObject{{"person", person({{"birthday", "1975-03-14"}, {"deathday", "2020-01-01"},
                                                                      {"place_of_birth", "Bristol"}, {"known_for", "Acting"},
                                                                      {"biography", "Born in Bristol."}, {"profile_url", "http://i/w185/a.png"}})}}
                                    << "";
        QTest::newRow("no person") << QJsonObject{{"filmography", QJsonArray{}}} << "person";
        // The text "42" is not converted: the id must be a JSON number.
        QTest::newRow("an id that is no integer") << QJsonObject{{"person", QJsonObject{{"id", "42"}, {"name", "Ada"}}}} << "id";
        QTest::newRow("no name") << QJsonObject{{"person", QJsonObject{{"id", 42}}}} << "name";
        QTest::newRow("a fact that is no text") << QJsonObject{{"person", person({{"birthday", 1975}})}} << "birthday";
        QTest::newRow("a biography that is no text") << QJsonObject{{"person", person({{"biography", true}})}} << "biography";
        // One title without an id fails the whole reply; it is not dropped from the list.
        QTest::newRow("a title that does not read") << QJsonObject{{"person", person()}, {"filmography", QJsonArray{QJsonObject{{"name", "x"}}}}} << "id";
    }
    void whatAReplyMustHold()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, failure);
        // A QCOMPARE that fails in here leaves only the lambda, but Qt Test has already recorded
        // the failure, so the test still fails.
        const QString message = failureOf([&] {
            const ActorProfile p = ActorProfile::fromJson(reply);
            QCOMPARE(p.id(), 42);
            // The rows that read have no filmography or a null one, so the list must be empty.
            QVERIFY(p.filmography().isEmpty());
        });
        if (failure.isEmpty())
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(message.contains(failure), qPrintable(message));
    }

    void oneLoadPerPersonAndLanguage()
    {
        // A fault with status 200 serves as a planted reply. Its three titles are of three types,
        // so the size below shows that none is filtered out.
        m_fx.backend.addFault({{"method", "GET"}, {"path", path(42)}, {"status", 200},
                               {"body", QJsonObject{{"person", person({{"known_for", "Acting"}})},
                                                    {"filmography", QJsonArray{castTitle("s1", "series"), castTitle("m1", "movie"), castTitle("l1", "live")}}}}});
        const ActorProfile fr = await(m_fx.container().future(actorProfileProvider(ActorProfileParams{42, "fr"})));
        QCOMPARE(fr.name(), QStringLiteral("Ada Marlowe"));
        QCOMPARE(fr.filmography().size(), 3);
        // The same person and language again: this is answered from the result already held, and
        // the queries below show no second "lang=fr".
        await(m_fx.container().future(actorProfileProvider(ActorProfileParams{42, "fr"})));
        await(m_fx.container().future(actorProfileProvider(ActorProfileParams{42, "en"})));
        QStringList queries;
        for (const auto& r : m_fx.backend.requests(path(42)))
            queries << r.query;
        QCOMPARE(queries, (QStringList{"lang=fr", "lang=en"}));
        // Drops only the English entry, so the next await adds one request to the two before it.
        m_fx.container().invalidate(actorProfileProvider(ActorProfileParams{42, "en"}));
        await(m_fx.container().future(actorProfileProvider(ActorProfileParams{42, "en"})));
        QCOMPARE(m_fx.backend.requests(path(42)).size(), 3);
    }

    void factChips_data()
    {
        QTest::addColumn<QJsonObject>("facts");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("chips");
        // QJsonObject keeps its keys sorted, which puts birthday first; the order of the chips
        // therefore comes from actorFactChips, not from the reply.
        const QJsonObject all{{"known_for", "Acting"}, {"birthday", "1975-03-14"}, {"place_of_birth", "Bristol"}, {"deathday", "2020-01-01"}};
        QTest::newRow("every fact, in order") << all << "en" << QStringList{"Known for Acting", "Born 1975-03-14", "in Bristol", "Died 2020-01-01"};
        // Only the words around the facts follow the language; "Acting" and the dates stay as they
        // were sent.
        QTest::newRow("in French") << all << "fr" << QStringList{"Connu(e) pour Acting", "Né(e) le 1975-03-14", "à Bristol", "Décédé(e) le 2020-01-01"};
        QTest::newRow("a place of birth only") << QJsonObject{{"place_of_birth", "Lyon"}} << "fr" << QStringList{"à Lyon"};
        // An empty fact gives no chip, like a missing one, and a birthday that is only a year is
        // shown as it is.
        QTest::newRow("an empty fact") << QJsonObject{{"known_for", ""}, {"birthday", "1990"}} << "en" << QStringList{"Born 1990"};
        QTest::newRow("none") << QJsonObject{} << "en" << QStringList{};
    }
    void factChips()
    {
        QFETCH(QJsonObject, facts);
        QFETCH(QString, lang);
        QFETCH(QStringList, chips);
        QCOMPARE(actorFactChips(ActorProfile::fromJson(QJsonObject{{"person", person(facts)}}), lang), chips);
    }

    void largePhoto_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("large");
        QTest::newRow("the small size") << "https://i.example/t/p/w185/a.jpg" << "https://i.example/t/p/w780/a.jpg";
        // "w=185" in the query is not the size part "w185", so the address comes back unchanged.
        QTest::newRow("no size in the path") << "https://i.example/a.jpg?w=185" << "https://i.example/a.jpg?w=185";
        // Each occurrence is replaced, not just the first.
        QTest::newRow("the size twice") << "https://i.example/w185/x/w185/a.jpg" << "https://i.example/w780/x/w780/a.jpg";
    }
    void largePhoto()
    {
        QFETCH(QString, url);
        QFETCH(QString, large);
        QCOMPARE(largeActorPhoto(url), large);
    }

    // The stand-in's people: facts as sent, films and series of the profile's matched titles
    // whose cast holds the person; an unknown person is a 404.
    void theBackendsPeople()
    {
        // The source is created through the API first, because the catalogue below is seeded under
        // its id.
        const QString source = m_fx.backend.call("POST", QStringLiteral("/profiles/%1/sources").arg(m_fx.profile), m_fx.tokens.access,
                                                 {{"name", "Den"}, {"url", "http://m3u.example/l.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QJsonArray films;
        for (int i = 1; i <= 20; ++i)
            films.append(QJsonObject{{"id", QStringLiteral("m%1").arg(i)}, {"name", QStringLiteral("Film %1").arg(i)},
                                     {"stream_url", QStringLiteral("http://media.example/m%1").arg(i)}});
        // The films carry no type themselves; the category's "movie" is what the titles are
        // expected to show below.
        m_fx.backend.seedCatalogue(QJsonObject{{"source_id", source},
                                               {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", films}}}}});
        int filmed = 0;
        for (qint64 id = 1001; id <= 1016; ++id) {
            const ActorProfile p = await(m_fx.container().future(actorProfileProvider(ActorProfileParams{id, "en"})));
            QCOMPARE(p.id(), id);
            QVERIFY(!p.name().isEmpty());
            for (const Channel& title : p.filmography())
                QCOMPARE(title.type(), QStringLiteral("movie"));
            // A film is counted once for each person whose filmography holds it, so the sum is
            // films times cast size: 20 * 4 = 80 over these 16 people.
            filmed += int(p.filmography().size());
        }
        QCOMPARE(filmed, 20 * 4);  // four people a title
        // 999 lies outside the ids used above; the provider passes the backend's 404 on as a
        // failure instead of giving an empty profile.
        QVERIFY(failureOf([&] { await(m_fx.container().future(actorProfileProvider(ActorProfileParams{999, "en"}))); }).contains("404"));
    }
};

VELTO_CORE_TEST_MAIN(TestActorProfileProvider)
#include "tst_actor_profile_provider.moc"
