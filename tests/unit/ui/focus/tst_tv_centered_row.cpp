// The row wrapper of the television layout in a real window: a vertical list of wrapped entries
// (a hero, then rows of cards 192 px apart) beside a side menu. Up and Down go to the card of the
// next row nearest to the focused card's column (never a row further down while the next one has
// a card, whatever the row remembers), Up under the hero picks by column among its focus area and
// its buttons, Down from the last row is left to the focus layer; a row the focus enters from the
// menu glides to its resting place, moving within it does not scroll, and a glide that will show
// an item is not cut short to show it. Outside the television layout the wrapper does nothing.
#include "ui/focus/TvCenteredRow.h"
#include "ui/focus/TvFocus.h"
#include "ui/focus/TvRowFocusMemory.h"
#include "support/TestMain.h"

#include <QDeadlineTimer>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace velto;

namespace {

// Entry 0 is the hero (400 high: a focus area over all of it, two buttons ending 36 px above its
// bottom); entries 1 to 5 are rows 250 high whose cards (180 x 230) start 10 px down. Row 2's
// cards are shifted 60 px right of row 1's; row 3 has a single card; row 5 is the last.
constexpr auto kScene = R"(
import QtQuick
import QtQuick.Window
import Velto

Window {
    width: 1280
    height: 720
    visible: true
    Item {
        objectName: "root"
        anchors.fill: parent
        TvFocus.scope: true
        TvFocusable { objectName: "menuItem"; y: 650; width: 80; height: 40 }
        ListView {
            objectName: "list"
            x: 100
            width: parent.width - 100
            height: parent.height
            cacheBuffer: 4000
            model: 6
            TvFocus.scope: true
            delegate: TvCenteredRow {
                id: entry
                required property int index
                objectName: "entry" + index
                width: ListView.view.width
                Item {
                    height: entry.index === 0 ? 400 : 250
                    Item {
                        visible: entry.index === 0
                        anchors.fill: parent
                        TvFocusable { objectName: "heroArea"; anchors.fill: parent }
                        TvFocusable { objectName: "play"; x: 48; y: 316; width: 160; height: 48 }
                        TvFocusable { objectName: "info"; x: 224; y: 316; width: 160; height: 48 }
                    }
                    ListView {
                        visible: entry.index > 0
                        y: 10
                        width: parent.width
                        height: 230
                        orientation: ListView.Horizontal
                        spacing: 12
                        leftMargin: entry.index === 2 ? 108 : 48
                        rightMargin: 48
                        model: entry.index === 0 ? 0 : entry.index === 3 ? 1 : entry.index === 5 ? 3 : 12
                        TvFocus.scope: true
                        TvFocus.rowId: "centredRowTest" + entry.index
                        delegate: TvFocusable {
                            required property int index
                            objectName: "row" + entry.index + "-" + index
                            width: 180
                            height: 230
                        }
                    }
                }
            }
        }
    }
}
)";

constexpr qreal kHeroHeight = 400;
constexpr qreal kRowHeight = 250;

QQuickItem* findIn(QQuickItem* item, const QString& name)
{
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (auto* deeper = findIn(child, name))
            return deeper;
    }
    return nullptr;
}

bool gliding(const QQuickItem* flickable)
{
    const auto animations = flickable->findChildren<QPropertyAnimation*>();
    return std::any_of(animations.begin(), animations.end(), [](const QPropertyAnimation* a) { return a->state() == QAbstractAnimation::Running; });
}

}  // namespace

