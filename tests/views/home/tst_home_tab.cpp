// The Home tab in the real application over the stand-in backend and picture service, with a
// seeded catalogue (30 films, 4 series, 3 live channels, all matched), 25 favourite films and a
// favourite channel, and 25 films watched to the end: the hero (films and series in turn, its
// advance), the sections in the default and in a stored order, the favourites row's see-all page,
// Recently Watched expanding in place, the television keys of the hero, the pull-down refresh,
// and screenshots at the three widths.
#include "features/catalogue/CatalogueProviders.h"
#include "features/home/HeroSliderController.h"
#include "features/home/HomeFeeds.h"
#include "features/home/HomeSections.h"
#include "features/home/HomeTabController.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/FocusChecks.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/focus/TvCenteredRow.h"
#include "ui/widgets/SheetLauncher.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::visibleNamed;
using velto::test::waitUntil;

namespace {

// All 30 films are seeded, while favourites and watched films are taken from m1 to m25, so both
// counts below must stay at or under this one.
constexpr int kFilms = 30;
constexpr int kSeries = 4;
// Must stay above the 20 cards a row shows at first, since the see-all cases compare 20 shown
// cards with the full 25.
constexpr int kFavouriteFilms = 25;
// Also above 20, so that Recently Watched has five more films to bring in when it expands.
constexpr int kWatched = 25;

// The day is padded to two digits, so day 2 gives "2026-11-02T10:00:00Z". Callers must pass a day
// that November has; the formulas in initTestCase stay between 1 and 28.
QJsonObject title(const QString& id, const QString& name, int day)
{
    return {{"id", id},
            {"name", name},
            {"stream_url", "http://127.0.0.1:9/" + id + ".ts"},
            {"created_at", QStringLiteral("2026-11-%1T10:00:00Z").arg(day, 2, 10, QLatin1Char('0'))}};
}

// Walks up the chain of visual parents, so an item counts as inside itself. A null item or a null
// ancestor gives false, which lets callers pass the window's active focus item even when nothing
// holds the focus.
bool isInside(QQuickItem* item, QQuickItem* ancestor)
{
    for (QQuickItem* at = item; at; at = at->parentItem())
        if (at == ancestor)
            return true;
    return false;
}

}  // namespace

// One signed-in application and one seeded backend serve all the cases, which Qt Test runs in the
// order of their declaration. What a case leaves behind is therefore the next one's starting
// point: cases put back the section order, the hero's move duration and the path, and each sets
// the window size it needs first. The helpers look items up by object name at each call, because a
// change of layout can replace them.
class TestHomeTab : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    // Declared after the two servers, so it is destroyed before them and the application does not
    // outlive the backend it talks to. screensToLookAt replaces it when the language changes.
    std::unique_ptr<AppHarness> m_app;
    // Both tokens outlive the first harness: the access token also signs the direct calls to the
    // backend, and the pair signs a second harness in to the same account.
    QString m_access;
    QString m_refresh;
    QString m_profile;
    // The language of the harness that runs now. It has to match the one given in initTestCase, as
    // screensToLookAt builds a new application only when its row asks for another.
    QString m_language = QStringLiteral("en-GB");

    // Read from the container at each call, so it still holds after m_app has been replaced; a
    // reference kept across that replacement would dangle.
    Router& router() { return *m_app->container().read(routerProvider); }
    QQuickItem* tab() { return m_app->find(QStringLiteral("homeTab")); }
    // Goes through the tab without a null check, like list() and all that builds on it, so Home
    // must be the page shown when these are called.
    HomeTabController* controller() { return tab()->property("controller").value<HomeTabController*>(); }
    QQuickItem* list() { return tab()->property("list").value<QQuickItem*>(); }

    // Reads one role over all rows, in the model's order. The role number is found backwards from
    // its name; a name the model lacks gives 0, which is Qt::DisplayRole, and so no error.
    QStringList entryRoles(const QByteArray& name)
    {
        QAbstractItemModel* model = controller()->entries();
        const int role = model->roleNames().key(name);
        QStringList values;
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->index(row, 0).data(role).toString();
        return values;
    }
    QStringList entryKeys() { return entryRoles("entryKey"); }
    // Every feed has its value: no skeleton is left.
    bool settled()
    {
        // value(0) is an empty string on an empty model, so a list without entries does not count
        // as settled. The filter matches "Skeleton" anywhere in a kind, which covers each sort of
        // placeholder row named that way.
        const QStringList kinds = entryRoles("kind");
        return kinds.value(0) == QLatin1String("hero") && kinds.filter(QStringLiteral("Skeleton")).isEmpty();
    }
    // The entry of that key, brought into the list's view.
    QQuickItem* entry(const QString& key)
    {
        // The key's place in the model is its index in the list. A section that is absent gives -1
        // and a null result at once, without waiting.
        const int index = int(entryKeys().indexOf(key));
        if (index < 0)
            return nullptr;
        // A list view builds delegates around its visible part, so the view has to move before the
        // entry's item can be looked up. This scrolls the list: code that must keep the scroll
        // position uses childNamed on the list instead.
        QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1 /* Beginning */));
        QQuickItem* found = nullptr;
        // The lookup is repeated at each poll, because the item may be built only after the move.
        // It counts as ready once it has a height and its first child is fully opaque, so a row
        // that is still fading in is not measured or clicked.
        waitUntil([&] {
            found = childNamed(list(), QStringLiteral("homeEntry_") + key);
            return found && found->height() > 0 && found->childItems().first()->opacity() == 1.0;
        });
        return found;
    }
    // The list at rest at its top (its origin moves while the entries above get built).
    bool toTop()
    {
        // One move may not be enough, because the top itself shifts while entries above are built.
        // Each attempt waits up to a second for the list to be at its start and at rest in the
        // same check, so a failure takes about five seconds.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QMetaObject::invokeMethod(list(), "positionViewAtBeginning");
            if (waitUntil([&] { return list()->property("atYBeginning").toBool() && !list()->property("moving").toBool(); }, 1000))
                return true;
        }
        return false;
    }
    // Looked up anew each time: after a change to the television layout an earlier pointer may
    // belong to a hero that is gone. Call it again after showAt.
    QQuickItem* hero() { return childNamed(list(), QStringLiteral("heroSlider")); }
    HeroSliderController* heroController() { return hero()->property("controller").value<HeroSliderController*>(); }
    // The slide that fills the hero's pager now.
    QQuickItem* heroShownSlide()
    {
        // A slide fills the pager when its left edge is less than one pixel from the pager's.
        // While the pager moves between two slides none may qualify and the result is null, so
        // callers wait for a slide or check for null.
        QQuickItem* pager = childNamed(hero(), QStringLiteral("heroPager"));
        for (QQuickItem* slide : visibleNamed(pager, QStringLiteral("heroSlide")))
            if (qAbs(slide->mapToItem(pager, QPointF(0, 0)).x()) < 1)
                return slide;
        return nullptr;
    }
    QStringList heroIds()
    {
        // Taken from the hero's own items, in slide order, so index i here is the slide at
        // currentIndex i.
        QStringList ids;
        for (const QVariant& v : hero()->property("items").toList())
            ids << v.value<Channel>().id();
        return ids;
    }
    // The hero's pager rests on the slide shown (no move of it runs).
    bool heroAtRest()
    {
        // Compares the pager's offset with where the current slide should lie. With a width of
        // 1000 and index 1, the content has to be 1000 past its origin, give or take half a pixel.
        // The origin is subtracted because a view's content need not start at 0.
        QQuickItem* pager = childNamed(hero(), QStringLiteral("heroPager"));
        return pager && pager->width() > 0 &&
               qAbs(pager->property("contentX").toReal() - pager->property("originX").toReal() - heroController()->currentIndex() * pager->width()) < 0.5;
    }
    // Resizing is asynchronous, so this waits for the window to have the new width and for the tab
    // to come within 300 pixels of it, which leaves room for navigation beside the tab. A failed
    // QVERIFY in a helper returns from the helper alone: the case is marked failed but its next
    // lines still run.
    void showAt(int width, int height)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return qAbs(tab()->width() - tab()->window()->width()) < 300 && m_app->window()->width() == width; }));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
    }
    // Also the clean-up of cases that open a page: the helpers above need the tab, and it cannot
    // be found under another page.
    void backHome()
    {
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
    }
    // Where the item is drawn once a pending layout has placed it.
    void clickCentre(QQuickItem* item) { QVERIFY(m_app->clickItem(item)); }
    // The row's shown cards.
    static int cardsOf(QQuickItem* row) { return row->property("shown").toList().size(); }

