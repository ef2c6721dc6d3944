// The home hero slider in the real application, over the stand-in backend and picture service:
// the automatic advance with a shortened period (and that moving by hand does not put it off, and
// that it moves nothing out of sight), one slide without dots and its television keys, the Tab
// chain through it with its focus rings, what Select, Play and Info open, the layout of
// a slide without description or genres, the rating pill, a list shrinking under the page shown,
// and screenshots at the three widths.
#include "features/home/HeroSliderController.h"
#include "nav/PlayerArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/FocusChecks.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace velto;
using velto::test::AppHarness;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::visibleNamed;
using velto::test::waitUntil;

namespace {

constexpr int kNoAdvanceMs = 3600 * 1000;

}  // namespace

class TestHeroSlider : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    std::unique_ptr<AppHarness> m_app;
    QQuickItem* m_stage = nullptr;
    // The pages pushed on the router so far.
    int m_pushes = 0;

    Router& router() { return *m_app->container().read(routerProvider); }
    QQuickItem* slider() { return m_stage->property("slider").value<QQuickItem*>(); }
    HeroSliderController* controller() { return slider()->property("controller").value<HeroSliderController*>(); }
    QQuickItem* pager() { return slider()->property("pager").value<QQuickItem*>(); }
    QQuickItem* focused() { return m_app->window()->activeFocusItem(); }

    // The slide that fills the pager now.
    QQuickItem* shownSlide()
    {
        for (QQuickItem* slide : visibleNamed(pager(), QStringLiteral("heroSlide"))) {
            const QPointF at = slide->mapToItem(pager(), QPointF(0, 0));
            if (qAbs(at.x()) < 1)
                return slide;
        }
        return nullptr;
    }

    QJsonObject title(const QString& id, const QString& name, const QString& type, QJsonObject extra = {}) const
    {
        QJsonObject json{{"id", id},
                         {"source_id", "src"},
                         {"name", name},
                         {"type", type},
                         {"created_at", "2024-01-01T00:00:00Z"},
                         {"stream_url", "http://127.0.0.1:9/" + id + ".ts"},
                         {"tmdb_backdrop_url", m_images.url(QStringLiteral("/tmdb/backdrop/%1.png").arg(id))}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            json.insert(it.key(), it.value());
        return json;
    }
    static QVariantList channels(const QList<QJsonObject>& list)
    {
        QVariantList out;
        for (const auto& json : list)
            out.append(QVariant::fromValue(Channel::fromJson(json)));
        return out;
    }
    QVariantList threeSlides() const
    {
        return channels({title("m1", "The Long Harbour", "movie",
                               {{"tmdb_rating", 7.8},
                                {"tmdb_genres", QJsonArray{28, 18, 35, 53}},
                                {"tmdb_overview", "A lighthouse keeper finds a boat that should not exist, and a town that "
                                                  "remembers it. Nobody agrees on what happened the night it came in."}}),
                         title("s1", "Night Shift", "series", {{"tmdb_rating", 8.4}, {"tmdb_genres", QJsonArray{80}}}),
                         title("live1", "News 24", "live")});
    }

    void showAt(int width, int height = 1000)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return qAbs(m_stage->width() - width) < 1; }));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
    }
    void setItems(const QVariantList& items)
    {
        m_stage->setProperty("items", items);
        QVERIFY(waitUntil([&] { return controller()->count() == items.size() && shownSlide(); }));
    }
    void focusProxy()
    {
        auto* proxy = childNamed(slider(), QStringLiteral("heroFocusProxy"));
        QVERIFY(proxy);
        proxy->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return proxy->hasActiveFocus(); }));
    }
    void backHome()
    {
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
    }
    // The pager rests on the page.
    bool restsOn(int index)
    {
        return waitUntil([&] {
            return controller()->currentIndex() == index
                   && qAbs(pager()->property("contentX").toReal() - pager()->property("originX").toReal() - index * pager()->width()) < 0.5;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        const auto tokens = m_backend.registerUser(QStringLiteral("hero@example.com"), QStringLiteral("password1"));
        m_backend.createProfile(tokens.access, QStringLiteral("Main"));

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        QObject::connect(&router(), &Router::stackChanged, this, [this](Router::StackOperation operation) {
            if (operation == Router::StackOperation::Push)
                ++m_pushes;
        });

        QQmlComponent component(m_app->app().engine(), QUrl(QStringLiteral("qrc:/qt/qml/VeltoHeroStage/stage/HeroStage.qml")));
        m_stage = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(m_stage, qPrintable(component.errorString()));
        QQuickItem* root = m_app->window()->contentItem();
        m_stage->setParent(root);
        m_stage->setParentItem(root);
        m_stage->setZ(1000);
        QObject::connect(root, &QQuickItem::widthChanged, m_stage, [root, this] { m_stage->setWidth(root->width()); });
        QObject::connect(root, &QQuickItem::heightChanged, m_stage, [root, this] { m_stage->setHeight(root->height()); });
        m_stage->setSize(root->size());
        backHome();
        showAt(1000);
        setItems(threeSlides());
        // The automatic advance stays out of the other cases' way.
        controller()->setInterval(kNoAdvanceMs);
    }

    // Three slides and no input: 0, 1, 2, 0 with the shortened period; a page changed by hand
    // leaves the running delay alone.
    void advancesByItself()
    {
        showAt(1000);
        setItems(threeSlides());
        controller()->setCurrentIndex(0);
        QVERIFY(restsOn(0));
        QList<int> pages;
        QObject scope;
        QObject::connect(controller(), &HeroSliderController::currentChanged, &scope, [&] { pages.append(controller()->currentIndex()); });
        controller()->setMoveDuration(100);
        controller()->setInterval(300);
        QVERIFY(waitUntil([&] { return pages.size() >= 3; }, 5000));
        QCOMPARE(pages.mid(0, 3), (QList<int>{1, 2, 0}));
        QVERIFY(restsOn(0));

        auto* delay = controller()->findChild<QTimer*>(QStringLiteral("heroAdvance"));
        QVERIFY(delay);
        controller()->setInterval(1000);
        QSignalSpy advanced(controller(), &HeroSliderController::advanceTo);
        QVERIFY(advanced.wait(3000));
        QVERIFY(waitUntil([&] { return delay->isActive(); }));
        // 400 ms of the delay pass, the event loop held so that the delay cannot end meanwhile.
        QThread::msleep(400);
        QMetaObject::invokeMethod(slider(), "moveTo", Q_ARG(QVariant, 0));
        QVERIFY(delay->isActive());
        QVERIFY2(delay->remainingTime() < 800, qPrintable(QString::number(delay->remainingTime())));

        controller()->setInterval(kNoAdvanceMs);
        controller()->setMoveDuration(HeroSliderController::kMoveMs);
    }

    // Out of sight (the slider hidden, as under another tab or page, or the list scrolled past
    // it) the delay still fires but moves nothing; back in sight the next turn moves again.
    void outOfSightSkipsItsTurns_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::newRow("hidden") << QByteArray("visible");
        QTest::newRow("scrolled away") << QByteArray("onScreen");
    }
    void outOfSightSkipsItsTurns()
    {
        QFETCH(QByteArray, property);
        showAt(1000);
        setItems(threeSlides());
        controller()->setCurrentIndex(0);
        QVERIFY(restsOn(0));
        auto* delay = controller()->findChild<QTimer*>(QStringLiteral("heroAdvance"));
        QVERIFY(delay);
        QSignalSpy turns(delay, &QTimer::timeout);
        QSignalSpy advanced(controller(), &HeroSliderController::advanceTo);
        controller()->setMoveDuration(100);
        slider()->setProperty(property.constData(), false);
        QVERIFY(!controller()->shown());
        controller()->setInterval(150);
        QVERIFY(waitUntil([&] { return turns.size() >= 3; }, 3000));
        QCOMPARE(advanced.size(), 0);
        QCOMPARE(controller()->currentIndex(), 0);
        QVERIFY(qAbs(pager()->property("contentX").toReal() - pager()->property("originX").toReal()) < 0.5);

        slider()->setProperty(property.constData(), true);
        QVERIFY(controller()->shown());
        QVERIFY(advanced.wait(3000));
        QCOMPARE(advanced.first().first().toInt(), 1);
        QVERIFY(restsOn(1));

        controller()->setInterval(kNoAdvanceMs);
        controller()->setMoveDuration(HeroSliderController::kMoveMs);
    }

    // The page indicator: a dot per slide, the current one wide, following the page.
    void dotsFollowThePage()
    {
        showAt(900, 1050);
        setItems(threeSlides());
        controller()->setMoveDuration(100);
        controller()->setCurrentIndex(0);
        QVERIFY(restsOn(0));
        auto dots = visibleNamed(slider(), QStringLiteral("heroDot"));
        QCOMPARE(dots.size(), 3);
        QVERIFY(waitUntil([&] { return qAbs(dots[0]->width() - 24) < 0.5 && qAbs(dots[2]->width() - 6) < 0.5; }));
        QMetaObject::invokeMethod(slider(), "moveTo", Q_ARG(QVariant, 2));
        QVERIFY(restsOn(2));
        QVERIFY(waitUntil([&] { return qAbs(dots[2]->width() - 24) < 0.5 && qAbs(dots[0]->width() - 6) < 0.5; }));
        controller()->setMoveDuration(HeroSliderController::kMoveMs);
    }

    // One slide: no dots; television Left hands the focus to the menu, Right changes nothing.
    void oneSlide()
    {
        showAt(1920, 1080);
        setItems(channels({title("m1", "The Long Harbour", "movie")}));
        QVERIFY(visibleNamed(slider(), QStringLiteral("heroDot")).isEmpty());
        focusProxy();
        const int moves = m_stage->property("menuMoves").toInt();
        QTest::keyClick(m_app->window(), Qt::Key_Left);
        QCOMPARE(m_stage->property("menuMoves").toInt(), moves + 1);
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QTest::keyClick(m_app->window(), Qt::Key_Up);
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QCOMPARE(controller()->currentIndex(), 0);
        QCOMPARE(pager()->property("contentX").toReal(), 0.0);
        QCOMPARE(focused()->objectName(), QStringLiteral("heroFocusProxy"));
    }

    // Television Left and Right between slides: Left at the first slide goes to the menu,
    // elsewhere to the previous slide; Right stops at the last; Down leaves the slider.
    void televisionArrows()
    {
        showAt(1920, 1080);
        setItems(threeSlides());
        controller()->setMoveDuration(100);
        controller()->setCurrentIndex(0);
        QVERIFY(restsOn(0));
        focusProxy();
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QVERIFY(restsOn(1));
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QVERIFY(restsOn(2));
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(restsOn(2));
        const int moves = m_stage->property("menuMoves").toInt();
        QTest::keyClick(m_app->window(), Qt::Key_Left);
        QVERIFY(restsOn(1));
        QCOMPARE(m_stage->property("menuMoves").toInt(), moves);
        QTest::keyClick(m_app->window(), Qt::Key_Down);
        QCOMPARE(focused()->objectName(), QStringLiteral("heroStageBelow"));
        controller()->setMoveDuration(HeroSliderController::kMoveMs);
    }

    // A held key in the television layout: its repeats stay with the proxy (Left and Right still
    // move between slides, but never to the menu), and a repeated Select opens nothing.
    void heldKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << 1;
        QTest::newRow("right at the last") << int(Qt::Key_Right) << 2 << 2;
        QTest::newRow("left") << int(Qt::Key_Left) << 2 << 1;
        QTest::newRow("left at the first") << int(Qt::Key_Left) << 0 << 0;
        QTest::newRow("up") << int(Qt::Key_Up) << 1 << 1;
        QTest::newRow("down") << int(Qt::Key_Down) << 1 << 1;
        QTest::newRow("select") << int(Qt::Key_Return) << 1 << 1;
    }
    void heldKeys()
    {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, to);
        showAt(1920, 1080);
        backHome();
        setItems(threeSlides());
        controller()->setMoveDuration(100);
        controller()->setCurrentIndex(from);
        QVERIFY(restsOn(from));
        focusProxy();
        const int moves = m_stage->property("menuMoves").toInt();
        const int pushes = m_pushes;
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(m_app->window(), &repeat);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(m_app->window(), &release);
        QVERIFY(restsOn(to));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(focused()->objectName(), QStringLiteral("heroFocusProxy"));
        QCOMPARE(m_stage->property("menuMoves").toInt(), moves);
        QCOMPARE(m_pushes, pushes);
        controller()->setMoveDuration(HeroSliderController::kMoveMs);
    }

    // Widening into the television layout while a slide holds the focus hands it to the proxy.
    void wideningHandsTheFocusToTheProxy()
    {
        showAt(900, 1050);
        backHome();
        setItems(threeSlides());
        QQuickItem* slide = shownSlide();
        slide->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return slide->hasActiveFocus(); }));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("activeFocusOnTab")));
        showAt(1920, 1080);
        QVERIFY(waitUntil([&] { return focused() && focused()->objectName() == QLatin1String("heroFocusProxy"); }));
        QVERIFY(!slide->activeFocusOnTab());
    }

    // The Tab chain through the hero: each stop is on the slide shown, enabled, and shows its
    // focus ring (the slide's, or in the television layout the proxy's, drawn around the slide);
    // the pages out of sight are never stops.
    void theTabChainThroughTheHero_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QStringList>("stops");
        const QStringList narrow{"heroSlide", "heroPlay", "heroInfo", "heroStageBelow"};
        const QStringList wide{"heroPlay", "heroInfo", "heroFocusProxy", "heroStageBelow"};
        QTest::newRow("700") << 700 << 900 << narrow;
        QTest::newRow("1000") << 1000 << 1150 << narrow;
        QTest::newRow("1280") << 1280 << 800 << wide;
        QTest::newRow("1920") << 1920 << 1080 << wide;
    }
    void theTabChainThroughTheHero()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QStringList, stops);
        showAt(width, height);
        backHome();
        setItems(threeSlides());
        controller()->setCurrentIndex(1);
        QVERIFY(restsOn(1));
        QQuickItem* first = stops.first() == QLatin1String("heroSlide") ? shownSlide() : childNamed(shownSlide(), stops.first());
        QVERIFY(first);
        // The slide hands the focus to the button it last held otherwise.
        for (const char* button : {"heroPlay", "heroInfo"})
            childNamed(shownSlide(), QString::fromLatin1(button))->setFocus(false);
        first->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return first->hasActiveFocus(); }));
        // The ring shows once the focus look has been drawn.
        waitUntil([&] {
            const velto::test::FocusStop s = velto::test::focusStop(m_app->window());
            return s.shown && s.ringShown;
        });
        const velto::test::FocusStop start = velto::test::focusStop(m_app->window());
        QVERIFY2(start.shown && start.ringShown, qPrintable(velto::test::describe({start})));
        m_app->screenshot(QStringLiteral("hero-focus-%1").arg(width));
        std::vector<velto::test::FocusStop> walked{start};
        QStringList names{start.item->objectName()};
        while (names.size() < stops.size()) {
            QTest::keyClick(m_app->window(), Qt::Key_Tab);
            QVERIFY(velto::test::waitForQueuedWork());
            waitUntil([&] {
                const velto::test::FocusStop s = velto::test::focusStop(m_app->window());
                return s.item && (s.item->objectName() == QLatin1String("heroStageBelow") || (s.shown && s.enabled && s.ringShown));
            });
            const velto::test::FocusStop stop = velto::test::focusStop(m_app->window());
            QVERIFY(stop.item);
            walked.push_back(stop);
            names << stop.item->objectName();
            if (stop.item->objectName() == QLatin1String("heroStageBelow"))
                break;
            QVERIFY2(stop.shown && stop.enabled && stop.ringShown, qPrintable(velto::test::describe(walked)));
            // A stop in the slides is on the one shown.
            QQuickItem* page = stop.item;
            while (page && page->objectName() != QLatin1String("heroSlide"))
                page = page->parentItem();
            QVERIFY2(!page || page == shownSlide(), qPrintable(velto::test::describe(walked)));
            // Only the stop's own ring shows (not the slide's round it).
            QVERIFY2(!velto::test::shownFocusRing(m_app->window(), first) || first == stop.item, qPrintable(velto::test::describe(walked)));
            if (stop.item->objectName() == QLatin1String("heroInfo"))
                m_app->screenshot(QStringLiteral("hero-focus-info-%1").arg(width));
        }
        QCOMPARE(names, stops);
    }

    // Select on the proxy or on the slide, and Play, open the title (a live channel alone in the
    // plain player, anything else its page); Info opens the page of every title.
    void whatSlidesOpen_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("opened");
        QTest::newRow("live") << 2 << QStringLiteral("/player");
        QTest::newRow("movie") << 0 << QStringLiteral("/channel/m1");
        QTest::newRow("series") << 1 << QStringLiteral("/channel/s1");
    }
    void whatSlidesOpen()
    {
        QFETCH(int, index);
        QFETCH(QString, opened);
        m_stage->forceActiveFocus();
        showAt(1920, 1080);
        backHome();
        setItems(threeSlides());
        controller()->setCurrentIndex(index);
        QVERIFY(restsOn(index));
        const QString detail = QStringLiteral("/channel/") + controller()->currentChannel().value<Channel>().id();

        focusProxy();
        QTest::keyClick(m_app->window(), Qt::Key_Return);
        QVERIFY(m_app->waitForPath(opened));
        if (opened == QLatin1String("/player")) {
            const PlayerArguments arguments = PlayerArguments::ofRoute(*router().current());
            QVERIFY(arguments.isLive);
            QCOMPARE(arguments.title, QStringLiteral("News 24"));
            QCOMPARE(arguments.streamUrl, QStringLiteral("http://127.0.0.1:9/live1.ts"));
        }
        backHome();

        showAt(900, 1050);
        QVERIFY(restsOn(index));
        QVERIFY(m_app->waitForItem(QStringLiteral("heroPlay")));
        auto* play = childNamed(shownSlide(), QStringLiteral("heroPlay"));
        QVERIFY(play);
        QMetaObject::invokeMethod(play, "clicked");
        QVERIFY(m_app->waitForPath(opened));
        backHome();

        auto* info = childNamed(shownSlide(), QStringLiteral("heroInfo"));
        QVERIFY(info);
        QMetaObject::invokeMethod(info, "clicked");
        QVERIFY(m_app->waitForPath(detail));
        backHome();

        // Outside the television layout the slide itself takes the focus (and Play shows it).
        QQuickItem* slide = shownSlide();
        m_stage->forceActiveFocus();
        QVERIFY(waitUntil([&] { return !play->property("accent").toBool(); }));
        slide->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return play->property("accent").toBool(); }));
        QTest::keyClick(m_app->window(), Qt::Key_Return);
        QVERIFY(m_app->waitForPath(opened));
        backHome();
    }

    // Real pointer input, narrow and television: Play and a tap on an empty part of the slide
    // open the title, Info its page, each click with exactly one push.
    void mouseOpens_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("opened");
        const QList<std::pair<int, int>> sizes{{900, 1050}, {1920, 1080}};
        for (const auto& [width, height] : sizes) {
            const auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%d %s", width, name) << width << height; };
            row("play live") << 2 << QStringLiteral("heroPlay") << QStringLiteral("/player");
            row("play movie") << 0 << QStringLiteral("heroPlay") << QStringLiteral("/channel/m1");
            row("info live") << 2 << QStringLiteral("heroInfo") << QStringLiteral("/channel/live1");
            row("info series") << 1 << QStringLiteral("heroInfo") << QStringLiteral("/channel/s1");
            row("slide live") << 2 << QString() << QStringLiteral("/player");
            row("slide movie") << 0 << QString() << QStringLiteral("/channel/m1");
        }
    }
    void mouseOpens()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, index);
        QFETCH(QString, target);
        QFETCH(QString, opened);
        showAt(width, height);
        backHome();
        setItems(threeSlides());
        controller()->setCurrentIndex(index);
        QVERIFY(restsOn(index));
        QQuickItem* slide = shownSlide();
        QVERIFY(slide);
        QPointF at = slide->mapToScene(QPointF(slide->width() / 2, slide->height() / 3));
        if (!target.isEmpty()) {
            auto* button = childNamed(slide, target);
            QVERIFY(button);
            at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        }
        const int pushes = m_pushes;
        QTest::mouseClick(m_app->window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        QVERIFY(m_app->waitForPath(opened));
        if (opened == QLatin1String("/player"))
            QVERIFY(PlayerArguments::ofRoute(*router().current()).isLive);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_pushes, pushes + 1);
        backHome();
    }

    // Real pointer input, narrow and television: a dot moves to its page, and a drag to the
    // left by half the width to the next page.
    void mouseMovesPages_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("900") << 900 << 1050;
        QTest::newRow("1920") << 1920 << 1080;
    }
    void mouseMovesPages()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        showAt(width, height);
        backHome();
        setItems(threeSlides());
        controller()->setMoveDuration(100);
        controller()->setCurrentIndex(0);
        QVERIFY(restsOn(0));
        const int pushes = m_pushes;

        for (int index : {2, 0}) {
            auto* dot = visibleNamed(slider(), QStringLiteral("heroDot")).at(index);
            const QPointF at = dot->mapToScene(QPointF(dot->width() / 2, dot->height() / 2));
            QTest::mouseClick(m_app->window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
            QVERIFY(restsOn(index));
            QCOMPARE(m_pushes, pushes);
        }

        const QPointF start = slider()->mapToScene(QPointF(slider()->width() * 0.75, slider()->height() / 3));
        QTest::mousePress(m_app->window(), Qt::LeftButton, Qt::NoModifier, start.toPoint());
        const int steps = 20;
        for (int step = 1; step <= steps; ++step) {
            // The pace of a finger's drag; nothing is asserted on its length.
            QTest::qWait(10);
            QTest::mouseMove(m_app->window(), (start - QPointF(slider()->width() * 0.5 * step / steps, 0)).toPoint());
        }
        QTest::mouseRelease(m_app->window(), Qt::LeftButton, Qt::NoModifier,
                            (start - QPointF(slider()->width() * 0.5, 0)).toPoint());
        QVERIFY(restsOn(1));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_pushes, pushes);
        controller()->setMoveDuration(HeroSliderController::kMoveMs);
    }

    // Without description and genres the title stands 16 px over the action line.
    void slideWithoutDescriptionOrGenres()
    {
        showAt(1000);
        setItems(channels({title("bare", "Bare Title", "movie")}));
        QQuickItem* slide = shownSlide();
        QVERIFY(slide);
        QVERIFY(!childNamed(slide, QStringLiteral("heroGenres")));
        QVERIFY(!childNamed(slide, QStringLiteral("heroDescription")));
        auto* titleText = childNamed(slide, QStringLiteral("heroTitle"));
        auto* actions = childNamed(slide, QStringLiteral("heroActions"));
        QVERIFY(titleText && actions);
        QCOMPARE(titleText->property("text").toString(), QStringLiteral("Bare Title"));
        const qreal titleBottom = titleText->mapToItem(slide, QPointF(0, titleText->height())).y();
        QVERIFY(qAbs(actions->mapToItem(slide, QPointF(0, 0)).y() - titleBottom - 16) < 1);
        QVERIFY(qAbs(actions->mapToItem(slide, QPointF(0, actions->height())).y() - (slide->height() - 36)) < 1);
        m_app->screenshot(QStringLiteral("bare-1000"));
    }

    // The rating pill: one decimal, 0 included; none without a rating.
    void ratingPill_data()
    {
        QTest::addColumn<QJsonValue>("rating");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << QJsonValue(0.0) << QStringLiteral("0.0");
        QTest::newRow("rated") << QJsonValue(8.44) << QStringLiteral("8.4");
        QTest::newRow("none") << QJsonValue(QJsonValue::Null) << QString();
    }
    void ratingPill()
    {
        QFETCH(QJsonValue, rating);
        QFETCH(QString, shown);
        showAt(1000);
        setItems(channels({title("rated", "Rated", "movie", {{"tmdb_rating", rating}})}));
        auto* pill = childNamed(shownSlide(), QStringLiteral("heroRating"));
        QCOMPARE(pill != nullptr, !shown.isEmpty());
        if (pill)
            QCOMPARE(childNamed(pill, QStringLiteral("heroRatingText"))->property("text").toString(), shown);
    }

    // A list shrinking under the page shown brings the page back within it; Select then opens
    // the last remaining slide.
    void shrinkingListClampsThePage()
    {
        showAt(1920, 1080);
        backHome();
        setItems(threeSlides());
        controller()->setMoveDuration(100);
        controller()->setCurrentIndex(2);
        QVERIFY(restsOn(2));
        setItems(threeSlides().mid(0, 2));
        QVERIFY(restsOn(1));
        QCOMPARE(controller()->currentChannel().value<Channel>().id(), QStringLiteral("s1"));
        QCOMPARE(visibleNamed(slider(), QStringLiteral("heroDot")).size(), 2);
        focusProxy();
        QTest::keyClick(m_app->window(), Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/s1")));
        backHome();
        controller()->setMoveDuration(HeroSliderController::kMoveMs);
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("700") << 700 << 1000;
        QTest::newRow("1000") << 1000 << 1200;
        QTest::newRow("1920") << 1920 << 1080;
    }
    void screenshots()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        showAt(width, height);
        setItems(threeSlides());
        controller()->setCurrentIndex(0);
        QVERIFY(restsOn(0));
        QVERIFY(waitUntil([&] {
            auto* image = childNamed(shownSlide(), QStringLiteral("heroBackdrop"));
            return image && image->property("status").toInt() == 1;
        }));
        QCOMPARE(slider()->height(), width >= 1200 ? height * 0.65 : width * 1.1);
        m_app->screenshot(QStringLiteral("hero-%1").arg(width));
    }
};

VELTO_TEST_MAIN(TestHeroSlider)
#include "tst_hero_slider.moc"
