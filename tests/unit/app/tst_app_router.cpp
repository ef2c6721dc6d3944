// The router: the redirect table, the route arguments and their errors, the stack, and the
// router provider re-running the redirect when the sign-in state or the disclaimer flag changes
// (and leaving a start location alone while the stored sign-in is still being read).
#include "app/AppRouter.h"
#include "features/auth/AuthProvider.h"
#include "features/auth/DisclaimerController.h"
#include "nav/ArgumentMap.h"
#include "storage/SecureStore.h"
#include "storage/TokenStorage.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <qcoro/qcorotimer.h>
#include <QTest>
#include <QTimer>

using namespace velto;
using velto::test::await;
using velto::test::Gate;

// Tests routing at three levels. appRedirect() is first checked as a plain function, then a Router
// built from appRoutes() is driven directly for arguments, ownership and stack order, and last
// routerProvider runs in a Container with its storage, start location or disclaimer flag
// overridden. Slow answers are held back by a gate or a timer, so a test can check the router
// while a value is loading and again after releasing it. Objects those held-back reads use are
// declared before the container, so they outlive it.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// No redirect is installed, so each location opens its own page whatever the sign-in state.
// start() puts "/profiles" on the stack, which is why the tests begin at depth 1.
std::unique_ptr<Router> makeRouter()
{
    auto r = std::make_unique<Router>(appRoutes(), QStringLiteral("/profiles"));
    r->start();
    return r;
}

// A QVariant remembers the exact pointer type it was given. Links are stored as QObject* so that
// they can be read back with value<QObject*>() and then cast to ArgumentMap.
QObject* obj(ArgumentMap* m)
{
    return static_cast<QObject*>(m);
}

// A secure storage whose reads wait until the test opens its gate.
class GatedSecureStore : public MemorySecureStore {
public:
    // Holds back reads only. write() is inherited unchanged, so a test can store a token and await
    // it while the gate is still closed.
    Gate answers;
    // The key is taken by value, so it lives in the coroutine and is still valid when the read
    // resumes after the wait.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await answers.wait();
        co_return co_await MemorySecureStore::read(key);
    }
};

}  // namespace

