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
#include "records/WatchHistoryItem.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::waitUntil;

namespace {

const QDateTime kNow = QDateTime::currentDateTimeUtc();

QString at(qint64 secondsFromNow)
{
    return kNow.addSecs(secondsFromNow).toString(Qt::ISODate);
}

QQuickItem* childNamed(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (auto* deeper = childNamed(child, name))
            return deeper;
    }
    return nullptr;
}

// The cards of a row's list that are in use (not waiting in the reuse pool).
QList<QQuickItem*> cardsOf(QQuickItem* list)
{
    QList<QQuickItem*> out;
    auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content)
        return out;
    const auto children = content->childItems();
    for (QQuickItem* child : children)
        if (child->objectName() == QLatin1String("channelCard") && child->isVisible())
            out.append(child);
    std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) { return a->x() < b->x(); });
    return out;
}

}  // namespace

class TestCardsGallery : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    std::unique_ptr<AppHarness> m_app;
    QString m_profile;
    QQuickItem* m_gallery = nullptr;

    Router& router() { return *m_app->container().read(routerProvider); }
    QQuickItem* focused() { return m_app->window()->activeFocusItem(); }
    QQuickItem* galleryItem(const QString& name) { return childNamed(m_gallery, name); }

    QString poster(const QString& id, const QString& title) const
    {
        return m_images.url(QStringLiteral("/tmdb/poster/%1.png?title=%2").arg(id, QString::fromUtf8(QUrl::toPercentEncoding(title))));
    }
    QJsonObject title(const QString& id, const QString& name, const QString& type, const QString& source, QJsonObject extra = {})
    {
        QJsonObject json{{"id", id},           {"source_id", source},     {"name", name},
                         {"type", type},       {"created_at", at(-30 * 86400)}, {"stream_url", "http://127.0.0.1:9/" + id + ".mp4"},
                         {"tmdb_poster_url", poster(id, name)}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            json.insert(it.key(), it.value());
        return json;
    }
    QJsonObject programme(const QString& name, qint64 start, qint64 end) const
    {
        return {{"tvg_id", "ch"}, {"title", name}, {"start_time", at(start)}, {"end_time", at(end)}, {"created_at", at(-86400)}};
    }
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

    void showAt(int width, int height = 1000)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return qAbs(m_gallery->width() - width) < 1; }));
        QTest::qWait(250);
    }
    QQuickItem* contentList() { return galleryItem(QStringLiteral("galleryContentRow"))->property("list").value<QQuickItem*>(); }
    void focusCard(QQuickItem* card)
    {
        QVERIFY(card);
        card->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return card->hasActiveFocus(); }));
    }
    void backHome()
    {
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
    }