class TestTvCenteredRow : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_list = nullptr;

    QQuickItem* find(const QString& name) const { return findIn(m_window->contentItem(), name); }
    QString focusedName() const { return m_window->activeFocusItem() ? m_window->activeFocusItem()->objectName() : QString(); }
    qreal contentY() const { return m_list->property("contentY").toReal(); }

    // A press and release delivered to the window; whether anything took the press.
    bool press(int key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window.get(), &up);
        return down.isAccepted();
    }

    bool focus(const QString& name)
    {
        QQuickItem* item = find(name);
        if (!item)
            return false;
        item->forceActiveFocus(Qt::TabFocusReason);
        return item->hasActiveFocus();
    }

    // Where the list rests when entry `index` has come to its resting place.
    qreal restingContentY(int index) const
    {
        const qreal top = index == 0 ? 0 : kHeroHeight + (index - 1) * kRowHeight;
        const qreal height = index == 0 ? kHeroHeight : kRowHeight;
        const qreal highest = kHeroHeight + 5 * kRowHeight - m_list->height();
        return std::clamp(top - TvCenteredRow::restingOffset(height, m_list->height()), 0.0, highest);
    }

    // Once a frame has been drawn (a row that the focus entered starts to glide then), no glide
    // runs.
    bool settled()
    {
        // Shared with the counting: a swap queued before the disconnection is still delivered.
        const auto frames = std::make_shared<int>(0);
        const auto counting = connect(m_window.get(), &QQuickWindow::frameSwapped, this, [frames] { ++*frames; }, Qt::QueuedConnection);
        m_window->update();
        const bool drawn = QTest::qWaitFor([&] { return *frames > 0; }, 3000);
        disconnect(counting);
        return drawn && QTest::qWaitFor([&] { return !gliding(m_list); }, 3000);
    }

    // Runs the events until a glide starts, and returns at once, long before it has run its course.
    bool glideStarted() const
    {
        const QDeadlineTimer deadline(3000);
        while (!gliding(m_list) && !deadline.hasExpired())
            QCoreApplication::processEvents();
        return gliding(m_list);
    }

