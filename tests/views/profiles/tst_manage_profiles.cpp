// The manage-profiles sheet of the profile choice in the real application against the stand-in
// backend: dragging a row by its handle (the order sent, and put back when the save fails), a
// single profile without handle or delete, the television actions dialog with its moves, edit and
// delete behind the PIN of a locked profile and the delete confirmation, a failed deletion, the
// e-mail line known only after a login of this run, and logout. Screenshots at 420, 1000 and 1920.
#include "app/AppRouter.h"
#include "features/auth/AuthProvider.h"
#include "features/profiles/ProfileProviders.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/FocusChecks.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::StandinBackend;
using velto::test::waitUntil;

class TestManageProfiles : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    int m_accounts = 0;
    QString m_email;
    QString m_access;
    std::unique_ptr<AppHarness> m_app;

    // A new account with one source, signed in, on "/profiles?manual=1" at that width.
    bool signIn(int width = 1000)
    {
        m_app.reset();
        m_email = QStringLiteral("manage%1@example.com").arg(++m_accounts);
        const auto tokens = m_backend.registerUser(m_email, QStringLiteral("password1"));
        m_access = tokens.access;
        m_backend.addAccountSource(m_access);
        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.startLocation = QStringLiteral("/profiles?manual=1");
        m_app = std::make_unique<AppHarness>(options);
        if (!m_app->startSignedIn(tokens.access, tokens.refresh))
            return false;
        m_app->resize(width, width >= 1200 ? 1080 : 800);
        return true;
    }
    Router* router() { return m_app->container().read(routerProvider).get(); }
    QString addProfile(const QJsonObject& fields)
    {
        return m_backend.call("POST", QStringLiteral("/profiles"), m_access, fields).toObject().value("profile").toObject().value("id").toString();
    }
    QQuickItem* sheet() { return m_app->find(QStringLiteral("manageProfilesSheetContent")); }
    bool sheetShown()
    {
        QQuickItem* s = sheet();
        return s && s->isVisible() && s->property("inPlace").toBool();
    }
    // The profile page with its cards, then the sheet slid into place.
    void openSheet(const QString& lastId)
    {
        m_app->container().invalidate(profilesProvider);
        QVERIFY(m_app->waitForItem(QStringLiteral("profileCard_") + lastId));
        QVERIFY(m_app->click(QStringLiteral("profilesManage")));
        QVERIFY(waitUntil([&] { return sheetShown(); }));
    }
    bool shownItem(const QString& name)
    {
        QQuickItem* item = m_app->find(name);
        return item && item->isVisible();
    }
    // The profile names of the sheet's rows from top to bottom.
    QStringList rowOrder()
    {
        QObject* controller = sheetController();
        QStringList names;
        if (!controller)
            return names;
        for (const QVariant& p : controller->property("profiles").toList())
            names << p.value<Profile>().name();
        return names;
    }
    QObject* sheetController()
    {
        QQuickItem* s = sheet();
        QObject* popup = s ? s->property("sheet").value<QObject*>() : nullptr;
        return popup ? popup->property("controller").value<QObject*>() : nullptr;
    }
    // Drags the handle of that row down by `rows` rows of 64.
    void dragRow(const QString& profileId, int rows)
    {
        QQuickItem* handle = m_app->find(QStringLiteral("manageProfileHandle_") + profileId);
        QVERIFY(handle);
        const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mousePress(m_app->window(), Qt::LeftButton, {}, from);
        const int distance = rows * 64;
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(m_app->window(), from + QPoint(0, step * distance / 8), 10);
        QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, from + QPoint(0, distance), 10);
    }
    QList<QJsonArray> reorders()
    {
        QList<QJsonArray> out;
        for (const auto& r : m_backend.requests(QStringLiteral("/profiles/reorder")))
            if (r.method == QLatin1String("PUT"))
                out << r.json().value("profile_ids").toArray();
        return out;
    }
    int deletions(const QString& id)
    {
        int n = 0;
        for (const auto& r : m_backend.requests(QStringLiteral("/profiles/") + id))
            n += r.method == QLatin1String("DELETE");
        return n;
    }
    QStringList backendOrder()
    {
        QStringList names;
        for (const QJsonValue& p : m_backend.call("GET", QStringLiteral("/profiles"), m_access).toObject().value("profiles").toArray())
            names << p.toObject().value("name").toString();
        return names;
    }
    bool pinDialogOpen() { return shownItem(QStringLiteral("profilePinField")); }
    void typePin(const QString& pin)
    {
        QVERIFY(m_app->replaceText(QStringLiteral("profilePinField"), pin));
        QVERIFY(m_app->click(QStringLiteral("profilePinConfirm")));
    }
    bool editDialogOpen() { return shownItem(QStringLiteral("profileDialogName")); }
    bool confirmOpen() { return shownItem(QStringLiteral("profileDeleteDialogConfirm")); }
    bool actionsOpen() { return shownItem(QStringLiteral("tvProfileActionEdit")); }
    QString snackText() { return m_app->textOf(QStringLiteral("snackBarText")); }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void init() { m_backend.clearFaults(); }
    void cleanupTestCase() { m_app.reset(); }

    // Dragging the first of three rows below the third sends second, third, first, and the rows
    // and the page behind follow.
    void draggingARow()
    {
        QVERIFY(signIn(420));
        const QString anna = addProfile({{"name", "Anna"}});
        const QString kid = addProfile({{"name", "Tom"}, {"is_kids", true}, {"kids_age", 9}});
        const QString locked = addProfile({{"name", "Private"}, {"pin", "4321"}});
        openSheet(locked);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rowOrder(), (QStringList{"Anna", "Tom", "Private"}));
        QCOMPARE(m_app->textOf(QStringLiteral("manageProfilesTitle")), QStringLiteral("Manage profiles"));
        // The subtitles: none, the kids line, the PIN line.
        const auto subtitle = [&](const QString& id) {
            QQuickItem* s = velto::test::childNamed(m_app->find(QStringLiteral("manageProfileRow_") + id), QStringLiteral("manageProfileSubtitle"));
            return s ? s->property("text").toString() : QString();
        };
        QCOMPARE(subtitle(anna), QString());
        QCOMPARE(subtitle(kid), QStringLiteral("Kids profile"));
        QCOMPARE(subtitle(locked), QStringLiteral("Protected by PIN"));
        QVERIFY(shownItem(QStringLiteral("manageProfileHandle_") + anna));
        QVERIFY(shownItem(QStringLiteral("manageProfileDelete_") + anna));
        m_app->screenshot(QStringLiteral("manage-profiles-420"));
        m_app->resize(1000, 800);
        m_app->screenshot(QStringLiteral("manage-profiles-1000"));

        m_backend.clearRequests();
        dragRow(anna, 2);
        QVERIFY(waitUntil([&] { return reorders().size() == 1; }));
        QCOMPARE(reorders().front(), (QJsonArray{kid, locked, anna}));
        QCOMPARE(rowOrder(), (QStringList{"Tom", "Private", "Anna"}));
        QCOMPARE(backendOrder(), (QStringList{"Tom", "Private", "Anna"}));
        // The page behind reloads the profiles in the saved order.
        QVERIFY(waitUntil([&] {
            QQuickItem* tom = m_app->find(QStringLiteral("profileCard_") + kid);
            QQuickItem* a = m_app->find(QStringLiteral("profileCard_") + anna);
            return tom && a && tom->mapToScene({0, 0}).x() < a->mapToScene({0, 0}).x();
        }));
        // Dragged up by one, the last row comes before the middle one.
        m_backend.clearRequests();
        dragRow(anna, -1);
        QVERIFY(waitUntil([&] { return reorders().size() == 1; }));
        QCOMPARE(reorders().front(), (QJsonArray{kid, anna, locked}));
        QCOMPARE(rowOrder(), (QStringList{"Tom", "Anna", "Private"}));
    }

    // A save that fails tells it and puts back the order the backend holds.
    void aFailedReorderRestoresTheOrder()
    {
        QVERIFY(signIn());
        const QString anna = addProfile({{"name", "Anna"}});
        addProfile({{"name", "Bea"}});
        const QString cleo = addProfile({{"name", "Cleo"}});
        openSheet(cleo);
        if (QTest::currentTestFailed())
            return;
        m_backend.addFault({{"method", "PUT"}, {"path", "/profiles/reorder"}, {"status", 500}, {"delay_ms", 300}, {"times", 1}});
        m_backend.clearRequests();
        dragRow(anna, 2);
        // The new order shows while the save runs, and goes once it failed.
        QVERIFY(waitUntil([&] { return rowOrder() == QStringList{"Bea", "Cleo", "Anna"}; }));
        QVERIFY(waitUntil([&] { return snackText() == QLatin1String("Failed to reorder profiles"); }));
        QCOMPARE(rowOrder(), (QStringList{"Anna", "Bea", "Cleo"}));
        QCOMPARE(backendOrder(), (QStringList{"Anna", "Bea", "Cleo"}));
        QVERIFY(sheetShown());
        m_app->screenshot(QStringLiteral("manage-profiles-reorder-failed"));
    }

    void aSingleProfileHasNoHandleNorDelete()
    {
        QVERIFY(signIn());
        const QString anna = addProfile({{"name", "Anna"}});
        openSheet(anna);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("manageProfileEdit_") + anna); }));
        QVERIFY(!shownItem(QStringLiteral("manageProfileHandle_") + anna));
        QVERIFY(!shownItem(QStringLiteral("manageProfileDelete_") + anna));
        // No user is known without a login in this run: no e-mail line.
        QVERIFY(!shownItem(QStringLiteral("manageProfilesEmail")));
        // The television layout offers only the edit.
        m_app->resize(1920, 1080);
        QVERIFY(m_app->waitForItem(QStringLiteral("manageProfileTvRow_") + anna));
        QVERIFY(m_app->click(QStringLiteral("manageProfileTvRow_") + anna));
        QVERIFY(waitUntil([&] { return actionsOpen(); }));
        QVERIFY(!shownItem(QStringLiteral("tvProfileActionUp")));
        QVERIFY(!shownItem(QStringLiteral("tvProfileActionDown")));
        QVERIFY(!shownItem(QStringLiteral("tvProfileActionDelete")));
        QVERIFY(m_app->click(QStringLiteral("tvProfileActionsCancel")));
        QVERIFY(waitUntil([&] { return !actionsOpen(); }));
    }

    // The television layout: a focus frame per row; Select opens the actions, whose moves save
    // the order at once.
    void theTelevisionActionsDialog()
    {
        QVERIFY(signIn(1920));
        const QString anna = addProfile({{"name", "Anna"}});
        const QString bea = addProfile({{"name", "Bea"}});
        openSheet(bea);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_app->waitForItem(QStringLiteral("manageProfileTvRow_") + anna));
        QVERIFY(!shownItem(QStringLiteral("manageProfilesList")));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("manageProfileTvRow_") + anna)->property("isFocused").toBool(); }));
        m_app->screenshot(QStringLiteral("manage-profiles-1920"));
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return actionsOpen(); }));
        QCOMPARE(m_app->textOf(QStringLiteral("tvProfileActionsName")), QStringLiteral("Anna"));
        QVERIFY(!shownItem(QStringLiteral("tvProfileActionUp")));
        QVERIFY(shownItem(QStringLiteral("tvProfileActionDown")));
        QVERIFY(shownItem(QStringLiteral("tvProfileActionDelete")));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("tvProfileActionEdit"))->property("isFocused").toBool(); }));
        m_app->screenshot(QStringLiteral("manage-profiles-actions-1920"));
        QVERIFY(m_app->click(QStringLiteral("tvProfileActionsCancel")));
        QVERIFY(waitUntil([&] { return !actionsOpen(); }));
        QVERIFY(sheetShown());

        QVERIFY(m_app->click(QStringLiteral("manageProfileTvRow_") + bea));
        QVERIFY(waitUntil([&] { return actionsOpen(); }));
        QVERIFY(shownItem(QStringLiteral("tvProfileActionUp")));
        QVERIFY(!shownItem(QStringLiteral("tvProfileActionDown")));
        QVERIFY(shownItem(QStringLiteral("tvProfileActionDelete")));
        // Down from Edit reaches Move up; Select there moves Bea first.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("tvProfileActionEdit"))->property("isFocused").toBool(); }));
        m_backend.clearRequests();
        // Once the dialog has laid out its tiles for this profile.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("tvProfileActionUp"))->width() > 0; }));
        m_app->key(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("tvProfileActionUp"))->property("isFocused").toBool(); }));
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return reorders().size() == 1; }));
        QCOMPARE(reorders().front(), (QJsonArray{bea, anna}));
        QVERIFY(!actionsOpen());
        QCOMPARE(rowOrder(), (QStringList{"Bea", "Anna"}));
        // The moved profile's row keeps the focus, above Anna's now.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("manageProfileTvRow_") + bea)->property("isFocused").toBool(); }));
        QVERIFY(m_app->find(QStringLiteral("manageProfileTvRow_") + bea)->mapToScene({0, 0}).y() <
                m_app->find(QStringLiteral("manageProfileTvRow_") + anna)->mapToScene({0, 0}).y());
    }

    // Editing a locked profile asks its PIN: a wrong one keeps the PIN dialog, Cancel stops before
    // the edit, the right one opens the edit, whose save shows the new name.
    void editingAskTheLockedProfilesPin()
    {
        QVERIFY(signIn());
        addProfile({{"name", "Anna"}});
        const QString locked = addProfile({{"name", "Private"}, {"pin", "4321"}});
        openSheet(locked);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_app->click(QStringLiteral("manageProfileEdit_") + locked));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        typePin(QStringLiteral("1111"));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("profilePinField"))->property("errorText").toString() == QLatin1String("Incorrect PIN"); }));
        QVERIFY(pinDialogOpen());
        // The field keeps the keyboard: three digits and Return, then the next ones go to it.
        QQuickItem* input = test::focusItemOf(m_app->find(QStringLiteral("profilePinField")));
        QVERIFY(input->hasActiveFocus());
        for (int i = 0; i < 4; ++i)
            m_app->key(Qt::Key_Backspace);
        m_app->typeText(QStringLiteral("432"));
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("profilePinField"))->property("errorText").toString() == QLatin1String("PIN must be exactly 4 digits"); }));
        QVERIFY(input->hasActiveFocus());
        m_app->typeText(QStringLiteral("9"));
        QCOMPARE(m_app->find(QStringLiteral("profilePinField"))->property("text").toString(), QStringLiteral("4329"));
        QVERIFY(m_app->click(QStringLiteral("profilePinCancel")));
        QVERIFY(waitUntil([&] { return !pinDialogOpen(); }));
        // The cancel has been handled whole (what it queued has run, a frame is drawn): no form opened.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(!editDialogOpen());

        // Asked again: an empty field and no error.
        QVERIFY(m_app->click(QStringLiteral("manageProfileEdit_") + locked));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        QCOMPARE(m_app->find(QStringLiteral("profilePinField"))->property("text").toString(), QString());
        QCOMPARE(m_app->find(QStringLiteral("profilePinField"))->property("errorText").toString(), QString());
        typePin(QStringLiteral("4321"));
        QVERIFY(waitUntil([&] { return editDialogOpen(); }));
        QCOMPARE(m_app->find(QStringLiteral("profileDialogName"))->property("text").toString(), QStringLiteral("Private"));
        m_app->screenshot(QStringLiteral("manage-profiles-edit"));
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogName"), QStringLiteral("Secret")));
        // A PIN profile is given its four digits again, or loses the PIN.
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogPin"), QStringLiteral("4321")));
        QVERIFY(m_app->click(QStringLiteral("profileDialogSubmit")));
        QVERIFY(waitUntil([&] { return !editDialogOpen(); }));
        QVERIFY(waitUntil([&] { return rowOrder() == QStringList{"Anna", "Secret"}; }));
        QVERIFY(sheetShown());
    }

    // Deleting a locked profile asks its PIN, then the confirmation; cancelling either sends
    // nothing; confirmed, the row goes.
    void deletingAsksThePinAndAConfirmation()
    {
        QVERIFY(signIn());
        addProfile({{"name", "Anna"}});
        const QString locked = addProfile({{"name", "Private"}, {"pin", "4321"}});
        openSheet(locked);
        if (QTest::currentTestFailed())
            return;
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("manageProfileDelete_") + locked));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        QVERIFY(m_app->click(QStringLiteral("profilePinCancel")));
        QVERIFY(waitUntil([&] { return !pinDialogOpen(); }));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(!confirmOpen());

        QVERIFY(m_app->click(QStringLiteral("manageProfileDelete_") + locked));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        typePin(QStringLiteral("4321"));
        QVERIFY(waitUntil([&] { return confirmOpen(); }));
        QCOMPARE(m_app->textOf(QStringLiteral("profileDeleteDialogTitle")), QStringLiteral("Delete Profile"));
        QCOMPARE(m_app->textOf(QStringLiteral("profileDeleteDialogMessage")),
                 QStringLiteral("Delete \"Private\"? This will remove all associated data."));
        m_app->screenshot(QStringLiteral("manage-profiles-delete-confirm"));
        QVERIFY(m_app->click(QStringLiteral("profileDeleteDialogCancel")));
        QVERIFY(waitUntil([&] { return !confirmOpen(); }));
        // A marker sent after the closing is answered after any deletion it had begun.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(deletions(locked), 0);

        // A failed deletion tells it and keeps the row.
        m_backend.addFault({{"method", "DELETE"}, {"path", QStringLiteral("/profiles/") + locked}, {"status", 500}, {"times", 1}});
        QVERIFY(m_app->click(QStringLiteral("manageProfileDelete_") + locked));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        typePin(QStringLiteral("4321"));
        QVERIFY(waitUntil([&] { return confirmOpen(); }));
        QVERIFY(m_app->click(QStringLiteral("profileDeleteDialogConfirm")));
        QVERIFY(waitUntil([&] { return snackText() == QLatin1String("Failed to delete"); }));
        QCOMPARE(rowOrder(), (QStringList{"Anna", "Private"}));

        QVERIFY(m_app->click(QStringLiteral("manageProfileDelete_") + locked));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        typePin(QStringLiteral("4321"));
        QVERIFY(waitUntil([&] { return confirmOpen(); }));
        QVERIFY(m_app->click(QStringLiteral("profileDeleteDialogConfirm")));
        QVERIFY(waitUntil([&] { return rowOrder() == QStringList{"Anna"}; }));
        QCOMPARE(deletions(locked), 2);
        QCOMPARE(backendOrder(), (QStringList{"Anna"}));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("profileCard_") + locked); }));
    }

    // A profile without a PIN goes to the confirmation at once.
    void deletingAnOpenProfile()
    {
        QVERIFY(signIn());
        const QString anna = addProfile({{"name", "Anna"}});
        const QString bea = addProfile({{"name", "Bea"}});
        openSheet(bea);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_app->click(QStringLiteral("manageProfileDelete_") + anna));
        QVERIFY(waitUntil([&] { return confirmOpen(); }));
        QVERIFY(!pinDialogOpen());
        // Escape answers nothing: nothing is deleted.
        m_app->key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !confirmOpen(); }));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(deletions(anna), 0);
        QVERIFY(sheetShown());
    }

    // A list that fails to load says so in the sheet, which stays open; its reload fills it.
    void aFailedLoad()
    {
        QVERIFY(signIn());
        const QString anna = addProfile({{"name", "Anna"}});
        addProfile({{"name", "Bea"}});
        openSheet(anna);
        if (QTest::currentTestFailed())
            return;
        // The sheet's copy stays through a failed reload (a reorder reloads the list)...
        m_backend.addFault({{"method", "GET"}, {"path", "/profiles"}, {"status", 400}, {"times", 1}});
        m_app->container().invalidate(profilesProvider);
        // The reload has failed, and what its failure queued has run.
        QVERIFY(waitUntil([&] { return m_app->container().read(profilesProvider).hasError(); }, 10000));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QCOMPARE(rowOrder(), (QStringList{"Anna", "Bea"}));
        // ...and a sheet opened on a failed list shows the failure.
        m_app->key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !sheet(); }));
        m_backend.addFault({{"method", "GET"}, {"path", "/profiles"}, {"status", 400}, {"times", 1}});
        m_app->container().invalidate(profilesProvider);
        QVERIFY(waitUntil([&] { return m_app->container().read(profilesProvider).hasError(); }));
        QVERIFY(m_app->click(QStringLiteral("profilesManage")));
        QVERIFY(waitUntil([&] { return sheetShown(); }));
        QVERIFY(shownItem(QStringLiteral("manageProfilesError")));
        QCOMPARE(m_app->textOf(QStringLiteral("manageProfilesError")), QStringLiteral("Failed to load profiles"));
        QVERIFY(!shownItem(QStringLiteral("manageProfilesList")));
        m_app->screenshot(QStringLiteral("manage-profiles-load-failed"));
        m_app->container().invalidate(profilesProvider);
        QVERIFY(waitUntil([&] { return rowOrder() == QStringList{"Anna", "Bea"}; }));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("manageProfilesList")); }));
    }

    // After a login of this run the sheet names the account; logout asks nothing.
    void theEmailLineAndLogout()
    {
        QVERIFY(signIn());
        const QString anna = addProfile({{"name", "Anna"}});
        addProfile({{"name", "Bea"}});
        AuthNotifier& auth = m_app->container().notifier(authProvider);
        velto::test::await(auth.login(m_email, QStringLiteral("password1")));
        QVERIFY(m_app->container().read(authProvider).user().has_value());
        // The login passed through "/login" and back to the profiles.
        QVERIFY(waitUntil([&] { return router()->path() == QLatin1String("/profiles") && !m_app->find(QStringLiteral("routerStack"))->property("busy").toBool(); }));
        openSheet(anna);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_app->container().read(authProvider).user().has_value());
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("manageProfilesEmail")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("manageProfilesEmail")), m_email);
        m_app->screenshot(QStringLiteral("manage-profiles-email"));
        // At every width the address ends the title's row, clear of the title.
        for (const QSize size : {QSize(420, 800), QSize(700, 900), QSize(1000, 800), QSize(1920, 1080)}) {
            m_app->resize(size.width(), size.height());
            QQuickItem* header = m_app->find(QStringLiteral("manageProfilesHeader"));
            QQuickItem* title = m_app->find(QStringLiteral("manageProfilesTitle"));
            QQuickItem* email = m_app->find(QStringLiteral("manageProfilesEmail"));
            QVERIFY(header && title && email);
            const auto placed = [&] {
                const QRectF row = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
                const QRectF t = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
                const QRectF e = email->mapRectToScene(QRectF(0, 0, email->width(), email->height()));
                return e.width() > 0 && qAbs(e.right() - row.right()) < 1 && e.left() >= t.right() && !e.intersects(t)
                       && e.top() >= row.top() - 1 && e.bottom() <= row.bottom() + 1;
            };
            const auto describe = [&] {
                QString out;
                QDebug(&out) << header->mapRectToScene(QRectF(0, 0, header->width(), header->height()))
                             << title->mapRectToScene(QRectF(0, 0, title->width(), title->height()))
                             << email->mapRectToScene(QRectF(0, 0, email->width(), email->height()));
                return QStringLiteral("at %1 wide: ").arg(size.width()) + out;
            };
            QVERIFY2(waitUntil(placed), qPrintable(describe()));
            m_app->screenshot(QStringLiteral("manage-profiles-email-%1").arg(size.width()));
        }
        m_app->resize(1000, 800);
        QVERIFY(m_app->click(QStringLiteral("manageProfilesLogout")));
        QVERIFY(waitUntil([&] { return router()->path() == QLatin1String("/login"); }));
        QVERIFY(!m_app->container().read(authProvider).user().has_value());
        QVERIFY(waitUntil([&] { return !sheetShown(); }));
    }
};

VELTO_TEST_MAIN(TestManageProfiles)
#include "tst_manage_profiles.moc"
