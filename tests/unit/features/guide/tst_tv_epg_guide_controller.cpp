// The guide's frame over a live catalogue and favourites given in the container: the first
// category selected (the favourites entry first in the sidebar), the counts, the favourites'
// live channels only, a selection that clears the preview, a refresh that drops the selected
// category, the refresh once per 45 s of activations on a moved clock, a failed refresh that
// keeps the data, the error only without data and its retry.
#include "EpgTestData.h"
#include "base/Clock.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/guide/TvEpgGuideController.h"
#include "features/library/FavoritesProvider.h"
#include "net/BackendClient.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QQmlEngine>
#include <QTest>
#include <stdexcept>

using namespace velto;
using namespace velto::test;

class TestTvEpgGuideController : public QObject {
    Q_OBJECT

    std::unique_ptr<Container> m_container;
    std::unique_ptr<QQmlEngine> m_engine;
    QList<CategoryWithChannels> m_catalogue;
    QList<Channel> m_favorites;
    int m_catalogueReads = 0;
    bool m_failCatalogue = false;
    QDateTime m_now;

    std::unique_ptr<TvEpgGuideController> makeGuide(bool active)
    {
        auto guide = std::make_unique<TvEpgGuideController>();
        QQmlEngine::setContextForObject(guide.get(), m_engine->rootContext());
        guide->setActive(active);
        guide->componentComplete();
        return guide;
    }
    static QStringList ids(const QList<Channel>& channels)
    {
        QStringList out;
        for (const Channel& c : channels)
            out << c.id();
        return out;
    }

private slots:
    void init()
    {
        m_catalogue = {guideCategory("news", {guideChannelJson("n1", {}), guideChannelJson("n2", {})}, 120),
                       guideCategory("sport", {guideChannelJson("s1", {})})};
        m_favorites = {guideChannel("s1", {}), Channel::fromJson({{"id", "m1"}, {"source_id", "s"}, {"name", "Film"}, {"stream_url", "http://x/m1"},
                                                                  {"type", "movie"}, {"created_at", "2026-11-01T10:00:00Z"}}),
                       guideChannel("n2", {})};
        m_catalogueReads = 0;
        m_failCatalogue = false;
        m_now = at(12, 47);
        clock::setForTesting([this] { return m_now; });
        // The category pages ask a backend that refuses: the catalogue's own channels stand in.
        m_container = std::make_unique<Container>(std::vector{
            Override::value(backendUrlProvider, QUrl(QStringLiteral("http://127.0.0.1:1/api"))),
            Override::with(liveCatalogueProvider, [this](Ref) -> QCoro::Task<QList<CategoryWithChannels>> {
                ++m_catalogueReads;
                if (m_failCatalogue)
                    throw std::runtime_error("the catalogue is down");
                co_return QList<CategoryWithChannels>(m_catalogue);  // a copy: co_return would move the member
            }),
            Override::with(favoritesListProvider, [this](Ref) -> QCoro::Task<QList<Channel>> { co_return QList<Channel>(m_favorites); })});
        m_engine = std::make_unique<QQmlEngine>();
        m_container->attachTo(m_engine.get());
    }
    void cleanup()
    {
        clock::setForTesting({});
        m_engine.reset();
        m_container.reset();
    }

    void theFirstCategoryIsSelected()
    {
        auto guide = makeGuide(true);
        QVERIFY(waitUntil([&] { return guide->status() == QLatin1String("data"); }));
        QCOMPARE(guide->selectedCategoryId(), QStringLiteral("news"));
        QCOMPARE(ids(guide->channelList()), (QStringList{"n1", "n2"}));
        QVERIFY(!guide->hasMore());
        QCOMPARE(guide->focusPanel(), int(TvEpgGuideController::Categories));
        // The preview starts on the first channel, once.
        QVERIFY(guide->hasPreview());
        QCOMPARE(guide->previewTitle(), QStringLiteral("n1"));
        // The sidebar: the favourites first, a category without a total counts its channels.
        QCOMPARE(guide->idAtIndex(0), QStringLiteral("__live_favorites__"));
        QCOMPARE(guide->idAtIndex(2), QStringLiteral("sport"));
        QCOMPARE(guide->indexOfId(QStringLiteral("sport")), 2);
        QCOMPARE(guide->indexOfId(QStringLiteral("gone")), 0);
        QCOMPARE(guide->categories().at(0).toMap().value("count").toLongLong(), 120);
        QCOMPARE(guide->categories().at(1).toMap().value("count").toLongLong(), 1);
        QCOMPARE(guide->sidebarFocusedIndex(), 1);
    }

    // The favourites entry: its live channels in order. Selecting clears the preview until a
    // channel takes the focus.
    void theFavoritesEntry()
    {
        auto guide = makeGuide(true);
        QVERIFY(waitUntil([&] { return guide->status() == QLatin1String("data"); }));
        guide->selectCategory(QStringLiteral("__live_favorites__"));
        QVERIFY(!guide->hasPreview());
        QVERIFY(waitUntil([&] { return ids(guide->channelList()) == QStringList{"s1", "n2"}; }));
        QVERIFY(!guide->hasMore());
        QCOMPARE(guide->focusedChannelIndex(), 0);
        QVERIFY(!guide->hasPreview());
        guide->channelFocused(1, guide->channelList().at(1), std::nullopt);
        QCOMPARE(guide->previewTitle(), QStringLiteral("n2"));
        QCOMPARE(guide->focusedChannelIndex(), 1);
    }

