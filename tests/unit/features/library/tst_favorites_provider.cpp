// The favourites against the stand-in backend: the id set follows each toggle's reply (also
// before it loaded, and not after a failure), the list of titles loads again after a toggle and
// holds the first 50, a saved order, the stored order of the ids, and a change of profile.
#include "base/JsonReader.h"
#include "features/library/FavoritesProvider.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::failureOf;
using velto::test::modelIds;
using velto::test::StandinBackend;
using velto::test::memoryStorage;

namespace {

using IdSet = QSet<QString>;

}  // namespace

// Compares what the application holds with what the backend holds. favorites() toggles and
// reorders as the application does, toggleOnBackend() changes the backend without the application
// knowing, and ids() and listed() read the two providers that have to keep up. Each test starts
// with a new user, three titles and an empty request log.
class TestFavoritesProvider : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    std::unique_ptr<Container> m_container;
    QString m_profileId;
    QString m_access;
    int m_users = 0;

    // A source of the profile with the titles m1 .. m<count>.
    void seedTitles(int count) { m_backend.seedMovies(m_access, m_profileId, count); }
    // A toggle behind the application's back.
    bool toggleOnBackend(const QString& id)
    {
        // Returns the state after the call. It flips rather than sets, so a second call for the
        // same title undoes the first; callers that ignore the result count on the title's state
        // before it.
        return m_backend.call("POST", api::favoritePath(m_profileId, id), m_access).toObject().value("is_favorited").toBool();
    }
    // The first access starts the load of the set: aToggleBeforeTheSetLoaded finds the state
    // loading right after this call.
    FavoriteIdsNotifier& favorites() { return m_container->notifier(favoriteIdsProvider); }
    IdSet ids() { return await(m_container->future(favoriteIdsProvider)); }
    // Keeps the order of the provider's titles, which the order tests compare.
    QStringList listed() { return modelIds(await(m_container->future(favoritesListProvider))); }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void init()
    {
        const auto storage = memoryStorage(m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
        const auto account = m_backend.signInNewAccount(QStringLiteral("favorites%1@example.com").arg(++m_users), *storage);
        m_access = account.access;
        m_profileId = account.profileId;
        // Enough titles for most tests; those that need more seed again with a larger count, and
        // init has to run this before it empties the log.
        seedTitles(3);
        m_container = std::make_unique<Container>(std::vector{Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())),
                                                              Override::value(tokenStorageProvider, storage)});
        // The tests below count requests exactly, so the sign-in and the seeding must be gone from
        // the log, and so must the previous test's faults.
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    void cleanup()
    {
        m_container.reset();
    }

    // The set follows the reply, not what it held: a title made a favourite (or no longer one)
    // elsewhere after the set loaded turns the toggle's answer round.
    void aToggleFollowsTheReply_data()
    {
        QTest::addColumn<bool>("favoriteAtLoad");
        QTest::addColumn<bool>("changedElsewhere");
        QTest::addColumn<bool>("reply");
        QTest::newRow("not a favourite") << false << false << true;
        QTest::newRow("a favourite") << true << false << false;
        // The set loads without m1, then the backend marks it. The toggle therefore unmarks it and
        // answers false; flipping the local set would wrongly have added m1.
        QTest::newRow("made a favourite elsewhere") << false << true << false;
        // The reverse: m1 is in the loaded set but already unmarked on the backend, so the toggle
        // marks it again and it has to stay.
        QTest::newRow("removed elsewhere") << true << true << true;
    }
    void aToggleFollowsTheReply()
    {
        QFETCH(bool, favoriteAtLoad);
        QFETCH(bool, changedElsewhere);
        QFETCH(bool, reply);
        // m3 is a bystander: it has to survive whatever the toggle of m1 does to the set.
        toggleOnBackend(QStringLiteral("m3"));
        if (favoriteAtLoad)
            toggleOnBackend(QStringLiteral("m1"));
        // This read also loads the set now. Loaded after the change elsewhere, the set would
        // already agree with the backend and the last two rows would test nothing.
        QCOMPARE(ids().contains(QStringLiteral("m1")), favoriteAtLoad);
        if (changedElsewhere)
            toggleOnBackend(QStringLiteral("m1"));
        QCOMPARE(await(favorites().toggle(QStringLiteral("m1"))), reply);
        QCOMPARE(ids(), reply ? (IdSet{"m1", "m3"}) : (IdSet{"m3"}));
        const auto posts = m_backend.requests(api::favoritePath(m_profileId, QStringLiteral("m1")));
        // toggleOnBackend posts to the same path, so the application's own request is the last one
        // and the total differs by row.
        QCOMPARE(posts.back().method, QStringLiteral("POST"));
        // No wanted state is sent, which is why the reply alone tells whether the title is now a
        // favourite.
        QVERIFY(posts.back().body.isEmpty());
    }

    // Before the set loaded, a toggle publishes a set of that one id; a set loaded meanwhile keeps
    // the answer even when the backend read it before the toggle.
    void aToggleBeforeTheSetLoaded_data()
    {
        QTest::addColumn<QJsonObject>("idsReply");
        QTest::addColumn<IdSet>("settled");
        // The toggle's answer is all that is known when the load fails, so the set stays at m1.
        QTest::newRow("the set fails to load") << QJsonObject{{"status", 500}} << IdSet{"m1"};
        // The late reply does not know of m1; the set must become the union of that reply and the
        // toggle's answer, not the reply alone.
        QTest::newRow("the set was read before the toggle")
            << QJsonObject{{"status", 200}, {"body", QJsonObject{{"ids", QJsonArray{"m2"}}}}} << IdSet{"m1", "m2"};
    }
    void aToggleBeforeTheSetLoaded()
    {
        QFETCH(QJsonObject, idsReply);
        QFETCH(IdSet, settled);
        toggleOnBackend(QStringLiteral("m2"));
        QJsonObject fault = idsReply;
        fault.insert("method", "GET");
        fault.insert("path", QString(api::profilePath(m_profileId, api::kFavoriteIds)));
        // Holds the load back for 300 ms so that the toggle, a POST that this fault does not
        // match, can finish first.
        fault.insert("delay_ms", 300);
        m_backend.addFault(fault);
        FavoriteIdsNotifier& notifier = favorites();
        QVERIFY(notifier.state().isLoading());
        QVERIFY(await(notifier.toggle(QStringLiteral("m1"))));
        QVERIFY(notifier.state().valueOrNone()->contains(QStringLiteral("m1")));
        // The load may or may not have arrived by now. In the second row the set can hold m1 alone
        // or already both ids, so only an upper bound is certain.
        QVERIFY(notifier.state().valueOrNone()->size() <= settled.size());
        // Both conditions are needed: in the failing row the set equals {m1} before the load has
        // ended, and the value alone would end the wait too early.
        QVERIFY(velto::test::waitUntil([&] { return !notifier.state().isLoading() && notifier.state().valueOrNone() == settled; }));
        // One load in total: neither the toggle nor the failed load has started another.
        QCOMPARE(m_backend.requests(api::profilePath(m_profileId, api::kFavoriteIds)).size(), size_t(1));
    }

    void aFailedToggleLeavesTheSet_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("failure");
        QTest::newRow("an error status") << QJsonObject{{"status", 500}} << "500";
        // The status is a success, but a text in place of the boolean must not be taken for an
        // answer.
        QTest::newRow("no boolean") << QJsonObject{{"status", 200}, {"body", QJsonObject{{"is_favorited", "yes"}}}} << "is_favorited";
        QTest::newRow("no object") << QJsonObject{{"status", 200}, {"body", QJsonArray{true}}} << "";
    }
    void aFailedToggleLeavesTheSet()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, failure);
        toggleOnBackend(QStringLiteral("m2"));
        QCOMPARE(ids(), IdSet{"m2"});
        QJsonObject fault = reply;
        fault.insert("method", "POST");
        fault.insert("path", api::favoritePath(m_profileId, QStringLiteral("m2")));
        // Added after toggleOnBackend, which posts to the same path and would otherwise get the
        // scripted reply itself.
        m_backend.addFault(fault);
        const QString message = failureOf([&] { await(favorites().toggle(QStringLiteral("m2"))); });
        QVERIFY(!message.isEmpty());
        QVERIFY2(message.contains(failure), qPrintable(message));
        // Looks at the notifier's state directly: the set has to be there as a value still, not
        // replaced by an error or a pending load.
        QCOMPARE(favorites().state().value(), IdSet{"m2"});
        QVERIFY(!favorites().state().isLoading());
    }

    // Toggles are not serialised: each applies its answer to the set it finds, so both count.
    void overlappingTogglesBothCount()
    {
        // Loads the empty set first, so both toggles start from the same known state.
        QCOMPARE(ids(), IdSet{});
        auto first = favorites().toggle(QStringLiteral("m1"));
        // Started before the first is awaited. If a toggle worked from the set as it was at its
        // start, the later answer would write {m2} and lose m1.
        auto second = favorites().toggle(QStringLiteral("m2"));
        QVERIFY(await(std::move(first)));
        QVERIFY(await(std::move(second)));
        QCOMPARE(ids(), (IdSet{"m1", "m2"}));
    }

    void theListLoadsAgainAfterAToggle()
    {
        toggleOnBackend(QStringLiteral("m2"));
        QCOMPARE(listed(), QStringList{"m2"});
        await(favorites().toggle(QStringLiteral("m1")));
        // m1 comes after m2 because it was marked later; the ids by themselves would sort the
        // other way.
        QCOMPARE(listed(), (QStringList{"m2", "m1"}));
        await(favorites().toggle(QStringLiteral("m2")));
        QCOMPARE(listed(), QStringList{"m1"});
        const auto gets = m_backend.requests(api::profilePath(m_profileId, api::kFavorites));
        // One load at first and one after each of the two toggles.
        QCOMPARE(gets.size(), size_t(3));
        for (const auto& get : gets)
            QCOMPARE(get.query, QStringLiteral("limit=50"));
    }

    void theListHoldsTheFirst50()
    {
        seedTitles(60);
        for (int i = 60; i >= 1; --i)
            toggleOnBackend(QStringLiteral("m%1").arg(i));
        // The set of ids is complete at 60, while the list below stops at 50.
        QCOMPARE(ids().size(), 60);
        const QStringList list = listed();
        QCOMPARE(list.size(), 50);
        QCOMPARE(list.first(), QStringLiteral("m60"));
        // Marked from m60 downwards, the fiftieth title is m11.
        QCOMPARE(list.last(), QStringLiteral("m11"));
    }

    void aSavedOrder()
    {
        for (const char* id : {"m1", "m2", "m3"})
            toggleOnBackend(QString::fromLatin1(id));
        QCOMPARE(listed(), (QStringList{"m1", "m2", "m3"}));
        // Names two of the three favourites on purpose, to show what becomes of the one left out.
        await(favorites().reorder({"m3", "m1"}));
        const auto puts = m_backend.requests(api::profilePath(m_profileId, api::kFavoritesReorder));
        QCOMPARE(puts.size(), size_t(1));
        QCOMPARE(puts[0].method, QStringLiteral("PUT"));
        // Compared as bytes: the ids must go out in the order given, with no other member.
        QCOMPARE(puts[0].body, QByteArray(R"({"channel_ids":["m3","m1"]})"));
        // The caller reloads the list; the set is not touched.
        QCOMPARE(m_backend.requests(api::profilePath(m_profileId, api::kFavoriteIds)).size(), size_t(1));
        m_container->invalidate(favoritesListProvider);
        // The named ids come first and m2, which was not named, follows them: m1, m2, m3 becomes
        // m3, m1, m2.
        QCOMPARE(listed(), (QStringList{"m3", "m1", "m2"}));
        m_backend.addFault({{"method", "PUT"}, {"path", api::profilePath(m_profileId, api::kFavoritesReorder)}, {"status", 503}});
        QVERIFY_THROWS_EXCEPTION(HttpException, await(favorites().reorder({"m2"})));
    }

    // The stored order as the backend lists it, a title marked since last, one unmarked gone, and
    // the order a reorder saved; a failed reorder keeps the order.
    void theStoredOrder()
    {
        seedTitles(12);
        // Sorted as text these would be m1, m10, m2, m9, and by number m1, m2, m9, m10. The order
        // of marking matches neither, so an accidental sort would show.
        for (const char* id : {"m10", "m2", "m9", "m1"})
            toggleOnBackend(QString::fromLatin1(id));
        QCOMPARE(ids(), (IdSet{"m10", "m2", "m9", "m1"}));
        QCOMPARE(favorites().storedOrder(), (QStringList{"m10", "m2", "m9", "m1"}));
        QVERIFY(await(favorites().toggle(QStringLiteral("m11"))));
        QVERIFY(!await(favorites().toggle(QStringLiteral("m2"))));
        // m11 was marked last and goes to the end, while m2 drops out and the others keep their
        // places.
        QCOMPARE(favorites().storedOrder(), (QStringList{"m10", "m9", "m1", "m11"}));
        await(favorites().reorder({"m1", "m9"}));
        // m1 and m9 move to the front as named; m10 and m11 follow in the order they had.
        QCOMPARE(favorites().storedOrder(), (QStringList{"m1", "m9", "m10", "m11"}));
        m_backend.addFault({{"method", "PUT"}, {"path", api::profilePath(m_profileId, api::kFavoritesReorder)}, {"status", 503}});
        // Had the refused order been applied, m11 would now stand first.
        QVERIFY_THROWS_EXCEPTION(HttpException, await(favorites().reorder({"m11"})));
        QCOMPARE(favorites().storedOrder(), (QStringList{"m1", "m9", "m10", "m11"}));
        // What the backend holds now is the same order.
        m_container->invalidate(favoriteIdsProvider);
        // Waits for the new load, so that the order read next is the backend's and not the one
        // held before.
        QCOMPARE(ids().size(), 4);
        QCOMPARE(favorites().storedOrder(), (QStringList{"m1", "m9", "m10", "m11"}));
    }

    void aChangeOfProfileLoadsBoth()
    {
        const QString other = m_backend.createProfile(m_access, QStringLiteral("Second"));
        m_container->notifier(selectedProfileIdProvider).select(m_profileId);
        toggleOnBackend(QStringLiteral("m1"));
        QCOMPARE(ids(), IdSet{"m1"});
        QCOMPARE(listed(), QStringList{"m1"});
        // Emptied once the first profile has loaded, so the counts below belong to the change of
        // profile alone.
        m_backend.clearRequests();
        m_container->notifier(selectedProfileIdProvider).select(other);
        QCOMPARE(ids(), IdSet{});
        QCOMPARE(listed(), QStringList{});
        QCOMPARE(m_backend.requests(api::profilePath(other, api::kFavoriteIds)).size(), size_t(1));
        QCOMPARE(m_backend.requests(api::profilePath(other, api::kFavorites)).size(), size_t(1));
        // The change must not load the list of the profile just left.
        QVERIFY(m_backend.requests(api::profilePath(m_profileId, api::kFavorites)).empty());
    }

    void whatFailsALoad_data()
    {
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("no ids") << QString(api::kFavoriteIds) << QJsonObject{{"channels", QJsonArray{}}};
        // One bad id among good ones fails the whole set; it is not dropped.
        QTest::newRow("an id that is no text") << QString(api::kFavoriteIds) << QJsonObject{{"ids", QJsonArray{"m1", 2}}};
        QTest::newRow("no channels") << QString(api::kFavorites) << QJsonObject{{"ids", QJsonArray{}}};
        QTest::newRow("a title without its id") << QString(api::kFavorites) << QJsonObject{{"channels", QJsonArray{QJsonObject{{"name", "x"}}}}};
    }
    void whatFailsALoad()
    {
        QFETCH(QString, rest);
        QFETCH(QJsonObject, body);
        m_backend.addFault({{"method", "GET"}, {"path", api::profilePath(m_profileId) + rest},
                            {"status", 200}, {"body", body}});
        // The row's path decides which provider gets the scripted reply, and so which one has to
        // fail.
        if (rest == QLatin1String(api::kFavoriteIds))
            QVERIFY_THROWS_EXCEPTION(FormatError, ids());
        else
            QVERIFY_THROWS_EXCEPTION(FormatError, listed());
    }
};

VELTO_CORE_TEST_MAIN(TestFavoritesProvider)
#include "tst_favorites_provider.moc"
