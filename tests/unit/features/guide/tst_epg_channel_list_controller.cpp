// The guide's channel list over a frame given channels with programmes at fixed times: the
// window from the half hour and its minute tick, Right and Left through the programmes with the
// 30-minute shifts, the return to live, Escape, a channel whose programmes all lie ahead, Up and
// Down at the ends, the hold of Select, and the focus when the list is replaced.
#include "EpgTestData.h"
#include "base/Clock.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/guide/EpgChannelListController.h"
#include "features/library/FavoritesProvider.h"
#include "net/BackendClient.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using namespace velto::test;

class TestEpgChannelListController : public QObject {
    Q_OBJECT

    std::unique_ptr<Container> m_container;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<TvEpgGuideController> m_guide;
    QList<CategoryWithChannels> m_catalogue;
    QDateTime m_now;

    // On now 12:00-13:00, then 13:00-13:30, 13:30-14:30, 14:30-15:00, and 18:00-19:00.
    static QList<Slot> evening()
    {
        return {{"p0", "Noon", at(12, 0), at(13, 0)},
                {"p1", "One", at(13, 0), at(13, 30)},
                {"p2", "Two", at(13, 30), at(14, 30)},
                {"p3", "Three", at(14, 30), at(15, 0)},
                {"p4", "Far", at(18, 0), at(19, 0)}};
    }

    std::unique_ptr<EpgChannelListController> makeList()
    {
        auto list = std::make_unique<EpgChannelListController>();
        list->setGuide(m_guide.get());
        return list;
    }
    QString focusedProgramId() const
    {
        const auto& program = m_guide->previewProgram();
        return program ? program->id() : QString();
    }

private slots:
    void init()
    {
        m_now = at(12, 47);
        clock::setForTesting([this] { return m_now; });
        const QList<QJsonObject> channels{guideChannelJson("c1", evening()),
                                          guideChannelJson("empty", {}),
                                          guideChannelJson("ahead", {{"f0", "First", at(13, 0), at(13, 30)}, {"f1", "Second", at(13, 30), at(14, 0)}}, false),
                                          guideChannelJson("c4", evening())};
        m_catalogue = {guideCategory("all", channels), guideCategory("few", {guideChannelJson("f1", evening()), guideChannelJson("f2", {})})};
        m_container = std::make_unique<Container>(std::vector{
            Override::value(backendUrlProvider, QUrl(QStringLiteral("http://127.0.0.1:1/api"))),
            Override::with(liveCatalogueProvider, [this](Ref) -> QCoro::Task<QList<CategoryWithChannels>> { co_return QList<CategoryWithChannels>(m_catalogue); }),
            Override::with(favoritesListProvider, [](Ref) -> QCoro::Task<QList<Channel>> { co_return QList<Channel>(); })});
        m_engine = std::make_unique<QQmlEngine>();
        m_container->attachTo(m_engine.get());
        m_guide = std::make_unique<TvEpgGuideController>();
        QQmlEngine::setContextForObject(m_guide.get(), m_engine->rootContext());
        m_guide->setActive(true);
        m_guide->componentComplete();
        QVERIFY(waitUntil([&] { return m_guide->channelCount() == 4; }));
        m_guide->setFocusPanel(TvEpgGuideController::Channels);
    }
    void cleanup()
    {
        m_guide.reset();
        clock::setForTesting({});
        m_engine.reset();
        m_container.reset();
    }

    // 12:47 gives 12:30 to 14:30; the ruler reads Now, 13:00, 13:30, 14:00.
    void theWindow()
    {
        auto list = makeList();
        QCOMPARE(list->windowStart(), at(12, 30));
        QCOMPARE(list->windowEnd(), at(14, 30));
        QVERIFY(list->atLivePosition());
        QCOMPARE(list->rulerLabels(), (QStringList{"Now", "13:00", "13:30", "14:00"}));
        QCOMPARE(list->nowFraction(), 17.0 / 120.0);
    }

    // Opened at 12:29:59: 12:00 to 14:00; the first tick after 12:30 moves it to 12:30.
    void theMinuteTick()
    {
        m_now = at(12, 29, 59);
        auto list = makeList();
        QCOMPARE(list->windowStart(), at(12, 0));
        QCOMPARE(list->rulerLabels().at(1), QStringLiteral("12:30"));
        m_now = at(12, 30, 59);
        list->tick();
        QCOMPARE(list->windowStart(), at(12, 30));
        QCOMPARE(list->rulerLabels(), (QStringList{"Now", "13:00", "13:30", "14:00"}));
        // Away from live the tick moves nothing, not even the time.
        list->rowFocused(0);
        list->right();
        list->right();
        list->right();
        QVERIFY(!list->atLivePosition());
        const QDateTime start = list->windowStart();
        m_now = at(13, 40);
        list->tick();
        QCOMPARE(list->windowStart(), start);
        QCOMPARE(list->now(), at(12, 30, 59));
    }

