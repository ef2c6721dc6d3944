// The home-section order sheet, opened by itself over the running application: the drag form below
// the television width (a row dragged below the third), the television form from exactly 1200
// wide (positions, the disabled ends, Up and Down by click and by key), Reset, and every change
// stored in the preference at once. Screenshots at 420, 1000 and 1920.
#include "app/AppRouter.h"
#include "features/home/HomeSections.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "ui/widgets/SheetLauncher.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::waitUntil;

// Drives the home-section order sheet with real mouse and key events in one signed-in application
// that all the tests share. Each test goes through openSheet, whose width decides which form
// appears, then compares the order in the sheet's controller, the items on screen and the string
// in token storage. The stored order outlives a sheet, so the tests depend on what ran before:
// theDragForm expects the defaults at its start, and the drag and television tests both finish
// with the default order back in place.
class TestViewHomeOrder : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // Built in initTestCase once the backend runs, because its options need the backend's address.
    std::unique_ptr<AppHarness> m_app;
    // Turns null by itself when the sheet object is destroyed, which is how openSheet learns that
    // a closed sheet is really gone.
    QPointer<QObject> m_sheet;

    // False both for a hidden item and for one that does not exist, so a negated check accepts
    // either.
    bool shownItem(const QString& name)
    {
        QQuickItem* item = m_app->find(name);
        return item && item->isVisible();
    }
    // Replaces the open sheet, if there is one, by a new one at the given width. The result is
    // false when the old sheet does not go away or the new one does not come to rest.
    bool openSheet(int width)
    {
        if (m_sheet)
            QMetaObject::invokeMethod(m_sheet, "close");
        // Closing takes effect later. Without this wait, lookups by object name could still find
        // items of the old sheet. With no sheet open it passes at once.
        if (!waitUntil([&] { return !m_sheet; }))
            return false;
        // The size is set before opening, so the sheet starts in the form under test. The height
        // of 800 below 1200 wide is the one the 70 % check counts on.
        m_app->resize(width, width >= 1200 ? 1080 : 800);
        // The qualifier is needed: inside the class, the plain name means this method, which hides
        // the free function.
        m_sheet = velto::openSheet(m_app->window()->contentItem(), QStringLiteral("features/settings/HomeSectionReorderSheet.qml"));
        // The helpers turn item positions into window points, so the sheet has to report that it
        // is in place before anything is clicked or dragged.
        return m_sheet && waitUntil([&] { return m_sheet->property("inPlace").toBool(); });
    }
    // Reads the keys from the controller's sections, not from the painted rows. Without a sheet or
    // controller the list is empty, so a comparison with the defaults fails instead of crashing.
    QStringList shownOrder()
    {
        QStringList keys;
        QObject* controller = m_sheet ? m_sheet->property("controller").value<QObject*>() : nullptr;
        if (controller)
            for (const QVariant& s : controller->property("sections").toList())
                keys << s.toMap().value("key").toString();
        return keys;
    }
    QStringList names(const HomeSectionList& sections)
    {
        QStringList out;
        for (const HomeSection s : sections)
            out << homeSectionName(s);
        return out;
    }
    // A preference that was never stored and one stored as an empty string both come back as an
    // empty string.
    QString stored() { return await(m_app->container().read(tokenStorageProvider)->getHomeSections()).value_or(QString()); }
    QStringList defaults() { return names(defaultHomeSections()); }
    // Presses the middle of the row's handle and moves it by 52 pixels for each row, downwards for
    // a positive count. A failed check in here leaves only this helper, and the test then stops at
    // its next own check.
    void drag(const QString& key, int rows)
    {
        QQuickItem* handle = m_app->find(QStringLiteral("homeOrderHandle_") + key);
        QVERIFY(handle);
        const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        const int distance = rows * 52;
        QTest::mousePress(m_app->window(), Qt::LeftButton, {}, from);
        // Eight small moves instead of one jump, so the list sees the row pass over its
        // neighbours. For two rows the distance is 104, which makes steps of 13 pixels.
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(m_app->window(), from + QPoint(0, step * distance / 8), 10);
        QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, from + QPoint(0, distance), 10);
    }
    QQuickItem* tvEntry(const QString& key) { return m_app->find(QStringLiteral("homeOrderEntry_") + key); }
    // Reads the label inside the entry, so it tests what the row shows and not what the controller
    // holds.
    QString positionOf(const QString& key)
    {
        QQuickItem* text = velto::test::childNamed(tvEntry(key), QStringLiteral("homeOrderPosition"));
        return text ? text->property("text").toString() : QString();
    }

