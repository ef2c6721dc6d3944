// The custom lists against the stand-in backend: the profile's lists (the defaults of a list
// without its optional keys, what fails the whole load), the first page of a list's titles, and
// a change of profile.
#include "base/JsonReader.h"
#include "features/library/CustomListsProvider.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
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

class TestCustomListsProvider : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    // Declared after m_backend and m_dir, so it is also destroyed before them when the test object
    // goes: members are destroyed in reverse order.
    std::unique_ptr<Container> m_container;
    QString m_profileId;
    QString m_access;
    // Counted up before use, so the first test signs in as user 1 and the next as user 2; the
    // backend is shared, and a repeated name would meet an account that already exists.
    int m_users = 0;

    // A source of the profile with the titles m1 .. m<count>.
    void seedTitles(int count) { m_backend.seedMovies(m_access, m_profileId, count); }
    QString createList(const QString& profileId, const QJsonObject& body)
    {
        // The reply has the shape {"list": {"id": ...}}. A missing member gives an empty string
        // here instead of an error.
        return m_backend.call("POST", api::profilePath(profileId, api::kLists), m_access, body)
            .toObject().value("list").toObject().value("id").toString();
    }
    void addItem(const QString& listId, const QString& channelId)
    {
        // The status is checked here so that a wrong list or title id shows during set-up, not
        // later as a puzzling count.
        QCOMPARE(m_backend.send("POST", api::listItemsPath(m_profileId, listId) + api::segment(channelId), m_access).status, 200);
    }
    void scriptLists(const QJsonArray& lists)
    {
        // Answers the GET of the lists with exactly these records. The fault names the method, so
        // a POST to the same path is not what it describes.
        m_backend.addFault({{"method", "GET"}, {"path", api::profilePath(m_profileId, api::kLists)}, {"status", 200}, {"body", QJsonObject{{"lists", lists}}}});
    }
    // A failed load comes out of await as an exception, which the failure tests below rely on.
    CustomListList lists() { return await(m_container->future(customListsProvider)); }
    QStringList itemIds(const QString& listId)
    {
        QStringList ids;
        for (const Channel& c : await(m_container->future(customListItemsProvider(listId))))
            ids << c.id();
        return ids;
    }