    // Right from live goes to the next programme; one ending past the window shifts it 30
    // minutes; a programme hours ahead shifts it 30 minutes only; Right on the last keeps it and
    // shifts again.
    void rightThroughTheProgrammes()
    {
        auto list = makeList();
        list->rowFocused(0);
        QCOMPARE(focusedProgramId(), QStringLiteral("p0"));
        QVERIFY(list->right());
        QCOMPARE(list->focusedProgramIndex(), 1);
        QCOMPARE(focusedProgramId(), QStringLiteral("p1"));
        QCOMPARE(list->windowStart(), at(12, 30));
        QVERIFY(list->right());
        QCOMPARE(list->focusedProgramIndex(), 2);
        QCOMPARE(list->windowStart(), at(12, 30));
        list->right();
        QCOMPARE(list->focusedProgramIndex(), 3);
        QCOMPARE(list->windowStart(), at(13, 0));
        QVERIFY(!list->atLivePosition());
        QCOMPARE(list->rulerLabels().first(), QStringLiteral("13:00"));
        list->right();
        QCOMPARE(list->focusedProgramIndex(), 4);
        QCOMPARE(list->windowStart(), at(13, 30));
        list->right();
        QCOMPARE(list->focusedProgramIndex(), 4);
        QCOMPARE(list->windowStart(), at(14, 0));
        QCOMPARE(focusedProgramId(), QStringLiteral("p4"));
    }

    // Left back onto the current programme returns to live and resets the window; one more
    // Left gives the focus to the sidebar, the window staying.
    void leftBackToLive()
    {
        auto list = makeList();
        list->rowFocused(0);
        for (int i = 0; i < 4; ++i)
            list->right();
        QCOMPARE(list->windowStart(), at(13, 30));
        list->left();
        list->left();
        QCOMPARE(list->focusedProgramIndex(), 2);
        QCOMPARE(list->windowStart(), at(13, 30));
        list->left();
        QCOMPARE(list->focusedProgramIndex(), 1);
        list->left();
        QCOMPARE(list->focusedProgramIndex(), -1);
        QCOMPARE(list->windowStart(), at(12, 30));
        QCOMPARE(focusedProgramId(), QStringLiteral("p0"));
        QCOMPARE(m_guide->focusPanel(), int(TvEpgGuideController::Channels));
        QVERIFY(list->left());
        QCOMPARE(m_guide->focusPanel(), int(TvEpgGuideController::Categories));
        QCOMPARE(list->windowStart(), at(12, 30));
    }

    // Escape at index 2 returns to live and is consumed; at the live position it passes on.
    void escape()
    {
        auto list = makeList();
        list->rowFocused(0);
        list->right();
        list->right();
        list->right();
        QCOMPARE(list->windowStart(), at(13, 0));
        QVERIFY(list->escape());
        QCOMPARE(list->focusedProgramIndex(), -1);
        QCOMPARE(list->windowStart(), at(12, 30));
        QVERIFY(!list->escape());
    }

    // Without a current programme Right goes to the second; Left from the first returns to
    // live and keeps the focus here; Escape at 0 passes on.
    void aChannelWhollyAhead()
    {
        auto list = makeList();
        list->rowFocused(2);
        QCOMPARE(focusedProgramId(), QStringLiteral("f0"));
        list->right();
        QCOMPARE(list->focusedProgramIndex(), 1);
        QCOMPARE(focusedProgramId(), QStringLiteral("f1"));
        list->left();
        QCOMPARE(list->focusedProgramIndex(), 0);
        QVERIFY(!list->escape());
        QCOMPARE(list->focusedProgramIndex(), 0);
        list->left();
        QCOMPARE(list->focusedProgramIndex(), -1);
        QCOMPARE(m_guide->focusPanel(), int(TvEpgGuideController::Channels));
        list->right();
        QCOMPARE(list->focusedProgramIndex(), 1);
    }

