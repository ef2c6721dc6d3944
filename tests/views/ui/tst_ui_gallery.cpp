// The UI kit in a real window: screenshots of every piece in both themes at the phone, rail and
// television sizes, the frames of the skeleton sweep, and the keys of the focus helpers (arrows,
// Select and Enter, Shift and the wheel), the focus ring of every control under keyboard focus
// and not after a click, the text field's hidden text and its icon on the line of text.
#include "app/Application.h"
#include "support/FocusChecks.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/focus/TvRowFocusMemory.h"
#include "ui/status/SkeletonSweep.h"
#include "ui/theme/Theme.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <QWheelEvent>
#include <functional>

using namespace velto;

namespace {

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

struct Size {
    int width;
    int height;
};

}  // namespace

class TestUiGallery : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
    Theme* m_theme = nullptr;
    SkeletonSweep* m_sweep = nullptr;

    QQuickItem* find(const QString& name) const { return findIn(m_window->contentItem(), name); }
    // A focus look's scale at one of the ends of its animation: as is, or grown.
    static bool atAnEnd(qreal scale) { return qFuzzyCompare(scale, 1.0) || qFuzzyCompare(scale, 1.05); }
    // Waits, frame by frame, until the values (of looks that animate) are the same in two frames
    // drawn one after the other and `atEnds` holds: an animation started before moves them from
    // one frame to the next until it has ended.
    bool settled(const std::function<QList<qreal>()>& values, const std::function<bool(const QList<qreal>&)>& atEnds)
    {
        QList<qreal> last = values();
        for (int frame = 0; frame < 1000; ++frame) {
            if (!velto::test::waitForFrame(m_window))
                return false;
            const QList<qreal> now = values();
            if (now == last && atEnds(now))
                return true;
            last = now;
        }
        return false;
    }

    void show(const QString& section, bool dark, Size size)
    {
        m_window->setProperty("section", section);
        m_theme->setDark(dark);
        m_window->resize(size.width, size.height);
        QVERIFY(QTest::qWaitFor([&] { return m_window->width() == size.width && m_window->height() == size.height; }, 10000));
        // A loaded machine draws fewer frames, and the window's frames drive the theme's 200 ms change.
        const QColor background = Theme::roleColor(QStringLiteral("background"), dark);
        QVERIFY(QTest::qWaitFor([&] { return m_theme->colors()->value(QStringLiteral("background")).value<QColor>() == background; }, 3000));
        // Laid out, at rest, a frame drawn.
        QVERIFY(velto::test::waitForAnimations(m_window));
    }

    QImage shot(const QString& name)
    {
        if (!velto::test::waitForAnimations(m_window))
            qWarning() << "the window did not come to rest";
        QImage image = m_window->grabWindow();
        image.save(test::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

    QQuickItem* focused() const { return m_window->activeFocusItem(); }
    QQuickItem* stopOf(const QString& name) const { return test::focusItemOf(find(name)); }

    // The focus section afresh (its first card takes the focus).
    void openFocusSection(Size size)
    {
        show(QStringLiteral("theme"), true, size);
        show(QStringLiteral("focus"), true, size);
        QVERIFY(focusIs(QStringLiteral("rowA-0")));
    }

    QString focusedName() const
    {
        for (QQuickItem* i = focused(); i; i = i->parentItem())
            if (i->inherits("velto::TvFocusableItem") || i->activeFocusOnTab())
                return i->objectName();
        return {};
    }

    // Waits until the named item holds the focus.
    bool focusIs(const QString& name) const
    {
        return QTest::qWaitFor([&] {
            for (QQuickItem* i = focused(); i; i = i->parentItem())
                if (i->objectName() == name)
                    return true;
            return false;
        }, 2000);
    }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(m_window, Qt::Key(k), mods); }

    // A key event with its auto-repeat flag, delivered to the window.
    void sendKey(QEvent::Type type, int k, bool autoRepeat)
    {
        const QString text = k == Qt::Key_Return ? QStringLiteral("\r") : QString();
        QKeyEvent event(type, k, Qt::NoModifier, text, autoRepeat);
        QCoreApplication::sendEvent(m_window, &event);
    }

    // One wheel notch (120) or more over the middle of an item.
    void wheel(QQuickItem* over, int angleY, Qt::KeyboardModifiers mods)
    {
        const QPointF scene = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
        QWheelEvent event(scene, m_window->mapToGlobal(scene), QPoint(), QPoint(0, angleY), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &event);
    }

private slots:
    void initTestCase()
    {
        loadBundledFonts();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/VeltoGallery/gallery/Gallery.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        m_theme = m_engine->singletonInstance<Theme*>(qmlTypeId("Velto", 1, 0, "Theme"));
        m_sweep = m_engine->singletonInstance<SkeletonSweep*>(qmlTypeId("Velto", 1, 0, "SkeletonSweep"));
        QVERIFY(m_theme && m_sweep);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase() { m_engine.reset(); }

    void screenshots_data()
    {
        QTest::addColumn<QString>("section");
        for (const char* s : {"theme", "status", "frosted", "focus", "controls", "fields", "skeletons"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    // Each section in both themes at the three layouts, paged down to its end.
    void screenshots()
    {
        QFETCH(QString, section);
        m_sweep->setPaused(true);
        m_sweep->setProgress(0.45);
        for (const Size size : {Size{700, 900}, Size{1000, 800}, Size{1920, 1080}}) {
            for (const bool dark : {true, false}) {
                show(section, dark, size);
                auto* page = find(QStringLiteral("galleryFlickable"));
                QVERIFY(page);
                const qreal overflow = std::max<qreal>(0, page->property("contentHeight").toReal() - page->height());
                // Pages overlap by a tenth; the last one ends at the bottom.
                qreal y = 0;
                for (int p = 0; p < 5; ++p) {
                    page->setProperty("contentY", y);
                    const QString name = QStringLiteral("%1-%2-%3x%4%5").arg(section, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                             .arg(size.width).arg(size.height).arg(p ? QStringLiteral("-p%1").arg(p + 1) : QString());
                    QVERIFY(!shot(name).isNull());
                    if (y >= overflow)
                        break;
                    y = std::min(overflow, y + page->height() * 0.9);
                }
                page->setProperty("contentY", 0);
            }
        }
        m_sweep->setPaused(false);
    }

    // Arrows go to the nearest item that way, group by group; a row gives the focus back to its
    // last card; nothing beyond the ends.
    void arrowsMoveTheFocusToTheNearestItem()
    {
        openFocusSection({1000, 800});
        const struct {
            int key;
            const char* expected;
        } steps[] = {
            {Qt::Key_Left, "rowA-0"},  // nothing to the left
            {Qt::Key_Up, "rowA-0"},    // nothing above
            {Qt::Key_Right, "rowA-1"},
            {Qt::Key_Right, "rowA-2"},
            {Qt::Key_Down, "rowB-2"},  // straight below
            {Qt::Key_Right, "rowB-3"},
            {Qt::Key_Up, "rowA-2"},    // the row's last card, not the one above rowB-3
            {Qt::Key_Down, "rowB-3"},
            {Qt::Key_Down, "grid-2"},  // the nearest tile below
            {Qt::Key_Right, "grid-3"},
            {Qt::Key_Down, "grid-7"},
            {Qt::Key_Left, "grid-6"},
            {Qt::Key_Down, "builtFocusable"},  // the nearest centre below
            {Qt::Key_Left, "guardedFocusable"},
            {Qt::Key_Left, "buttonList"},
            {Qt::Key_Up, "grid-5"},
            {Qt::Key_Up, "grid-1"},
            {Qt::Key_Up, "rowB-3"},
        };
        for (const auto& step : steps) {
            key(step.key);
            QVERIFY2(focusIs(QLatin1String(step.expected)),
                     qPrintable(QStringLiteral("expected %1, focus on %2").arg(QLatin1String(step.expected), focusedName())));
        }
        QCOMPARE(TvRowFocusMemory::instance().lastFocusedIndex(QStringLiteral("galleryRowA")), 2);
        QCOMPARE(TvRowFocusMemory::instance().lastFocusedIndex(QStringLiteral("galleryRowB")), 3);
    }

    // Moving along a row past its edge scrolls it so the focused card shows.
    void theFocusedCardIsScrolledIntoView()
    {
        openFocusSection({1000, 800});
        auto* list = find(QStringLiteral("rowAList"));
        for (int i = 0; i < 10; ++i)
            key(Qt::Key_Right);
        QVERIFY2(focusIs(QStringLiteral("rowA-10")), qPrintable(focusedName()));
        auto* card = find(QStringLiteral("rowA-10"));
        const QRectF inList = list->mapRectFromItem(card, QRectF(0, 0, card->width(), card->height()));
        QVERIFY2(inList.left() >= 0 && inList.right() <= list->width() + 0.5, qPrintable(QString::number(inList.right())));
    }

    void theFocusLookFollowsTheLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("frame");
        QTest::newRow("1199: grows") << 1199 << 1.05 << 0.0;
        QTest::newRow("1200: white frame") << 1200 << 1.0 << 3.0;
    }
    void theFocusLookFollowsTheLayout()
    {
        QFETCH(int, width);
        QFETCH(qreal, scale);
        QFETCH(qreal, frame);
        openFocusSection({width, 800});
        key(Qt::Key_Right);
        QVERIFY(focusIs(QStringLiteral("rowA-1")));
        auto* card = find(QStringLiteral("rowA-1"));
        auto* visual = findIn(card, QStringLiteral("tvFocusVisual"));
        QVERIFY(visual);
        // The 200 ms and 100 ms animations have ended: the grown look and the frame stand at one of
        // their ends, on this card and on the one left behind.
        auto* frameAt = card->findChild<QQuickItem*>(QStringLiteral("tvFocusFrame"));
        auto* left = findIn(find(QStringLiteral("rowAList")), QStringLiteral("rowA-0"));
        QVERIFY(frameAt && left);
        QVERIFY(settled(
            [&] { return QList<qreal>{visual->scale(), findIn(left, QStringLiteral("tvFocusVisual"))->scale(), frameAt->property("drawn").toReal()}; },
            [](const QList<qreal>& v) { return atAnEnd(v[0]) && atAnEnd(v[1]) && (qFuzzyIsNull(v[2]) || qFuzzyCompare(v[2], 3.0)); }));
        QCOMPARE(visual->scale(), scale);
        auto* frameItem = card->findChild<QQuickItem*>(QStringLiteral("tvFocusFrame"));
        QVERIFY(frameItem);
        QCOMPARE(frameItem->property("drawn").toReal(), frame);
        if (frame > 0)
            QCOMPARE(frameItem->property("border").value<QObject*>()->property("color").value<QColor>(), QColor(Qt::white));
        // The card left behind shows no focus.
        auto* previous = findIn(find(QStringLiteral("rowAList")), QStringLiteral("rowA-0"));
        QCOMPARE(findIn(previous, QStringLiteral("tvFocusVisual"))->scale(), 1.0);
        shot(QStringLiteral("focus-look-%1").arg(width));
    }

    // In the television layout the focused card is centred in its row; narrower, it is only
    // kept in view.
    void theTelevisionLayoutCentresTheFocusedCard()
    {
        openFocusSection({1920, 1080});
        auto* list = find(QStringLiteral("rowAList"));
        for (int i = 0; i < 12; ++i)
            key(Qt::Key_Right);
        QVERIFY(focusIs(QStringLiteral("rowA-12")));
        auto* card = find(QStringLiteral("rowA-12"));
        QVERIFY(QTest::qWaitFor([&] {
            const QRectF r = list->mapRectFromItem(card, QRectF(0, 0, card->width(), card->height()));
            return std::abs(r.center().x() - list->width() / 2) < 1;
        }, 2000));
        shot(QStringLiteral("focus-tv-centred"));
    }

    // Select and Enter tap once per press; repeats and releases do nothing; a caller's key
    // handler that keeps Enter stops the tap; without a tap action the keys pass on.
    void selectAndEnterTapOncePerPress()
    {
        openFocusSection({1000, 800});
        auto* card = find(QStringLiteral("rowA-0"));
        const auto taps = [&] { return card->property("taps").toInt(); };
        QVERIFY(card->property("tappable").toBool());
        sendKey(QEvent::KeyPress, Qt::Key_Return, false);
        for (int i = 0; i < 3; ++i)
            sendKey(QEvent::KeyPress, Qt::Key_Return, true);
        sendKey(QEvent::KeyRelease, Qt::Key_Return, false);
        QCOMPARE(taps(), 1);
        sendKey(QEvent::KeyPress, Qt::Key_Select, false);
        sendKey(QEvent::KeyRelease, Qt::Key_Select, false);
        QCOMPARE(taps(), 2);
        sendKey(QEvent::KeyPress, Qt::Key_Enter, false);
        QCOMPARE(taps(), 3);

        auto* guarded = find(QStringLiteral("guardedFocusable"));
        guarded->forceActiveFocus();
        sendKey(QEvent::KeyPress, Qt::Key_Return, false);
        QCOMPARE(guarded->property("taps").toInt(), 0);
        sendKey(QEvent::KeyPress, Qt::Key_Select, false);  // only Enter is kept
        QCOMPARE(guarded->property("taps").toInt(), 1);

        auto* plain = find(QStringLiteral("plainFocusable"));
        QVERIFY(!plain->property("tappable").toBool());
        plain->forceActiveFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(m_window, &enter);
        QVERIFY(!enter.isAccepted());  // nobody took it
        QVERIFY(plain->hasActiveFocus());

        // A caller's own look replaces the default one and is told the focus.
        auto* built = find(QStringLiteral("builtFocusable"));
        built->forceActiveFocus();
        auto* look = findIn(built, QStringLiteral("builtLook"));
        QVERIFY(look);
        QVERIFY(look->property("focused").toBool());
        // The grown look's animation, if any ran, has ended.
        QVERIFY(settled([&] { return QList<qreal>{findIn(built, QStringLiteral("tvFocusVisual"))->scale()}; },
                        [](const QList<qreal>& v) { return atAnEnd(v[0]); }));
        QCOMPARE(findIn(built, QStringLiteral("tvFocusVisual"))->scale(), 1.0);
        plain->forceActiveFocus();
        QVERIFY(!look->property("focused").toBool());
    }

    // A click taps too.
    void aClickTaps()
    {
        openFocusSection({1000, 800});
        auto* card = find(QStringLiteral("rowA-1"));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, card->mapToScene(QPointF(60, 80)).toPoint());
        QCOMPARE(card->property("taps").toInt(), 1);
    }

    // Shift and the wheel scroll a row sideways and stop at both ends; the plain wheel leaves it.
    void shiftAndTheWheelScrollARow()
    {
        openFocusSection({1000, 800});
        auto* list = find(QStringLiteral("rowAList"));
        const auto x = [&] { return list->property("contentX").toReal(); };
        const qreal start = x();
        QCOMPARE(start, -8.0);  // its left margin
        wheel(list, -120, Qt::NoModifier);
        QCOMPARE(x(), start);
        wheel(list, -120, Qt::ShiftModifier);  // towards the user: to the right
        QVERIFY(x() > start);
        const qreal step = x() - start;
        const qreal end = 8 + 24 * 132 - 12 + 8 - 8 - list->width();
        for (int i = 0; i < 100 && x() < end; ++i)
            wheel(list, -120, Qt::ShiftModifier);
        QCOMPARE(x(), end);
        wheel(list, -120, Qt::ShiftModifier);
        QCOMPARE(x(), end);  // clamped
        wheel(list, 120, Qt::ShiftModifier);
        QCOMPARE(x(), end - step);
        for (int i = 0; i < 100 && x() > start; ++i)
            wheel(list, 120, Qt::ShiftModifier);
        QCOMPARE(x(), start);
    }

    // Tab reaches every enabled control once, in order, each showing the focus ring (the disabled
    // button is passed over), and Shift+Tab goes back; the page's own first focus shows none.
    // Screenshots of each stop at the phone, rail and television widths.
    void tabShowsTheFocusRingOnEveryControl_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("700 dark") << 700 << true;
        QTest::newRow("1280 dark") << 1280 << true;
        QTest::newRow("1280 light") << 1280 << false;
        QTest::newRow("1920 dark") << 1920 << true;
    }
    void tabShowsTheFocusRingOnEveryControl()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        show(QStringLiteral("theme"), dark, {width, 900});
        show(QStringLiteral("controls"), dark, {width, 900});
        // A focus the page gives (no key brought it) shows no ring.
        find(QStringLiteral("controlButton"))->forceActiveFocus(Qt::OtherFocusReason);
        QVERIFY(focusIs(QStringLiteral("controlButton")));
        QVERIFY(!test::shownFocusRing(m_window, stopOf(QStringLiteral("controlButton"))));

        const QStringList order{QStringLiteral("controlIconButton"), QStringLiteral("controlTextButton"), QStringLiteral("controlChip"),
                                QStringLiteral("controlCheckedChip"), QStringLiteral("controlSwitch"), QStringLiteral("controlSegmentXtream"),
                                QStringLiteral("controlSegmentM3u"), QStringLiteral("controlSwitchRow"), QStringLiteral("controlOutlinedField"),
                                QStringLiteral("controlUnderlinedField"), QStringLiteral("controlButton")};
        const QString prefix = QStringLiteral("ring-%1-%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(width);
        for (const QString& name : order) {
            key(Qt::Key_Tab);
            const test::FocusStop stop = test::focusStop(m_window);
            QVERIFY2(stop.item == stopOf(name), qPrintable(QStringLiteral("expected %1, focus on %2").arg(name, test::describe({stop}))));
            QVERIFY2(stop.shown && stop.enabled && stop.ringShown, qPrintable(test::describe({stop})));
            shot(prefix + QLatin1Char('-') + name);
        }
        // Only the focused control shows a ring.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        const test::FocusStop back = test::focusStop(m_window);
        QCOMPARE(back.item, stopOf(QStringLiteral("controlUnderlinedField")));
        QVERIFY(back.ringShown);
        QVERIFY(!test::shownFocusRing(m_window, stopOf(QStringLiteral("controlButton"))));
    }

    // An arrow key moves the focus with the ring; a click focuses a control without one (and takes
    // the ring from where the keyboard had put the focus); the next Tab shows it again.
    void aClickFocusesWithoutTheRing_data()
    {
        QTest::addColumn<QString>("control");
        for (const char* name : {"controlButton", "controlIconButton", "controlTextButton", "controlChip", "controlSwitch", "controlSegmentM3u",
                                 "controlSwitchRow", "controlOutlinedField", "controlUnderlinedField"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void aClickFocusesWithoutTheRing()
    {
        QFETCH(QString, control);
        show(QStringLiteral("theme"), true, {1280, 900});
        show(QStringLiteral("controls"), true, {1280, 900});
        find(QStringLiteral("controlButton"))->forceActiveFocus(Qt::OtherFocusReason);
        QVERIFY(focusIs(QStringLiteral("controlButton")));
        key(Qt::Key_Right);
        QVERIFY(focusIs(QStringLiteral("controlIconButton")));
        QVERIFY(test::focusStop(m_window).ringShown);
        QQuickItem* keyed = find(QStringLiteral("controlCheckedChip"));
        keyed->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(test::focusStop(m_window).ringShown);

        QQuickItem* item = find(control);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        const test::FocusStop clicked = test::focusStop(m_window);
        QCOMPARE(clicked.item, stopOf(control));
        QVERIFY2(!clicked.ringShown, qPrintable(test::describe({clicked})));
        QVERIFY(!test::shownFocusRing(m_window, keyed));
        key(Qt::Key_Tab);
        QVERIFY2(test::focusStop(m_window).ringShown, qPrintable(test::describe({test::focusStop(m_window)})));
    }

    // The leading icon is about as tall as the line of text and its centre is the middle of the
    // text's capitals, in every border style.
    void theFieldIconSitsOnTheLineOfText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("outlined") << QStringLiteral("controlOutlinedField");
        QTest::newRow("underlined") << QStringLiteral("controlUnderlinedField");
    }
    void theFieldIconSitsOnTheLineOfText()
    {
        QFETCH(QString, field);
        show(QStringLiteral("controls"), true, {1280, 900});
        QQuickItem* item = find(field);
        QQuickItem* icon = findIn(item, QStringLiteral("textFieldIcon"));
        QQuickItem* input = findIn(item, QStringLiteral("textFieldInput"));
        QVERIFY(icon && input);
        const QRectF iconBox = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height()));
        const QRectF capitals = QFontMetricsF(input->property("font").value<QFont>()).tightBoundingRect(QStringLiteral("H"));
        const qreal middle = input->mapToScene(QPointF(0, input->baselineOffset())).y() + capitals.center().y();
        const qreal lineHeight = m_theme->type()->style(QStringLiteral("bodyLarge"))->lineHeight();
        QVERIFY2(std::abs(iconBox.center().y() - middle) <= 0.5,
                 qPrintable(QStringLiteral("icon centre %1, middle of the capitals %2").arg(iconBox.center().y()).arg(middle)));
        QVERIFY2(icon->height() >= 0.75 * lineHeight && icon->height() <= lineHeight, qPrintable(QString::number(icon->height())));
    }

    // Hidden text shows one bullet per character; several lines show whole; Enter with "next"
    // moves to the next field.
    void theTextField()
    {
        show(QStringLiteral("fields"), true, {1000, 800});
        auto* password = find(QStringLiteral("passwordField"));
        auto* input = findIn(password, QStringLiteral("textFieldInput"));
        QVERIFY(input);
        QCOMPARE(input->property("displayText").toString(), QString(8, QChar(0x2022)));
        QCOMPARE(password->property("smartPunctuation").toBool(), false);
        password->setProperty("hidden", false);
        QCOMPARE(input->property("displayText").toString(), QStringLiteral("secret12"));

        auto* email = find(QStringLiteral("emailField"));
        QCOMPARE(email->property("effectiveKeyboardType").toString(), QStringLiteral("emailAddress"));
        QCOMPARE(find(QStringLiteral("nameField"))->property("effectiveKeyboardType").toString(), QStringLiteral("text"));
        QCOMPARE(find(QStringLiteral("importField"))->property("effectiveKeyboardType").toString(), QStringLiteral("multiline"));
        // A field of several lines is as tall as all of them.
        auto* lines = findIn(find(QStringLiteral("importField")), QStringLiteral("textFieldInput"));
        QCOMPARE(lines->property("lineCount").toInt(), 4);
        QVERIFY2(lines->height() >= lines->property("contentHeight").toReal() && lines->height() > 0, qPrintable(QString::number(lines->height())));
        QSignalSpy edits(email, SIGNAL(changed(QString)));
        QSignalSpy submits(email, SIGNAL(submitted(QString)));
        email->setProperty("text", QStringLiteral("set@example.com"));  // not an edit
        QCOMPARE(edits.count(), 0);
        findIn(email, QStringLiteral("textFieldInput"))->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_End);
        QTest::keyClick(m_window, 'x');
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.first().first().toString(), QStringLiteral("set@example.comx"));
        key(Qt::Key_Return);
        QVERIFY(focusIs(QStringLiteral("passwordField")));
        QCOMPARE(submits.count(), 1);

        // Digits only, at most four.
        auto* pin = find(QStringLiteral("pinField"));
        findIn(pin, QStringLiteral("textFieldInput"))->forceActiveFocus();
        for (const char c : {'3', 'a', '4', '5', '6', '7'})
            QTest::keyClick(m_window, c);
        QCOMPARE(pin->property("text").toString(), QStringLiteral("1234"));
        shot(QStringLiteral("fields-typed"));
    }

    // Three frames of the sweep: the highlight moves from left to right over the shapes.
    void theSkeletonSweep()
    {
        show(QStringLiteral("skeletons"), false, {1000, 800});
        QVERIFY(m_sweep->running());
        m_sweep->setPaused(true);
        QVERIFY(!m_sweep->running());
        auto* hero = find(QStringLiteral("skeletonHero"));
        const QPointF origin = hero->mapToScene(QPointF(0, 0));
        const int y = int(origin.y() + 120);
        int previousPeak = -1;
        for (const qreal progress : {0.35, 0.5, 0.65}) {
            m_sweep->setProgress(progress);
            const QImage image = shot(QStringLiteral("skeleton-sweep-%1").arg(int(progress * 100)));
            // The brightest column of the hero block is where the highlight is.
            int peak = 0;
            int best = -1;
            for (int x = int(origin.x()); x < int(origin.x() + hero->width()); ++x) {
                const int v = qGray(image.pixel(x, y));
                if (v > best) {
                    best = v;
                    peak = x;
                }
            }
            QVERIFY2(peak > previousPeak, qPrintable(QStringLiteral("peak %1 after %2").arg(peak).arg(previousPeak)));
            previousPeak = peak;
            QCOMPARE(QColor(image.pixel(peak, y)).name(), QColor(0xf0, 0xf0, 0xf5).name());
        }
        // Away from the band the shapes show the base colour.
        m_sweep->setProgress(0.0);
        const QImage image = shot(QStringLiteral("skeleton-sweep-0"));
        QCOMPARE(QColor(image.pixel(int(origin.x() + hero->width() - 10), y)).name(), QColor(0xe0, 0xe0, 0xe8).name());
        m_sweep->setPaused(false);
    }

    // The status views: the error view's retry and the empty view's action only with a handler.
    void theStatusViews()
    {
        show(QStringLiteral("status"), true, {1920, 1080});
        QVERIFY(findIn(find(QStringLiteral("errorWithRetry")), QStringLiteral("errorRetry")));
        QVERIFY(!findIn(find(QStringLiteral("errorWithoutRetry")), QStringLiteral("errorRetry")));
        QVERIFY(findIn(find(QStringLiteral("emptyWithAction")), QStringLiteral("emptyAction")));
        QVERIFY(!findIn(find(QStringLiteral("emptyLabelOnly")), QStringLiteral("emptyAction")));
        auto* retry = findIn(find(QStringLiteral("errorWithRetry")), QStringLiteral("errorRetry"));
        QCOMPARE(retry->property("text").toString(), QStringLiteral("Retry"));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)).toPoint());
        QCOMPARE(find(QStringLiteral("errorWithRetry"))->property("retries").toInt(), 1);

        // The loading view's dots and orb at given moments of its driver.
        auto* loading = find(QStringLiteral("loadingRegular"));
        loading->setProperty("running", false);
        const auto dot = [&](int i) { return findIn(loading, QStringLiteral("loadingDot%1").arg(i)); };
        const auto orbScale = [&] { return findIn(loading, QStringLiteral("loadingOrb"))->scale(); };
        loading->setProperty("progress", 0.0);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(dot(i)->scale(), 0.8);
        QCOMPARE(orbScale(), 1.0);
        loading->setProperty("progress", 0.5);
        QVERIFY(std::abs(dot(1)->scale() - (0.8 + 0.3 * 0.5 / 0.7)) < 1e-6);
        QVERIFY(std::abs(dot(2)->scale() - (0.8 + 0.3 * 0.5)) < 1e-6);
        QVERIFY(std::abs(orbScale() - 1.0) < 1e-6);
        loading->setProperty("progress", 0.25);
        QVERIFY(std::abs(orbScale() - 1.04) < 1e-6);
        loading->setProperty("progress", 0.9);
        QCOMPARE(dot(1)->scale(), 1.1);
        QCOMPARE(dot(2)->scale(), 1.1);
        QVERIFY(std::abs(dot(3)->scale() - (0.8 + 0.3 * 0.6 / 0.7)) < 1e-6);
        QVERIFY(!findIn(find(QStringLiteral("loadingCompact")), QStringLiteral("loadingSubtitle")));
        loading->setProperty("running", true);
    }
};

VELTO_VIEW_TEST_MAIN(TestUiGallery)
#include "tst_ui_gallery.moc"