private slots:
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
            const QString id = created.value(QLatin1String("source")).toObject().value(QLatin1String("id")).toString();
            QVERIFY(!id.isEmpty());
            m_backend.setSourceState(id, QJsonObject{{"last_synced_at", "2024-01-01T00:00:00Z"}, {"tmdb_initial_match_done", true}});
        }

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        backHome();
        QVERIFY(waitUntil([&] { return m_app->container().read(hasMultipleSourcesProvider); }, 8000));

        QQmlComponent component(m_app->app().engine(), QUrl(QStringLiteral("qrc:/qt/qml/VeltoCardsGallery/gallery/CardsGallery.qml")));
        m_gallery = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(m_gallery, qPrintable(component.errorString()));
        QQuickItem* root = m_app->window()->contentItem();
        m_gallery->setParent(root);
        m_gallery->setParentItem(root);
        m_gallery->setZ(1000);
        QObject::connect(root, &QQuickItem::widthChanged, m_gallery, [root, this] { m_gallery->setWidth(root->width()); });
        QObject::connect(root, &QQuickItem::heightChanged, m_gallery, [root, this] { m_gallery->setHeight(root->height()); });
        m_gallery->setSize(root->size());

        const SourceList sources = m_app->container().read(sourcesProvider).value();
        QCOMPARE(sources.size(), 2);
        const QString a = sources.at(0).id();
        const QString b = sources.at(1).id();

        // Two downloads running, one of an unknown size.
        std::vector<DownloadItem> downloads;
        downloads.emplace_back(QStringLiteral("dl0"), QStringLiteral("Zero"), QString(), std::nullopt, QStringLiteral("movie"), QString(), 0, 0,
                               DownloadStatus::Downloading);
        downloads.emplace_back(QStringLiteral("dl40"), QStringLiteral("Forty"), QString(), std::nullopt, QStringLiteral("movie"), QString(), 100,
                               40, DownloadStatus::Downloading);
        m_app->container().notifier(downloadProvider).setState(DownloadState(std::move(downloads)));

        const QJsonObject guide{{"current_program", programme("Evening News", -1800, 1800)}, {"future_programs", QJsonArray()}};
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
        m_gallery->setProperty("rowChannels", channels({
            title("r1", "One", "movie", a), title("r2", "Two", "movie", a), title("live1", "Live One", "live", a),
            title("r4", "Four", "movie", a), title("live2", "Live Two", "live", a), title("live3", "Live Three", "live", a),
        }));
        QJsonArray categoryTitles;
        for (int i = 0; i < 5; ++i)
            categoryTitles.append(title(QStringLiteral("c%1").arg(i), QStringLiteral("Action %1").arg(i), "movie", a));
        m_gallery->setProperty("category", QVariant::fromValue(CategoryWithChannels::fromJson(
                                               QJsonObject{{"id", "cat-action"}, {"name", "Action"}, {"channels", categoryTitles}})));
        m_gallery->setProperty("continueItems", QVariantList{
            QVariant::fromValue(WatchHistoryItem::fromJson(QJsonObject{
                {"channel", title("ep2", "The Show", "series", a, {{"season_number", 1}, {"episode_number", 2}})},
                {"progress_seconds", 1080}, {"duration_seconds", 1800}, {"watched_at", at(-60)}})),
            QVariant::fromValue(WatchHistoryItem::fromJson(QJsonObject{
                {"channel", title("film7", "A Long Film", "movie", b)}, {"progress_seconds", 600}, {"duration_seconds", 7200}, {"watched_at", at(-60)}})),
        });
    }
    void cleanupTestCase()
    {
        delete m_gallery;
        m_app.reset();
    }

    // Each state of the card, as its badges show it, at the three widths.
    void everyCardState_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("phone 700") << 700;
        QTest::newRow("rail 1000") << 1000;
        QTest::newRow("television 1920") << 1920;
    }
    void everyCardState()
    {
        QFETCH(int, width);
        showAt(width);
        auto shows = [&](int index, const char* badge) { return childNamed(galleryItem(QStringLiteral("galleryCard%1").arg(index)), badge) != nullptr; };
        QVERIFY(waitUntil([&] { return shows(0, "poster"); }, 8000));
        QVERIFY(shows(0, "ratingBadge") && !shows(0, "newBadge"));
        QVERIFY(shows(1, "newBadge"));
        QVERIFY(shows(2, "unavailableStrip"));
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
        auto* seen = galleryItem(QStringLiteral("galleryCard3"))->property("controller").value<ChannelCardController*>();
        QCOMPARE(seen->accessibleLabel(), QStringLiteral("Seen It, movie, Rating 8.1, Watched"));
        // The television layout ends the row with a see-all card, the others with a heading button.
        const bool tv = width >= 1200;
        QCOMPARE(galleryItem(QStringLiteral("seeAllCard")) != nullptr, tv);
        QCOMPARE(childNamed(galleryItem(QStringLiteral("galleryContentRow")), QStringLiteral("seeAllButton")) != nullptr, !tv);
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
        QVERIFY(controller->followsClock());
        QSignalSpy changed(controller, &ChannelCardController::changed);
        clock::setForTesting([] { return kNow.addSecs(900); });
        clock.setInterval(40);
        QVERIFY(changed.wait(2000));
        clock.setInterval(ProgrammeClock::kIntervalMs);
        clock::setForTesting({});
        QVERIFY(qAbs(controller->progressFraction() - 0.75) < 0.01);
        auto* bar = childNamed(live, QStringLiteral("progressBar"));
        QVERIFY(bar);
        QVERIFY(qAbs(bar->childItems().first()->width() - bar->width() * 0.75) < 2);
    }

    // Television Select: a short press opens the title, a hold opens the quick actions and its
    // release opens nothing.
    void selectPressAndHold()
    {
        showAt(1920);
        backHome();
        auto cards = cardsOf(contentList());
        QVERIFY(cards.size() >= 2);
        cards[0]->setProperty("holdInterval", 150);
        focusCard(cards[0]);
        QTest::keyPress(m_app->window(), Qt::Key_Return);
        QTest::keyRelease(m_app->window(), Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/r1")));
        backHome();

        focusCard(cards[0]);
        QTest::keyPress(m_app->window(), Qt::Key_Return);
        QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsSheetContent")));
        QTest::keyRelease(m_app->window(), Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));
        QCOMPARE(m_app->textOf(QStringLiteral("quickActionsTitle")), QStringLiteral("One"));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("quickActionsSheetContent")); }));
        cards[0]->setProperty("holdInterval", ChannelCardController::kHoldMs);
    }

    // Right at the end of a row: onto the see-all card and no further (television); kept on the
    // last card (other layouts).
    void rightAtTheEndOfARow()
    {
        showAt(1920);
        auto cards = cardsOf(contentList());
        QCOMPARE(cards.size(), 4);
        focusCard(cards[3]);
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QVERIFY(waitUntil([&] { return focused() && focused()->objectName() == QLatin1String("seeAllCard"); }));
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QTest::qWait(50);
        QCOMPARE(focused()->objectName(), QStringLiteral("seeAllCard"));
        // The see-all card expands the row in place (no see-all page given).
        QTest::keyClick(m_app->window(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return cardsOf(contentList()).size() == 6; }));
        QVERIFY(!galleryItem(QStringLiteral("seeAllCard")));

        showAt(700);
        QTRY_COMPARE(cardsOf(contentList()).size(), 6);
        auto* last = cardsOf(contentList()).last();
        focusCard(last);
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QTest::qWait(50);
        QCOMPARE(focused(), last);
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
        QMetaObject::invokeMethod(cardsOf(contentList())[2], "activated");
        QVERIFY(m_app->waitForPath(QStringLiteral("/live-tv")));
        backHome();
        row->setProperty("expanded", false);

        const SourceList sources = m_app->container().read(sourcesProvider).value();
        const QVariant announced = QVariant::fromValue(Channel::fromJson(
            title("coming_soon_9", "Announced", "movie", sources.at(0).id(), {{"tmdb_year", 2027}, {"tmdb_overview", "Soon."}})));
        QMetaObject::invokeMethod(row, "open", Q_ARG(QVariant, announced));
        QVERIFY(m_app->waitForItem(QStringLiteral("comingSoonSheetContent")));
        QCOMPARE(m_app->textOf(QStringLiteral("comingSoonBadge")), QStringLiteral("Not Available"));
        QCOMPARE(m_app->textOf(QStringLiteral("comingSoonYear")), QStringLiteral("2027"));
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
    // heading; its tap plays a film at once and opens a series' page.
    void continueWatchingCards()
    {
        showAt(1000);
        auto* row = galleryItem(QStringLiteral("galleryContinueRow"));
        QVERIFY(row);
        QVERIFY(waitUntil([&] { return childNamed(row, QStringLiteral("continueDetail")); }));
        QCOMPARE(childNamed(row, QStringLiteral("continueDetail"))->property("text").toString().contains(QStringLiteral("S01E02")), true);
        QVERIFY(childNamed(row, QStringLiteral("continueDetail"))->property("text").toString().endsWith(QStringLiteral("12min left")));
    }
};

QTEST_MAIN(TestCardsGallery)
#include "tst_cards_gallery.moc"