    // A channel without programmes: Right shifts the window, Left goes to the sidebar.
    void aChannelWithoutProgrammes()
    {
        auto list = makeList();
        list->rowFocused(1);
        QVERIFY(!m_guide->previewProgram());
        list->right();
        QCOMPARE(list->windowStart(), at(13, 0));
        list->left();
        QCOMPARE(m_guide->focusPanel(), int(TvEpgGuideController::Categories));
    }

    // Another row starts at its live position; Up on the first and Down on the last consume
    // the key and change nothing.
    void upAndDown()
    {
        auto list = makeList();
        QSignalSpy scrolls(list.get(), &EpgChannelListController::scrollRequested);
        list->rowFocused(0);
        list->right();
        QVERIFY(list->up());
        QCOMPARE(list->focusedIndex(), 0);
        QCOMPARE(list->focusedProgramIndex(), 1);
        QVERIFY(list->down());
        QCOMPARE(list->focusedIndex(), 1);
        QCOMPARE(list->focusedProgramIndex(), -1);
        QCOMPARE(m_guide->focusedChannelIndex(), 1);
        list->down();
        list->down();
        QCOMPARE(list->focusedIndex(), 3);
        QVERIFY(list->down());
        QCOMPARE(list->focusedIndex(), 3);
        QCOMPARE(scrolls.last().first().toInt(), 3);
    }

    // Held past the hold time Select asks for the quick actions, and its release opens nothing;
    // a repeat or the release of another key does nothing.
    void theHoldOfSelect()
    {
        auto list = makeList();
        list->setHoldInterval(60);
        list->rowFocused(3);
        QSignalSpy quick(list.get(), &EpgChannelListController::quickActionsRequested);
        list->selectPressed(Qt::Key_Return);
        list->selectPressed(Qt::Key_Return);
        list->selectReleased(Qt::Key_Enter);
        QVERIFY(quick.wait(1000));
        QCOMPARE(quick.size(), 1);
        QCOMPARE(quick.first().first().toInt(), 3);
        list->selectReleased(Qt::Key_Return);
        // Twice the hold time since: a hold still running would have asked again.
        QVERIFY(velto::test::waitForTicks(60, 2));
        QCOMPARE(quick.size(), 1);
        // A short press asks for nothing.
        list->selectPressed(Qt::Key_Return);
        list->selectReleased(Qt::Key_Return);
        QVERIFY(velto::test::waitForTicks(60, 2));
        QCOMPARE(quick.size(), 1);
    }

    // Selecting another entry brings the list back to its first row at once, at its live
    // position; the preview follows while the list has the focus.
    void anotherListStartsAtTheTop()
    {
        auto list = makeList();
        QSignalSpy positions(list.get(), &EpgChannelListController::positionRequested);
        list->rowFocused(3);
        list->right();
        QCOMPARE(list->focusedProgramIndex(), 1);
        QVERIFY(positions.isEmpty());
        m_guide->selectCategory(QStringLiteral("few"));
        QVERIFY(waitUntil([&] { return m_guide->channelCount() == 2; }));
        QCOMPARE(positions.size(), 1);
        QCOMPARE(positions.first().first().toInt(), 0);
        QCOMPARE(list->focusedIndex(), 0);
        QCOMPARE(list->focusedProgramIndex(), -1);
        QCOMPARE(m_guide->previewChannel()->id(), QStringLiteral("f1"));
        m_guide->selectCategory(QStringLiteral("__live_favorites__"));
        QVERIFY(waitUntil([&] { return m_guide->channelCount() == 0; }));
        QCOMPARE(list->focusedIndex(), 0);
        QCOMPARE(positions.size(), 2);
    }

    // A refresh that brings a shorter list: the focus falls back on its last row, which the
    // preview shows and the view scrolls to; the same entry is not placed anew.
    void aShorterList()
    {
        auto list = makeList();
        QSignalSpy positions(list.get(), &EpgChannelListController::positionRequested);
        QSignalSpy scrolls(list.get(), &EpgChannelListController::scrollRequested);
        list->rowFocused(3);
        m_catalogue.first() = guideCategory("all", {guideChannelJson("c1", evening()), guideChannelJson("empty", {})});
        m_guide->retry();
        QVERIFY(waitUntil([&] { return m_guide->channelCount() == 2; }));
        QCOMPARE(list->focusedIndex(), 1);
        QCOMPARE(m_guide->previewChannel()->id(), QStringLiteral("empty"));
        QCOMPARE(scrolls.last().first().toInt(), 1);
        QVERIFY(positions.isEmpty());
    }
};

VELTO_CORE_TEST_MAIN(TestEpgChannelListController)
#include "tst_epg_channel_list_controller.moc"