private slots:
    // Runs once before all cases. The order matters: the servers start before their addresses are
    // read, the account and profile exist before the source, the source before its titles, and the
    // titles before favourites and history. The application starts last, so its first load already
    // sees everything.
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        m_backend.setImagesUrl(m_images.url());
        const auto tokens = m_backend.registerUser(QStringLiteral("hometab@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_refresh = tokens.refresh;
        m_profile = m_backend.createProfile(m_access, QStringLiteral("Main"));
        const QString source = m_backend
                                   .call("POST", QStringLiteral("/profiles/%1/sources").arg(m_profile), m_access,
                                         {{"name", "Den"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                   .toObject()
                                   .value("source")
                                   .toObject()
                                   .value("id")
                                   .toString();
        // A failed call or a changed answer ends as an empty id here, because each missing JSON
        // level yields an empty value instead of an error.
        QVERIFY(!source.isEmpty());
        m_backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});

        QJsonArray films, series, live;
        // Days wrap after 28: film 1 gets day 2, film 27 day 28, film 28 day 1 and film 30 day 3.
        // Films 1 and 29 therefore share a date, so creation dates alone do not order all the
        // films.
        for (int i = 1; i <= kFilms; ++i)
            films.append(title(QStringLiteral("m%1").arg(i), QStringLiteral("Film %1").arg(i), 1 + i % 28));
        // The factor 7 spreads the four series over days 8, 15, 22 and 1, so their dates differ
        // and the newest is series 3, not the last one added.
        for (int i = 1; i <= kSeries; ++i)
            series.append(title(QStringLiteral("s%1").arg(i), QStringLiteral("Series %1").arg(i), 1 + (i * 7) % 28));
        for (int i = 1; i <= 3; ++i)
            live.append(title(QStringLiteral("l%1").arg(i), QStringLiteral("Channel %1").arg(i), 1));
        const QJsonValue seeded = m_backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", films}},
                                      QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"}, {"items", series}},
                                      QJsonObject{{"id", "tv"}, {"type", "live"}, {"name", "TV"}, {"items", live}}}}});
        // The backend's own count must be 30 + 4 + 3 = 37; a title dropped here would otherwise
        // show up later as a puzzling difference in some row.
        QCOMPARE(seeded.toObject().value("items").toInt(), kFilms + kSeries + 3);

        const QString profilePath = QStringLiteral("/profiles/%1").arg(m_profile);
        // Each request is checked by itself, so a refused favourite stops the setup here rather
        // than leaving a row one card short.
        for (int i = 1; i <= kFavouriteFilms; ++i)
            QCOMPARE(m_backend.send("POST", profilePath + QStringLiteral("/favorites/m%1").arg(i), m_access).status, 200);
        QCOMPARE(m_backend.send("POST", profilePath + QStringLiteral("/favorites/l1"), m_access).status, 200);
        // Progress equals duration, 5400 of 5400 seconds, so each of these films is finished. That
        // fills Recently Watched and leaves nothing for a section of titles to continue.
        for (int i = 1; i <= kWatched; ++i)
            QCOMPARE(m_backend
                         .send("POST", profilePath + QStringLiteral("/history/m%1").arg(i), m_access,
                               {{"progress_seconds", 5400}, {"duration_seconds", 5400}})
                         .status,
                     200);

        // The overrides have to be complete before the harness is built from them, as this is how
        // the application learns the test backend's URL.
        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        backHome();
        QVERIFY(m_app->waitForItem(QStringLiteral("homeTab")));
        showAt(1000, 1100);
        // The cases start from a list whose feeds have all arrived. On a timeout the message gives
        // the keys and kinds present, which shows the feed that is still a skeleton.
        QVERIFY2(waitUntil([&] { return settled() && hero(); }, 10000), qPrintable(entryKeys().join(' ') + " / " + entryRoles("kind").join(' ')));
    }

    // The sections in the default order, each only with titles: nothing to continue (every film
    // was watched to the end), no lists, no favourite series. Coming Soon shows beside other content.
    void sectionsInTheDefaultOrder()
    {
        // The whole list is compared, so an extra or a misplaced section fails too. This needs the
        // catalogue as seeded: pullDownRefreshes later makes a series a favourite and leaves it
        // so, which adds a section. The case therefore has to stay before that one.
        QCOMPARE(entryKeys(), (QStringList{"hero", "popularMovies", "favoriteMovies", "popularSeries", "recommendations",
                                           "newContent", "comingSoon", "favoriteChannels", "recentlyWatched", "recentMovies",
                                           "recentSeries"}));
        QQuickItem* row = entry(QStringLiteral("popularSeries"));
        QVERIFY(row);
        QCOMPARE(childNamed(row, QStringLiteral("contentRow"))->property("title").toString(), QStringLiteral("Popular Series"));
    }

    // Films and series take turns in the hero (eight at most, as the feeds rank them), and it
    // moves on by itself.
    void heroInterleavesAndAdvances()
    {
        Container& c = m_app->container();
        const auto movies = c.read(popularMoviesProvider).value();
        const auto shows = c.read(popularSeriesProvider).value();
        // The feed holds ten of the 30 films, more than the hero can use, so films never run out
        // in the mix computed below.
        QCOMPARE(movies.size(), 10);
        QStringList showIds;
        for (const Channel& c : shows)
            showIds << c.id();
        QVERIFY2(shows.size() == kSeries, qPrintable(showIds.join(' ')));
        QStringList expected;
        // Builds the expected mix from the feeds themselves, so the case does not depend on how
        // they rank titles. With four series, four rounds of film and series give the eight. With
        // two it would be film, series, film, series and then four films, as a round without a
        // series adds just its film.
        for (qsizetype i = 0; i < 10 && expected.size() < 8; ++i) {
            expected << movies[i].id();
            if (i < shows.size() && expected.size() < 8)
                expected << shows[i].id();
        }
        QVERIFY(entry(QStringLiteral("hero")));
        QCOMPARE(heroIds(), expected);

        HeroSliderController* slider = heroController();
        slider->setMoveDuration(100);
        // Set before the signal is connected, so going back to the first slide is not recorded as
        // an advance.
        slider->setCurrentIndex(0);
        QList<int> pages;
        // Ties the connection to this function. The lambda writes to the local list of pages, and
        // scope, declared after that list, is destroyed first, so no later advance can write to a
        // list that is gone.
        QObject scope;
        QObject::connect(slider, &HeroSliderController::currentChanged, &scope, [&] { pages.append(slider->currentIndex()); });
        // Shortened to a quarter of a second so that two advances come quickly. Only the first two
        // recorded pages are compared, as a third may arrive before the wait ends.
        slider->setInterval(250);
        QVERIFY(waitUntil([&] { return pages.size() >= 2; }, 5000));
        QCOMPARE(pages.mid(0, 2), (QList<int>{1, 2}));
        // An hour in milliseconds, which in effect stops the automatic advance. The interval stays
        // so for later cases on this hero, while the move duration goes back to its normal value.
        slider->setInterval(3600 * 1000);
        slider->setMoveDuration(HeroSliderController::kMoveMs);
        slider->setCurrentIndex(0);
    }

    // A stored order puts its sections right after the hero.
    void sectionsInTheStoredOrder()
    {
        auto& sections = m_app->container().notifier(homeSectionsProvider);
        // The source position comes from the default order, which is right as long as no other
        // order is stored at this point.
        const int from = int(defaultHomeSections().indexOf(HomeSection::recentSeries));
        await(sections.reorder(from, 0));
        // Position 0 among the sections is row 1 of the list, because row 0 is the hero and is not
        // part of the order.
        QVERIFY(waitUntil([&] { return entryKeys().value(1) == QLatin1String("recentSeries"); }));
        QQuickItem* row = entry(QStringLiteral("recentSeries"));
        QVERIFY(row);
        QCOMPARE(childNamed(row, QStringLiteral("contentRow"))->property("title").toString(), QStringLiteral("Recently Added Series"));
        // The order is stored, so it would carry over into the following cases. Waiting for the
        // default second row makes sure the list has caught up before the next case reads it.
        await(sections.reset());
        QVERIFY(waitUntil([&] { return entryKeys().value(1) == QLatin1String("popularMovies"); }));
    }

    // Twenty favourite films and "See All", which opens the favourites page with all 25.
    void favouritesSeeAllOpensTheWholeList()
    {
        QQuickItem* row = childNamed(entry(QStringLiteral("favoriteMovies")), QStringLiteral("contentRow"));
        QVERIFY(row);
        // Twenty of the 25 favourites: the row is cut, which is why it offers its see-all button.
        QCOMPARE(cardsOf(row), 20);
        QQuickItem* seeAll = childNamed(row, QStringLiteral("seeAllButton"));
        QVERIFY(seeAll && seeAll->isVisible());
        clickCentre(seeAll);
        QVERIFY(m_app->waitForPath(QStringLiteral("/favorites")));
        // Read while the favourites page is still the current route; after backHome the current
        // route would be another one.
        const QVariantMap arguments = router().current()->args();
        QVERIFY2(router().current()->error().isEmpty(), qPrintable(router().current()->error()));
        QCOMPARE(arguments.value(QStringLiteral("title")).toString(), QStringLiteral("Favorite Movies"));
        const QVariantList channels = arguments.value(QStringLiteral("channels")).toList();
        // The page gets all 25 films through its route arguments, not just the 20 the row showed.
        // The type check below also proves that the favourite channel is not among them.
        QCOMPARE(channels.size(), kFavouriteFilms);
        for (const QVariant& v : channels)
            QCOMPARE(v.value<Channel>().type(), QStringLiteral("movie"));
        backHome();
    }

    // Recently Watched shows twenty; its "See All" shows all 25 in the row itself.
    void recentlyWatchedExpandsInPlace()
    {
        QQuickItem* row = childNamed(entry(QStringLiteral("recentlyWatched")), QStringLiteral("contentRow"));
        QVERIFY(row);
        QCOMPARE(cardsOf(row), 20);
        clickCentre(childNamed(row, QStringLiteral("seeAllButton")));
        // The same row item is polled, going from 20 cards to 25: it has to grow in place rather
        // than be replaced by a page, which the path check after it confirms.
        QVERIFY(waitUntil([&] { return cardsOf(row) == kWatched; }));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));
    }

    // Television: the hero's handler has the keys. Left at the first slide goes to the menu,
    // elsewhere to the previous slide; Down goes into the row below.
    void televisionHeroKeys()
    {
        // This width brings the television layout, with the side menu that Left must reach. The
        // hero's controller is fetched after the resize, since it belongs to the new hero.
        showAt(1920, 1080);
        QVERIFY(entry(QStringLiteral("hero")));
        HeroSliderController* slider = heroController();
        slider->setMoveDuration(100);
        // The television layout made a new hero: it must not move on by itself between the keys.
        slider->setInterval(3600 * 1000);
        slider->setCurrentIndex(0);
        QQuickItem* proxy = childNamed(hero(), QStringLiteral("heroFocusProxy"));
        QVERIFY(proxy);
        proxy->forceActiveFocus(Qt::OtherFocusReason);
        QVERIFY(waitUntil([&] { return proxy->hasActiveFocus(); }));

        // At slide 0 there is no previous slide, so the key must leave the hero for the menu. Any
        // item within the menu may take the focus.
        QTest::keyClick(m_app->window(), Qt::Key_Left);
        QQuickItem* menu = m_app->find(QStringLiteral("tvSideNavigation"));
        QVERIFY(waitUntil([&] { return isInside(m_app->window()->activeFocusItem(), menu); }));

        proxy->forceActiveFocus(Qt::OtherFocusReason);
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        // Waits for the pager to rest as well as for the index, because the index may change
        // before the slide has arrived and the next key should meet a hero at rest.
        QVERIFY(waitUntil([&] { return slider->currentIndex() == 1 && heroAtRest(); }));
        QTest::keyClick(m_app->window(), Qt::Key_Left);
        QVERIFY(waitUntil([&] { return slider->currentIndex() == 0 && heroAtRest(); }));
        // Gives a delayed change of focus the chance to happen before the check; without it the
        // case could pass just before the focus slipped away.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(proxy->hasActiveFocus());

        QTest::keyClick(m_app->window(), Qt::Key_Down);
        // Found without entry(), which would scroll the list and so disturb the very move of the
        // focus that is being tested.
        QQuickItem* below = childNamed(list(), QStringLiteral("homeEntry_popularMovies"));
        QVERIFY(below);
        QVERIFY(waitUntil([&] {
            // The focus may be nowhere for a moment during the change, hence the null check. The
            // name alone would not do, as the cards of the other rows share it.
            QQuickItem* focused = m_app->window()->activeFocusItem();
            return focused && focused->objectName() == QLatin1String("channelCard") && isInside(focused, below);
        }));
        // The row the focus entered glides to its resting place; the next cases start after it.
        QVERIFY(velto::test::waitForGlides(m_app->window()));
        slider->setMoveDuration(HeroSliderController::kMoveMs);
    }

    // Television: the hero shows where the focus is, whether Up from the row under it lands on
    // its focus area or on a button; Left and Right on Play and Info stay on them (also after
    // Back from the detail page), and Return on Info acts on the slide shown after an advance.
    void televisionHeroFocus()
    {
        showAt(1920, 1080);
        QVERIFY(entry(QStringLiteral("hero")));
        HeroSliderController* slider = heroController();
        slider->setMoveDuration(100);
        slider->setInterval(3600 * 1000);
        slider->setCurrentIndex(0);
        // The buttons are looked up in the slide shown, so the case first needs a slide that lies
        // exactly in the pager.
        QVERIFY(waitUntil([&] { return heroShownSlide() != nullptr; }));
        QQuickWindow* window = m_app->window();
        QQuickItem* menu = m_app->find(QStringLiteral("tvSideNavigation"));
        // Read afresh at each use, since nearly every step below moves the focus.
        const auto focused = [&] { return window->activeFocusItem(); };

        QQuickItem* below = entry(QStringLiteral("popularMovies"));
        QQuickItem* card = childNamed(below, QStringLiteral("channelCard"));
        QVERIFY(card);
        card->forceActiveFocus(Qt::OtherFocusReason);
        QVERIFY(waitUntil([&] { return card->hasActiveFocus(); }));
        // The row may still be gliding after its card took the focus; the Up key is sent once
        // everything rests.
        QVERIFY(velto::test::waitForGlides(m_app->window()));
        QTest::keyClick(window, Qt::Key_Up);
        // Accepts any item of the hero, as the landing place may be its focus area or a button.
        // What counts is that the item reached shows a focus ring.
        QVERIFY(waitUntil([&] { return isInside(focused(), hero()); }));
        QVERIFY2(velto::test::shownFocusRing(window, focused()), qPrintable(focused()->objectName()));
        QVERIFY(velto::test::waitForGlides(m_app->window()));
        m_app->screenshot(QStringLiteral("home-hero-up-1920"));

        QQuickItem* proxy = childNamed(hero(), QStringLiteral("heroFocusProxy"));
        proxy->forceActiveFocus(Qt::OtherFocusReason);
        QVERIFY(waitUntil([&] { return proxy->hasActiveFocus(); }));
        QVERIFY(velto::test::shownFocusRing(window, proxy));
        QQuickItem* play = childNamed(heroShownSlide(), QStringLiteral("heroPlay"));
        QQuickItem* info = childNamed(heroShownSlide(), QStringLiteral("heroInfo"));
        QVERIFY(play && info);
        // With the focus on the hero as a whole, Play must be drawn with its accent.
        QVERIFY(play->property("accent").toBool());
        m_app->screenshot(QStringLiteral("home-hero-proxy-focus-1920"));

        play->forceActiveFocus(Qt::OtherFocusReason);
        QVERIFY(waitUntil([&] { return play->hasActiveFocus(); }));
        // Presses a key, lets queued work and a frame pass, then compares the focus once. Polling
        // until it matched would miss a focus that arrives at the right button and then jumps on.
        // The expected item may be the same button or its neighbour.
        const auto pressStays = [&](Qt::Key key, QQuickItem* expected) {
            QTest::keyClick(window, key);
            return velto::test::waitForQueuedWork() && velto::test::waitForFrame(window) && focused() == expected;
        };
        // Starting on Play, the keys walk Right to Info, Right and Up without effect, Left to
        // Play, and Up without effect. The menu check then shows that none of it led out of the
        // hero.
        QVERIFY(pressStays(Qt::Key_Right, info));
        QVERIFY(pressStays(Qt::Key_Right, info));
        QVERIFY(pressStays(Qt::Key_Up, info));
        QVERIFY(pressStays(Qt::Key_Left, play));
        QVERIFY(pressStays(Qt::Key_Up, play));
        QVERIFY(!isInside(focused(), menu));

        // Info opens the detail page; Back returns to it, and Right still stays in the content.
        QVERIFY(pressStays(Qt::Key_Right, info));
        // Read now: the tab is not found while a page covers it.
        const QStringList ids = heroIds();
        // The hero was set to its first slide and its timer to an hour, so Info must open the
        // first id.
        const QString first = ids.value(0);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/") + first));
        // The page takes keys once its transition is over.
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("routerStack"))->property("busy").toBool(); }));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        // Focus returns some time after the path has changed, so it is polled. The message
        // describes where the focus stopped if it did not come back to the hero.
        QVERIFY2(waitUntil([&] { return isInside(focused(), hero()); }), qPrintable(velto::test::describe({velto::test::focusStop(window)})));
        QVERIFY(velto::test::shownFocusRing(window, focused()));
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        // Which of the hero's items holds the focus after Back is left open here; the key must
        // simply not have carried it out of the hero.
        QVERIFY2(isInside(focused(), hero()), qPrintable(focused() ? focused()->objectName() : QStringLiteral("nothing")));

        // The hero moves on while Info holds the focus: Return opens the slide shown.
        info = childNamed(heroShownSlide(), QStringLiteral("heroInfo"));
        info->forceActiveFocus(Qt::OtherFocusReason);
        QVERIFY(waitUntil([&] { return info->hasActiveFocus(); }));
        // Lets the hero advance by itself while Info has the focus. The interval goes back to an
        // hour as soon as the index is 1, so that a second advance does not change the slide
        // before Return is pressed.
        slider->setInterval(200);
        QVERIFY(waitUntil([&] { return slider->currentIndex() == 1; }));
        slider->setInterval(3600 * 1000);
        // Gives an empty id while no slide fills the pager, so the wait below ends when the second
        // slide has really arrived and not when the index changes.
        const auto shownId = [&] {
            QQuickItem* slide = heroShownSlide();
            return slide ? slide->property("channel").value<Channel>().id() : QString();
        };
        QVERIFY(waitUntil([&] { return shownId() == ids.value(1); }));
        // The focus must follow to the new slide's own Info button; left on the old slide's,
        // Return would open the first title instead of the second.
        QVERIFY(waitUntil([&] { return childNamed(heroShownSlide(), QStringLiteral("heroInfo"))->hasActiveFocus(); }));
        QVERIFY(velto::test::shownFocusRing(window, focused()));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/") + ids.value(1)));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        slider->setCurrentIndex(0);
        slider->setMoveDuration(HeroSliderController::kMoveMs);
    }

    // The phone's app bar lies over the top of Home: once the list scrolls its ground comes in,
    // so that the hero's title never shows through it.
    void thePhoneAppBarOverTheHero()
    {
        showAt(700, 900);
        QVERIFY(entry(QStringLiteral("hero")));
        QVERIFY(toTop());
        QQuickItem* bar = m_app->find(QStringLiteral("mainShellAppBar"));
        QVERIFY(bar && bar->isVisible());
        // At the top the bar must be wholly transparent. This is the starting state against which
        // the opaque ground is checked while scrolling.
        QCOMPARE(bar->property("color").value<QColor>().alphaF(), 0.0);
        QQuickItem* title = nullptr;
        QVERIFY(waitUntil([&] {
            // Several slides have a title, so the one shown is picked by its left edge, 16 pixels
            // into the hero. The title of a slide one page to the right would lie near 716 in a
            // hero 700 wide.
            for (QQuickItem* t : visibleNamed(hero(), QStringLiteral("heroTitle")))
                if (qAbs(t->mapToItem(hero(), QPointF(0, 0)).x() - 16) < 1)
                    title = t;
            return title != nullptr;
        }));
        // Measured once, before the scrolling, in scene coordinates, so that it can be compared
        // with the title, which moves with the list.
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        int under = 0;
        // Steps through 37 offsets, 0 to 900 by 25, counted from the list's origin, because the
        // content does not have to start at 0.
        for (qreal y = 0; y <= 900; y += 25) {
            list()->setProperty("contentY", list()->property("originY").toReal() + y);
            // Layout is done in the polish step, so the title is measured after it and not at the
            // place it had before the scroll.
            QVERIFY(QQuickTest::qWaitForPolish(m_app->window()));
            const QRectF titleRect = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
            // Offsets at which the title is still below the bar or already past it say nothing
            // about the overlap.
            if (!titleRect.intersects(barRect))
                continue;
            ++under;
            // The ground may fade in.
            QVERIFY2(waitUntil([&] { return bar->property("color").value<QColor>().alphaF() > 0.99; }), qPrintable(QStringLiteral("at %1").arg(y)));
            // One picture is enough, taken at the first overlap.
            if (under == 1)
                m_app->screenshot(QStringLiteral("home-app-bar-700"));
        }
        // Without this the loop could pass without having checked anything, for instance if the
        // title never met the bar.
        QVERIFY(under > 0);
        QVERIFY(toTop());
    }

    // Pulling the list down shows the indicator while it is held, hides it as soon as it is let
    // go, and reloads the feeds: a series made a favourite meanwhile gets its row.
    void pullDownRefreshes()
    {
        showAt(1000, 1100);
        QVERIFY(entry(QStringLiteral("hero")));
        QVERIFY(toTop());
        QVERIFY(!entryKeys().contains(QStringLiteral("favoriteSeries")));
        // Sent straight to the backend, behind the application's back, so the new row can be
        // expected to come from the reload that the pull starts.
        QCOMPARE(m_backend.send("POST", QStringLiteral("/profiles/%1/favorites/s1").arg(m_profile), m_access).status, 200);

        QQuickItem* indicator = m_app->find(QStringLiteral("homePullIndicator"));
        // The indicator must not exist at all before the pull; otherwise finding it during the
        // drag would prove nothing.
        QVERIFY(!indicator);
        QQuickWindow* window = m_app->window();
        const QPoint start(window->width() / 2, 300);
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        bool indicated = false;
        QString seen;
        // Thirty moves of 10 pixels, 300 in all, as a drag is a series of positions and not one
        // jump.
        for (int dy = 10; dy <= 300; dy += 10) {
            QTest::mouseMove(window, start + QPoint(0, dy));
            // The pace of a finger's drag; nothing is asserted on its length.
            QTest::qWait(10);
            // Once seen it stays noted, whatever later moves find. The trail of content position
            // and pull distance goes into the failure message.
            indicated = indicated || m_app->find(QStringLiteral("homePullIndicator"));
            seen += QStringLiteral(" %1/%2").arg(list()->property("contentY").toReal()).arg(list()->property("pulled").toReal());
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, 300));
        QVERIFY2(indicated, qPrintable(seen));
        // Checked at once and without polling, since the indicator has to go on release and not
        // when the reload ends.
        QVERIFY(!m_app->find(QStringLiteral("homePullIndicator")));
        QVERIFY(waitUntil([&] { return entryKeys().contains(QStringLiteral("favoriteSeries")); }, 5000));
        // The other rows kept their titles meanwhile.
        QVERIFY(entryKeys().contains(QStringLiteral("favoriteMovies")));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("700") << 700 << 1200;
        QTest::newRow("1000") << 1000 << 1100;
        QTest::newRow("1920") << 1920 << 1080;
    }
    void screenshots()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        showAt(width, height);
        QVERIFY(entry(QStringLiteral("hero")));
        QVERIFY(toTop());
        heroController()->setCurrentIndex(0);
        // A screenshot taken too early would show empty frames, so this waits up to eight seconds
        // for a visible backdrop and at least three posters.
        QVERIFY(waitUntil([&] {
            const auto images = visibleNamed(hero(), QStringLiteral("heroBackdrop"));
            const auto posters = visibleNamed(list(), QStringLiteral("poster"));
            return !images.isEmpty() && posters.size() >= 3;
        }, 8000));
        QVERIFY(velto::test::waitForGlides(m_app->window()));
        // Rows built at another width rest at their start with this width's side padding.
        for (QQuickItem* row : visibleNamed(list(), QStringLiteral("contentRowList")))
            QCOMPARE(row->property("contentX").toReal(), row->property("originX").toReal() - row->property("leftMargin").toReal());
        m_app->screenshot(QStringLiteral("home-%1").arg(width));
        // Further down: the rows under the hero.
        QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, 2), Q_ARG(int, 1));
        QVERIFY(velto::test::waitForGlides(m_app->window()));
        m_app->screenshot(QStringLiteral("home-rows-%1").arg(width));
    }

    // A list's card shows its name and count under its preview picture, never over it: a poster
    // prints its own title at its foot. At the phone's, the rail's and the television's widths.
    void myListCardsKeepTheirTextOffThePicture()
    {
        const QString profilePath = QStringLiteral("/profiles/%1").arg(m_profile);
        // The list is created on the backend, with m1 as its one item, so the application learns
        // of it through the refresh below.
        const QString listId = m_backend.call("POST", profilePath + QStringLiteral("/lists/"), m_access, {{"name", "Weekend"}})
                                   .toObject().value("list").toObject().value("id").toString();
        QVERIFY(!listId.isEmpty());
        QCOMPARE(m_backend.send("POST", profilePath + QStringLiteral("/lists/%1/items/m1").arg(listId), m_access).status, 200);
        for (const auto& [width, height] : {std::pair{700, 900}, std::pair{1000, 800}, std::pair{1920, 1080}}) {
            showAt(width, height);
            // The first round needs this to load the list. In later rounds the section may already
            // be there, and the entry is then fetched again for the new width.
            controller()->refresh();
            QVERIFY(waitUntil([&] { return entryKeys().contains(QStringLiteral("myLists")); }, 5000));
            QQuickItem* row = entry(QStringLiteral("myLists"));
            QVERIFY(row);
            QQuickItem* card = nullptr;
            QVERIFY(waitUntil([&] {
                // The card is looked up at every poll, because a refresh can replace it. Its
                // preview must report status 1, the value of Ready for a Qt Quick Image, before
                // its rectangle is compared with the text.
                card = childNamed(row, QStringLiteral("myListCard"));
                QQuickItem* preview = card ? childNamed(card, QStringLiteral("myListPreview")) : nullptr;
                return preview && preview->property("status").toInt() == 1;
            }, 8000));
            QQuickItem* preview = childNamed(card, QStringLiteral("myListPreview"));
            const QRectF picture = preview->mapRectToScene(QRectF(0, 0, preview->width(), preview->height()));
            for (const char* name : {"myListName", "myListCount"}) {
                QQuickItem* text = childNamed(card, QString::fromLatin1(name));
                QVERIFY(text);
                const QRectF at = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
                // Half a pixel of rounding is allowed: with the picture's foot at 400, a text
                // starting at 399.5 passes and one at 399 fails.
                QVERIFY2(at.top() >= picture.bottom() - 0.5, name);
            }
            QCOMPARE(m_app->textOf(QStringLiteral("myListName")), QStringLiteral("Weekend"));
            QVERIFY(velto::test::waitForFrame(m_app->window()));
            m_app->screenshot(QStringLiteral("home-my-lists-%1").arg(width));
        }
        // Removes the section again, so the cases that follow meet Home without a lists row.
        m_backend.send("DELETE", profilePath + QStringLiteral("/lists/") + listId, m_access);
        controller()->refresh();
        QVERIFY(waitUntil([&] { return !entryKeys().contains(QStringLiteral("myLists")); }, 5000));
    }

    // A poster tapped in a row flies into the detail page's backdrop: the flight starts where
    // the poster is, bears its tag and lands on the backdrop.
    void thePosterFliesIntoTheBackdrop()
    {
        showAt(1000, 1100);
        QVERIFY(toTop());
        QQuickItem* row = entry(QStringLiteral("popularMovies"));
        QVERIFY(row);
        QQuickItem* card = childNamed(row, QStringLiteral("channelCard"));
        QVERIFY(card);
        const QString id = card->property("channel").value<Channel>().id();
        QQuickItem* poster = childNamed(card, QStringLiteral("posterFrame"));
        // Taken before the tap, while the card is at rest; it is the place the flight must start
        // from.
        const QRectF from = poster->mapRectToScene(QRectF(0, 0, poster->width(), poster->height()));
        QQuickItem* flight = m_app->find(QStringLiteral("sharedElementFlight"));
        QVERIFY(flight);
        QQuickItem* picture = flight->findChild<QQuickItem*>(QStringLiteral("sharedElementPicture"));
        QVERIFY(picture);
        // Collects where the picture is on each change of x or y, so one step of the flight can
        // add two entries. The scope object ends these connections before the list they write to
        // is destroyed.
        QList<QRectF> path;
        QObject scope;
        const auto note = [&] { path << picture->mapRectToScene(QRectF(0, 0, picture->width(), picture->height())); };
        QObject::connect(picture, &QQuickItem::xChanged, &scope, note);
        QObject::connect(picture, &QQuickItem::yChanged, &scope, note);
        clickCentre(card);
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/") + id));
        // The tag is awaited first because a flight that has not begun is not flying either: the
        // next wait alone could end before anything has moved.
        QVERIFY(waitUntil([&] { return flight->property("tag").toString() == QLatin1String("channel-") + id; }));
        QVERIFY(waitUntil([&] { return !flight->property("flying").toBool() && !picture->isVisible(); }, 3000));
        // It glided: from the poster's place, through places between, to the backdrop.
        QVERIFY(path.size() > 4);
        // The start has to match the poster's rectangle from before the tap to within a pixel in
        // x, y and width.
        const QRectF started = flight->property("startedAt").toRectF();
        QVERIFY2(qAbs(started.x() - from.x()) < 1 && qAbs(started.y() - from.y()) < 1 && qAbs(started.width() - from.width()) < 1,
                 qPrintable(QStringLiteral("%1,%2 from %3,%4").arg(started.x()).arg(started.y()).arg(from.x()).arg(from.y())));
        QQuickItem* header = m_app->find(QStringLiteral("detailHeader"));
        QVERIFY(header);
        const QRectF backdrop = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
        const QRectF landed = flight->property("landedAt").toRectF();
        // The landing is compared more loosely: the centres may differ by up to 40 pixels across,
        // and the widths by a tenth. For a header 1000 wide, the picture may land between 900 and
        // 1100 wide.
        QVERIFY2(qAbs(landed.center().x() - backdrop.center().x()) < 40 && qAbs(landed.width() - backdrop.width()) < 0.1 * backdrop.width(),
                 qPrintable(QStringLiteral("landed %1,%2 %3x%4 on %5,%6 %7x%8")
                                .arg(landed.x()).arg(landed.y()).arg(landed.width()).arg(landed.height())
                                .arg(backdrop.x()).arg(backdrop.y()).arg(backdrop.width()).arg(backdrop.height())));
        // The flight's own record of its landing is checked against the picture itself, which must
        // have stopped within a pixel of it on all four measures.
        const QRectF end = picture->mapRectToScene(QRectF(0, 0, picture->width(), picture->height()));
        QVERIFY(qAbs(end.x() - landed.x()) < 1 && qAbs(end.y() - landed.y()) < 1 && qAbs(end.width() - landed.width()) < 1
                && qAbs(end.height() - landed.height()) < 1);
        backHome();
    }

    // The screens to look at, in English and French at every width: the top of Home (on the
    // phone, scrolled under its app bar), the hero holding the focus, and a title's quick actions
    // over the page.
    void screensToLookAt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Two languages by four sizes make eight rows, named like "fr-FR 1280". With the language
        // in the outer loop, a full run rebuilds the application once, at the first French row.
        for (const char* language : {"en-GB", "fr-FR"})
            for (const auto& [width, height] : {std::pair{700, 900}, std::pair{1000, 800}, std::pair{1280, 800}, std::pair{1920, 1080}})
                QTest::addRow("%s %d", language, width) << QString::fromLatin1(language) << width << height;
    }
    void screensToLookAt()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(int, height);
        if (language != m_language) {
            m_language = language;
            // The old application is gone before the new one is built, so the two never run side
            // by side. Every item or controller fetched before this is invalid afterwards.
            m_app.reset();
            ApplicationOptions options;
            options.languages = {language};
            options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
            m_app = std::make_unique<AppHarness>(options);
            // The same account signs in again, so the second application shows the same profile,
            // favourites and history.
            QVERIFY(m_app->startSignedIn(m_access, m_refresh));
            backHome();
            QVERIFY(m_app->waitForItem(QStringLiteral("homeTab")));
        }
        const QString name = QStringLiteral("%1-%2").arg(width).arg(language.left(2));
        showAt(width, height);
        // A freshly built application loads its feeds from the start, and a new width can bring a
        // new hero, so both are awaited in each row.
        QVERIFY(waitUntil([&] { return settled() && hero(); }, 10000));
        QVERIFY(entry(QStringLiteral("hero")));
        QVERIFY(toTop());
        // Holds the hero on its first slide, so that the pictures of one width can be compared
        // between the languages.
        heroController()->setInterval(3600 * 1000);
        heroController()->setCurrentIndex(0);
        QVERIFY(waitUntil([&] { return !visibleNamed(hero(), QStringLiteral("heroBackdrop")).isEmpty(); }, 8000));
        // On the television layout the hero's focus area takes the focus; at the other widths it
        // is the slide shown. A null here would mean that no slide fills the pager.
        QQuickItem* holder = heroController() && hero()->property("tvLayout").toBool() ? childNamed(hero(), QStringLiteral("heroFocusProxy"))
                                                                                       : heroShownSlide();
        QVERIFY(holder);
        holder->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return velto::test::shownFocusRing(m_app->window(), m_app->window()->activeFocusItem()); }));
        m_app->screenshot(QStringLiteral("look-hero-focus-") + name);
        // Of the widths tested, 700 alone falls under this. The list is scrolled by 600 to show
        // what passes beneath the app bar, then taken back to the top for the steps below.
        if (width < 840) {
            list()->setProperty("contentY", list()->property("originY").toReal() + 600);
            QVERIFY(velto::test::waitForFrame(m_app->window()));
            m_app->screenshot(QStringLiteral("look-app-bar-") + name);
            QVERIFY(toTop());
        }
        QQuickItem* card = childNamed(entry(QStringLiteral("popularMovies")), QStringLiteral("channelCard"));
        QVERIFY(card);
        const Channel channel = card->property("channel").value<Channel>();
        // The sheet's callback writes to this local variable, so the case must not end while the
        // sheet is still open; the last wait sees to that.
        bool closed = false;
        QVERIFY(openSheet(card, QStringLiteral("features/library/ContentQuickActionsSheet.qml"), {{QStringLiteral("channel"), QVariant::fromValue(channel)}},
                          [&closed](const QVariant&) { closed = true; }));
        // The content does not exist until the sheet has been built, and it then needs to reach
        // its place, so the picture does not show it halfway.
        QVERIFY(waitUntil([&] {
            QQuickItem* content = m_app->find(QStringLiteral("quickActionsSheetContent"));
            return content && content->property("inPlace").toBool();
        }));
        m_app->screenshot(QStringLiteral("look-quick-actions-") + name);
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        // Proves that Escape closes the sheet, and leaves the next row a page with nothing over
        // it.
        QVERIFY(waitUntil([&] { return closed; }));
    }
};

VELTO_TEST_MAIN(TestHomeTab)
#include "tst_home_tab.moc"