private slots:
    void initTestCase()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        component.setData(kScene, QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_list = find(QStringLiteral("list"));
        QVERIFY(m_list);
    }

    // Every case starts from the menu with the list at its top, in the television layout.
    void init()
    {
        if (m_window->width() != 1280) {
            m_window->resize(1280, 720);
            QTRY_COMPARE(m_list->width(), 1180.0);
        }
        QVERIFY(focus(QStringLiteral("menuItem")));
        QVERIFY(settled());
        m_list->setProperty("contentY", 0);
        QTRY_VERIFY(find(QStringLiteral("row5-2")));
    }

    void theRestingPlace_data()
    {
        QTest::addColumn<qreal>("rowHeight");
        QTest::addColumn<qreal>("viewport");
        QTest::addColumn<qreal>("offset");
        QTest::newRow("a row: a little above a third down") << 250.0 << 720.0 << (0.35 * 720 - 125) / 720 * 470;
        QTest::newRow("the hero") << 400.0 << 720.0 << (0.35 * 720 - 200) / 720 * 320;
        QTest::newRow("taller than the viewport: top at the top") << 800.0 << 720.0 << 0.0;
        QTest::newRow("no viewport") << 100.0 << 0.0 << 0.35 * -100;
    }
    void theRestingPlace()
    {
        QFETCH(qreal, rowHeight);
        QFETCH(qreal, viewport);
        QFETCH(qreal, offset);
        QCOMPARE(TvCenteredRow::restingOffset(rowHeight, viewport), offset);
    }

    // The entry gives the wrapper its height and takes its width.
    void theEntrySizesTheWrapper()
    {
        QQuickItem* entry = find(QStringLiteral("entry1"));
        QVERIFY(entry);
        QCOMPARE(entry->height(), kRowHeight);
        QCOMPARE(entry->childItems().first()->width(), 1180.0);
        QCOMPARE(find(QStringLiteral("entry0"))->height(), kHeroHeight);
    }

    // Down goes by column: to the card nearest the focused one in the next row (not the card the
    // row remembers), to the next row's only card rather than an aligned one further down.
    void downGoesToTheNearestCardOfTheNextRow()
    {
        TvRowFocusMemory::instance().remember(QStringLiteral("centredRowTest2"), 0);
        QVERIFY(focus(QStringLiteral("row1-3")));
        QVERIFY(press(Qt::Key_Down));
        QCOMPARE(focusedName(), QStringLiteral("row2-3"));
        QVERIFY(press(Qt::Key_Down));
        QCOMPARE(focusedName(), QStringLiteral("row3-0"));
        QVERIFY(press(Qt::Key_Down));
        QCOMPARE(focusedName(), QStringLiteral("row4-0"));
        QVERIFY(focus(QStringLiteral("row4-5")));
        QVERIFY(press(Qt::Key_Up));
        QCOMPARE(focusedName(), QStringLiteral("row3-0"));
        QVERIFY(focus(QStringLiteral("row2-5")));
        QVERIFY(press(Qt::Key_Up));
        QCOMPARE(focusedName(), QStringLiteral("row1-5"));  // 60 px off, the nearer of two
    }

    // The hero's focus area (gap 0) and its buttons (gap 36) are all in reach from the row under it.
    void upUnderTheHeroPicksByColumn_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first card: Play") << "row1-0" << "play";
        QTest::newRow("second card: Info") << "row1-1" << "info";
        QTest::newRow("third card: the focus area") << "row1-2" << "heroArea";
        QTest::newRow("far right: the focus area") << "row1-5" << "heroArea";
    }
    void upUnderTheHeroPicksByColumn()
    {
        QFETCH(QString, from);
        QFETCH(QString, expected);
        QVERIFY(focus(from));
        QVERIFY(press(Qt::Key_Up));
        QCOMPARE(focusedName(), expected);
        QVERIFY(!press(Qt::Key_Up));  // nothing above the hero, in the list or the menu
        QCOMPARE(focusedName(), expected);
    }

    // Nothing below the last row: the key goes on, and nothing takes it.
    void downFromTheLastRowIsLeftToTheFocusLayer()
    {
        QVERIFY(focus(QStringLiteral("row5-1")));
        QVERIFY(settled());
        QVERIFY(!press(Qt::Key_Down));
        QCOMPARE(focusedName(), QStringLiteral("row5-1"));
        QVERIFY(press(Qt::Key_Left));  // the focus layer still moves within the row
        QCOMPARE(focusedName(), QStringLiteral("row5-0"));
    }

    // From the menu into a row half out of sight: shown first, then gliding to its resting place;
    // moving along it afterwards leaves the list where it is.
    void aRowEnteredFromTheMenuRestsInPlace()
    {
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(focusedName().left(5), QStringLiteral("row2-"));
        QTRY_COMPARE(contentY(), restingContentY(2));
        QVERIFY(settled());
        QCOMPARE(contentY(), restingContentY(2));
        QVERIFY(press(Qt::Key_Right));
        QVERIFY(press(Qt::Key_Right));
        QVERIFY(press(Qt::Key_Left));
        QVERIFY(settled());
        QCOMPARE(contentY(), restingContentY(2));
        // Down into the next row glides again, to that row's place.
        QVERIFY(press(Qt::Key_Down));
        QCOMPARE(focusedName(), QStringLiteral("row3-0"));
        QTRY_COMPARE(contentY(), restingContentY(3));
        QVERIFY(settled());
    }

    // The glide eases out over 260 ms. Showing an item that the glide will show leaves it alone;
    // one it will not show stops it.
    void aGlideIsNotCutShortToShowWhatItWillShow()
    {
        QQuickItem* card = find(QStringLiteral("row5-0"));
        QVERIFY(card);
        card->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(glideStarted());
        auto* glide = m_list->findChild<QPropertyAnimation*>();
        QVERIFY(glide);
        QCOMPARE(glide->propertyName(), QByteArray("contentY"));
        QCOMPARE(glide->duration(), TvCenteredRow::kCentringMs);
        QCOMPARE(glide->easingCurve().type(), QEasingCurve::OutCubic);
        QCOMPARE(glide->endValue().toReal(), restingContentY(5));
        glide->setCurrentTime(TvCenteredRow::kCentringMs / 2);
        const qreal halfway = contentY();
        QVERIFY(TvFocus::sceneRect(card).bottom() > m_list->height());  // not in sight yet
        TvFocus::ensureVisible(card);
        QCOMPARE(contentY(), halfway);
        QVERIFY(gliding(m_list));
        TvFocus::ensureVisible(find(QStringLiteral("heroArea")));
        QVERIFY(!gliding(m_list));
        QCOMPARE(contentY(), 0.0);
        QVERIFY(settled());
        QCOMPARE(contentY(), 0.0);
    }

    // Under 1200 wide the focus layer alone moves the focus: into the remembered card, and the
    // list only scrolls enough to show it.
    void outsideTheTvLayoutTheWrapperDoesNothing()
    {
        m_window->resize(1000, 720);
        QTRY_COMPARE(m_list->width(), 900.0);
        TvRowFocusMemory::instance().remember(QStringLiteral("centredRowTest2"), 0);
        QVERIFY(focus(QStringLiteral("row1-3")));
        QVERIFY(press(Qt::Key_Down));
        QCOMPARE(focusedName(), QStringLiteral("row2-0"));
        const qreal shown = contentY();
        QCOMPARE(shown, kHeroHeight + kRowHeight + 10 + 230 - 720);
        QVERIFY(focus(QStringLiteral("menuItem")));
        QVERIFY(press(Qt::Key_Right));
        QVERIFY(settled());
        QCOMPARE(contentY(), shown);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }
};

VELTO_TEST_MAIN(TestTvCenteredRow)
#include "tst_tv_centered_row.moc"