// Each test that needs settings picks its own file name in m_dir, and each builds its own router
// or container, so no routing state passes from one test to the next.
class TestAppRouter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The order of the rules shows in the rows. An unknown flag stops everything; a refused notice
    // comes before sign-in, so "/home" with a signed-in user still goes to "/disclaimer"; only
    // after acceptance does the sign-in state decide.
    void redirectTable_data()
    {
        QTest::addColumn<QString>("path");
        // The Q_DECLARE_METATYPE above lets the test table carry this type and QFETCH read it
        // back.
        QTest::addColumn<std::optional<bool>>("accepted");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("target");  // empty: stay
        const auto no = std::optional<bool>(false), yes = std::optional<bool>(true), loading = std::optional<bool>();
        QTest::newRow("loading: stay") << "/home" << loading << false << "";
        QTest::newRow("not accepted: /home") << "/home" << no << true << "/disclaimer";
        QTest::newRow("not accepted: /login") << "/login" << no << false << "/disclaimer";
        QTest::newRow("not accepted: /disclaimer stays") << "/disclaimer" << no << false << "";
        QTest::newRow("accepted: /disclaimer") << "/disclaimer" << yes << false << "/login";
        QTest::newRow("signed out: /home") << "/home" << yes << false << "/login";
        QTest::newRow("signed out: /player") << "/player" << yes << false << "/login";
        QTest::newRow("signed out: /link-device") << "/link-device" << yes << false << "/login";
        QTest::newRow("signed out: /onboarding") << "/onboarding" << yes << false << "/login";
        QTest::newRow("signed out: /login stays") << "/login" << yes << false << "";
        QTest::newRow("signed out: /tv-login stays") << "/tv-login" << yes << false << "";
        QTest::newRow("signed in: /login") << "/login" << yes << true << "/profiles";
        QTest::newRow("signed in: /tv-login") << "/tv-login" << yes << true << "/profiles";
        // This single step goes to "/login" even for a signed-in user; the next pass of the
        // redirect takes it on to "/profiles".
        QTest::newRow("signed in: /disclaimer") << "/disclaimer" << yes << true << "/login";
        QTest::newRow("signed in: /home stays") << "/home" << yes << true << "";
    }
    void redirectTable()
    {
        QFETCH(QString, path);
        QFETCH(std::optional<bool>, accepted);
        QFETCH(bool, signedIn);
        QFETCH(QString, target);
        // "No redirect" and an empty target compare as equal here, so a row that expects to stay
        // leaves its target empty.
        QCOMPARE(appRedirect(path, accepted, signedIn).value_or(QString()), target);
    }

    void redirectsFollowEachOther()
    {
        // Accepted and signed in, sent to the disclaimer: two steps to the profiles.
        Router r(appRoutes(), QStringLiteral("/disclaimer"));
        // Set before start(), so that the very first location already passes through it. The
        // lambda answers "/login" for "/disclaimer", "/profiles" for "/login" and nothing for
        // "/profiles", which ends the chain.
        r.setRedirect([](const RouteRequest& req) { return appRedirect(req.path, true, true); });
        r.start();
        QCOMPARE(r.path(), QStringLiteral("/profiles"));
        // The locations passed on the way leave no entries behind, so going back cannot return to
        // the disclaimer or the login page.
        QCOMPARE(r.depth(), 1);
    }

    void aRedirectLoopEndsOnTheErrorPage()
    {
        Router r(appRoutes(), QStringLiteral("/home"));
        // This function has an answer for every path, "/home" to "/search" and anything else to
        // "/home", so the chain can end only by the router giving up.
        r.setRedirect([](const RouteRequest& req) -> std::optional<QString> {
            return req.path == QLatin1String("/home") ? QStringLiteral("/search") : QStringLiteral("/home");
        });
        r.start();
        QCOMPARE(r.current()->page(), QStringLiteral("RouteErrorScreen"));
        QVERIFY(r.current()->error().startsWith(QStringLiteral("Too many redirects")));
    }

    // The expected maps are compared whole, so an optional argument that was not given must still
    // be there as a key with an invalid QVariant, as "type", "code" and "manual" show.
    void pathAndQueryArguments_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariantMap>("args");
        // What counts is that fromQuality is present, not what it says: an empty value and 0 both
        // give true, and only leaving it out gives false.
        QTest::newRow("detail with fromQuality empty") << "/channel/abc?fromQuality=" << "ChannelDetailScreen"
                                                       << QVariantMap{{"id", "abc"}, {"fromQuality", true}};
        QTest::newRow("detail with fromQuality 0") << "/channel/abc?fromQuality=0" << "ChannelDetailScreen"
                                                   << QVariantMap{{"id", "abc"}, {"fromQuality", true}};
        QTest::newRow("detail without fromQuality") << "/channel/a%20b" << "ChannelDetailScreen"
                                                    << QVariantMap{{"id", "a b"}, {"fromQuality", false}};
        // The path segment arrives as text and is turned into a number; "/actor/tom" in the next
        // table fails at that conversion.
        QTest::newRow("actor") << "/actor/287" << "ActorProfileScreen" << QVariantMap{{"personId", qint64(287)}};
        QTest::newRow("category without extra") << "/category/c9" << "CategoryPageScreen"
                                                << QVariantMap{{"catId", "c9"}, {"name", "Category"}, {"type", QVariant()}};
        QTest::newRow("list without extra") << "/lists/l1" << "CustomListDetailScreen" << QVariantMap{{"listId", "l1"}, {"title", "List"}};
        QTest::newRow("link device with code") << "/link-device?code=AB12CD" << "DeviceLinkScreen" << QVariantMap{{"code", "AB12CD"}};
        QTest::newRow("link device without code") << "/link-device" << "DeviceLinkScreen" << QVariantMap{{"code", QVariant()}};
        QTest::newRow("onboarding profile") << "/onboarding/profile?source=s-1" << "OnboardingProfileScreen"
                                            << QVariantMap{{"source", "s-1"}};
        // Unlike fromQuality, manual is handed on as the text it came with, not as a bool.
        QTest::newRow("profiles, manual") << "/profiles?manual=1" << "ProfileSelectionScreen" << QVariantMap{{"manual", "1"}};
        QTest::newRow("profiles") << "/profiles" << "ProfileSelectionScreen" << QVariantMap{{"manual", QVariant()}};
    }
    void pathAndQueryArguments()
    {
        QFETCH(QString, location);
        QFETCH(QString, page);
        QFETCH(QVariantMap, args);
        auto r = makeRouter();
        r->go(location);
        QCOMPARE(r->current()->page(), page);
        QCOMPARE(r->current()->error(), QString());
        QCOMPARE(r->current()->args(), args);
    }

    // Covers an unmatched location, a path value that does not convert, and an extra that is
    // missing, incomplete or of the wrong type. An optional extra may be left out but not
    // mistyped: "/category/c9" opens without one, while a list in its place is an error.
    void badArgumentsShowTheErrorPage_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        QTest::newRow("unknown location") << "/nowhere" << QVariant();
        QTest::newRow("non-numeric person") << "/actor/tom" << QVariant();
        QTest::newRow("player without map") << "/player" << QVariant();
        QTest::newRow("player without streamUrl") << "/player" << QVariant(QVariantMap{{"title", "x"}});
        // Null is treated as absent. That is an error for the required streamUrl, but harmless for
        // an optional argument such as channelId in the test further down.
        QTest::newRow("player with null streamUrl") << "/player" << QVariant(QVariantMap{{"streamUrl", QVariant::fromValue(nullptr)}});
        QTest::newRow("player with a numeric title") << "/player" << QVariant(QVariantMap{{"streamUrl", "u"}, {"title", 3}});
        // A fraction is refused rather than rounded; a double with a whole value, such as 2.0, is
        // accepted as a season.
        QTest::newRow("player with a fractional season") << "/player" << QVariant(QVariantMap{{"streamUrl", "u"}, {"episodeSeason", 1.5}});
        QTest::newRow("player with a text previousEpisode") << "/player" << QVariant(QVariantMap{{"streamUrl", "u"}, {"previousEpisode", "x"}});
        QTest::newRow("favourites without map") << "/favorites" << QVariant();
        QTest::newRow("favourites without title") << "/favorites" << QVariant(QVariantMap{{"channels", QVariantList{}}});
        QTest::newRow("category with a list extra") << "/category/c" << QVariant(QVariantList{1});
        QTest::newRow("list with a numeric title") << "/lists/l" << QVariant(7);
    }
    void badArgumentsShowTheErrorPage()
    {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        auto r = makeRouter();
        // A bad argument does not make the push fail quietly: the error page becomes the current
        // entry and carries the message.
        r->push(location, extra);
        QCOMPARE(r->current()->page(), QStringLiteral("RouteErrorScreen"));
        QVERIFY(!r->current()->error().isEmpty());
    }

    void playerArgumentsTakeTypesAndDefaults()
    {
        auto r = makeRouter();
        // Only streamUrl is needed. The other three check the conversions: an explicit null, a
        // double that holds a whole number (2.0 is read back as 2) and a plain int.
        r->push(QStringLiteral("/player"), QVariantMap{{"streamUrl", "http://x/1.mkv"},
                                                       {"channelId", QVariant::fromValue(nullptr)},
                                                       {"episodeSeason", 2.0},
                                                       {"expectedDurationSeconds", 3600}});
        const auto args = r->current()->args();
        QCOMPARE(r->current()->page(), QStringLiteral("PlayerScreen"));
        QCOMPARE(args.value("streamUrl").toString(), QStringLiteral("http://x/1.mkv"));
        QCOMPARE(args.value("title").toString(), QString());
        QVERIFY(args.value("channelId").isNull());  // a null optional counts as absent
        QCOMPARE(args.value("episodeSeason").toLongLong(), 2);
        QVERIFY(args.value("episodeNumber").isNull());
        QCOMPARE(args.value("expectedDurationSeconds").toLongLong(), 3600);
        QCOMPARE(args.value("isLive").toBool(), false);
        QCOMPARE(args.value("skipResumeRestore").toBool(), false);
        QVERIFY(args.value("nextEpisode").isNull());
        QCOMPARE(r->current()->transition(), PageTransition::Fade);
    }

    // The maps must live as long as a page on the stack uses their chain, not as long as the page
    // that created them. The test gives up its own handle, moves along the chain and then checks
    // that leaving the player frees the maps.
    void anEpisodeChainStaysAliveWithItsPage()
    {
        auto r = makeRouter();
        // A QPointer does not own its object and becomes null when the object is destroyed, so it
        // can watch the map's lifetime without extending it.
        QPointer<ArgumentMap> second;
        {
            auto store = ArgumentStore::create();
            auto* e1 = store->createMap({{"streamUrl", "http://x/e1"}, {"episodeNumber", 1}});
            auto* e2 = store->createMap({{"streamUrl", "http://x/e2"}, {"episodeNumber", 2}});
            auto* e3 = store->createMap({{"streamUrl", "http://x/e3"}, {"episodeNumber", 3}});
            // The links run both ways, so the maps form cycles: e1 leads to e2 and e2 back to e1.
            e1->set("nextEpisode", QVariant::fromValue(obj(e2)));
            e2->set("previousEpisode", QVariant::fromValue(obj(e1)));
            e2->set("nextEpisode", QVariant::fromValue(obj(e3)));
            e3->set("previousEpisode", QVariant::fromValue(obj(e2)));
            second = e2;
            r->push(QStringLiteral("/player"), QVariant::fromValue(obj(e1)));
        }  // the page that built the chain is gone
        QVERIFY(second);
        auto* next = qobject_cast<ArgumentMap*>(r->current()->args().value("nextEpisode").value<QObject*>());
        // It has to be the same object, not a copy, because the player's write to it below must be
        // seen by the page opened next.
        QCOMPARE(next, second.data());
        QCOMPARE(next->map("previousEpisode")->value("episodeNumber").toInt(), 1);
        // The player writes to the next map before opening it.
        next->set("skipResumeRestore", true);
        // The entry for e1 goes as the entry for e2 comes, and both depend on the same chain. The
        // maps must stay held throughout the exchange, or next could be freed while it is being
        // opened.
        r->replace(QStringLiteral("/player"), QVariant::fromValue(obj(next)));
        QCOMPARE(r->current()->args().value("skipResumeRestore").toBool(), true);
        QCOMPARE(r->current()->args().value("episodeNumber").toLongLong(), 2);
        // Printing a linked map does not follow its links.
        QCOMPARE(next->describe(), QStringLiteral("{episodeNumber: 2, nextEpisode: {…}, previousEpisode: {…}, "
                                                  "skipResumeRestore: true, streamUrl: \"http://x/e2\"}"));
        // Runs deletions queued with deleteLater() now, as no event loop does so between these
        // lines. Here it shows that none was pending for the map; after go() it lets a queued
        // release take place before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(second);  // still held by the current entry
        r->go(QStringLiteral("/home"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!second);  // released with the last page that held it
    }

    // The depth goes from 1 to 3 with two pushes, stays 3 on replace, drops to 2 on pop and
    // returns to 1 on go, which clears whatever was stacked.
    void stackOperations()
    {
        auto r = makeRouter();
        QCOMPARE(r->path(), QStringLiteral("/profiles"));
        QVERIFY(!r->pop());  // nothing happens on the root page
        r->push(QStringLiteral("/settings"));
        r->push(QStringLiteral("/stats"));
        QCOMPARE(r->depth(), 3);
        r->replace(QStringLiteral("/downloads"));
        QCOMPARE(r->path(), QStringLiteral("/downloads"));
        QCOMPARE(r->depth(), 3);
        QVERIFY(r->pop());
        QCOMPARE(r->path(), QStringLiteral("/settings"));
        r->go(QStringLiteral("/home"));
        QCOMPARE(r->depth(), 1);
    }

    // A page that leaves by itself pops only its own entry, and knows when its entry has gone.
    void aPageLeavesOnlyItsOwnEntry()
    {
        auto r = makeRouter();
        r->push(QStringLiteral("/settings"));
        // The pointer is kept while another page covers this entry, as a page would do that
        // finishes its work in the background.
        RouteEntry* settings = r->current();
        r->push(QStringLiteral("/stats"));
        QVERIFY(r->holds(settings));
        // The settings entry is on the stack but not on top, so the call refuses and leaves
        // "/stats" showing.
        QVERIFY(!r->popIfCurrent(settings));
        QCOMPARE(r->path(), QStringLiteral("/stats"));
        QVERIFY(r->popIfCurrent(r->current()));
        QVERIFY(r->popIfCurrent(settings));
        // The entry may already be destroyed here, so the pointer serves only as an address to
        // look up and must not be followed.
        QVERIFY(!r->holds(settings));
        QVERIFY(!r->popIfCurrent(r->current()));  // the root page stays
        QVERIFY(!r->holds(nullptr));
    }

    // One router lives through the whole sequence and is moved by changes in the providers alone:
    // notice refused, notice accepted, signed in, signed out. The secure store is empty, so
    // accepting the notice leads to "/login".
    void theProviderFollowsSignInAndDisclaimer()
    {
        auto secure = std::make_shared<MemorySecureStore>();
        const QString file = m_dir.filePath(QStringLiteral("router.ini"));
        const Override storage = tokenStorageWith(secure, [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); });
        Gate gate;
        bool accepted = false;
        // Runs again after each invalidate() and returns accepted as it is at that moment. The
        // gate stays open after the first release, so the second run is not held back.
        Container c({Override::with(disclaimerAcceptedProvider, [&](Ref) -> QCoro::Task<bool> {
            co_await gate.wait();
            co_return accepted;
        }), storage});
        auto router = c.read(routerProvider);
        // The flag is loading: the start location stays without redirect.
        QCOMPARE(router->path(), QStringLiteral("/profiles"));
        gate.open();
        QVERIFY(velto::test::waitUntil([&] { return router->path() == QLatin1String("/disclaimer"); }));

        accepted = true;
        c.invalidate(disclaimerAcceptedProvider);
        QVERIFY(velto::test::waitUntil([&] { return router->path() == QLatin1String("/login"); }));

        c.notifier(authProvider).setAuthenticated();
        // Checked without waiting: the router must have moved by the time setAuthenticated()
        // returns.
        QCOMPARE(router->path(), QStringLiteral("/profiles"));
        router->push(QStringLiteral("/settings"));
        // Signing out anywhere replaces the page with the login page.
        c.notifier(authProvider).setError(QStringLiteral("signed out"));
        QCOMPARE(router->path(), QStringLiteral("/login"));
        // Two entries, "/profiles" and "/settings", were on the stack. Both must go, or going back
        // from the login page would reveal a signed-in page.
        QCOMPARE(router->depth(), 1);
    }

    // The stored sign-in is still being read: a signed-in user keeps the start location.
    void aStartLocationWaitsForTheStoredSignIn_data()
    {
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<QString>("landing");
        QTest::newRow("signed in") << true << QStringLiteral("/link-device");
        QTest::newRow("signed out") << false << QStringLiteral("/login");
    }
    void aStartLocationWaitsForTheStoredSignIn()
    {
        QFETCH(bool, tokenStored);
        QFETCH(QString, landing);
        // Made afresh for each row, so a token written for the first row cannot reach the second,
        // although both use the same settings file.
        auto secure = std::make_shared<GatedSecureStore>();
        if (tokenStored)
            await(secure->write(QString::fromLatin1(secure::kAccessToken), QStringLiteral("token")));
        const QString file = m_dir.filePath(QStringLiteral("stored-sign-in.ini"));
        const Override storage = tokenStorageWith(secure, [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); });
        Container c({Override::value(startLocationProvider, QStringLiteral("/link-device?code=XY")),
                     Override::value(disclaimerAcceptedProvider, true), storage});
        auto router = c.read(routerProvider);
        // Waits for the disclaimer flag first, so that the unread sign-in is the only thing left
        // that can hold the redirect back.
        QVERIFY(velto::test::waitUntil([&] { return !c.read(disclaimerAcceptedProvider).isLoading(); }));
        // Gives queued work a chance to run, so that a redirect made too early would show in the
        // path checked below.
        QCoreApplication::processEvents();
        QCOMPARE(c.read(authProvider).status(), AuthStatus::Loading);
        // Loading must not be taken for signed out: that would send a user with a stored token to
        // "/login" and lose the requested page.
        QCOMPARE(router->path(), QStringLiteral("/link-device"));
        secure->answers.open();
        QVERIFY(velto::test::waitUntil([&] { return c.read(authProvider).status() != AuthStatus::Loading; }));
        // With a token the location was right all along and stays; without one the redirect, now
        // able to decide, goes to "/login".
        QCOMPARE(router->path(), landing);
    }

    void aStartRouteHandedOverIsUsed()
    {
        auto secure = std::make_shared<MemorySecureStore>();
        const QString file = m_dir.filePath(QStringLiteral("start.ini"));
        const Override storage = tokenStorageWith(secure, [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); });
        // The disclaimer's answer is still to come while the router starts; it comes at the end,
        // so that no read is left waiting when the containers go.
        QTimer answer;
        answer.setSingleShot(true);
        // An hour is far longer than the test runs, so the timer fires only when it is restarted
        // with 0 at the end. That one timeout answers the reads of both containers.
        answer.start(std::chrono::hours(1));
        const auto pending = [timer = &answer](Ref) -> QCoro::Task<bool> {
            // A local copy belongs to the coroutine and stays valid while it waits, whereas a
            // capture belongs to the lambda object.
            QTimer* waitingFor = timer;
            co_await qCoro(waitingFor).waitForTimeout();
            co_return true;
        };
        Container deep({Override::value(startLocationProvider, QStringLiteral("/link-device?code=XY")),
                        Override::with(disclaimerAcceptedProvider, pending), storage});
        // location() includes the query, so this also proves that the code survived; path() would
        // give only "/link-device".
        QCOMPARE(deep.read(routerProvider)->location(), QStringLiteral("/link-device?code=XY"));
        Container plain({Override::value(startLocationProvider, QStringLiteral("")), Override::with(disclaimerAcceptedProvider, pending), storage});
        QCOMPARE(plain.read(routerProvider)->path(), QStringLiteral("/profiles"));
        answer.start(0);
        // Keeps the event loop running until both reads have finished. The timer was declared
        // before the containers and is destroyed after them.
        QVERIFY(QTest::qWaitFor([&] {
            return !deep.read(disclaimerAcceptedProvider).isLoading() && !plain.read(disclaimerAcceptedProvider).isLoading();
        }));
    }
};

VELTO_CORE_TEST_MAIN(TestAppRouter)
#include "tst_app_router.moc"
