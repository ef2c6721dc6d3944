// The actions on the custom lists against the stand-in backend: the bodies they send, what each
// re-reads while the lists are shown (the request log), the lists that hold a title, the
// create-and-add whose add fails after the list exists, the state that tells a creation runs,
// and what sign-out invalidates.
#include "base/JsonReader.h"
#include "features/auth/AuthProvider.h"
#include "features/library/CustomListsProvider.h"
#include "l10n/Localization.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/ShownProviders.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::failureOf;
using velto::test::StandinBackend;
using velto::test::memoryStorage;

namespace {

// Keeps the order of the lists, so comparing the names also checks the order in which they
// arrived.
QStringList namesOf(const CustomListList& lists)
{
    QStringList names;
    for (const CustomList& l : lists)
        names << l.name();
    return names;
}

}  // namespace

class TestCustomListActions : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    // Made anew for each test and data row, so nothing one test loaded is still held in the next.
    std::unique_ptr<Container> m_container;
    velto::test::ShownProviders m_shown;
    QString m_profileId;
    QString m_access;
    // Never reset: the backend runs for the whole class, so the growing number gives each test an
    // account of its own, without the lists of earlier ones.
    int m_users = 0;

    // Asks the container on each call, since a stored reference would not survive the container
    // being replaced between tests.
    CustomListActions& actions() { return m_container->notifier(customListActionsProvider); }
    // Creates the list by a direct call, past the actions, so that no provider of the app hears of
    // it. Tests use it before they show or read anything. A reply without the list object gives an
    // empty id.
    QString createList(const QString& name)
    {
        return m_backend.call("POST", api::profilePath(m_profileId, api::kLists), m_access, {{"name", name}})
            .toObject().value("list").toObject().value("id").toString();
    }
    // A failed QCOMPARE leaves only this helper: the test is marked as failed but goes on with its
    // next line.
    void addOnBackend(const QString& listId, const QString& channelId)
    {
        QCOMPARE(m_backend.send("POST", api::listItemPath(m_profileId, listId, channelId), m_access).status, 200);
    }
    CustomListList lists() { return await(m_container->future(customListsProvider)); }
    CustomListList listsOf(const QString& channelId) { return await(m_container->future(listsForChannelProvider(channelId))); }
    // Reads through the container: titles already loaded come back as they are, even after their
    // list was deleted, until the provider is invalidated.
    int itemsIn(const QString& listId) { return int(await(m_container->future(customListItemsProvider(listId))).size()); }

    template <class P>
    void show(const P& provider)
    {
        m_shown.show(*m_container, provider);
    }
    void settle() { m_shown.settle(); }
    // The GETs below the lists, by what they read, sorted: "lists", "items <list>", "of <title>".
    QStringList reads(const QHash<QString, QString>& listNames)
    {
        // The base has no slash at its end, so what remains of a path below starts with one.
        const QString base = api::profilePath(m_profileId, "/lists");
        QStringList out;
        for (const auto& r : m_backend.requests()) {
            if (r.method != QLatin1String("GET") || !r.path.startsWith(base))
                continue;
            // The rest "/" is the lists themselves. From "/channel/m2" the first 9 characters go,
            // which gives "of m2". Otherwise the id is section 1, as section 0 is the empty text
            // before the leading slash; an id without a name in listNames shows as "?".
            const QString rest = r.path.mid(base.size());
            if (rest == QLatin1String("/"))
                out << QStringLiteral("lists");
            else if (rest.startsWith(QLatin1String("/channel/")))
                out << QStringLiteral("of ") + rest.mid(9);
            else
                out << QStringLiteral("items ") + listNames.value(rest.section(QLatin1Char('/'), 1, 1), QStringLiteral("?"));
        }
        // Re-reads may reach the backend in varying order, so the log is sorted, and the expected
        // lists in the data rows have to be in sorted order too: "items A", "lists", "of m2".
        out.sort();
        return out;
    }
    // The requests below the lists that are no GET, as "METHOD rest body", with list ids named.
    QStringList writes(const QHash<QString, QString>& listNames = {})
    {
        // Unlike reads(), the result is not sorted: the order in which the requests were sent is
        // part of what the tests compare.
        const QString base = api::profilePath(m_profileId, "/lists");
        QStringList out;
        for (const auto& r : m_backend.requests()) {
            if (r.method == QLatin1String("GET") || !r.path.startsWith(base))
                continue;
            // Ids differ from run to run, so each known one is replaced by its short name wherever
            // it occurs in the rest of the path.
            QString rest = r.path.mid(base.size());
            for (auto it = listNames.begin(); it != listNames.end(); ++it)
                rest.replace(it.key(), it.value());
            // The body is compared as raw text, so the order of its keys and the absence of spaces
            // count. A request without a body ends after the path, with no space behind it.
            out << (r.body.isEmpty() ? r.method + QLatin1Char(' ') + rest : r.method + QLatin1Char(' ') + rest + QLatin1Char(' ') + QString::fromUtf8(r.body));
        }
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void init()
    {
        const auto storage = memoryStorage(m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
        const auto account = m_backend.signInNewAccount(QStringLiteral("listactions%1@example.com").arg(++m_users), *storage);
        m_access = account.access;
        m_profileId = account.profileId;
        // Gives the account the titles m1 to m3 that the tests add to lists; any other id, such as
        // "gone", is unknown to the backend.
        m_backend.seedMovies(m_access, m_profileId, 3);
        m_container = std::make_unique<Container>(std::vector{Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())),
                                                              Override::value(tokenStorageProvider, storage)});
        // Faults live in the shared backend and some tests leave theirs in place, so they are
        // dropped here. The requests of the set-up go as well, so that a test finds only its own
        // in the log.
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    // The shown providers go before the container they are shown in. The language is put back
    // because one test sets French, which would otherwise change the messages of the tests after
    // it.
    void cleanup()
    {
        m_shown.clear();
        m_container.reset();
        velto::setSystemLanguages({});
    }

    void theBodiesOfCreateAndUpdate()
    {
        // A description of nullopt is left out of the body altogether, not sent as null or empty
        // text, and the created list then gives an empty description.
        const CustomList plain = await(actions().create(QStringLiteral("Films"), std::nullopt, QStringLiteral("movie")));
        QCOMPARE(plain.name(), QStringLiteral("Films"));
        QCOMPARE(plain.icon(), QStringLiteral("movie"));
        QCOMPARE(plain.description(), QString());
        const CustomList described = await(actions().create(QStringLiteral("Kids"), QStringLiteral("Saturday"), QStringLiteral("kids")));
        QCOMPARE(described.description(), QStringLiteral("Saturday"));
        const CustomList edited =
            await(actions().update(plain.id(), QStringLiteral("Old films"), QStringLiteral("Black and white"), QStringLiteral("star")));
        QCOMPARE(edited.id(), plain.id());
        QCOMPARE(edited.name(), QStringLiteral("Old films"));
        QCOMPARE(edited.description(), QStringLiteral("Black and white"));
        QCOMPARE(edited.icon(), QStringLiteral("star"));
        // Only the first list needs a name in the map: the second one is never addressed by its
        // id, since creating posts to "/".
        QCOMPARE(writes({{plain.id(), "F"}}), (QStringList{R"(POST / {"name":"Films","icon":"movie"})",
                                                          R"(POST / {"name":"Kids","description":"Saturday","icon":"kids"})",
                                                          R"(PUT /F {"name":"Old films","description":"Black and white","icon":"star"})"}));
        // The renamed list keeps its first place, so an update does not move it behind the newer
        // one.
        QCOMPARE(namesOf(lists()), (QStringList{"Old films", "Kids"}));
    }

    // Each action re-reads what it changed of the lists shown: the lists, one list's titles, the
    // lists that hold a title.
    void eachActionReReadsWhatItChanged_data()
    {
        // The rows also say what must stay untouched: adding m2 to A re-reads neither the titles
        // of B nor the lists of m1. Creating and adding shows no "items" entry, as nobody shows
        // the titles of the new list.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("reread");
        QTest::newRow("create") << "create" << QStringList{"lists"};
        QTest::newRow("update") << "update" << QStringList{"lists"};
        QTest::newRow("delete") << "deleteList" << QStringList{"lists"};
        QTest::newRow("add") << "addItem" << QStringList{"items A", "lists", "of m2"};
        QTest::newRow("remove") << "removeItem" << QStringList{"items A", "lists", "of m1"};
        QTest::newRow("create and add") << "createAndAddItem" << QStringList{"lists", "of m2"};
    }
    void eachActionReReadsWhatItChanged()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, reread);
        const QString a = createList(QStringLiteral("A"));
        const QString b = createList(QStringLiteral("B"));
        addOnBackend(a, QStringLiteral("m1"));
        // All three kinds are shown, with a second list and a second title beside the ones an
        // action touches, so that a re-read of too much turns up as well.
        show(customListsProvider);
        show(customListItemsProvider(a));
        show(customListItemsProvider(b));
        show(listsForChannelProvider(QStringLiteral("m1")));
        show(listsForChannelProvider(QStringLiteral("m2")));
        settle();
        // The first loads have to be over before the log is cleared; a late one would count as a
        // re-read.
        m_backend.clearRequests();
        if (action == QLatin1String("create"))
            await(actions().create(QStringLiteral("C"), std::nullopt, QStringLiteral("list")));
        if (action == QLatin1String("update"))
            await(actions().update(a, QStringLiteral("A2"), std::nullopt, QStringLiteral("list")));
        // Deletes the empty list B, so neither the titles of A nor the lists of m1 change.
        if (action == QLatin1String("deleteList"))
            await(actions().deleteList(b));
        if (action == QLatin1String("addItem"))
            await(actions().addItem(a, QStringLiteral("m2")));
        if (action == QLatin1String("removeItem"))
            await(actions().removeItem(a, QStringLiteral("m1")));
        if (action == QLatin1String("createAndAddItem"))
            await(actions().createAndAddItem(QStringLiteral("Weekend"), QStringLiteral("m2")));
        // The re-reads run after the action has returned, so the log is complete only once they
        // have settled.
        settle();
        QCOMPARE(reads({{a, "A"}, {b, "B"}}), reread);
    }

    void addingAndRemovingTitles()
    {
        const QString a = createList(QStringLiteral("A"));
        const QString b = createList(QStringLiteral("B"));
        m_backend.clearRequests();
        await(actions().addItem(a, QStringLiteral("m1")));
        await(actions().addItem(b, QStringLiteral("m1")));
        await(actions().addItem(b, QStringLiteral("m2")));
        QCOMPARE(namesOf(listsOf(QStringLiteral("m1"))), (QStringList{"A", "B"}));
        // A title that exists but is in no list gives an empty result, not a failure.
        QCOMPARE(namesOf(listsOf(QStringLiteral("m3"))), QStringList{});
        // Index 1 is B, the list created second. It holds m1 and m2 here, and its count falls to 1
        // after the removal below.
        QCOMPARE(lists()[1].itemCount(), 2);
        await(actions().removeItem(b, QStringLiteral("m1")));
        // Only that list lets the title go.
        QCOMPARE(namesOf(listsOf(QStringLiteral("m1"))), QStringList{"A"});
        QCOMPARE(itemsIn(b), 1);
        QCOMPARE(lists()[1].itemCount(), 1);
        QCOMPARE(writes({{a, "A"}, {b, "B"}}), (QStringList{"POST /A/items/m1", "POST /B/items/m1", "POST /B/items/m2", "DELETE /B/items/m1"}));
        // Deleting a list re-reads the lists alone: its titles stay as loaded until read again,
        // when the list is gone.
        await(actions().deleteList(b));
        QCOMPARE(namesOf(lists()), QStringList{"A"});
        QCOMPARE(itemsIn(b), 1);
        // Drops the loaded titles, so the next read has to ask the backend, which refuses the
        // deleted list with an HTTP failure.
        m_container->invalidate(customListItemsProvider(b));
        QVERIFY_THROWS_EXCEPTION(HttpException, itemsIn(b));
    }

    // Ids stay one path segment; the log shows paths decoded.
    void theListsOfATitleNamedOddly()
    {
        // The id holds a space, a question mark and a slash. Sent unescaped, the question mark
        // would begin the query and the slash another segment, and the request would miss this
        // path.
        const QString seen = QStringLiteral("/profiles/%1/lists/channel/a title?/x").arg(m_profileId);
        m_backend.addFault({{"method", "GET"}, {"path", seen}, {"status", 200}, {"body", QJsonObject{{"lists", QJsonArray{}}}}});
        QVERIFY(listsOf(QStringLiteral("a title?/x")).isEmpty());
        // Exactly one request at that path shows that the empty result came from the fault's
        // reply.
        QCOMPARE(m_backend.requests(seen).size(), size_t(1));
        // The reply is a success, but its list has only an id and a name. Reading it ends in a
        // FormatError rather than in a list with gaps.
        m_backend.addFault({{"method", "GET"}, {"path", api::listsForChannelPath(m_profileId, QStringLiteral("m1"))}, {"status", 200},
                            {"body", QJsonObject{{"lists", QJsonArray{QJsonObject{{"id", "l1"}, {"name", "No date"}}}}}}});
        QVERIFY_THROWS_EXCEPTION(FormatError, listsOf(QStringLiteral("m1")));
    }

    void createAndAddPutsTheTitleInANewList()
    {
        const CustomList list = await(actions().createAndAddItem(QStringLiteral("Weekend"), QStringLiteral("m2")));
        QCOMPARE(list.name(), QStringLiteral("Weekend"));
        QCOMPARE(list.icon(), QStringLiteral("list"));
        // The create body carries no icon, although the list comes back with the icon "list": this
        // action leaves the choice to the other side. The add follows as a second request, without
        // a body, using the id from the first reply.
        QCOMPARE(writes({{list.id(), "W"}}), (QStringList{R"(POST / {"name":"Weekend"})", "POST /W/items/m2"}));
        QCOMPARE(namesOf(listsOf(QStringLiteral("m2"))), QStringList{"Weekend"});
        QCOMPARE(lists().first().itemCount(), 1);
        QCOMPARE(itemsIn(list.id()), 1);
    }

    // The list exists when only the add failed: the lists are read again, and the failure says
    // the title is not in it.
    void createAndAddWhoseAddFails_data()
    {
        // The prefix is the translated part of the message; the reason for the refused add follows
        // after the colon.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("English") << "en" << "List created, but the title was not added: ";
        QTest::newRow("French") << "fr" << "Liste créée, mais le titre n'a pas été ajouté : ";
    }
    void createAndAddWhoseAddFails()
    {
        QFETCH(QString, language);
        QFETCH(QString, prefix);
        // Set before anything is shown or fails, so the message is made in the language of the
        // row.
        velto::setSystemLanguages({language});
        show(customListsProvider);
        show(listsForChannelProvider(QStringLiteral("gone")));
        settle();
        m_backend.clearRequests();
        // Stays empty when nothing is thrown, so the check after the catch also fails if the add
        // succeeds. An exception of another type is not caught here.
        std::optional<CustomList> created;
        QString message;
        try {
            // A title the catalogue does not hold: the backend refuses the add.
            await(actions().createAndAddItem(QStringLiteral("Weekend"), QStringLiteral("gone")));
        } catch (const ListCreatedItemNotAdded& e) {
            created = e.list();
            message = e.message();
        }
        QVERIFY(created);
        QVERIFY2(message.startsWith(prefix), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("404")) || message.contains(QLatin1String("Channel not found")), qPrintable(message));
        settle();
        // Only the lists are read again. The lists of "gone" are shown too, but no list took the
        // title, so that provider is left alone.
        QCOMPARE(reads({}), QStringList{"lists"});
        QCOMPARE(namesOf(lists()), QStringList{"Weekend"});
        // The exception carries the very list the backend now holds, so a caller can go on with it
        // instead of creating another.
        QCOMPARE(lists().first().id(), created->id());
        QVERIFY(!actions().creating());
    }

    void failedActionsChangeNothing_data()
    {
        // The first four rows act on an id that belongs to no list, the next two have the creation
        // refused, and none of them may cause a re-read.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("reread");
        QTest::newRow("add to a list of nobody's") << "addItem" << QStringList{};
        QTest::newRow("remove from it") << "removeItem" << QStringList{};
        QTest::newRow("update it") << "update" << QStringList{};
        QTest::newRow("delete it") << "deleteList" << QStringList{};
        QTest::newRow("create, refused") << "create" << QStringList{};
        QTest::newRow("create and add, refused") << "createAndAddItem" << QStringList{};
        // Already changed when only the reply does not read.
        QTest::newRow("create, a reply without its list") << "create, no list" << QStringList{"lists"};
    }
    void failedActionsChangeNothing()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, reread);
        const QString a = createList(QStringLiteral("A"));
        show(customListsProvider);
        show(customListItemsProvider(a));
        show(listsForChannelProvider(QStringLiteral("m1")));
        settle();
        const QString createPath = api::profilePath(m_profileId, api::kLists);
        // Both actions begin with the same POST, so one fault refuses either; for createAndAddItem
        // the add is then never reached.
        if (action == QLatin1String("create") || action == QLatin1String("createAndAddItem"))
            m_backend.addFault({{"method", "POST"}, {"path", createPath}, {"status", 400}, {"body", QJsonObject{{"error", "Refused"}}}});
        // Answers 201 with a body that has no "list" object: to the caller the creation succeeded
        // on the backend but its result cannot be read, so the lists must be read again.
        if (action == QLatin1String("create, no list"))
            m_backend.addFault({{"method", "POST"}, {"path", createPath}, {"status", 201}, {"body", QJsonObject{{"id", "x"}}}});
        // Removes the creation of A and the first loads from the log, leaving only what the
        // failing action causes.
        m_backend.clearRequests();
        const QString missing = QStringLiteral("missing");
        const QString message = failureOf([&] {
            if (action == QLatin1String("addItem"))
                await(actions().addItem(missing, QStringLiteral("m1")));
            if (action == QLatin1String("removeItem"))
                await(actions().removeItem(missing, QStringLiteral("m1")));
            if (action == QLatin1String("update"))
                await(actions().update(missing, QStringLiteral("X"), std::nullopt, QStringLiteral("list")));
            if (action == QLatin1String("deleteList"))
                await(actions().deleteList(missing));
            // The comma matters: "create, no list" has to call create() too, while
            // "createAndAddItem" must not match and has its own branch below.
            if (action.startsWith(QLatin1String("create,")) || action == QLatin1String("create"))
                await(actions().create(QStringLiteral("X"), std::nullopt, QStringLiteral("list")));
            if (action == QLatin1String("createAndAddItem"))
                await(actions().createAndAddItem(QStringLiteral("X"), QStringLiteral("m1")));
        });
        // Guards against a row that matches no branch or an action that succeeds, which would both
        // leave the message empty and the log without re-reads.
        QVERIFY(!message.isEmpty());
        settle();
        QCOMPARE(reads({{a, "A"}}), reread);
        QVERIFY(!actions().creating());
    }

    // The state turns true as a creation starts and false once the last one ended, failed or not.
    void theStateTellsACreationRuns()
    {
        // The state of the provider is a plain bool, false before any creation.
        QCOMPARE(m_container->read(customListActionsProvider), false);
        QList<bool> seen;
        // Records the value at each notification, so seen holds the changes in order. The
        // subscription is kept until the end of the test to catch the second round as well.
        const Subscription watching = m_container->listen(customListActionsProvider, [&] { seen << m_container->read(customListActionsProvider); });
        // One of the two creations comes later.
        m_backend.addFault({{"method", "POST"}, {"path", api::profilePath(m_profileId, api::kLists)}, {"delay_ms", 300}, {"times", 1}});
        bool firstDone = false;
        bool secondDone = false;
        // The creation is moved into the coroutine, but done remains a reference, so both flags
        // are declared before the tasks and outlive them. The flag is set only when the creation
        // ends without an exception.
        const auto finish = [](QCoro::Task<CustomList> creation, bool& done) -> QCoro::Task<> {
            co_await std::move(creation);
            done = true;
        };
        auto first = finish(actions().createAndAddItem(QStringLiteral("Weekend"), QStringLiteral("m1")), firstDone);
        // A QCoro task runs at once up to its first suspension, so the state is already true here,
        // before the event loop has turned.
        QVERIFY(actions().creating());
        auto second = finish(actions().create(QStringLiteral("Other"), std::nullopt, QStringLiteral("list")), secondDone);
        QVERIFY(velto::test::waitUntil([&] { return firstDone || secondDone; }));
        // Both may have ended by the time the wait looks again, so the state is only checked when
        // one is still running.
        if (!firstDone || !secondDone)
            QVERIFY(actions().creating());
        QVERIFY(velto::test::waitUntil([&] { return firstDone && secondDone; }));
        QVERIFY(!actions().creating());
        // Two overlapping creations give a single true and a single false: the second start
        // changes nothing, and the first end must not turn the state off.
        QCOMPARE(seen, (QList<bool>{true, false}));
        m_backend.addFault({{"method", "POST"}, {"path", api::profilePath(m_profileId, api::kLists)}, {"status", 400}});
        // The refused creation adds a second pair to seen, so the state also falls when the action
        // ends by throwing.
        QVERIFY_THROWS_EXCEPTION(HttpException, await(actions().createAndAddItem(QStringLiteral("Again"), QStringLiteral("m1"))));
        QVERIFY(!actions().creating());
        QCOMPARE(seen, (QList<bool>{true, false, true, false}));
        m_backend.clearFaults();
        // The delayed creation may reach the backend after the other, so the names are sorted
        // before they are compared.
        QStringList names = namesOf(lists());
        names.sort();
        QCOMPARE(names, (QStringList{"Other", "Weekend"}));
    }

    void signOutInvalidatesEveryListProvider()
    {
        // The providers are matched by their names as text, so renaming one means changing the
        // string here as well.
        const QStringList names = AuthNotifier::invalidatedProviders();
        for (const char* name : {"customListsProvider", "customListItemsProvider", "listsForChannelProvider"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
        // The actions hold no data of the account.
        QVERIFY(!names.contains(QStringLiteral("customListActionsProvider")));
    }
};

VELTO_CORE_TEST_MAIN(TestCustomListActions)
#include "tst_custom_list_actions.moc"
