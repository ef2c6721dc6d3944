// The poster cards and the rows of cards in the real application, over the stand-in backend
// (two active sources, so cards name their source) and the stand-in picture service: every card
// state at the three widths, a live line on the shared clock, the Select hold of the television
// layout, Right at the end of rows, the see-all card and button, a coming-soon title's sheet, the
// continue-watching card and the list cards. Screenshots of the gallery at each width.
#include "base/Clock.h"
#include "features/catalogue/ChannelCardController.h"
#include "features/catalogue/ProgrammeClock.h"
#include "features/downloads/DownloadProvider.h"
#include "features/sources/SourceProviders.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "records/CategoryWithChannels.h"
#include "records/CustomList.h"
#include "records/WatchHistoryItem.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/images/NetworkImages.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <cmath>

using namespace velto;
using velto::test::AppHarness;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::waitUntil;

namespace {

// Taken once, so that the times in the test data and the clock set in theLiveLineFollowsTheClock
// share one zero point and their shares come out exact.
const QDateTime kNow = QDateTime::currentDateTimeUtc();

// Gives UTC text in whole seconds; a negative offset lies in the past, so at(-3600) is an hour
// before kNow.
QString at(qint64 secondsFromNow)
{
    return kNow.addSecs(secondsFromNow).toString(Qt::ISODate);
}

// The cards of a row's list that are in use (not waiting in the list's pool for reuse).
QList<QQuickItem*> cardsOf(QQuickItem* list)
{
    // Gives an empty list for a null list or one without a content item, so callers can poll it
    // while a row is still being built.
    QList<QQuickItem*> out;
    auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content)
        return out;
    // Held in a const local so that the range loop does not detach the list.
    const auto children = content->childItems();
    for (QQuickItem* child : children)
        if (child->objectName() == QLatin1String("channelCard") && child->isVisible() && !child->property("pooled").toBool())
            out.append(child);
    // Child order follows creation and reuse, not place. Sorted by x, index 0 is the leftmost
    // card, which the tests count on.
    std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) { return a->x() < b->x(); });
    return out;
}

}  // namespace

// Lays a gallery of cards and rows over the home page of one signed-in application and checks it
// at several window widths. initTestCase() starts the services, signs in, creates the gallery and
// fills it with titles whose ids, ages and progress select the states under test. The tests then
// resize the window, move the focus or send keys and clicks, and read the outcome from named
// items, the router or the picture cache. They share the application and the gallery, so a test
// that expands a row, sets a clock or changes a budget puts it back, and most go home after
// opening a page.
class TestCardsGallery : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    std::unique_ptr<AppHarness> m_app;
    QString m_profile;
    QString m_sourceA;
    // Belongs to this class from its creation in initTestCase() to its deletion in
    // cleanupTestCase(), which comes before the application goes.
    QQuickItem* m_gallery = nullptr;

    Router& router() { return *m_app->container().read(routerProvider); }
    QQuickItem* focused() { return m_app->window()->activeFocusItem(); }
    // Searches below the gallery and not the whole window, so that items of the application's own
    // pages underneath are not picked up.
    QQuickItem* galleryItem(const QString& name) { return childNamed(m_gallery, name); }

    // Both values go into one arg() call, which fills the places in a single pass, so the "%20" in
    // an encoded "Rated%20Film" is not taken for a place to fill.
    QString poster(const QString& id, const QString& title) const
    {
        return m_images.url(QStringLiteral("/tmdb/poster/%1.png?title=%2").arg(id, QString::fromUtf8(QUrl::toPercentEncoding(title))));
    }
    // The base title is 30 days old and has a poster, so it carries no "new" badge. Values in
    // extra replace base values of the same key.
    QJsonObject title(const QString& id, const QString& name, const QString& type, const QString& source, QJsonObject extra = {})
    {
        QJsonObject json{{"id", id},           {"source_id", source},     {"name", name},
                         {"type", type},       {"created_at", at(-30 * 86400)}, {"stream_url", "http://127.0.0.1:9/" + id + ".mp4"},
                         {"tmdb_poster_url", poster(id, name)}};
        // insert() overwrites, so "created_at" from extra wins: the "fresh" title becomes one hour
        // old instead of 30 days.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            json.insert(it.key(), it.value());
        return json;
    }
    // Start and end are seconds from kNow: -1800 and 1800 make an hour-long programme that is half
    // over at kNow.
    QJsonObject programme(const QString& name, qint64 start, qint64 end) const
    {
        return {{"tvg_id", "ch"}, {"title", name}, {"start_time", at(start)}, {"end_time", at(end)}, {"created_at", at(-86400)}};
    }
    // An invalid QVariant as progress stands for a title not begun, which is different from
    // progress 0.
    static QVariant card(const QJsonObject& json, QVariant progress = {}, bool watched = false)
    {
        return QVariantMap{{"channel", QVariant::fromValue(Channel::fromJson(json))}, {"progress", progress}, {"watched", watched}};
    }
    static QVariantList channels(const QList<QJsonObject>& list)
    {
        QVariantList out;
        for (const auto& json : list)
            out.append(QVariant::fromValue(Channel::fromJson(json)));
        return out;
    }

    // The gallery takes its width from the window's root item after the resize, so the width is
    // awaited first and then a frame drawn with it. A failed check returns to the calling test,
    // which goes on from there.
    void showAt(int width, int height = 1000)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return qAbs(m_gallery->width() - width) < 1; }));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
    }
    QQuickItem* contentList() { return galleryItem(QStringLiteral("galleryContentRow"))->property("list").value<QQuickItem*>(); }
    // The Tab reason makes this count as focus moved by key, as it would be on a television.
    void focusCard(QQuickItem* card)
    {
        QVERIFY(card);
        card->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return card->hasActiveFocus(); }));
    }
    // The sheet has slid into place, so a click lands where its rows are.
    bool sheetInPlace(const QString& name)
    {
        // The sheet is looked up again on each try, since it may not exist yet when the wait
        // begins.
        return waitUntil([&] {
            auto* sheet = m_app->find(name);
            return sheet && sheet->property("inPlace").toBool();
        });
    }
    // The gallery lies outside the router's pages, so going home leaves its cards and any pointers
    // to them as they were.
    void backHome()
    {
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
    }

