// The application-wide Back key in the real application: Escape and Go Back pop the page on top,
// do nothing on the first page, close an open dialog only, act from a text field too; a page
// that guards against leaving stays and is told, the first page too.
#include "app/AppRouter.h"
#include "features/auth/AuthProvider.h"
#include "features/auth/DisclaimerController.h"
#include "support/AppHarness.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/focus/TVBackHandler.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;

class TestTvBackHandler : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> m_app;

    Router& router() { return *m_app->container().read(routerProvider); }

    // Signed in, on "/settings" pushed over "/home".
    void openSettingsOverHome()
    {
        startApp();
        if (QTest::currentTestFailed())
            return;
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        router().push(QStringLiteral("/settings"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/settings")));
        QCOMPARE(router().depth(), 2);
        // The page transition has ended.
        QVERIFY(velto::test::waitUntil([&] { return !m_app->find(QStringLiteral("routerStack"))->property("busy").toBool(); }));
    }

    // An object made from QML in the application's engine, under the page on top.
    QObject* create(const QByteArray& qml)
    {
        QQmlComponent component(m_app->app().engine());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velto\n" + qml, QUrl());
        QObject* object = component.create();
        if (!object) {
            qWarning() << component.errors();
            return nullptr;
        }
        auto* page = m_app->find(QStringLiteral("routerStack"))->property("currentItem").value<QQuickItem*>();
        object->setParent(page);  // goes with the page
        if (auto* item = qobject_cast<QQuickItem*>(object))
            item->setParentItem(page);
        else
            object->setProperty("parent", QVariant::fromValue(page));  // a popup opens over its window
        return object;
    }

    // The application, signed in.
    void startApp()
    {
        ApplicationOptions options;
        options.overrides.push_back(Override::value(disclaimerAcceptedProvider, true));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->start());
        m_app->window()->requestActivate();  // keys go to the active window
        QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
        // Once the stored sign-in has been read (there is none), sign in.
        QVERIFY(QTest::qWaitFor([&] { return m_app->container().read(authProvider).status() == AuthStatus::Unauthenticated; }, 5000));
        m_app->container().notifier(authProvider).setAuthenticated();
        QVERIFY(m_app->waitForPath(QStringLiteral("/profiles")));
    }

private slots:
    void cleanup() { m_app.reset(); }

    void backPopsThePageOnTop_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Go Back") << int(Qt::Key_Back);
    }
    void backPopsThePageOnTop()
    {
        QFETCH(int, key);
        openSettingsOverHome();
        m_app->key(key);
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        QCOMPARE(router().depth(), 1);
        // On the first page of the stack nothing happens.
        m_app->key(key);
        // The key has been handled whole: what it queued has run and a frame is drawn.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));
        QCOMPARE(router().depth(), 1);
    }

    void backClosesAnOpenDialogOnly()
    {
        openSettingsOverHome();
        auto* dialog = create("Dialog { modal: true; width: 300; height: 200; title: \"Sure?\"; anchors.centerIn: Overlay.overlay }");
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "open");
        QVERIFY(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 2000));
        m_app->key(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 2000));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/settings"));
        // The next Escape leaves the page.
        m_app->key(Qt::Key_Escape);
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
    }

    // A dialog that does not close on Escape is the top entry and refuses: the page stays.
    void aDialogThatRefusesKeepsThePage()
    {
        openSettingsOverHome();
        auto* dialog = create("Dialog { modal: true; closePolicy: Popup.NoAutoClose; width: 300; height: 200 }");
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "open");
        QVERIFY(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 2000));
        m_app->key(Qt::Key_Escape);
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(m_app->routerPath(), QStringLiteral("/settings"));
    }

    void backActsFromATextField()
    {
        openSettingsOverHome();
        auto* field = qobject_cast<QQuickItem*>(create("TvTextField { width: 300; label: \"Name\" }"));
        QVERIFY(field);
        auto* input = field->property("editor").value<QQuickItem*>();
        QVERIFY(input);
        input->forceActiveFocus();
        QVERIFY(input->hasActiveFocus());
        m_app->key(Qt::Key_Escape);
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
    }

    // A page with `canPop: false` stays and is told.
    void aGuardedPageStays()
    {
        Router router({{QStringLiteral("/a"), QStringLiteral("A")}, {QStringLiteral("/b"), QStringLiteral("B")}}, QStringLiteral("/a"));
        router.start();
        router.push(QStringLiteral("/b"));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(  // a stand-in for the page stack, showing a guarded page
            "import QtQuick\nimport Velto\n"
            "Window { width: 200; height: 200; visible: true\n"
            "  property alias handler: handler\n"
            "  property Router router\n"
            "  TVBackHandler { id: handler; anchors.fill: parent; focus: true; router: parent.Window.window.router\n"
            "    property int refusals: 0\n"
            "    property bool guard: true\n"
            "    pageStack: Item { property Item currentItem: Item { property bool canPop: !handler.guard; signal popRefused(); onPopRefused: handler.refusals++ } }\n"
            "  }\n"
            "}",
            QUrl());
        std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("router"), QVariant::fromValue(&router)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* view = qobject_cast<QQuickWindow*>(root.get());
        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view));
        auto* handler = root->property("handler").value<TVBackHandler*>();
        QVERIFY(handler);
        QCOMPARE(handler->router(), &router);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(router.path(), QStringLiteral("/b"));
        QCOMPARE(handler->property("refusals").toInt(), 1);
        handler->setProperty("guard", false);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(router.path(), QStringLiteral("/a"));
        // The root page is told as well: it may answer Back itself.
        handler->setProperty("guard", true);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(router.path(), QStringLiteral("/a"));
        QCOMPARE(handler->property("refusals").toInt(), 2);
        // A root page that does not refuse is not told.
        handler->setProperty("guard", false);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(router.path(), QStringLiteral("/a"));
        QCOMPARE(handler->property("refusals").toInt(), 2);
    }
};

VELTO_VIEW_TEST_MAIN(TestTvBackHandler)
#include "tst_tv_back_handler.moc"