    // The sidebar's keys: no wrap at either end; taking the focus lands on the selected entry; a
    // choice made otherwise takes the highlight along.
    void theSidebarSteps()
    {
        auto guide = makeGuide(true);
        QVERIFY(waitUntil([&] { return guide->status() == QLatin1String("data"); }));
        QVERIFY(guide->sidebarStep(1));
        QCOMPARE(guide->sidebarFocusedIndex(), 2);
        QVERIFY(guide->sidebarStep(1));
        QCOMPARE(guide->sidebarFocusedIndex(), 2);
        guide->sidebarSelect();
        QCOMPARE(guide->selectedCategoryId(), QStringLiteral("sport"));
        guide->sidebarStep(-1);
        guide->sidebarStep(-1);
        QVERIFY(guide->sidebarStep(-1));
        QCOMPARE(guide->sidebarFocusedIndex(), 0);
        guide->sidebarTakesFocus();
        QCOMPARE(guide->sidebarFocusedIndex(), 2);
        // A choice by the pointer moves the highlight with it.
        guide->selectCategory(QStringLiteral("news"));
        QCOMPARE(guide->sidebarFocusedIndex(), 1);
        guide->selectCategory(QStringLiteral("__live_favorites__"));
        QCOMPARE(guide->sidebarFocusedIndex(), 0);
    }

    // A refresh without the selected category falls back to the first.
    void aRefreshThatDropsTheSelection()
    {
        auto guide = makeGuide(true);
        QVERIFY(waitUntil([&] { return guide->status() == QLatin1String("data"); }));
        guide->selectCategory(QStringLiteral("sport"));
        QCOMPARE(guide->selectedCategoryId(), QStringLiteral("sport"));
        m_catalogue.removeLast();
        guide->retry();
        QVERIFY(waitUntil([&] { return guide->selectedCategoryId() == QLatin1String("news"); }));
        QCOMPARE(ids(guide->channelList()), (QStringList{"n1", "n2"}));
    }

    // Activations within 45 s read nothing again; at 45 s they do.
    void theRefreshRule()
    {
        auto guide = makeGuide(true);
        QVERIFY(waitUntil([&] { return guide->status() == QLatin1String("data"); }));
        QCOMPARE(m_catalogueReads, 1);
        guide->setActive(false);
        m_now = m_now.addSecs(44);
        guide->setActive(true);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_catalogueReads, 1);
        guide->setActive(false);
        m_now = m_now.addSecs(1);
        guide->setActive(true);
        QVERIFY(waitUntil([&] { return m_catalogueReads == 2; }));
        // An inactive guide refreshes nothing at its creation; its first activation does.
        auto later = makeGuide(false);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_catalogueReads, 2);
        later->setActive(true);
        QVERIFY(waitUntil([&] { return m_catalogueReads == 3; }));
    }

    // A failed refresh keeps the guide and its data; without data the error shows and the
    // retry reads again at once, whatever the time since the last refresh.
    void failures()
    {
        m_failCatalogue = true;
        auto guide = makeGuide(true);
        QVERIFY(waitUntil([&] { return guide->status() == QLatin1String("error"); }));
        m_failCatalogue = false;
        guide->retry();
        QVERIFY(waitUntil([&] { return guide->status() == QLatin1String("data"); }));
        QCOMPARE(m_catalogueReads, 2);
        m_failCatalogue = true;
        guide->setActive(false);
        m_now = m_now.addSecs(60);
        guide->setActive(true);
        QVERIFY(waitUntil([&] { return m_catalogueReads == 3; }));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(guide->status(), QStringLiteral("data"));
        QCOMPARE(ids(guide->channelList()), (QStringList{"n1", "n2"}));
        // The retry counts as a refresh: an activation right after it reads nothing.
        m_failCatalogue = false;
        guide->retry();
        QVERIFY(waitUntil([&] { return m_catalogueReads == 4; }));
        guide->setActive(false);
        guide->setActive(true);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_catalogueReads, 4);
    }

    void anEmptyCatalogue()
    {
        m_catalogue.clear();
        auto guide = makeGuide(true);
        QVERIFY(waitUntil([&] { return guide->status() == QLatin1String("empty"); }));
        QCOMPARE(guide->channelCount(), 0);
    }

    // The banner: a later programme shows its start and no progress; with none, the channel's
    // current programme, live.
    void thePreviewBanner()
    {
        auto guide = makeGuide(false);
        const Channel c = guideChannel("c", {{"a", "Noon", at(12, 0), at(13, 0)}, {"b", "Later", at(13, 0), at(14, 0)}});
        guide->channelFocused(0, c, std::nullopt);
        QVERIFY(guide->previewLive());
        QCOMPARE(guide->previewProgramLine(), QStringLiteral("Noon  12:00 - 13:00"));
        QCOMPARE(guide->previewDescription(), QStringLiteral("About Noon"));
        QCOMPARE(guide->previewProgress(), 47.0 / 60.0);
        guide->channelFocused(0, c, c.epg()->futurePrograms().first());
        QVERIFY(!guide->previewLive());
        QCOMPARE(guide->previewStartTime(), QStringLiteral("13:00"));
        QCOMPARE(guide->previewProgress(), -1.0);
        guide->channelFocused(0, guideChannel("none", {}), std::nullopt);
        QVERIFY(guide->previewLive());
        QVERIFY(!guide->previewHasProgram());
    }
};

VELTO_CORE_TEST_MAIN(TestTvEpgGuideController)
#include "tst_tv_epg_guide_controller.moc"
