// The quick-actions card of a title in the application window against the stand-in backend: what
// a movie, a series and a live channel show and offer; the watched mark and the history removal
// with their snack bars and re-reads; the favourite toggle, a second press while it runs, a
// double-click and a failing one; the card in place before a slow history read answers, and
// opaque over the page; the lists panel that creates, adds and removes; "Replay" handing the channel back;
// a 300-episode series whose progress arrives whole; the grid's columns by width. Screenshots at
// 420, 1000 and 1920 wide.
#include "features/library/ContentQuickActionsController.h"
#include "features/library/WatchHistoryProvider.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "records/Channel.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/snackbar/ScaffoldMessenger.h"
#include "ui/widgets/SheetLauncher.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace velto;
using velto::test::AppHarness;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::waitUntil;

namespace {

QJsonObject item(const QString& id, const QString& name, const QJsonObject& extra = {})
{
    QJsonObject json{{"id", id}, {"name", name}, {"stream_url", "http://127.0.0.1:9/" + id + ".mkv"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json[it.key()] = it.value();
    return json;
}

QJsonObject episode(const QString& id, int season, int number)
{
    return item(id, QStringLiteral("Episode %1x%2").arg(season).arg(number), {{"type", "series"}, {"season_number", season}, {"episode_number", number}});
}

// The 300 episode ids of the long series: long enough that one batch address would pass the
// servers' limit several times over.
QString longEpisodeId(int n)
{
    return QStringLiteral("long-running-series-episode-%1").arg(n, 4, 10, QLatin1Char('0'));
}

}  // namespace

class TestViewQuickActions : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    std::unique_ptr<AppHarness> m_app;
    QString m_access;
    QString m_profile;
    QVariant m_result;
    bool m_closed = false;

    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1").arg(m_profile) + rest; }
    Router& router() { return *m_app->container().read(routerProvider); }
    int count(const QString& method, const QString& pathEnd)
    {
        int n = 0;
        for (const auto& r : m_backend.requests())
            if (r.method == method && r.path.endsWith(pathEnd))
                ++n;
        return n;
    }
    static QStringList snackTexts(const QSignalSpy& spy)
    {
        QStringList out;
        for (const auto& args : spy)
            out << args.at(1).toString();
        return out;
    }
    void history(const QString& id, int progress, int duration)
    {
        QCOMPARE(m_backend.send("POST", profilePath("/history/" + id), m_access, {{"progress_seconds", progress}, {"duration_seconds", duration}})
                     .status,
                 200);
    }
    Channel channel(const QString& id)
    {
        return Channel::fromJson(m_backend.call("GET", profilePath("/channels/" + id), m_access).toObject().value("channel").toObject());
    }
    void showAt(int width, int height)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return m_app->window()->width() == width; }));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
    }
    // Opens the card of a title over the home page and waits until it is in place.
    void open(const QString& id)
    {
        m_result = {};
        m_closed = false;
        QQuickItem* context = m_app->find(QStringLiteral("routerStack"));
        QVERIFY(context);
        QVERIFY(openSheet(context, QStringLiteral("features/library/ContentQuickActionsSheet.qml"),
                          {{QStringLiteral("channel"), QVariant::fromValue(channel(id))}}, [this](const QVariant& result) {
                              m_result = result;
                              m_closed = true;
                          }));
        QVERIFY(waitUntil([&] {
            QQuickItem* content = m_app->find(QStringLiteral("quickActionsSheetContent"));
            return content && content->property("inPlace").toBool();
        }));
        QVERIFY(waitUntil([&] { return actions() && !actions()->favoriteLoading() && !actions()->progressLoading(); }));
    }
    void close()
    {
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return m_closed && !m_app->find(QStringLiteral("quickActionsSheetContent")); }));
    }
    // The open card's controller (a closed card deletes itself with its controller).
    ContentQuickActionsController* actions()
    {
        const auto all = m_app->window()->contentItem()->findChildren<ContentQuickActionsController*>();
        return all.isEmpty() ? nullptr : all.last();
    }
    bool shown(const QString& name)
    {
        QQuickItem* item = m_app->find(name);
        return item && item->isVisible();
    }
    // The buttons of the grid, in reading order.
    QStringList buttons()
    {
        QStringList out;
        for (const char* name : {"Favorite", "Replay", "Watched", "Lists", "RemoveHistory"})
            if (shown(QStringLiteral("quickActions") + QLatin1String(name)))
                out << QLatin1String(name);
        return out;
    }
    QString pillText(const QString& name)
    {
        QQuickItem* pillItem = m_app->find(name);
        if (!pillItem || !pillItem->isVisible())
            return {};
        for (QQuickItem* child : pillItem->findChildren<QQuickItem*>())
            if (child->property("textStyle").isValid() && !child->property("text").toString().isEmpty())
                return child->property("text").toString();
        return {};
    }
    QString subtitleOf(const QString& button) { return m_app->textOf(QStringLiteral("quickActions") + button + QStringLiteral("Subtitle")); }
    QString titleOf(const QString& button) { return m_app->textOf(QStringLiteral("quickActions") + button + QStringLiteral("Title")); }
    bool press(const QString& button) { return m_app->click(QStringLiteral("quickActions") + button); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        m_backend.setImagesUrl(m_images.url());
        const auto tokens = m_backend.registerUser(QStringLiteral("quick@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_profile = m_backend.createProfile(m_access, QStringLiteral("Main"));
        const QString source = m_backend.call("POST", profilePath("/sources"), m_access, {{"name", "Den"}, {"url", "http://127.0.0.1:9/den.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QVERIFY(!source.isEmpty());
        m_backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});
        QJsonObject longSeasons;
        QJsonArray longEpisodes;
        for (int n = 1; n <= 300; ++n)
            longEpisodes.append(episode(longEpisodeId(n), 1, n));
        longSeasons["1"] = longEpisodes;
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories",
             QJsonArray{QJsonObject{{"id", "films"},
                                    {"type", "movie"},
                                    {"name", "Films"},
                                    {"items", QJsonArray{item("film-a", "Harbour Light", {{"plot", "A lighthouse keeper waits for a ship."}}),
                                                         item("film-b", "Quiet Field"), item("film-c", "Done Deal"), item("film-d", "Open Sea"), item("film-e", "Low Tide"),
                                                         item("film-f", "Far Shore"), item("film-g", "Grey Bay"),
                                                         item("coming_soon_x", "Next Summer")}}},
                        QJsonObject{{"id", "tv"},
                                    {"type", "live"},
                                    {"name", "TV"},
                                    {"items", QJsonArray{item("live-arch", "Archive TV", {{"tv_archive", true}, {"tv_archive_duration", 7}}),
                                                         item("live-plain", "News 24")}}},
                        QJsonObject{{"id", "shows"},
                                    {"type", "series"},
                                    {"name", "Shows"},
                                    {"items", QJsonArray{item("show", "Tidewater",
                                                              {{"episodes", QJsonObject{{"1", QJsonArray{episode("s1", 1, 1), episode("s2", 1, 2)}}}}}),
                                                         item("long-show", "Long Road", {{"episodes", longSeasons}})}}}}}});
        history(QStringLiteral("film-a"), 2160, 7200);  // 30 %
        history(QStringLiteral("film-g"), 2160, 7200);
        history(QStringLiteral("film-b"), 5, 7200);
        history(QStringLiteral("film-c"), 7200, 7200);
        history(QStringLiteral("s1"), 2700, 2700);
        history(QStringLiteral("s2"), 2600, 2700);
        for (int n = 1; n <= 300; ++n)
            history(longEpisodeId(n), 2500, 2700);

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        showAt(1000, 900);
    }
    void init()
    {
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    // A failed case leaves no card open for the next.
    void cleanup()
    {
        for (int i = 0; i < 3 && m_app->find(QStringLiteral("quickActionsSheetContent")); ++i) {
            QTest::keyClick(m_app->window(), Qt::Key_Escape);
            waitUntil([&] { return !m_app->find(QStringLiteral("quickActionsSheetContent")); }, 1000);
        }
    }

    // What each kind of title shows: the buttons in reading order, the watched pill and the
    // progress panel.
    void whatATitleShows_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("watchedPill");
        QTest::addColumn<bool>("progressPanel");
        QTest::newRow("movie at 30 %") << "film-a" << QStringList{"Favorite", "Watched", "Lists", "RemoveHistory"} << "Movies" << "30% watched" << true;
        // 5 s of two hours: a percentage of 0 and the panel, but no history to remove.
        QTest::newRow("movie at 5 s") << "film-b" << QStringList{"Favorite", "Watched", "Lists"} << "Movies" << "0% watched" << true;
        QTest::newRow("completed movie") << "film-c" << QStringList{"Favorite", "Watched", "Lists", "RemoveHistory"} << "Movies" << "Watched" << false;
        QTest::newRow("movie without history") << "film-d" << QStringList{"Favorite", "Watched", "Lists"} << "Movies" << "" << false;
        QTest::newRow("announced title") << "coming_soon_x" << QStringList{"Favorite", "Lists"} << "Movies" << "" << false;
        // Every episode at 90 % or more: watched from its episodes, with history to remove.
        QTest::newRow("watched series") << "show" << QStringList{"Favorite", "Lists", "RemoveHistory"} << "Series" << "Watched" << false;
        QTest::newRow("live with archive") << "live-arch" << QStringList{"Favorite", "Replay", "Lists"} << "Live" << "" << false;
        QTest::newRow("live without archive") << "live-plain" << QStringList{"Favorite", "Lists"} << "Live" << "" << false;
    }
    void whatATitleShows()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, buttons);
        QFETCH(QString, kind);
        QFETCH(QString, watchedPill);
        QFETCH(bool, progressPanel);
        open(id);
        if (id == QLatin1String("show"))
            QVERIFY(waitUntil([&] { return actions()->watched(); }));
        QCOMPARE(this->buttons(), buttons);
        QCOMPARE(pillText(QStringLiteral("pillKind")), kind);
        QCOMPARE(pillText(QStringLiteral("pillWatched")), watchedPill);
        QCOMPARE(shown(QStringLiteral("quickActionsProgress")), progressPanel);
        if (progressPanel)
            QCOMPARE(m_app->textOf(QStringLiteral("quickActionsProgressText")), watchedPill);
        if (buttons.contains(QLatin1String("Watched")))
            QCOMPARE(titleOf(QStringLiteral("Watched")), watchedPill == QLatin1String("Watched") ? QStringLiteral("Mark as unwatched")
                                                                                                   : QStringLiteral("Mark as watched"));
        if (buttons.contains(QLatin1String("Replay")))
            QCOMPARE(subtitleOf(QStringLiteral("Replay")), QStringLiteral("7 days of replay"));
        QVERIFY(shown(QStringLiteral("quickActionsFavorite")) && m_app->find(QStringLiteral("quickActionsFavorite"))->hasActiveFocus());
        close();
        QVERIFY(!m_result.isValid() || m_result.isNull());
    }

    // "Replay" closes the card with the channel; the close button, Escape and a tap outside hand
    // back nothing.
    void replayHandsTheChannelBack()
    {
        open(QStringLiteral("live-arch"));
        QVERIFY(press(QStringLiteral("Replay")));
        QVERIFY(waitUntil([&] { return m_closed; }));
        QVERIFY(m_result.canConvert<Channel>());
        QCOMPARE(m_result.value<Channel>().id(), QStringLiteral("live-arch"));

        open(QStringLiteral("live-arch"));
        QVERIFY(m_app->click(QStringLiteral("quickActionsClose")));
        QVERIFY(waitUntil([&] { return m_closed; }));
        QVERIFY(!m_result.canConvert<Channel>());

        open(QStringLiteral("live-arch"));
        QTest::mouseClick(m_app->window(), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(waitUntil([&] { return m_closed; }));
        QVERIFY(!m_result.canConvert<Channel>());
        // The details lead to the title's page.
        open(QStringLiteral("film-a"));
        QVERIFY(m_app->click(QStringLiteral("quickActionsProgress")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/film-a")));
        QVERIFY(waitUntil([&] { return m_closed; }));
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
    }

    // Marked watched and back, then removed from the history: each with its snack bar and the
    // re-read of the title's progress, which updates the card while it stays open.
    void watchedAndHistory()
    {
        history(QStringLiteral("film-e"), 2160, 7200);
        open(QStringLiteral("film-e"));
        // The history the card knew was read before this one was written: the title's own read
        // brings it.
        QVERIFY(waitUntil([&] { return pillText(QStringLiteral("pillWatched")) == QLatin1String("30% watched"); }));
        QSignalSpy snacks(&ScaffoldMessenger::key(), &ScaffoldMessenger::snackBarRequested);
        m_backend.clearRequests();
        QVERIFY(press(QStringLiteral("Watched")));
        QVERIFY(waitUntil([&] { return actions()->watched(); }));
        QCOMPARE(count("POST", "/history/film-e/mark-watched"), 1);
        QVERIFY(waitUntil([&] { return count("GET", "/history/film-e") >= 1; }));  // the progress read again
        QVERIFY(waitUntil([&] { return snackTexts(snacks).contains(QStringLiteral("Marked as watched")); }));
        QCOMPARE(snacks.last().at(2).toInt(), 2000);
        QCOMPARE(pillText(QStringLiteral("pillWatched")), QStringLiteral("Watched"));
        QCOMPARE(titleOf(QStringLiteral("Watched")), QStringLiteral("Mark as unwatched"));
        QVERIFY(!shown(QStringLiteral("quickActionsProgress")));

        QVERIFY(press(QStringLiteral("Watched")));
        QVERIFY(waitUntil([&] { return snackTexts(snacks).contains(QStringLiteral("Marked as unwatched")); }));
        QVERIFY(waitUntil([&] { return !actions()->watched(); }));

        history(QStringLiteral("film-e"), 2160, 7200);
        QVERIFY(press(QStringLiteral("Watched")));
        QVERIFY(waitUntil([&] { return actions()->watched(); }));
        m_backend.clearRequests();
        QVERIFY(press(QStringLiteral("RemoveHistory")));
        QVERIFY(waitUntil([&] { return snackTexts(snacks).contains(QStringLiteral("Removed from history")); }));
        QCOMPARE(count("DELETE", "/history/film-e"), 1);
        QVERIFY(waitUntil([&] { return !shown(QStringLiteral("quickActionsRemoveHistory")); }));
        QCOMPARE(pillText(QStringLiteral("pillWatched")), QString());
        // History and continue-watching are read again (the home page's rows listen to them).
        QVERIFY(waitUntil([&] { return count("GET", profilePath("/history")) >= 1; }));

        // Failures: the snack bar says which way it went, and the card keeps what it showed.
        m_backend.addFault(QJsonObject{{"method", "POST"}, {"path", profilePath("/history/film-e/mark-watched")}, {"status", 500}});
        QVERIFY(press(QStringLiteral("Watched")));
        QVERIFY(waitUntil([&] { return snackTexts(snacks).contains(QStringLiteral("Failed to mark as watched")); }));
        QCOMPARE(snacks.last().at(2).toInt(), 4000);
        QVERIFY(!actions()->watched());
        m_backend.clearFaults();
        QVERIFY(press(QStringLiteral("Watched")));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("quickActionsRemoveHistory")); }));
        m_backend.addFault(QJsonObject{{"method", "DELETE"}, {"path", profilePath("/history/film-e")}, {"status", 500}});
        QVERIFY(press(QStringLiteral("RemoveHistory")));
        QVERIFY(waitUntil([&] { return snackTexts(snacks).contains(QStringLiteral("Failed to remove from history")); }));
        QVERIFY(shown(QStringLiteral("quickActionsRemoveHistory")));
        close();
    }

    // The favourite: the set's answer sets the mark; a second press while the first runs sends
    // nothing; a failure says so.
    void favorite()
    {
        open(QStringLiteral("film-b"));
        QVERIFY(!actions()->favorite());
        m_backend.addFault(QJsonObject{{"method", "POST"}, {"path", profilePath("/favorites/film-b")}, {"delay_ms", 400}, {"times", 1}});
        QVERIFY(press(QStringLiteral("Favorite")));
        QVERIFY(waitUntil([&] { return actions()->favoriteBusy(); }));
        QVERIFY(press(QStringLiteral("Favorite")));
        QVERIFY(waitUntil([&] { return actions()->favorite() && !actions()->favoriteBusy(); }));
        QCOMPARE(count("POST", "/favorites/film-b"), 1);
        QCOMPARE(pillText(QStringLiteral("pillFavorite")), QStringLiteral("Favorites"));
        QCOMPARE(titleOf(QStringLiteral("Favorite")), QStringLiteral("Remove from favorites"));

        // A fast double-click is one press, even when the backend answered before its second
        // click: one request, and the mark turned once.
        QQuickItem* button = m_app->find(QStringLiteral("quickActionsFavorite"));
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        // The events of a double-click as the window gets them: press, release, press, the
        // double-click, release.
        const auto mouse = [&](QEvent::Type type) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, QPointF(centre), QPointF(centre), m_app->window()->mapToGlobal(QPointF(centre)), Qt::LeftButton, held, {});
            QCoreApplication::sendEvent(m_app->window(), &event);
        };
        m_backend.clearRequests();
        mouse(QEvent::MouseButtonPress);
        mouse(QEvent::MouseButtonRelease);
        QVERIFY(waitUntil([&] { return count("POST", "/favorites/film-b") == 1 && !actions()->favorite() && !actions()->favoriteBusy(); }));
        mouse(QEvent::MouseButtonPress);
        mouse(QEvent::MouseButtonDblClick);
        mouse(QEvent::MouseButtonRelease);
        // A marker sent after the presses is answered after any toggle they had begun.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(count("POST", "/favorites/film-b"), 1);
        QVERIFY(!actions()->favorite());
        QVERIFY(!actions()->favoriteBusy());
        // Select pressed twice while the first toggle runs: the second does nothing.
        m_backend.clearRequests();
        m_backend.addFault(QJsonObject{{"method", "POST"}, {"path", profilePath("/favorites/film-b")}, {"delay_ms", 400}, {"times", 1}});
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_app->window(), Qt::Key_Return);
        QVERIFY(actions()->favoriteBusy());
        QTest::keyClick(m_app->window(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return actions()->favorite() && !actions()->favoriteBusy(); }));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(count("POST", "/favorites/film-b"), 1);

        QSignalSpy snacks(&ScaffoldMessenger::key(), &ScaffoldMessenger::snackBarRequested);
        m_backend.addFault(QJsonObject{{"method", "POST"}, {"path", profilePath("/favorites/film-b")}, {"status", 500}});
        QVERIFY(press(QStringLiteral("Favorite")));
        QVERIFY(waitUntil([&] {
            const QStringList texts = snackTexts(snacks);
            return !texts.isEmpty() && texts.last().startsWith(QStringLiteral("Failed: "));
        }));
        QVERIFY(actions()->favorite());
        QVERIFY(!actions()->favoriteBusy());
        close();
    }

    // The lists panel: none yet, a name of spaces that sends nothing, a list created with the
    // title in it, and the title taken out of it and put back.
    void lists()
    {
        open(QStringLiteral("film-a"));
        QCOMPARE(subtitleOf(QStringLiteral("Lists")), QStringLiteral("Add to list"));
        QVERIFY(!shown(QStringLiteral("quickActionsListsPanel")));
        QVERIFY(press(QStringLiteral("Lists")));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("quickActionsNoLists")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("quickActionsNoLists")), QStringLiteral("No lists yet. Create one below."));
        // The button it points to lies below it.
        QQuickItem* noLists = m_app->find(QStringLiteral("quickActionsNoLists"));
        QQuickItem* create = m_app->find(QStringLiteral("quickActionsCreateList"));
        QVERIFY(waitUntil([&] { return noLists->mapToScene({0, noLists->height()}).y() <= create->mapToScene({}).y(); }));
        m_app->screenshot(QStringLiteral("quick-actions-no-lists-1000"));

        QVERIFY(m_app->click(QStringLiteral("quickActionsCreateList")));
        QVERIFY(m_app->waitForItem(QStringLiteral("quickCreateListDialogName")));
        QVERIFY(m_app->replaceText(QStringLiteral("quickCreateListDialogName"), QStringLiteral("   ")));
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("quickCreateListDialogConfirm")));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(shown(QStringLiteral("quickCreateListDialog")) || m_app->find(QStringLiteral("quickCreateListDialogName")));
        QCOMPARE(count("POST", "/lists/"), 0);

        QVERIFY(m_app->replaceText(QStringLiteral("quickCreateListDialogName"), QStringLiteral("  Weekend ")));
        QVERIFY(m_app->click(QStringLiteral("quickCreateListDialogConfirm")));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("quickActionsListChips")) && shown(QStringLiteral("quickActionsListChips")); }));
        const QJsonArray made = m_backend.call("GET", profilePath("/lists/"), m_access).toObject().value("lists").toArray();
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().toObject().value("name").toString(), QStringLiteral("Weekend"));
        const QString listId = made.first().toObject().value("id").toString();
        const QString chip = QStringLiteral("listChip_") + listId;
        QVERIFY(waitUntil([&] { return m_app->find(chip) && m_app->find(chip)->property("checked").toBool(); }));
        QCOMPARE(m_app->find(chip)->property("text").toString(), QStringLiteral("Weekend · 1 items"));
        QCOMPARE(subtitleOf(QStringLiteral("Lists")), QStringLiteral("1 items"));

        m_backend.clearRequests();
        QVERIFY(m_app->click(chip));
        QVERIFY(waitUntil([&] { return m_app->find(chip) && !m_app->find(chip)->property("checked").toBool(); }));
        QCOMPARE(count("DELETE", "/lists/" + listId + "/items/film-a"), 1);
        QCOMPARE(subtitleOf(QStringLiteral("Lists")), QStringLiteral("Add to list"));
        // Each change re-reads the lists and the title's lists.
        QVERIFY(count("GET", profilePath("/lists/")) >= 1);
        QVERIFY(count("GET", "/lists/channel/film-a") >= 1);
        QVERIFY(m_app->click(chip));
        QVERIFY(waitUntil([&] { return m_app->find(chip) && m_app->find(chip)->property("checked").toBool(); }));
        m_app->screenshot(QStringLiteral("quick-actions-lists-1000"));
        close();
    }

    // A title without history: the card is in place at once, and the profile's history already
    // tells that there is no progress, so the Watched button is usable while the title's own
    // read (slow, then 404) is still out; its answer leaves the card as it was.
    void opensBeforeTheHistoryAnswers()
    {
        // A title opened for the first time: no progress of it is known yet.
        m_backend.addFault(QJsonObject{{"method", "GET"}, {"path", profilePath("/history/film-f")}, {"delay_ms", 4000}, {"status", 404}, {"times", 1}});
        m_result = {};
        m_closed = false;
        QElapsedTimer opening;
        opening.start();
        QVERIFY(openSheet(m_app->find(QStringLiteral("routerStack")), QStringLiteral("features/library/ContentQuickActionsSheet.qml"),
                          {{QStringLiteral("channel"), QVariant::fromValue(channel(QStringLiteral("film-f")))}},
                          [this](const QVariant& result) {
                              m_result = result;
                              m_closed = true;
                          }));
        QVERIFY(waitUntil([&] {
            QQuickItem* content = m_app->find(QStringLiteral("quickActionsSheetContent"));
            return content && content->property("inPlace").toBool() && content->opacity() == 1.0;
        }));
        QCOMPARE(buttons(), (QStringList{"Favorite", "Watched", "Lists"}));
        QVERIFY(waitUntil([&] { return !actions()->favoriteLoading() && !actions()->progressLoading(); }));
        QVERIFY2(opening.elapsed() < 2500, qPrintable(QString::number(opening.elapsed())));
        QVERIFY(m_app->find(QStringLiteral("quickActionsWatched"))->isEnabled());
        QVERIFY(m_app->find(QStringLiteral("quickActionsFavorite"))->hasActiveFocus());
        QCOMPARE(pillText(QStringLiteral("pillWatched")), QString());
        m_app->screenshot(QStringLiteral("quick-actions-history-pending"));
        QVERIFY(waitUntil([&] { return count("GET", "/history/film-f") >= 1; }, 8000));
        // The title's own read has its answer (the 404), and what that answer queued has run.
        QVERIFY(waitUntil([&] {
            const auto progress = m_app->container().read(channelProgressProvider(QStringLiteral("film-f")));
            return progress.hasError() || progress.hasValue();
        }, 15000));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(buttons(), (QStringList{"Favorite", "Watched", "Lists"}));
        QVERIFY(!actions()->progressLoading());
        QCOMPARE(pillText(QStringLiteral("pillWatched")), QString());
        QVERIFY(!shown(QStringLiteral("quickActionsProgress")));
        close();
    }

    // A title in the history shows its progress from it while its own read is still out.
    void theHistoryStandsInForTheProgress()
    {
        m_backend.addFault(QJsonObject{{"method", "GET"}, {"path", profilePath("/history/film-g")}, {"delay_ms", 4000}, {"times", 1}});
        m_result = {};
        m_closed = false;
        QVERIFY(openSheet(m_app->find(QStringLiteral("routerStack")), QStringLiteral("features/library/ContentQuickActionsSheet.qml"),
                          {{QStringLiteral("channel"), QVariant::fromValue(channel(QStringLiteral("film-g")))}},
                          [this](const QVariant& result) {
                              m_result = result;
                              m_closed = true;
                          }));
        QVERIFY(waitUntil([&] { return actions() && !actions()->progressLoading(); }, 2500));
        QCOMPARE(pillText(QStringLiteral("pillWatched")), QStringLiteral("30% watched"));
        QVERIFY(shown(QStringLiteral("quickActionsProgress")));
        QCOMPARE(buttons(), (QStringList{"Favorite", "Watched", "Lists", "RemoveHistory"}));
        close();
    }

    // The card hides what lies behind it: opaque, so the titles of the page do not show through.
    void theCardIsOpaque()
    {
        open(QStringLiteral("film-a"));
        const QColor color = m_app->find(QStringLiteral("quickActionsCard"))->property("color").value<QColor>();
        QCOMPARE(color.alphaF(), 1.0);
        close();
    }

    // The progress of every episode of a 300-episode series arrives, in several requests that
    // each stay under the servers' limit.
    void aLongSeries()
    {
        open(QStringLiteral("long-show"));
        QVERIFY(waitUntil([&] { return actions()->watched(); }, 8000));
        int batches = 0;
        for (const auto& r : m_backend.requests())
            if (r.path.endsWith(QLatin1String("/history/batch"))) {
                ++batches;
                QCOMPARE(r.status, 200);
            }
        QVERIFY(batches > 1);
        QCOMPARE(pillText(QStringLiteral("pillWatched")), QStringLiteral("Watched"));
        close();
    }

    // A press on the card, or beside it, reaches nothing of the page under it: the poster cards
    // of a category's grid open no title while the quick actions are over them.
    void nothingUnderTheCardIsTapped()
    {
        QVariantMap extra{{QStringLiteral("name"), QStringLiteral("Films")}, {QStringLiteral("type"), QStringLiteral("movie")}};
        router().push(QStringLiteral("/category/films"), extra);
        QVERIFY(m_app->waitForPath(QStringLiteral("/category/films")));
        QVERIFY(m_app->waitForPageSettled(QStringLiteral("categoryPage")));
        QVERIFY(waitUntil([&] { return !velto::test::visibleNamed(m_app->window()->contentItem(), QStringLiteral("channelCard")).isEmpty(); }));
        const auto cardUnder = [&](const QPointF& at) -> QQuickItem* {
            for (QQuickItem* c : velto::test::visibleNamed(m_app->window()->contentItem(), QStringLiteral("channelCard")))
                if (c->mapRectToScene(QRectF(0, 0, c->width(), c->height())).contains(at))
                    return c;
            return nullptr;
        };
        open(QStringLiteral("film-b"));
        QQuickItem* favorite = m_app->find(QStringLiteral("quickActionsFavorite"));
        const QPointF onButton = favorite->mapToScene(QPointF(favorite->width() / 2, favorite->height() / 2));
        QVERIFY(cardUnder(onButton));
        QVERIFY(m_app->clickItem(favorite));
        QVERIFY(waitUntil([&] { return actions()->favorite(); }));
        // The click has been handled whole (what it queued has run, a frame is drawn): it opened nothing.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/category/films"));
        QVERIFY(!m_app->find(QStringLiteral("routerStack"))->property("busy").toBool());
        QVERIFY(!m_closed);

        // Beside the card: the sheet closes, and the poster card there opens nothing.
        QQuickItem* sheetCard = m_app->find(QStringLiteral("quickActionsCard"));
        const QRectF cardRect = sheetCard->mapRectToScene(QRectF(0, 0, sheetCard->width(), sheetCard->height()));
        QPointF beside;
        const QRectF window(0, 0, m_app->window()->width(), m_app->window()->height());
        for (QQuickItem* c : velto::test::visibleNamed(m_app->window()->contentItem(), QStringLiteral("channelCard"))) {
            for (const QPointF& share : {QPointF(0.5, 0.5), QPointF(0.5, 0.2), QPointF(0.5, 0.8), QPointF(0.2, 0.5), QPointF(0.8, 0.5)}) {
                const QPointF at = c->mapToScene(QPointF(c->width() * share.x(), c->height() * share.y()));
                if (!cardRect.adjusted(-8, -8, 8, 8).contains(at) && window.adjusted(20, 20, -20, -20).contains(at) && beside.isNull())
                    beside = at;
            }
        }
        // The titles of the cards around the sheet are blurred, not readable: no sharp edge
        // between neighbouring pixels where they are drawn.
        const QImage shot = m_app->screenshot(QStringLiteral("quick-actions-over-grid"));
        const qreal ratio = shot.devicePixelRatio();
        int titlesSeen = 0;
        for (QQuickItem* title : velto::test::visibleNamed(m_app->window()->contentItem(), QStringLiteral("cardTitle"))) {
            const QRectF at = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
            if (at.intersects(cardRect.adjusted(-8, -8, 8, 8)) || !window.contains(at) || title->property("text").toString().isEmpty())
                continue;
            ++titlesSeen;
            int sharpest = 0;
            for (int y = int(at.top() * ratio); y < int(at.bottom() * ratio); ++y)
                for (int x = int(at.left() * ratio); x + 1 < int(at.right() * ratio); ++x)
                    sharpest = std::max(sharpest, std::abs(qGray(shot.pixel(x, y)) - qGray(shot.pixel(x + 1, y))));
            QVERIFY2(sharpest < 60, qPrintable(QStringLiteral("%1: %2").arg(title->property("text").toString()).arg(sharpest)));
        }
        QVERIFY(titlesSeen > 0);
        QVERIFY2(!beside.isNull(), qPrintable(QStringLiteral("card %1,%2 %3x%4").arg(cardRect.x()).arg(cardRect.y()).arg(cardRect.width()).arg(cardRect.height())));
        QTest::mouseClick(m_app->window(), Qt::LeftButton, {}, beside.toPoint());
        QVERIFY(waitUntil([&] { return m_closed; }));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/category/films"));
        QVERIFY(!m_app->find(QStringLiteral("routerStack"))->property("busy").toBool());
        // With no sheet over it, the same press opens the title.
        QTest::mouseClick(m_app->window(), Qt::LeftButton, {}, beside.toPoint());
        QVERIFY(waitUntil([&] { return m_app->routerPath().startsWith(QStringLiteral("/channel/")); }));
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
    }

    // The grid's columns follow the card's width: one, two, then four.
    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("phone") << 420 << 1;
        QTest::newRow("rail") << 1000 << 4;
        QTest::newRow("television") << 1920 << 4;
    }
    void screenshots()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        showAt(width, width == 1920 ? 1080 : 900);
        open(QStringLiteral("film-a"));
        QCOMPARE(m_app->find(QStringLiteral("quickActionsGrid"))->property("columns").toInt(), columns);
        // The card's fade has ended.
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("quickActionsSheetContent"))); }));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        m_app->screenshot(QStringLiteral("quick-actions-%1").arg(width));
        close();
        showAt(1000, 900);
    }
    void gridColumns()
    {
        QCOMPARE(ContentQuickActionsController::gridColumns(519), 1);
        QCOMPARE(ContentQuickActionsController::gridColumns(520), 2);
        QCOMPARE(ContentQuickActionsController::gridColumns(759), 2);
        QCOMPARE(ContentQuickActionsController::gridColumns(760), 4);
    }
};

VELTO_TEST_MAIN(TestViewQuickActions)
#include "tst_view_quick_actions.moc"