private slots:
    // If the backend does not start, Qt Test skips the tests of the class.
    void initTestCase() { QVERIFY(m_backend.start()); }
    void init()
    {
        const auto storage = memoryStorage(m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
        // The sign-in gets the same storage object that the container is given below; that is how
        // the providers act for this account without a login of their own.
        const auto account = m_backend.signInNewAccount(QStringLiteral("lists%1@example.com").arg(++m_users), *storage);
        m_access = account.access;
        m_profileId = account.profileId;
        m_container = std::make_unique<Container>(std::vector{Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())),
                                                              Override::value(tokenStorageProvider, storage)});
        // Cleared last: the log must not hold the requests of the sign-in, and a reply scripted by
        // the previous test must not answer this one.
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    void cleanup()
    {
        m_container.reset();
    }

    void theListsInTheBackendsOrder()
    {
        seedTitles(2);
        const QString later = createList(m_profileId, {{"name", "Later"}});
        const QString films = createList(m_profileId, {{"name", "Films"}, {"description", "For the weekend"}, {"icon", "movie"}});
        addItem(films, QStringLiteral("m2"));
        addItem(films, QStringLiteral("m1"));
        // createList posts to the same path that lists() reads, so without this the two creations
        // would be counted along with the one GET expected below.
        m_backend.clearRequests();
        const CustomListList all = lists();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].id(), later);
        // "Later" was created without an icon. Here the default may come from either side;
        // aListWithoutItsOptionalKeys pins the application's own.
        QCOMPARE(all[0].icon(), QStringLiteral("list"));
        QCOMPARE(all[0].itemCount(), 0);
        QCOMPARE(all[0].previewImageUrl(), std::nullopt);
        QCOMPARE(all[1].name(), QStringLiteral("Films"));
        QCOMPARE(all[1].description(), QStringLiteral("For the weekend"));
        QCOMPARE(all[1].icon(), QStringLiteral("movie"));
        QCOMPARE(all[1].itemCount(), 2);
        const auto gets = m_backend.requests(api::profilePath(m_profileId, api::kLists));
        QCOMPARE(gets.size(), size_t(1));
        QCOMPARE(gets[0].method, QStringLiteral("GET"));
        QVERIFY(gets[0].query.isEmpty());
    }

    void aListWithoutItsOptionalKeys()
    {
        // The first record leaves the optional keys out and the second sets them to null; both
        // must end in the same defaults. The second date also has a fraction and an offset, which
        // must parse.
        scriptLists({QJsonObject{{"id", "l1"}, {"name", "Plain"}, {"created_at", "2025-03-01T12:00:00Z"}},
                     QJsonObject{{"id", "l2"}, {"name", "Nulls"}, {"description", QJsonValue::Null}, {"icon", QJsonValue::Null},
                                 {"display_order", QJsonValue::Null}, {"created_at", "2025-03-01T12:00:00.250+01:00"}}});
        const CustomListList all = lists();
        QCOMPARE(all.size(), 2);
        for (const CustomList& list : all) {
            QCOMPARE(list.description(), QString());
            QCOMPARE(list.icon(), QStringLiteral("list"));
            QCOMPARE(list.itemCount(), 0);
            QCOMPARE(list.previewImageUrl(), std::nullopt);
        }
    }

    // One list that does not parse fails the whole load.
    void whatFailsTheLoad_data()
    {
        // A QJsonValue and not a QJsonObject, since the last row puts a plain text where a list
        // belongs.
        QTest::addColumn<QJsonValue>("second");
        // A part of the expected message: the key at fault, or the type's name when the value is
        // no object at all.
        QTest::addColumn<QString>("failure");
        QTest::newRow("no created_at") << QJsonValue(QJsonObject{{"id", "l2"}, {"name", "B"}}) << "created_at";
        QTest::newRow("created_at not a date") << QJsonValue(QJsonObject{{"id", "l2"}, {"name", "B"}, {"created_at", "last week"}}) << "created_at";
        QTest::newRow("display_order a text")
            << QJsonValue(QJsonObject{{"id", "l2"}, {"name", "B"}, {"display_order", "2"}, {"created_at", "2025-03-01T12:00:00Z"}}) << "display_order";
        QTest::newRow("not an object") << QJsonValue("l2") << "CustomList";
    }
    void whatFailsTheLoad()
    {
        QFETCH(QJsonValue, second);
        QFETCH(QString, failure);
        // The first list is valid in each row, so the failure can come only from the second.
        scriptLists({QJsonObject{{"id", "l1"}, {"name", "A"}, {"created_at", "2025-03-01T12:00:00Z"}}, second});
        const QString message = failureOf([&] { lists(); });
        QVERIFY2(message.contains(failure), qPrintable(message));
        QVERIFY_THROWS_EXCEPTION(FormatError, lists());
    }

    void theFirstPageOfAList()
    {
        seedTitles(60);
        const QString list = createList(m_profileId, {{"name", "Big"}});
        // Added from m60 down to m1, so the order of adding differs from the order of seeding and
        // the page shows which one is followed.
        for (int i = 60; i >= 1; --i)
            addItem(list, QStringLiteral("m%1").arg(i));
        // The count covers the whole list, not the 50 titles of a page.
        QCOMPARE(lists().first().itemCount(), 60);
        const QStringList items = itemIds(list);
        QCOMPARE(items.size(), 50);
        QCOMPARE(items.first(), QStringLiteral("m60"));
        // Fifty titles counted down from m60 end at m11.
        QCOMPARE(items.last(), QStringLiteral("m11"));
        const auto gets = m_backend.requests(api::listItemsPath(m_profileId, list));
        QCOMPARE(gets.size(), size_t(1));
        QCOMPARE(gets[0].query, QStringLiteral("limit=50&page=1"));
        // The stand-in's next page, which the application never asks for.
        const QJsonArray next = m_backend.call("GET", api::listItemsPath(m_profileId, list) + QStringLiteral("?limit=50&page=2"), m_access)
                                    .toObject().value("channels").toArray();
        QCOMPARE(next.size(), 10);
        QCOMPARE(next.first().toObject().value("id").toString(), QStringLiteral("m10"));
    }

    // The list id stays one path segment.
    void theItemsOfAListNamedOddly()
    {
        // The log and the fault switches see paths decoded.
        const QString seen = QStringLiteral("/profiles/%1/lists/a list/of ?things/items").arg(m_profileId);
        // Without escaping, the "?" would begin a query and cut the path short, so neither this
        // fault nor the log lookup below would match.
        m_backend.addFault({{"method", "GET"}, {"path", seen}, {"status", 200}, {"body", QJsonObject{{"channels", QJsonArray{}}}}});
        QVERIFY(itemIds(QStringLiteral("a list/of ?things")).isEmpty());
        const auto gets = m_backend.requests(seen);
        QCOMPARE(gets.size(), size_t(1));
        QCOMPARE(gets[0].query, QStringLiteral("limit=50&page=1"));
    }

    void aFailedItemsLoad()
    {
        QVERIFY_THROWS_EXCEPTION(HttpException, itemIds(QStringLiteral("missing")));
        // A successful status with "lists" where the titles are expected under "channels": the
        // reply arrives but cannot be read, hence the other exception type.
        m_backend.addFault({{"method", "GET"}, {"path", api::listItemsPath(m_profileId, QStringLiteral("l1"))}, {"status", 200},
                            {"body", QJsonObject{{"lists", QJsonArray{}}}}});
        QVERIFY_THROWS_EXCEPTION(FormatError, itemIds(QStringLiteral("l1")));
    }

    void aChangeOfProfileLoadsThemAgain()
    {
        seedTitles(1);
        const QString other = m_backend.createProfile(m_access, QStringLiteral("Second"));
        // Selects the first profile explicitly, so the later selection is a change from a known
        // one.
        m_container->notifier(selectedProfileIdProvider).select(m_profileId);
        const QString mine = createList(m_profileId, {{"name", "Mine"}});
        addItem(mine, QStringLiteral("m1"));
        createList(other, {{"name", "Theirs"}});
        QCOMPARE(lists().first().name(), QStringLiteral("Mine"));
        QCOMPARE(itemIds(mine), QStringList{"m1"});
        m_container->notifier(selectedProfileIdProvider).select(other);
        QCOMPARE(lists().first().name(), QStringLiteral("Theirs"));
        // Another profile's list is not found under this one.
        QVERIFY_THROWS_EXCEPTION(HttpException, itemIds(mine));
        // The request went out under the new profile's path, so the failure above belongs to a new
        // load and not to titles kept from the first profile.
        QCOMPARE(m_backend.requests(api::listItemsPath(other, mine)).size(), size_t(1));
    }
};

// The class has Q_OBJECT inside a .cpp file, so moc's output has to be included after it.
VELTO_CORE_TEST_MAIN(TestCustomListsProvider)
#include "tst_custom_lists_provider.moc"
