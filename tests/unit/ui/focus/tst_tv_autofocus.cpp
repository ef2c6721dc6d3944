// Autofocus in a page stack, in a real window: a card built on the current page takes the focus;
// one built on a page being taken away (its list arriving during the transition) leaves the focus
// where it is on the page coming in; one built on a covered page takes it when that page is shown
// again.
#include "ui/focus/TvFocusableItem.h"
#include "support/TestMain.h"
#include "support/Waits.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace {

// Pages whose card is built on demand (`ready`), as a list arriving later builds its cards. The
// replacement runs for a minute: the test acts while the old page is still leaving.
constexpr auto kAutofocusScene = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Velto

Window {
    width: 800
    height: 600
    visible: true
    Component {
        id: cardPage
        FocusScope {
            property bool ready: false
            Loader {
                active: parent.ready
                sourceComponent: TvFocusable { objectName: "card"; width: 100; height: 100; autofocus: true }
            }
        }
    }
    Component {
        id: fieldPage
        FocusScope {
            TextInput { objectName: "field"; width: 200; height: 40; focus: true }
        }
    }
    StackView {
        objectName: "stack"
        anchors.fill: parent
        focus: true
        replaceEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 60000 } }
        replaceExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 60000 } }
        pushEnter: Transition {}
        pushExit: Transition {}
        popEnter: Transition {}
        popExit: Transition {}
        function showCards() { return push(cardPage) }
        function replaceByField() { return replace(fieldPage) }
        function pushField() { return push(fieldPage) }
        function back() { return pop() }
    }
}
)";

}  // namespace

class TestTvAutofocus : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QQuickItem* stack() const { return m_window->findChild<QQuickItem*>(QStringLiteral("stack")); }
    QQuickItem* call(const char* method) const
    {
        QVariant page;
        QMetaObject::invokeMethod(stack(), method, Q_RETURN_ARG(QVariant, page));
        if (page.canConvert<QJSValue>())
            return qobject_cast<QQuickItem*>(page.value<QJSValue>().toQObject());
        return qobject_cast<QQuickItem*>(page.value<QObject*>());
    }
    // The card (a focusable item of ours) or the field that holds the focus.
    QString focusedName() const
    {
        QQuickItem* focused = m_window->activeFocusItem();
        if (auto* card = qobject_cast<velto::TvFocusableItem*>(focused))
            return card->objectName();
        return focused ? focused->objectName() : QString();
    }

private slots:
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        component.setData(kAutofocusScene, QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_engine.reset();
    }

    void onTheCurrentPage()
    {
        QQuickItem* cards = call("showCards");
        QVERIFY(cards);
        cards->setProperty("ready", true);
        QTRY_COMPARE(focusedName(), QStringLiteral("card"));
    }

    void onAPageBeingTakenAway()
    {
        QQuickItem* cards = call("showCards");
        QVERIFY(call("replaceByField"));
        QTRY_COMPARE(focusedName(), QStringLiteral("field"));
        QVERIFY(cards->isVisible());  // still leaving
        cards->setProperty("ready", true);
        QTRY_VERIFY(cards->findChild<QQuickItem*>(QStringLiteral("card")));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(focusedName(), QStringLiteral("field"));
    }

    void onACoveredPageShownAgain()
    {
        QQuickItem* cards = call("showCards");
        QVERIFY(call("pushField"));
        QTRY_VERIFY(!cards->isVisible());
        cards->setProperty("ready", true);
        QTRY_VERIFY(cards->findChild<QQuickItem*>(QStringLiteral("card")));
        QTRY_COMPARE(focusedName(), QStringLiteral("field"));
        call("back");
        QTRY_COMPARE(focusedName(), QStringLiteral("card"));
    }
};

VELTO_TEST_MAIN(TestTvAutofocus)
#include "tst_tv_autofocus.moc"