private slots:
    // The order matters: the sources must exist before the application signs in and loads them,
    // and the gallery needs the application's engine, window and source ids.
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        const auto tokens = m_backend.registerUser(QStringLiteral("cards@example.com"), QStringLiteral("password1"));
        m_profile = m_backend.createProfile(tokens.access, QStringLiteral("Main"));
        for (const char* name : {"Home IPTV", "Films Plus"}) {
            const QJsonObject created = m_backend
                                            .call("POST", QStringLiteral("/profiles/%1/sources").arg(m_profile), tokens.access,
                                                  QJsonObject{{"name", name}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                            .toObject();
            // The new source sits under "source" in the reply. A refused call gives an empty id,
            // which the next line catches.
            const QString id = created.value(QLatin1String("source")).toObject().value(QLatin1String("id")).toString();
            QVERIFY(!id.isEmpty());
            // Gives the source a past sync time and a finished first match before the application
            // reads it.
            m_backend.setSourceState(id, QJsonObject{{"last_synced_at", "2024-01-01T00:00:00Z"}, {"tmdb_initial_match_done", true}});
        }

        ApplicationOptions options;
        // Fixed, because the tests compare texts such as "12 items" and "Not Available" word for
        // word.
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        backHome();
        // Cards name their source only with more than one source known, and card 5 is checked for
        // that label.
        QVERIFY(waitUntil([&] { return m_app->container().read(hasMultipleSourcesProvider); }, 8000));

        // Built in the application's own engine, so the cards work with the same providers the
        // tests read and set.
        QQmlComponent component(m_app->app().engine(), QUrl(QStringLiteral("qrc:/qt/qml/VeltoCardsGallery/gallery/CardsGallery.qml")));
        m_gallery = qobject_cast<QQuickItem*>(component.create());
        // create() returns null when the QML does not load, and the component's error text then
        // says why.
        QVERIFY2(m_gallery, qPrintable(component.errorString()));
        QQuickItem* root = m_app->window()->contentItem();
        // Two different parents: this one is for object lifetime, the next places the item in the
        // scene. Without the second nothing would be drawn.
        m_gallery->setParent(root);
        m_gallery->setParentItem(root);
        // Puts the gallery in front of the application's pages, so clicks reach its cards.
        m_gallery->setZ(1000);
        // m_gallery is the context object, so deleting it also ends this connection and the lambda
        // cannot run on a dead item.
        QObject::connect(root, &QQuickItem::widthChanged, m_gallery, [root, this] { m_gallery->setWidth(root->width()); });
        QObject::connect(root, &QQuickItem::heightChanged, m_gallery, [root, this] { m_gallery->setHeight(root->height()); });
        // The connections report later changes only, so the first size is copied by hand.
        m_gallery->setSize(root->size());

        const SourceList sources = m_app->container().read(sourcesProvider).value();
        QCOMPARE(sources.size(), 2);
        const QString a = sources.at(0).id();
        const QString b = sources.at(1).id();

        // Two downloads running, one of an unknown size.
        std::vector<DownloadItem> downloads;
        // The numbers are the total and the part received. A total of 0 gives a ring without a
        // percentage, while 40 of 100 below gives "40%".
        downloads.emplace_back(QStringLiteral("dl0"), QStringLiteral("Zero"), QString(), std::nullopt, QStringLiteral("movie"), QString(), 0, 0,
                               DownloadStatus::Downloading);
        downloads.emplace_back(QStringLiteral("dl40"), QStringLiteral("Forty"), QString(), std::nullopt, QStringLiteral("movie"), QString(), 100,
                               40, DownloadStatus::Downloading);
        // Set straight into the state, so nothing is really downloaded. The ids match the cards
        // "dl0" and "dl40", which is how those two get their rings.
        m_app->container().notifier(downloadProvider).setState(DownloadState(std::move(downloads)));

        const QJsonObject guide{{"current_program", programme("Evening News", -1800, 1800)}, {"future_programs", QJsonArray()}};
        // The position here is the number in the item's name: the first is galleryCard0, "news" is
        // galleryCard8. Add new cards at the end, or the numbers in the tests shift.
        m_gallery->setProperty("cards", QVariantList{
            card(title("rated", "Rated Film", "movie", a, {{"tmdb_rating", 7.3}})),
            card(title("fresh", "New Arrival", "movie", a, {{"created_at", at(-3600)}})),
            card(title("coming_soon_9", "Announced", "movie", a)),
            card(title("seen", "Seen It", "movie", a, {{"tmdb_rating", 8.1}}), 0.95, true),
            card(title("half", "Half Way", "movie", a), 0.4),
            card(title("other", "Other Source", "movie", b)),
            card(title("dl0", "Zero", "movie", a)),
            card(title("dl40", "Forty", "movie", a)),
            card(title("news", "News 24", "live", a, {{"epg", guide}, {"tmdb_poster_url", QJsonValue()}})),
            card(title("noposter", "No Poster", "movie", a, {{"tmdb_poster_url", QJsonValue()}})),
        });
        // Six titles, of which the row shows four until it is expanded. "r1" must stay first and
        // "live1" third, as tests open them by position.
        m_gallery->setProperty("rowChannels", channels({
            title("r1", "One", "movie", a), title("r2", "Two", "movie", a), title("live1", "Live One", "live", a),
            title("r4", "Four", "movie", a), title("live2", "Live Two", "live", a), title("live3", "Live Three", "live", a),
        }));
        QJsonArray categoryTitles;
        for (int i = 0; i < 5; ++i)
            categoryTitles.append(title(QStringLiteral("c%1").arg(i), QStringLiteral("Action %1").arg(i), "movie", a));
        m_gallery->setProperty("category", QVariant::fromValue(CategoryWithChannels::fromJson(
                                               QJsonObject{{"id", "cat-action"}, {"name", "Action"}, {"type", "movie"}, {"display_order", 1}, {"channels", categoryTitles}})));
        // Time left is the duration less the progress: 1800 - 1080 = 720 seconds is 12 minutes,
        // and 1800 - 1780 = 20 seconds falls under a minute.
        m_gallery->setProperty("continueItems", QVariantList{
            QVariant::fromValue(WatchHistoryItem::fromJson(QJsonObject{
                {"channel", title("ep2", "The Show", "series", a, {{"season_number", 1}, {"episode_number", 2}})},
                {"progress_seconds", 1080}, {"duration_seconds", 1800}, {"watched_at", at(-60)}})),
            QVariant::fromValue(WatchHistoryItem::fromJson(QJsonObject{
                {"channel", title("film7", "A Long Film", "movie", b)}, {"progress_seconds", 600}, {"duration_seconds", 7200}, {"watched_at", at(-60)}})),
            QVariant::fromValue(WatchHistoryItem::fromJson(QJsonObject{
                {"channel", title("film8", "Nearly Done", "movie", a)}, {"progress_seconds", 1780}, {"duration_seconds", 1800}, {"watched_at", at(-60)}})),
        });
        // The id "l/1" has a slash to show that it survives being put into a route. "sparkles" is
        // the key that the icon table does not know.
        m_gallery->setProperty("lists", QVariantList{
            QVariant::fromValue(CustomList::fromJson(QJsonObject{{"id", "l/1"}, {"name", "Weekend"}, {"icon", "movie"}, {"item_count", 12},
                                                                 {"preview_image_url", poster("w1", "Weekend")}, {"created_at", at(-86400)}})),
            QVariant::fromValue(CustomList::fromJson(QJsonObject{{"id", "l2"}, {"name", "Kids"}, {"icon", "kids"}, {"created_at", at(-86400)}})),
            QVariant::fromValue(CustomList::fromJson(QJsonObject{{"id", "l3"}, {"name", "Odd"}, {"icon", "sparkles"}, {"created_at", at(-86400)}})),
        });
        // Kept for the tests that build more titles later.
        m_sourceA = a;
    }
    // The gallery goes first, since its engine and window belong to the application. Both steps
    // also work when initTestCase() stopped early and the pointers are still null.
    void cleanupTestCase()
    {
        delete m_gallery;
        m_app.reset();
    }

    // Each state of the card, as its badges show it, at the three widths.
    void everyCardState_data()
    {
        // The widths fall on both sides of the 1200 at which this test expects the television
        // layout: 700 and 1000 below it, 1920 above.
        QTest::addColumn<int>("width");
        QTest::newRow("phone 700") << 700;
        QTest::newRow("rail 1000") << 1000;
        QTest::newRow("television 1920") << 1920;
    }
    void everyCardState()
    {
        QFETCH(int, width);
        showAt(width);
        // A badge counts as shown when an item of that name is found in the card, so an absent
        // badge is a null and not an error.
        auto shows = [&](int index, const char* badge) { return childNamed(galleryItem(QStringLiteral("galleryCard%1").arg(index)), badge) != nullptr; };
        // The poster has to come from the picture service first, hence the longer wait.
        QVERIFY(waitUntil([&] { return shows(0, "poster"); }, 8000));
        // Rated 7.3 and 30 days old: a rating badge, but no "new" badge.
        QVERIFY(shows(0, "ratingBadge") && !shows(0, "newBadge"));
        QVERIFY(shows(1, "newBadge"));
        QVERIFY(shows(2, "unavailableStrip"));
        // The title has a rating of 8.1 and a progress of 0.95, yet being watched puts the mark in
        // place of both.
        QVERIFY(shows(3, "watchedMark") && !shows(3, "ratingBadge") && !shows(3, "progressBar"));
        QVERIFY(shows(4, "progressBar"));
        QVERIFY(waitUntil([&] { return shows(5, "sourceLabel"); }));
        QCOMPARE(childNamed(galleryItem(QStringLiteral("galleryCard5")), QStringLiteral("sourceLabel"))->property("text").toString(),
                 QStringLiteral("Films Plus"));
        QVERIFY(waitUntil([&] { return shows(6, "downloadRing") && shows(7, "downloadRing"); }));
        QVERIFY(!shows(6, "downloadPercent"));
        QCOMPARE(childNamed(galleryItem(QStringLiteral("galleryCard7")), QStringLiteral("downloadPercent"))->property("text").toString(),
                 QStringLiteral("40%"));
        QCOMPARE(childNamed(galleryItem(QStringLiteral("galleryCard8")), QStringLiteral("programmeLine"))->property("text").toString(),
                 QStringLiteral("Evening News"));
        // The spoken label still gives the rating that the watched card leaves out of sight.
        auto* seen = galleryItem(QStringLiteral("galleryCard3"))->property("controller").value<ChannelCardController*>();
        QCOMPARE(seen->accessibleLabel(), QStringLiteral("Seen It, movie, Rating 8.1, Watched"));
        // The television layout ends the row with a see-all card, the others with a heading button.
        const bool tv = width >= 1200;
        QCOMPARE(childNamed(galleryItem(QStringLiteral("galleryContentRow")), QStringLiteral("seeAllCard")) != nullptr, tv);
        QCOMPARE(childNamed(galleryItem(QStringLiteral("galleryContentRow")), QStringLiteral("seeAllButton")) != nullptr, !tv);
        // Four of the row's six titles at each width, as the row is not expanded here.
        QCOMPARE(cardsOf(contentList()).size(), 4);
        m_app->screenshot(QStringLiteral("gallery-%1").arg(width));
    }

    // The programme line's share moves on with the shared clock, with nothing else redrawing.
    void theLiveLineFollowsTheClock()
    {
        showAt(1000);
        auto& clock = ProgrammeClock::instance();
        auto* live = galleryItem(QStringLiteral("galleryCard8"));
        auto* controller = live->property("controller").value<ChannelCardController*>();
        // The card must be tied to the shared clock, otherwise the wait below would have nothing
        // to wait for.
        QVERIFY(controller->followsClock());
        // Set up before the clock is changed, so that the first tick is not missed.
        QSignalSpy changed(controller, &ChannelCardController::changed);
        // The programme runs from -1800 to 1800. At 900 it has run 2700 of 3600 seconds, a share
        // of 0.75.
        clock::setForTesting([] { return kNow.addSecs(900); });
        // A short interval brings the next tick within 40 ms; the usual one is put back once the
        // change has been seen.
        clock.setInterval(40);
        QVERIFY(changed.wait(2000));
        clock.setInterval(ProgrammeClock::kIntervalMs);
        QVERIFY(qAbs(controller->progressFraction() - 0.75) < 0.01);
        auto* bar = childNamed(live, QStringLiteral("progressBar"));
        QVERIFY(bar);
        // The first child is the filled part, so the drawn width is checked as well as the
        // controller's number.
        QVERIFY(qAbs(bar->childItems().first()->width() - bar->width() * 0.75) < 2);
        // An empty function gives the real time back to the tests that follow.
        clock::setForTesting({});
    }

    // Television Select: a short press opens the title, a hold opens the quick actions and its
    // release (which the sheet takes) opens nothing; back on the card, the next short press opens
    // the title again.
    void selectPressAndHold()
    {
        showAt(1920);
        backHome();
        auto cards = cardsOf(contentList());
        QVERIFY(cards.size() >= 2);
        // Shortens the hold for the test. The press and release just below follow each other
        // directly and so stay a short press.
        cards[0]->setProperty("holdInterval", 150);
        focusCard(cards[0]);
        QTest::keyPress(m_app->window(), Qt::Key_Return);
        QTest::keyRelease(m_app->window(), Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/r1")));
        backHome();

        focusCard(cards[0]);
        QTest::keyPress(m_app->window(), Qt::Key_Return);
        // The key is still down here: the sheet has to come from the hold itself and not from the
        // release.
        QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsSheetContent")));
        QTest::keyRelease(m_app->window(), Qt::Key_Return);
        // Nothing is expected to happen, so there is no condition to wait for. Work already queued
        // is run first, so that a page opened by mistake would show in the path.
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));
        QCOMPARE(m_app->textOf(QStringLiteral("quickActionsTitle")), QStringLiteral("One"));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("quickActionsSheetContent")); }));
        // Focus is set again, so the last press starts from the card, whatever had the focus after
        // the sheet closed.
        focusCard(cards[0]);
        QTest::keyClick(m_app->window(), Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/r1")));
        backHome();
        cards[0]->setProperty("holdInterval", ChannelCardController::kHoldMs);
    }

    // Right at the end of a row: onto the see-all card and no further (television); kept on the
    // last card (other layouts).
    void rightAtTheEndOfARow()
    {
        showAt(1920);
        auto cards = cardsOf(contentList());
        QCOMPARE(cards.size(), 4);
        // Index 3 is the last of the four cards shown, so the next stop to the right is the
        // see-all card.
        focusCard(cards[3]);
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QVERIFY(waitUntil([&] { return focused() && focused()->objectName() == QLatin1String("seeAllCard"); }));
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QVERIFY(velto::test::waitForQueuedWork());
        // The second Right must leave the focus where it is.
        QCOMPARE(focused()->objectName(), QStringLiteral("seeAllCard"));
        // The see-all card expands the row in place (no see-all page given).
        QTest::keyClick(m_app->window(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return cardsOf(contentList()).size() == 6; }));
        QVERIFY(!childNamed(galleryItem(QStringLiteral("galleryContentRow")), QStringLiteral("seeAllCard")));

        showAt(700);
        // The row stays expanded across the change of width; the cards are laid out anew, so their
        // number is awaited.
        QTRY_COMPARE(cardsOf(contentList()).size(), 6);
        auto* last = cardsOf(contentList()).last();
        focusCard(last);
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(focused(), last);
        // Collapsed again, because other tests expect four cards in this row.
        galleryItem(QStringLiteral("galleryContentRow"))->setProperty("expanded", false);
    }

    // What a card of a row opens: the live player over the row's three live channels, the
    // coming-soon sheet, the category page with its name and type.
    void whatCardsOpen()
    {
        showAt(1000);
        backHome();
        auto* row = galleryItem(QStringLiteral("galleryContentRow"));
        row->setProperty("expanded", true);
        QTRY_COMPARE(cardsOf(contentList()).size(), 6);
        // Index 2 is "live1". The signal is sent directly, so the card need not be in view for a
        // click.
        QMetaObject::invokeMethod(cardsOf(contentList())[2], "activated");
        QVERIFY(m_app->waitForPath(QStringLiteral("/live-tv")));
        backHome();
        row->setProperty("expanded", false);

        const SourceList sources = m_app->container().read(sourcesProvider).value();
        // Built apart from the row's titles because the sheet needs a year and a text to show, and
        // passed to the row's own open().
        const QVariant announced = QVariant::fromValue(Channel::fromJson(
            title("coming_soon_9", "Announced", "movie", sources.at(0).id(), {{"tmdb_year", 2027}, {"tmdb_overview", "Soon."}})));
        // A function written in QML takes its arguments as QVariant, so Q_ARG has to name that
        // type to match.
        QMetaObject::invokeMethod(row, "open", Q_ARG(QVariant, announced));
        QVERIFY(m_app->waitForItem(QStringLiteral("comingSoonSheetContent")));
        QCOMPARE(m_app->textOf(QStringLiteral("comingSoonBadge")), QStringLiteral("Not Available"));
        QCOMPARE(m_app->textOf(QStringLiteral("comingSoonYear")), QStringLiteral("2027"));
        // The sheet lies over the current page; the title must not have opened a page of its own.
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));
        m_app->screenshot(QStringLiteral("coming-soon-sheet"));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("comingSoonSheetContent")); }));

        auto* seeAll = childNamed(galleryItem(QStringLiteral("galleryCategoryRow")), QStringLiteral("seeAllButton"));
        QVERIFY(seeAll);
        QMetaObject::invokeMethod(seeAll, "tap");
        QVERIFY(m_app->waitForPath(QStringLiteral("/category/cat-action")));
        QVERIFY(router().current()->args().value(QStringLiteral("name")).toString().contains(QStringLiteral("Action")));
        backHome();
    }

    // The continue-watching card: the episode and the time left on one line, spoken with the
    // heading, and the part seen as a bar; its tap plays a film at once and opens a series' page.
    void continueWatchingCards()
    {
        showAt(1000);
        auto* row = galleryItem(QStringLiteral("galleryContinueRow"));
        QVERIFY(row);
        QVERIFY(waitUntil([&] { return childNamed(row, QStringLiteral("continueDetail")); }));
        // Season 1 and episode 2, each filled up to two digits.
        QCOMPARE(childNamed(row, QStringLiteral("continueDetail"))->property("text").toString().contains(QStringLiteral("S01E02")), true);
        QVERIFY(childNamed(row, QStringLiteral("continueDetail"))->property("text").toString().endsWith(QStringLiteral("12min left")));
        // The bar under the episode: 18 of its 30 minutes seen.
        QQuickItem* bar = childNamed(row, QStringLiteral("continueProgress"));
        QVERIFY(bar && bar->parentItem()->width() > 0);
        // 1080 of 1800 seconds is 0.6, measured as the bar's width against its track.
        QCOMPARE(bar->width() / bar->parentItem()->width(), 0.6);
        // Under a minute left reads so on the card, as wide as the words drawn plainly.
        QQuickItem* lastMinute = nullptr;
        // The "<" is left out of the search, as the text property may hold it in escaped form.
        // "12min left" does not match, since a "2" stands before its "min".
        QVERIFY(waitUntil([&] {
            for (QQuickItem* line : velto::test::visibleNamed(row, QStringLiteral("continueDetail")))
                if (line->property("text").toString().contains(QStringLiteral("1min left")))
                    lastMinute = line;
            return lastMinute != nullptr;
        }));
        QQuickTest::qWaitForPolish(m_app->window());
        const QFontMetricsF metrics(lastMinute->property("font").value<QFont>());
        // Compares the drawn width with that of the plain words. An escaped "<" shown letter by
        // letter would be wider by far more than 2.
        QVERIFY2(std::abs(lastMinute->property("contentWidth").toReal() - metrics.horizontalAdvance(QStringLiteral("<1min left"))) < 2,
                 qPrintable(QString::number(lastMinute->property("contentWidth").toReal())));
        m_app->screenshot(QStringLiteral("continue-watching-1000"));
    }

    // Television Down from a card of one row: the nearest card of the next row takes the focus,
    // and that row glides to its resting place.
    void downToTheNextRow()
    {
        showAt(1920);
        auto* page = galleryItem(QStringLiteral("galleryPage"));
        auto cards = cardsOf(contentList());
        QVERIFY(cards.size() >= 3);
        // The third card, so that landing on the first card of the next row would be noticed.
        focusCard(cards[2]);
        const qreal before = page->property("contentY").toReal();
        QTest::keyClick(m_app->window(), Qt::Key_Down);
        auto* category = galleryItem(QStringLiteral("galleryCategoryRow"));
        QVERIFY(waitUntil([&] { return focused() && category->isAncestorOf(focused()); }));
        // Counted from 0, so the focus has gone straight down to the third card.
        QCOMPARE(focused()->property("rowIndex").toInt(), 2);
        QVERIFY(waitUntil([&] { return page->property("contentY").toReal() > before + 1; }));
        QTest::keyClick(m_app->window(), Qt::Key_Up);
        // Up must lead back to the very same card, not just to the same row.
        QVERIFY(waitUntil([&] { return focused() == cards[2]; }));
    }

    // List cards: the icon without a preview (the list symbol for a key the table does not
    // know), the count, and the list's page without a title.
    void listCards()
    {
        showAt(1000);
        auto* row = galleryItem(QStringLiteral("galleryListsRow"));
        QVERIFY(row);
        auto* list = row->property("list").value<QQuickItem*>();
        // The list makes its cards from the model, so the count is awaited before they are
        // collected.
        QVERIFY(waitUntil([&] { return list->property("count").toInt() == 3; }));
        QList<QQuickItem*> cards;
        for (QQuickItem* child : list->property("contentItem").value<QQuickItem*>()->childItems())
            if (child->objectName() == QLatin1String("myListCard"))
                cards.append(child);
        // Sorted by x for the same reason as in cardsOf(): the checks below go by position.
        std::sort(cards.begin(), cards.end(), [](QQuickItem* a, QQuickItem* b) { return a->x() < b->x(); });
        QCOMPARE(cards.size(), 3);
        // The preview picture comes over the network, so it gets the longer wait.
        QVERIFY(waitUntil([&] { return childNamed(cards[0], QStringLiteral("myListPreview")); }, 8000));
        QCOMPARE(childNamed(cards[0], QStringLiteral("myListCount"))->property("text").toString(), QStringLiteral("12 items"));
        QCOMPARE(childNamed(cards[1], QStringLiteral("myListIcon"))->property("name").toString(), QStringLiteral("child_care"));
        QCOMPARE(childNamed(cards[2], QStringLiteral("myListIcon"))->property("name").toString(), QStringLiteral("list"));
        QVERIFY(childNamed(row, QStringLiteral("seeAllButton")));
        QMetaObject::invokeMethod(cards[0], "tap");
        // The id must arrive whole: with its slash unescaped, "l/1" would be split into two parts
        // of the path.
        QVERIFY(waitUntil([&] { return router().current()->args().value(QStringLiteral("listId")).toString() == QLatin1String("l/1"); }));
        // The page gets the general word and not the list's own name, "Weekend".
        QCOMPARE(router().current()->args().value(QStringLiteral("title")).toString(), QStringLiteral("List"));
        backHome();
        showAt(1920);
        QVERIFY(!childNamed(row, QStringLiteral("seeAllButton")));
        QVERIFY(childNamed(row, QStringLiteral("seeAllCard")));
        auto* page = galleryItem(QStringLiteral("galleryPage"));
        // contentY counts in the page's content, so the row's corner is mapped there first. This
        // scrolls the continue-watching row to the top edge for the picture.
        page->setProperty("contentY", galleryItem(QStringLiteral("galleryContinueRow"))->mapToItem(page->property("contentItem").value<QQuickItem*>(), QPointF()).y());
        m_app->screenshot(QStringLiteral("lists-1920"));
    }

    // The Context Menu key and a right click open the quick actions; "Replay" of a live channel
    // with an archive opens its programmes, and nothing opens once the card has gone.
    void quickActionsAndReplay()
    {
        showAt(1000);
        // An earlier test may have left the page scrolled down, and the clicks below need the
        // first cards in view.
        galleryItem(QStringLiteral("galleryPage"))->setProperty("contentY", 0);
        auto* film = galleryItem(QStringLiteral("galleryCard0"));
        focusCard(film);
        QTest::keyClick(m_app->window(), Qt::Key_Menu);
        QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsSheetContent")));
        // "Replay" belongs to channels with an archive; a film must not offer it.
        QVERIFY(!m_app->find(QStringLiteral("quickActionsReplay")));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("quickActionsSheetContent")); }));

        // A right click on the announced title opens nothing.
        auto* announced = galleryItem(QStringLiteral("galleryCard2"));
        // mouseClick() takes window coordinates, so a point halfway across the card and 60 below
        // its top is mapped to the scene.
        const QPoint centre = announced->mapToScene(QPointF(announced->width() / 2, 60)).toPoint();
        QTest::mouseClick(m_app->window(), Qt::RightButton, Qt::NoModifier, centre);
        // A sheet is made at once, as the click is handled.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!m_app->find(QStringLiteral("quickActionsSheetContent")));

        const QJsonObject archive = title("arch", "Archive TV", "live", m_sourceA, {{"tv_archive", true}, {"tv_archive_duration", 7}});
        // Reading the property gives a copy, so the longer list has to be set back for the gallery
        // to show the new card.
        QVariantList cards = m_gallery->property("cards").toList();
        cards.append(card(archive));
        m_gallery->setProperty("cards", cards);
        // The new card is the last: with ten cards before it, numbered 0 to 9, it is
        // galleryCard10.
        auto* live = galleryItem(QStringLiteral("galleryCard%1").arg(cards.size() - 1));
        QVERIFY(live);
        // Laid out in its line (the new cards start on top of each other).
        QVERIFY(waitUntil([&] { return live->y() > 0; }));
        // This local hides the file's at() function for the rest of the method. The same point
        // serves the second right click further down.
        const QPoint at = live->mapToScene(QPointF(live->width() / 2, 60)).toPoint();
        QTest::mouseClick(m_app->window(), Qt::RightButton, Qt::NoModifier, at);
        // The click on "Replay" aims at a place on screen and would miss a row that is still
        // sliding in.
        QVERIFY(sheetInPlace(QStringLiteral("quickActionsSheetContent")));
        QCOMPARE(childNamed(m_app->find(QStringLiteral("quickActionsReplay")), QStringLiteral("quickActionsReplaySubtitle"))->property("text").toString(),
                 QStringLiteral("7 days of replay"));
        m_app->screenshot(QStringLiteral("quick-actions"));
        QVERIFY(m_app->click(QStringLiteral("quickActionsReplay")));
        QVERIFY(m_app->waitForItem(QStringLiteral("catchupProgramsSheetContent")));
        QCOMPARE(m_app->textOf(QStringLiteral("catchupProgramsTitle")), QStringLiteral("Archive TV"));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("catchupProgramsSheetContent")); }));

        // The card goes while its quick actions are open: "Replay" then opens nothing.
        QTest::mouseClick(m_app->window(), Qt::RightButton, Qt::NoModifier, at);
        QVERIFY(sheetInPlace(QStringLiteral("quickActionsSheetContent")));
        // Takes away the very card whose sheet is open, while the sheet itself stays up and can
        // still be clicked.
        cards.removeLast();
        m_gallery->setProperty("cards", cards);
        QVERIFY(m_app->click(QStringLiteral("quickActionsReplay")));
        // The programmes would open as the quick actions have closed.
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("quickActionsSheetContent")); }, 10000));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!m_app->find(QStringLiteral("catchupProgramsSheetContent")));
    }

    // A row of 2,000 titles keeps only the cards on screen alive while it scrolls to its end; the
    // decoded pictures stay within the cache's budget; a card scrolled away before its poster
    // arrives stops that download.
    void aLongRow()
    {
        showAt(1000);
        auto& images = NetworkImageCache::instance();
        // The cache is shared by the whole process, so its budget is remembered here and put back
        // at the end.
        const qsizetype budget = images.memoryBudget();
        // 4,194,304, kept small so that a long scroll has to push older pictures out.
        images.setMemoryBudget(4 * 1024 * 1024);
        QList<QJsonObject> many;
        // Each title has its own id and so its own poster address, which keeps one cached picture
        // from serving several cards.
        for (int i = 0; i < 2000; ++i)
            many.append(title(QStringLiteral("big%1").arg(i), QStringLiteral("Title %1").arg(i), "movie", m_sourceA));
        m_gallery->setProperty("bigChannels", channels(many));
        auto* row = galleryItem(QStringLiteral("galleryBigRow"));
        auto* list = row->property("list").value<QQuickItem*>();
        auto* page = galleryItem(QStringLiteral("galleryPage"));
        QMetaObject::invokeMethod(page, "returnToBounds");
        page->setProperty("contentY", row->y());
        QVERIFY(waitUntil([&] { return list->property("count").toInt() == 2000; }));
        int most = 0;
        // Steps of 97 give 21 stops, from 0 to 1940, with jumps long enough to replace cards
        // rather than shift them a little.
        for (int index = 0; index < 2000; index += 97) {
            // The second argument, 1, is ListView.Center.
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1));
            // The new cards are made when the view is laid out, so that is awaited before they are
            // counted.
            QVERIFY(QQuickTest::qWaitForPolish(m_app->window()));
            // Keeps the highest count of the stops, so a single crowded one is enough to fail the
            // test.
            most = std::max(most, int(cardsOf(list).size()));
            QVERIFY(images.memoryCost() <= images.memoryBudget());
        }
        // The cards on screen and those the list builds ahead within its cache margin.
        const qreal pitch = row->property("cardWidth").toReal() + 12;
        // The cache margin applies on both sides, so it counts twice. For example, a list 1000
        // wide with a margin of 320 and a pitch of 160 gives 1640 / 160 = 10.25, rounded up to 11,
        // and with two to spare 13.
        const int bound = int(std::ceil((list->width() + 2 * list->property("cacheBuffer").toReal()) / pitch)) + 2;
        QVERIFY2(most <= bound, qPrintable(QStringLiteral("%1 cards alive, %2 fit").arg(most).arg(bound)));
        QVERIFY(images.memoryCost() <= images.memoryBudget());

        // Held posters: the cards on screen wait for theirs; scrolled away, they drop them.
        m_images.holdPictures(true);
        // The count of dropped requests runs on, so the test measures from its value at this
        // point.
        const int droppedBefore = m_images.heldPictures().dropped;
        QList<QJsonObject> held;
        for (int i = 0; i < 200; ++i) {
            QJsonObject json = title(QStringLiteral("held%1").arg(i), QStringLiteral("Held %1").arg(i), "movie", m_sourceA);
            // Replaces the usual poster address with one the picture service holds back.
            json.insert("tmdb_poster_url", m_images.url(QStringLiteral("/held/held%1.png").arg(i)));
            held.append(json);
        }
        m_gallery->setProperty("bigChannels", channels(held));
        // At least three must be waiting, because the check below lets two of them go uncounted.
        QVERIFY(waitUntil([&] { return m_images.heldPictures().waiting >= 3; }, 8000));
        // Noted before the jump, as the cards at the far end start requests of their own.
        const int waiting = m_images.heldPictures().waiting;
        // Jumps to the last of the 200 titles, far from the cards whose posters are waiting.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 199), Q_ARG(int, 1));
        // Two may be missing from the count: with five waiting, three drops are enough, and with
        // the least allowed, three, one is.
        QVERIFY(waitUntil([&] { return m_images.heldPictures().dropped - droppedBefore >= waiting - 2; }, 8000));
        m_images.holdPictures(false);
        // Empties the row, so its 200 cards' worth of data does not stay in the shared gallery.
        m_gallery->setProperty("bigChannels", QVariantList());
        images.setMemoryBudget(budget);
    }
};

VELTO_TEST_MAIN(TestCardsGallery)
#include "tst_cards_gallery.moc"
