// The lists pages in the real application against the stand-in backend: "/lists" with its empty
// view, its grid at 2, 3 and 4 columns, the cards (icon, count under the picture, a preview that
// fails), the form (its validation, icons, an edit that empties the description, a failed save), the actions by a
// long press, the Context Menu key and a held Select, the delete confirmation and a failed
// deletion, a failed load with its retry; and "/lists/:listId" with its title, its empty view, and
// a live entry that zaps through the list's live entries only. Screenshots at 420, 1000 and 1920.
#include "app/AppRouter.h"
#include "features/library/CustomListsProvider.h"
#include "nav/LiveTvState.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

QJsonObject title(const QString& id, const QString& name, const QString& type, const QJsonObject& extra = {})
{
    QJsonObject item{{"id", id}, {"name", name}, {"type", type}, {"stream_url", "http://127.0.0.1:9/" + id + ".ts"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        item[it.key()] = it.value();
    return item;
}

}  // namespace

class TestCustomLists : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QString m_access;
    QString m_profile;
    std::unique_ptr<AppHarness> m_app;
    QStringList m_visited;

    Router* router() { return m_app->container().read(routerProvider).get(); }
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1").arg(m_profile) + rest; }
    bool shownItem(const QString& name)
    {
        QQuickItem* item = m_app->find(name);
        return item && item->isVisible();
    }
    // A list made through the backend; its id.
    QString makeList(const QJsonObject& body)
    {
        return m_backend.call("POST", profilePath("/lists/"), m_access, body).toObject().value("list").toObject().value("id").toString();
    }
    void addItem(const QString& listId, const QString& channelId)
    {
        QCOMPARE(m_backend.send("POST", profilePath("/lists/" + listId + "/items/" + channelId), m_access).status, 200);
    }
    void deleteAllLists()
    {
        for (const QJsonValue& l : m_backend.call("GET", profilePath("/lists/"), m_access).toObject().value("lists").toArray())
            m_backend.send("DELETE", profilePath("/lists/" + l.toObject().value("id").toString()), m_access);
    }
    // "/lists" built anew, settled.
    bool showLists()
    {
        m_app->container().invalidate(customListsProvider);
        router()->go(QStringLiteral("/home"));
        router()->go(QStringLiteral("/profiles?manual=1"));
        router()->push(QStringLiteral("/lists"));
        return waitUntil([&] { return router()->path() == QLatin1String("/lists") && !m_app->find(QStringLiteral("routerStack"))->property("busy").toBool(); });
    }
    QQuickItem* page() { return m_app->find(QStringLiteral("customListsPage")); }
    QString status() { return page()->property("controller").value<QObject*>()->property("status").toString(); }
    QQuickItem* card(const QString& listId) { return m_app->find(QStringLiteral("listGridCard_") + listId); }
    std::vector<StandinBackend::Request> sent(const QString& method, const QString& rest)
    {
        std::vector<StandinBackend::Request> out;
        for (auto& r : m_backend.requests(profilePath(rest)))
            if (r.method == method)
                out.push_back(std::move(r));
        return out;
    }
    bool formOpen() { return shownItem(QStringLiteral("listFormName")); }
    QObject* formController()
    {
        QQuickItem* dialog = m_app->find(QStringLiteral("listFormName"));
        for (QObject* o = dialog; o; o = o->parent())
            if (QObject* c = o->property("controller").value<QObject*>(); c && c->inherits("velto::ListFormController"))
                return c;
        return nullptr;
    }
    bool actionsOpen()
    {
        QQuickItem* content = m_app->find(QStringLiteral("listActionsSheetContent"));
        return content && content->isVisible() && content->property("inPlace").toBool();
    }
    QString snackText() { return m_app->textOf(QStringLiteral("snackBarText")); }
    // The selected icon's box: bordered 2 in the primary colour.
    QStringList selectedIcons()
    {
        QStringList keys;
        for (const QString& key : formController()->property("iconKeys").toStringList()) {
            QQuickItem* box = m_app->find(QStringLiteral("listIcon_") + key);
            if (box && box->property("selected").toBool())
                keys << key;
        }
        return keys;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        const auto tokens = m_backend.registerUser(QStringLiteral("lists@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_profile = m_backend.createProfile(m_access, QStringLiteral("Main"));
        const QString source = m_backend
                                   .call("POST", profilePath(QStringLiteral("/sources")), m_access,
                                         {{"name", "Den"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QVERIFY(!source.isEmpty());
        m_backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories",
             QJsonArray{QJsonObject{{"id", "news"}, {"type", "live"}, {"name", "News"},
                                    {"items", QJsonArray{title("n1", "News One", "live"), title("n2", "News Two", "live"), title("n3", "News Three", "live")}}},
                        QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"},
                                    {"items", QJsonArray{title("m1", "Film One", "movie", {{"tmdb_poster_url", "http://127.0.0.1:9/poster.jpg"}}),
                                                         title("m2", "Film Two", "movie")}}}}}});
        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.startLocation = QStringLiteral("/profiles?manual=1");
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        m_app->resize(1000, 800);
        connect(router(), &Router::locationChanged, m_app->window(), [this] { m_visited << router()->path(); });
    }
    void init()
    {
        m_backend.clearFaults();
        deleteAllLists();
        m_backend.clearRequests();
        m_app->resize(1000, 800);
    }
    void cleanupTestCase() { m_app.reset(); }

    // No lists: the empty view, whose action opens the empty form with the "list" icon; a name of
    // spaces is refused and sends nothing; a created list shows as a card.
    void creatingTheFirstList()
    {
        QVERIFY(showLists());
        QVERIFY(waitUntil([&] { return status() == QLatin1String("empty"); }));
        QVERIFY(shownItem(QStringLiteral("listsEmpty")));
        m_app->screenshot(QStringLiteral("lists-empty-1000"));
        QVERIFY(m_app->clickItem(velto::test::childNamed(m_app->find(QStringLiteral("listsEmpty")), QStringLiteral("emptyAction"))));
        QVERIFY(waitUntil([&] { return formOpen(); }));
        QCOMPARE(m_app->textOf(QStringLiteral("listFormTitle")), QStringLiteral("Create list"));
        QCOMPARE(m_app->textOf(QStringLiteral("listFormSubmit")), QStringLiteral("Create"));
        QCOMPARE(selectedIcons(), QStringList{"list"});
        QCOMPARE(formController()->property("iconKeys").toStringList().size(), 20);

        QVERIFY(m_app->replaceText(QStringLiteral("listFormName"), QStringLiteral("   ")));
        QVERIFY(m_app->click(QStringLiteral("listFormSubmit")));
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("listFormError")) == QLatin1String("Name is required"); }));
        QVERIFY(sent("POST", "/lists/").empty());
        m_app->screenshot(QStringLiteral("lists-form-name-required"));

        QVERIFY(m_app->replaceText(QStringLiteral("listFormName"), QStringLiteral("  Weekend ")));
        QVERIFY(m_app->replaceText(QStringLiteral("listFormDescription"), QStringLiteral("Films for Sunday")));
        QVERIFY(m_app->click(QStringLiteral("listIcon_movie")));
        QCOMPARE(selectedIcons(), QStringList{"movie"});
        QVERIFY(m_app->click(QStringLiteral("listFormSubmit")));
        QVERIFY(waitUntil([&] { return !formOpen(); }));
        const auto posts = sent("POST", "/lists/");
        QCOMPARE(posts.size(), size_t(1));
        QCOMPARE(posts.front().json(), (QJsonObject{{"name", "Weekend"}, {"description", "Films for Sunday"}, {"icon", "movie"}}));
        QVERIFY(waitUntil([&] { return status() == QLatin1String("data"); }));
        const QString id = m_backend.call("GET", profilePath("/lists/"), m_access).toObject().value("lists").toArray().at(0).toObject().value("id").toString();
        QVERIFY(m_app->waitForItem(QStringLiteral("listGridCard_") + id));
        QCOMPARE(velto::test::childNamed(card(id), QStringLiteral("listCardName"))->property("text").toString(), QStringLiteral("Weekend"));
        QCOMPARE(velto::test::childNamed(card(id), QStringLiteral("listCardIcon"))->property("text").toString(), QStringLiteral("movie"));
        QCOMPARE(velto::test::childNamed(card(id), QStringLiteral("listCardCount"))->property("text").toString(), QStringLiteral("0 items"));
    }

    // 2 columns below 840, 3 from there, 4 in the television layout; an unknown icon key shows
    // the list glyph; a preview that cannot load leaves the placeholder with the list's glyph.
    void theGridAndItsCards()
    {
        const QString films = makeList({{"name", "Films"}, {"icon", "movie"}});
        addItem(films, "m1");
        addItem(films, "m2");
        const QString odd = makeList({{"name", "Odd"}, {"icon", "zzz"}});
        for (int i = 0; i < 4; ++i)
            makeList({{"name", QStringLiteral("More %1").arg(i)}, {"icon", "star"}});
        QVERIFY(showLists());
        QVERIFY(waitUntil([&] { return status() == QLatin1String("data") && card(films); }));
        QCOMPARE(velto::test::childNamed(card(films), QStringLiteral("listCardCount"))->property("text").toString(), QStringLiteral("2 items"));
        QCOMPARE(velto::test::childNamed(card(odd), QStringLiteral("listCardIcon"))->property("text").toString(), QStringLiteral("list"));
        // The preview's address does not answer: the placeholder shows the film glyph.
        QVERIFY(waitUntil([&] {
            QQuickItem* preview = velto::test::childNamed(card(films), QStringLiteral("listPlaceholderIcon"));
            return preview && preview->property("text").toString() == QLatin1String("movie");
        }));
        // Pulling the grid down loads the lists again, the cards staying meanwhile.
        m_backend.clearRequests();
        QQuickItem* grid = m_app->find(QStringLiteral("listsGrid"));
        const QPoint top = grid->mapToScene(QPointF(grid->width() / 2, 40)).toPoint();
        QTest::mousePress(m_app->window(), Qt::LeftButton, {}, top);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_app->window(), top + QPoint(0, step * 20), 16);
        QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, top + QPoint(0, 200), 16);
        QVERIFY(waitUntil([&] { return !sent("GET", "/lists/").empty(); }));
        QVERIFY(card(films));
        QVERIFY(waitUntil([&] { return !grid->property("moving").toBool(); }));
        const auto columns = [&] { return page()->property("columns").toInt(); };
        for (const auto& [width, expected] : {std::pair{420, 2}, std::pair{800, 2}, std::pair{1000, 3}, std::pair{1199, 3}, std::pair{1920, 4}}) {
            m_app->resize(width, width >= 1200 ? 1080 : 800);
            QVERIFY(waitUntil([&] { return columns() == expected; }));
            // The second card sits beside the first, the card after the last column below it.
            QQuickItem* first = card(films);
            QQuickItem* second = card(odd);
            QVERIFY(waitUntil([&] { return qAbs(first->mapToScene({0, 0}).y() - second->mapToScene({0, 0}).y()) < 1; }));
            // Width is 0.75 of the height.
            QVERIFY(qAbs(first->width() / first->height() - 0.75) < 0.02);
            // The name and the count lie under the picture's place, not over it.
            QQuickItem* picture = velto::test::childNamed(first, QStringLiteral("listPlaceholder"));
            QVERIFY(picture);
            const qreal pictureBottom = picture->mapToScene({0, picture->height()}).y();
            for (const QString& name : {QStringLiteral("listCardName"), QStringLiteral("listCardCount")})
                QVERIFY2(velto::test::childNamed(first, name)->mapToScene({}).y() >= pictureBottom - 0.5, qPrintable(name));
            if (width == 420 || width == 1000 || width == 1920)
                m_app->screenshot(QStringLiteral("lists-grid-%1").arg(width));
        }
    }

    // A long press opens the actions; Edit opens the form with the list's values; emptying the
    // description sends no "description" key; an unknown icon selects no choice until one is tapped.
    void editingAList()
    {
        const QString odd = makeList({{"name", "Odd"}, {"description", "Something"}, {"icon", "zzz"}});
        QVERIFY(showLists());
        m_visited.clear();
        QVERIFY(waitUntil([&] { return card(odd); }));
        QQuickItem* c = card(odd);
        const QPoint at = c->mapToScene(QPointF(c->width() / 2, c->height() / 2)).toPoint();
        QTest::mousePress(m_app->window(), Qt::LeftButton, {}, at);
        QVERIFY(waitUntil([&] { return actionsOpen(); }));
        // The event times tell a tap from a hold: the release comes after the threshold.
        QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, at, 1000);
        QVERIFY(waitUntil([&] { return actionsOpen(); }));
        // The long press opened no list page.
        QCOMPARE(router()->path(), QStringLiteral("/lists"));
        m_app->screenshot(QStringLiteral("lists-actions-1000"));
        QVERIFY(m_app->click(QStringLiteral("listActionEdit")));
        QVERIFY(waitUntil([&] { return formOpen(); }));
        QCOMPARE(m_app->textOf(QStringLiteral("listFormTitle")), QStringLiteral("Edit list"));
        QCOMPARE(m_app->textOf(QStringLiteral("listFormSubmit")), QStringLiteral("Save"));
        QCOMPARE(m_app->find(QStringLiteral("listFormName"))->property("text").toString(), QStringLiteral("Odd"));
        QCOMPARE(m_app->find(QStringLiteral("listFormDescription"))->property("text").toString(), QStringLiteral("Something"));
        QCOMPARE(selectedIcons(), QStringList());

        // A failed save stays open with the error's text and the values typed.
        m_backend.addFault({{"method", "PUT"}, {"path", profilePath("/lists/" + odd)}, {"status", 500}, {"body", QJsonObject{{"error", "Lists are resting"}}}, {"times", 1}});
        QVERIFY(m_app->replaceText(QStringLiteral("listFormName"), QStringLiteral("Evens")));
        QVERIFY(m_app->replaceText(QStringLiteral("listFormDescription"), QStringLiteral("  ")));
        QVERIFY(m_app->click(QStringLiteral("listFormSubmit")));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("listFormError")) && !m_app->textOf(QStringLiteral("listFormError")).isEmpty(); }));
        QVERIFY(formOpen());
        QCOMPARE(m_app->find(QStringLiteral("listFormName"))->property("text").toString(), QStringLiteral("Evens"));
        m_app->screenshot(QStringLiteral("lists-form-failed"));

        QVERIFY(m_app->click(QStringLiteral("listIcon_kids")));
        QCOMPARE(selectedIcons(), QStringList{"kids"});
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("listFormSubmit")));
        QVERIFY(waitUntil([&] { return !formOpen(); }));
        const auto puts = sent("PUT", "/lists/" + odd);
        QCOMPARE(puts.size(), size_t(1));
        QCOMPARE(puts.front().json(), (QJsonObject{{"name", "Evens"}, {"icon", "kids"}}));
        QVERIFY(waitUntil([&] {
            QQuickItem* name = velto::test::childNamed(card(odd), QStringLiteral("listCardName"));
            return name && name->property("text").toString() == QLatin1String("Evens");
        }));
        // The clicks on the form, over the card, opened no list.
        QCOMPARE(m_visited.count(QStringLiteral("/lists/") + odd), 0);
    }

    // The Context Menu key (every layout) and Select held (television layout) open the actions;
    // Delete asks first: Cancel and Escape delete nothing, a failure is told, Delete removes it.
    void deletingAList()
    {
        const QString keep = makeList({{"name", "Keep"}});
        const QString gone = makeList({{"name", "Gone"}});
        QVERIFY(showLists());
        QVERIFY(waitUntil([&] { return card(gone); }));
        card(gone)->forceActiveFocus();
        QVERIFY(waitUntil([&] { return card(gone)->property("isFocused").toBool(); }));
        m_app->key(Qt::Key_Menu);
        QVERIFY(waitUntil([&] { return actionsOpen(); }));
        QCOMPARE(router()->path(), QStringLiteral("/lists"));
        QVERIFY(m_app->click(QStringLiteral("listActionDelete")));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("listDeleteDialogConfirm")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("listDeleteDialogTitle")), QStringLiteral("Delete List"));
        QCOMPARE(m_app->textOf(QStringLiteral("listDeleteDialogMessage")), QStringLiteral("Delete \"Gone\"? This cannot be undone."));
        m_app->screenshot(QStringLiteral("lists-delete-confirm-1000"));
        QVERIFY(m_app->click(QStringLiteral("listDeleteDialogCancel")));
        QVERIFY(waitUntil([&] { return !shownItem(QStringLiteral("listDeleteDialogConfirm")); }));

        // The television layout: Select held opens the actions, a short Select the list.
        m_app->resize(1920, 1080);
        QVERIFY(waitUntil([&] { return page()->property("columns").toInt() == 4; }));
        card(gone)->setProperty("holdInterval", 150);
        card(gone)->forceActiveFocus();
        QTest::keyPress(m_app->window(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return actionsOpen(); }));
        QTest::keyRelease(m_app->window(), Qt::Key_Return);
        // The release has been handled and what it queued has run: no page opened on it.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QCOMPARE(router()->path(), QStringLiteral("/lists"));
        QVERIFY(!m_app->find(QStringLiteral("routerStack"))->property("busy").toBool());
        m_app->screenshot(QStringLiteral("lists-actions-1920"));
        // The remote: Edit first, Down to Delete, Select.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("listActionEdit"))->hasActiveFocus(); }));
        m_app->key(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("listActionDelete"))->hasActiveFocus(); }));
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("listDeleteDialogConfirm")); }));
        // Cancel first; Right reaches Delete.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("listDeleteDialogCancel"))->hasActiveFocus(); }));
        m_app->key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("listDeleteDialogConfirm"))->hasActiveFocus(); }));
        m_app->key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !shownItem(QStringLiteral("listDeleteDialogConfirm")); }));
        // A marker sent after the closing is answered after any deletion it had begun.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(sent("DELETE", "/lists/" + gone).empty());

        m_backend.addFault({{"method", "DELETE"}, {"path", profilePath("/lists/" + gone)}, {"status", 500}, {"body", QJsonObject{{"error", "Not now"}}}, {"times", 1}});
        m_app->resize(1000, 800);
        card(gone)->forceActiveFocus();
        m_app->key(Qt::Key_Menu);
        QVERIFY(waitUntil([&] { return actionsOpen(); }));
        QVERIFY(m_app->click(QStringLiteral("listActionDelete")));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("listDeleteDialogConfirm")); }));
        QVERIFY(m_app->click(QStringLiteral("listDeleteDialogConfirm")));
        QVERIFY(waitUntil([&] { return snackText().startsWith(QLatin1String("Failed to delete: ")) && snackText().size() > 18; }));
        QVERIFY(card(gone));

        card(gone)->forceActiveFocus();
        m_app->key(Qt::Key_Menu);
        QVERIFY(waitUntil([&] { return actionsOpen(); }));
        QVERIFY(m_app->click(QStringLiteral("listActionDelete")));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("listDeleteDialogConfirm")); }));
        QVERIFY(m_app->click(QStringLiteral("listDeleteDialogConfirm")));
        QVERIFY(waitUntil([&] { return !card(gone); }));
        QVERIFY(card(keep));
        QCOMPARE(sent("DELETE", "/lists/" + gone).size(), size_t(2));
    }

    void aFailedLoadAndItsRetry()
    {
        makeList({{"name", "Later"}});
        // A 400: the response cache serves a stored reply only for a missing answer or a 5xx.
        m_backend.addFault({{"method", "GET"}, {"path", profilePath("/lists/")}, {"status", 400}, {"times", 1}});
        QVERIFY(showLists());
        QVERIFY(waitUntil([&] { return status() == QLatin1String("error"); }));
        QVERIFY(shownItem(QStringLiteral("listsError")));
        m_app->screenshot(QStringLiteral("lists-error-1000"));
        QVERIFY(m_app->click(QStringLiteral("listsRetry")));
        QVERIFY(waitUntil([&] { return status() == QLatin1String("data"); }));
    }

    // A card opens its list titled with its name; the live entries zap among themselves; an empty
    // list and a list page without a title.
    void theListPage()
    {
        const QString mixed = makeList({{"name", "Mixed"}});
        for (const char* id : {"n1", "m1", "n3", "m2"})
            addItem(mixed, QString::fromLatin1(id));
        const QString empty = makeList({{"name", "Nothing"}});
        QVERIFY(showLists());
        QVERIFY(waitUntil([&] { return card(mixed); }));
        QVERIFY(m_app->clickItem(card(mixed)));
        QVERIFY(waitUntil([&] { return router()->path() == QStringLiteral("/lists/") + mixed; }));
        QVERIFY(m_app->waitForItem(QStringLiteral("customListGrid")));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("customListPage"))->property("controller").value<QObject*>()->property("count").toInt() == 4; }));
        QCOMPARE(m_app->find(QStringLiteral("customListPage"))->property("title").toString(), QStringLiteral("Mixed"));
        m_app->screenshot(QStringLiteral("list-page-1000"));
        for (const int width : {420, 1920}) {
            m_app->resize(width, width >= 1200 ? 1080 : 800);
            m_app->screenshot(QStringLiteral("list-page-%1").arg(width));
        }
        m_app->resize(1000, 800);

        QObject* controller = m_app->find(QStringLiteral("customListPage"))->property("controller").value<QObject*>();
        QMetaObject::invokeMethod(controller, "open", Q_ARG(int, 2));
        QVERIFY(waitUntil([&] { return router()->path() == QLatin1String("/live-tv"); }));
        const LiveTvState state = m_app->container().read(liveTvStateProvider);
        QStringList ids;
        for (const Channel& c : state.channels())
            ids << c.id();
        QCOMPARE(ids, (QStringList{"n1", "n3"}));
        QCOMPARE(state.currentIndex(), 1);
        router()->go(QStringLiteral("/lists/") + mixed);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("customListPage")) != nullptr; }));
        controller = m_app->find(QStringLiteral("customListPage"))->property("controller").value<QObject*>();
        QVERIFY(waitUntil([&] { return controller->property("count").toInt() == 4; }));
        QMetaObject::invokeMethod(controller, "open", Q_ARG(int, 1));
        QVERIFY(waitUntil([&] { return router()->path() == QLatin1String("/channel/m1"); }));
        // Without a route argument the page is titled "List".
        router()->go(QStringLiteral("/lists/") + empty);
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("customListEmpty")); }));
        QCOMPARE(m_app->find(QStringLiteral("customListPage"))->property("title").toString(), QStringLiteral("List"));
        m_app->screenshot(QStringLiteral("list-page-empty-1000"));
    }
};

VELTO_TEST_MAIN(TestCustomLists)
#include "tst_custom_lists.moc"