private slots:
    void initTestCase()
    {
        // The backend has to run before a user can be registered and before its address is put
        // into the options.
        QVERIFY(m_backend.start());
        const auto tokens = m_backend.registerUser(QStringLiteral("order@example.com"), QStringLiteral("password1"));
        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.startLocation = QStringLiteral("/profiles?manual=1");
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
    }
    void cleanupTestCase()
    {
        // The sheet sits in the harness's window, so it is removed while that window still exists.
        if (m_sheet)
            delete m_sheet;
        m_app.reset();
    }

    // Below the television width: rows dragged by their handle; the first below the third gives
    // second, third, first, then the rest, stored at once.
    void theDragForm()
    {
        QVERIFY(openSheet(1000));
        QVERIFY(waitUntil([&] { return shownOrder() == defaults(); }));
        QVERIFY(shownItem(QStringLiteral("homeOrderDragList")));
        QVERIFY(!shownItem(QStringLiteral("homeOrderTvList")));
        QCOMPARE(m_app->textOf(QStringLiteral("homeOrderTitle")), QStringLiteral("Home Sections Order"));
        QCOMPARE(m_app->textOf(QStringLiteral("homeOrderHint")), QStringLiteral("Drag to reorder sections on your home screen."));
        // It opens at 70 % of the window's height.
        QQuickItem* content = m_app->find(QStringLiteral("homeSectionReorderSheetContent"));
        // 70 % of 800 is 560, and less than two pixels of rounding are allowed.
        QVERIFY(qAbs(content->height() - 0.7 * 800) < 2);
        m_app->screenshot(QStringLiteral("home-order-1000"));
        drag(QStringLiteral("continueWatching"), 2);
        QStringList expected = defaults();
        // Moving index 0 to index 2 shifts the two rows between up by one, as the drag over two
        // rows does.
        expected.move(0, 2);
        QVERIFY(waitUntil([&] { return shownOrder() == expected; }));
        // Spells the keys out, so that the test also notices a change in the default order, which
        // the comparison above would follow silently.
        QCOMPARE(expected.mid(0, 3), (QStringList{"myLists", "popularMovies", "continueWatching"}));
        QVERIFY(waitUntil([&] { return stored() == expected.join(','); }));
        m_app->screenshot(QStringLiteral("home-order-dragged-1000"));
        // A new sheet has to start from the changed order, not from the defaults.
        QVERIFY(openSheet(420));
        QVERIFY(waitUntil([&] { return shownOrder() == expected; }));
        m_app->screenshot(QStringLiteral("home-order-420"));
        // Reset puts the default back, and stores it even when it already is the order.
        QVERIFY(m_app->click(QStringLiteral("homeOrderReset")));
        QVERIFY(waitUntil([&] { return shownOrder() == defaults(); }));
        QVERIFY(waitUntil([&] { return stored() == defaults().join(','); }));
        // The shown order is already the default here. Emptying the preference behind the sheet's
        // back means that only a write made by Reset can bring the string back.
        await(m_app->container().read(tokenStorageProvider)->saveHomeSections(QString()));
        QVERIFY(m_app->click(QStringLiteral("homeOrderReset")));
        QVERIFY(waitUntil([&] { return stored() == defaults().join(','); }));
    }

    // 1199 wide is still the drag form; exactly 1200 is the television form.
    void theLayoutBoundary()
    {
        QVERIFY(openSheet(1199));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("homeOrderDragList")); }));
        // Opens a second sheet instead of widening the first, so the boundary is tested at
        // opening.
        QVERIFY(openSheet(1200));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("homeOrderTvList")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("homeOrderHint")),
                 QStringLiteral("Use the Up and Down buttons to reorder sections with your remote."));
    }

    // The television form: positions, the disabled ends, Down and Up by click and by Select.
    void theTelevisionForm()
    {
        QVERIFY(openSheet(1920));
        QVERIFY(m_app->click(QStringLiteral("homeOrderReset")));
        // The controller can be ahead of the rows, so the wait also asks for an entry before
        // labels are read.
        QVERIFY(waitUntil([&] { return shownOrder() == defaults() && tvEntry(QStringLiteral("myLists")); }));
        QCOMPARE(positionOf(QStringLiteral("continueWatching")), QStringLiteral("Shown first on home"));
        QCOMPARE(positionOf(QStringLiteral("myLists")), QStringLiteral("Position 2"));
        QVERIFY(!m_app->find(QStringLiteral("homeOrderUp_continueWatching"))->isEnabled());
        QVERIFY(m_app->find(QStringLiteral("homeOrderDown_continueWatching"))->isEnabled());
        m_app->screenshot(QStringLiteral("home-order-1920"));

        QVERIFY(m_app->click(QStringLiteral("homeOrderDown_continueWatching")));
        QStringList expected = defaults();
        expected.swapItemsAt(0, 1);
        QVERIFY(waitUntil([&] { return shownOrder() == expected; }));
        QVERIFY(waitUntil([&] { return stored() == expected.join(','); }));
        // The controller's order is known by now; this waits for the row's own label to follow it.
        QVERIFY(waitUntil([&] { return positionOf(QStringLiteral("continueWatching")) == QLatin1String("Position 2"); }));
        // Select on a focused Up moves that section back up.
        QQuickItem* up = m_app->find(QStringLiteral("homeOrderUp_continueWatching"));
        // The section stands second after the click, so its Up can be pressed; in first place it
        // was disabled.
        up->forceActiveFocus(Qt::TabFocusReason);
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return shownOrder() == defaults(); }));

        // Opened anew, the remote starts on the first entry's Down; the arrows go to the next
        // entry's Down, which Select presses.
        QVERIFY(openSheet(1920));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("homeOrderDown_continueWatching"))->hasActiveFocus(); }));
        m_app->key(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("homeOrderDown_myLists"))->hasActiveFocus(); }));
        m_app->key(Qt::Key_Return);
        QStringList moved = defaults();
        // One step down for the second section: index 1 changes places with index 2.
        moved.swapItemsAt(1, 2);
        QVERIFY(waitUntil([&] { return shownOrder() == moved; }));
        QVERIFY(waitUntil([&] { return stored() == moved.join(','); }));
        // The focus follows the section moved: Select again moves it on.
        QVERIFY(waitUntil([&] {
            // If the focus stayed at the old place in the list, the next Select would move a
            // different section.
            QQuickItem* focused = m_app->window()->activeFocusItem();
            return focused && focused->objectName() == QLatin1String("homeOrderDown_myLists");
        }));
        m_app->key(Qt::Key_Return);
        moved.swapItemsAt(2, 3);
        QVERIFY(waitUntil([&] { return shownOrder() == moved; }));
        QVERIFY(m_app->click(QStringLiteral("homeOrderReset")));
        QVERIFY(waitUntil([&] { return shownOrder() == defaults(); }));
        // The last entry's Down is disabled.
        QQuickItem* list = m_app->find(QStringLiteral("homeOrderTvList"));
        // Scrolls to the end, since an entry far below the view may not exist yet; the wait after
        // it gives the entry time to appear.
        list->setProperty("contentY", list->property("contentHeight").toReal());
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("homeOrderDown_recentSeries")) != nullptr; }));
        QVERIFY(!m_app->find(QStringLiteral("homeOrderDown_recentSeries"))->isEnabled());
        QVERIFY(m_app->find(QStringLiteral("homeOrderUp_recentSeries"))->isEnabled());
    }
};

VELTO_TEST_MAIN(TestViewHomeOrder)
#include "tst_view_home_order.moc"
