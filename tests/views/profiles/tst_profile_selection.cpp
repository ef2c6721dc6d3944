// The profile choice ("/profiles") in the real application against the stand-in backend (a
// source per account) and the stand-in avatar service: the cards with generated and icon avatars
// and their badges, the PIN dialog (the format message, a wrong PIN, a server error, Cancel), the
// stored default that opens "/home" (after its PIN when it has one) but not with "?manual=1", the
// create dialog (its keys, the age from 3 to 17, the PIN rule, an existing and a new source, the
// limit of 6 profiles), the way to onboarding without a source, the Manage button that opens its
// sheet, and Back that asks to quit.
// Screenshots at 420, 1000 and 1920 wide.
#include "app/AppRouter.h"
#include "features/auth/AuthProvider.h"
#include "features/profiles/AccountSources.h"
#include "features/profiles/ProfileProviders.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/FocusChecks.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QColor>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QAbstractItemModel>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::waitUntil;

class TestProfileSelection : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    // Counts the accounts made, so that each signIn() registers a new address: who1, then who2,
    // and so on. Nothing here empties the backend between tests, so a fixed address would meet the
    // profiles of an earlier test.
    int m_accounts = 0;
    // Kept for the tests that log in again through the form or the notifier; the password that
    // goes with it is the fixed one in signIn().
    QString m_email;
    // The token with which the tests speak to the backend directly, beside the application and
    // without its knowledge.
    QString m_access;
    // The id of the account's one source, or an empty string after signIn(false).
    QString m_source;
    // Empty until the first signIn(). Items, the router and controllers found through it belong to
    // that one application, so no such pointer may be kept over another signIn().
    std::unique_ptr<AppHarness> m_app;
    // Every location the router showed, in order (a page may leave "/home" at once).
    QStringList m_visited;

    // A new account with one source, signed in, on "/profiles?manual=1".
    bool signIn(bool withSource = true, const QString& language = QStringLiteral("en-GB"))
    {
        // The old application must be gone before the new one is built. Assigning the result of
        // make_unique alone would construct the second while the first still lived.
        m_app.reset();
        m_email = QStringLiteral("who%1@example.com").arg(++m_accounts);
        const auto tokens = m_backend.registerUser(m_email, QStringLiteral("password1"));
        m_access = tokens.access;
        m_source = withSource ? m_backend.addAccountSource(m_access) : QString();
        ApplicationOptions options;
        options.languages = {language};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.startLocation = QStringLiteral("/profiles?manual=1");
        m_app = std::make_unique<AppHarness>(options);
        // On failure the caller's QVERIFY ends the test; m_app then holds an application that did
        // not start signed in.
        if (!m_app->startSignedIn(tokens.access, tokens.refresh))
            return false;
        m_app->resize(1000, 800);
        // Cleared after the start and before the connection is made, so the list holds only the
        // moves that follow signIn().
        m_visited.clear();
        // The window is the context object, so the connection ends with the application it listens
        // to. The path is recorded without its query: "/profiles?manual=1" is kept as "/profiles".
        connect(router(), &Router::locationChanged, m_app->window(), [this] { m_visited << router()->path(); });
        return true;
    }
    Router* router() { return m_app->container().read(routerProvider).get(); }
    // Posts the profile past the application, which learns of it only when its list is read again;
    // show() or an invalidate has to follow. Returns the id from {"profile": {"id": ...}}, or an
    // empty string when the reply has no such field.
    QString addProfile(const QJsonObject& fields)
    {
        return m_backend.call("POST", QStringLiteral("/profiles"), m_access, fields).toObject().value("profile").toObject().value("id").toString();
    }
    // The page made anew on that location, its cards shown.
    bool show(const QString& location)
    {
        // Invalidated before the move, so that the new page reads the list from the backend and
        // finds the profiles added meanwhile.
        m_app->container().invalidate(profilesProvider);
        // A stop between, at a location not used before (again=1, again=2, ...), makes the second
        // go() a real change even when the target is already showing. It carries "manual=1", so
        // the stop is no visit that opens a stored default.
        router()->go(QStringLiteral("/profiles?manual=1&again=") + QString::number(++m_shown));
        router()->go(location);
        // Waits for the page stack alone. The list may still be loading when this returns, so a
        // test that needs a card waits for that card as well.
        return waitUntil([&] { return !m_app->find(QStringLiteral("routerStack"))->property("busy").toBool(); });
    }
    // Only ever raised, in show(), so no two stops share a location.
    int m_shown = 0;
    // The results of the edit dialog's finished signal, filled by recordFinished() and cleared by
    // the test before it opens the dialog.
    QVariantList m_finished;
    // The profile in use as the application sees it; nullopt as long as none was chosen.
    std::optional<QString> selected() { return m_app->container().read(selectedProfileIdProvider); }
    // Counts the PIN checks of any profile since the record was last cleared; each path that ends
    // in "/unlock" adds one.
    int unlockRequests()
    {
        int n = 0;
        for (const auto& r : m_backend.requests())
            n += r.path.endsWith(QLatin1String("/unlock"));
        return n;
    }
    // The list is read and a profile is created on the same path, so the method tells them apart.
    // Tests clear the record after their setup, so that only what the dialog sends is counted.
    std::vector<StandinBackend::Request> creations()
    {
        std::vector<StandinBackend::Request> out;
        for (auto& r : m_backend.requests(QStringLiteral("/profiles")))
            if (r.method == QLatin1String("POST"))
                out.push_back(std::move(r));
        return out;
    }
    // The dialog counts as closed both when its field does not exist and when the field exists but
    // is hidden.
    bool pinDialogOpen()
    {
        QQuickItem* field = m_app->find(QStringLiteral("profilePinField"));
        return field && field->isVisible();
    }
    // Replaces what the field held, so a second attempt does not add to the first. A QVERIFY that
    // fails in this helper marks the test as failed but returns only from the helper; the calling
    // test goes on to its next check.
    void typePin(const QString& pin)
    {
        QVERIFY(m_app->replaceText(QStringLiteral("profilePinField"), pin));
        QVERIFY(m_app->click(QStringLiteral("profilePinConfirm")));
    }
    // Reads the field directly, so the field has to exist; the tests wait for pinDialogOpen()
    // first.
    QString pinError() { return m_app->find(QStringLiteral("profilePinField"))->property("errorText").toString(); }
    QString snackText() { return m_app->textOf(QStringLiteral("snackBarText")); }
    bool openCreateDialog()
    {
        // The Add card shows once the list is loaded.
        return m_app->waitForItem(QStringLiteral("addProfileCard")) && m_app->click(QStringLiteral("addProfileCard")) &&
               m_app->waitForItem(QStringLiteral("profileDialogName"));
    }
    // The controller has no object name, so it is sought from the name field upwards: at each
    // ancestor the direct children are compared by class name, and the first match is returned.
    // Null when no dialog is there. The create and the edit dialog share their object names, so
    // this serves both, provided only one of them exists at a time.
    QObject* dialogController()
    {
        QQuickItem* name = m_app->find(QStringLiteral("profileDialogName"));
        for (QObject* o = name; o; o = o->parent())
            for (QObject* child : o->children())
                if (child->inherits("velto::ProfileDialogController"))
                    return child;
        return nullptr;
    }
    // An item's isVisible() already takes hidden parents into account, but not opacity;
    // visibleTexts() below checks that too.
    bool shownItem(const QString& name)
    {
        QQuickItem* item = m_app->find(name);
        return item && item->isVisible();
    }
    bool dialogShown()
    {
        QQuickItem* name = m_app->find(QStringLiteral("profileDialogName"));
        return name && name->isVisible();
    }
    // The account's source made ready (matched, synchronised once) with a small catalogue: the
    // gate lets every profile linked to it into the shell.
    void seedReadySource()
    {
        m_backend.setImagesUrl(m_images.url());
        // Set on the backend only. The application sees the new state with its next read, so this
        // is called before the profile is opened.
        m_backend.setSourceState(m_source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});
        QJsonArray films;
        // Six films, m1 to m6, added on six successive days. The "0%1" in the date holds for one
        // digit only, so more than nine films need another pattern. The switch test uses m1 for
        // the history and m2 for a list.
        for (int i = 1; i <= 6; ++i)
            films.append(QJsonObject{{"id", QStringLiteral("m%1").arg(i)},
                                     {"name", QStringLiteral("Film %1").arg(i)},
                                     {"stream_url", QStringLiteral("http://127.0.0.1:9/m%1.ts").arg(i)},
                                     {"created_at", QStringLiteral("2026-11-0%1T10:00:00Z").arg(i)}});
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", m_source}, {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", films}}}}});
    }
    // The Home tab's entries as "key:kind", none while no Home tab shows.
    QStringList homeEntries()
    {
        // The way goes from the tab to its controller and on to its model. A missing link gives an
        // empty list, so the function can be called at any moment, even in the middle of a page
        // change.
        QQuickItem* tab = m_app->find(QStringLiteral("homeTab"));
        QObject* controller = tab ? tab->property("controller").value<QObject*>() : nullptr;
        auto* model = controller ? controller->property("entries").value<QAbstractItemModel*>() : nullptr;
        QStringList out;
        if (!model)
            return out;
        // Roles are looked up by name, so the numbers the model gives them may change freely. A
        // first row whose key and kind are both "hero" comes out as "hero:hero".
        const int key = model->roleNames().key("entryKey");
        const int kind = model->roleNames().key("kind");
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data(key).toString() + QLatin1Char(':') + model->index(row, 0).data(kind).toString();
        return out;
    }
    // Every visible text of the window that contains `needle`.
    static void visibleTexts(QQuickItem* item, const QString& needle, QStringList& out)
    {
        // A hidden or fully transparent item ends the search for its whole subtree, since its
        // children cannot be seen either. Opacity is checked at each level because isVisible()
        // ignores it; a text that is half faded still counts as visible.
        if (!item->isVisible() || item->opacity() <= 0)
            return;
        // Compared by class name, as the class behind QML's Text is private to Qt.
        if (item->inherits("QQuickText") && item->property("text").toString().contains(needle))
            out << item->property("text").toString();
        // Results are appended and never cleared here, so one list can gather the finds of many
        // calls; the switch test relies on this from frame to frame.
        for (QQuickItem* child : item->childItems())
            visibleTexts(child, needle, out);
    }

public slots:
    // Kept out of the private slots, because Qt Test runs those as tests. The second argument of
    // the signal is dropped.
    void recordFinished(const QVariant& result, const QString&) { m_finished << result; }

private slots:
    // Runs once before the first test. The servers must be up by then, because signIn() passes
    // their address to the application.
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
    }
    // Runs before each test and each data row. Faults without "times" stay until they are cleared,
    // such as the delays of 1500 ms below; without this they would slow down the next test.
    void init() { m_backend.clearFaults(); }
    void cleanupTestCase() { m_app.reset(); }

    void theCardsTheirAvatarsAndBadges()
    {
        QVERIFY(signIn());
        // Three profiles for three cases: a generated picture and no badge, an icon and the kids'
        // badge, and a PIN with the lock badge.
        const QString anna = addProfile({{"name", "Anna"}, {"avatar_url", "dicebear:lorelei:Mia"}});
        const QString kid = addProfile({{"name", "Tom"}, {"avatar_url", "pets"}, {"is_kids", true}, {"kids_age", 9}});
        const QString locked = addProfile({{"name", "Private"}, {"avatar_url", "face_3"}, {"pin", "4321"}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QVERIFY(m_app->waitForItem(QStringLiteral("profileCard_") + locked));
        QCOMPARE(m_app->textOf(QStringLiteral("profilesTitle")), QStringLiteral("Who's watching?"));
        // A badge that does not apply must be missing from the card altogether; one that is merely
        // hidden would still be found and fail the checks below.
        const auto badge = [&](const QString& id, const char* name) {
            return velto::test::childNamed(m_app->find(QStringLiteral("profileCard_") + id), QString::fromLatin1(name)) != nullptr;
        };
        QVERIFY(!badge(anna, "profileKidsBadge") && !badge(anna, "profileLockBadge"));
        QVERIFY(badge(kid, "profileKidsBadge") && !badge(kid, "profileLockBadge"));
        QVERIFY(!badge(locked, "profileKidsBadge") && badge(locked, "profileLockBadge"));
        // The generated picture comes from the avatar service; the icons draw themselves.
        QVERIFY(waitUntil([&] {
            // The lookup is repeated on each poll, since the picture arrives from the avatar
            // service some time after the card is shown.
            QQuickItem* image = velto::test::childNamed(m_app->find(QStringLiteral("profileCard_") + anna), QStringLiteral("avatarImage"));
            return image && image->property("status").toInt() == 1;
        }));
        QVERIFY(velto::test::childNamed(m_app->find(QStringLiteral("profileCard_") + kid), QStringLiteral("profileAvatarIcon")));
        // The first card holds the focus.
        QQuickItem* first = m_app->find(QStringLiteral("profileCard_") + anna);
        QVERIFY(waitUntil([&] { return first->property("isFocused").toBool(); }));
        QVERIFY(shownItem(QStringLiteral("profilesManage")));
        // The order matters: 1920 comes last, so the window is still in the television layout when
        // the arrow keys are tried after the loop.
        for (const int width : {420, 1000, 1920}) {
            m_app->resize(width, width == 1920 ? 1080 : 800);
            if (width == 1920) {
                // The television layout frames the focused card white, 3 wide.
                QQuickItem* tile = velto::test::childNamed(first, QStringLiteral("profileTile"));
                // "border.width" is a grouped property. QObject::property() does not follow the
                // dot, so QQmlProperty reads it. The width is polled, and the colour is compared
                // once the width has arrived.
                QVERIFY(waitUntil([&] { return QQmlProperty::read(tile, QStringLiteral("border.width")).toReal() == 3; }));
                QCOMPARE(QQmlProperty::read(tile, QStringLiteral("border.color")).value<QColor>(), QColor(Qt::white));
            }
            m_app->screenshot(QStringLiteral("profiles-%1").arg(width));
        }
        // The television layout: the arrows go along the cards to the Add card, then down to the
        // Manage button, which opens the managing sheet over the page.
        const auto focused = [&](const QString& name) {
            return waitUntil([&] { return m_app->find(name)->property("isFocused").toBool(); });
        };
        // Focus starts on the first card. One Right reaches the second; two more pass the locked
        // card and reach the Add card, which is why only the end of that pair is checked.
        m_app->key(Qt::Key_Right);
        QVERIFY(focused(QStringLiteral("profileCard_") + kid));
        m_app->key(Qt::Key_Right);
        m_app->key(Qt::Key_Right);
        QVERIFY(focused(QStringLiteral("addProfileCard")));
        m_app->key(Qt::Key_Down);
        QVERIFY(focused(QStringLiteral("profilesManage")));
        m_app->screenshot(QStringLiteral("profiles-manage-focused-1920"));
        m_app->key(Qt::Key_Return);
        // Existing is not enough: the sheet also has to report itself in place, so that Escape
        // does not meet it halfway.
        QVERIFY(waitUntil([&] {
            QQuickItem* sheet = m_app->find(QStringLiteral("manageProfilesSheetContent"));
            return sheet && sheet->property("inPlace").toBool();
        }));
        m_app->key(Qt::Key_Escape);
        // The content must be gone, not hidden. Escape closed only the sheet, and the path below
        // shows that it did not go on to the page.
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("manageProfilesSheetContent")); }));
        QCOMPARE(router()->path(), QStringLiteral("/profiles"));
        QVERIFY(shownItem(QStringLiteral("profilesManage")));
        m_app->resize(1000, 800);
        // A manual visit opens nothing by itself.
        QCOMPARE(m_visited.contains(QLatin1String("/home")), false);
        QCOMPARE(selected(), std::nullopt);
    }

    void anEmptyListAsksForAFirstProfile()
    {
        QVERIFY(signIn());
        // While the list loads: the usual title, the loading view and the Manage button.
        // Every read of the list is slow until the loading view is seen: the start-up's own reads
        // (the page's and the sources') may still reach the server after this, so a fault that
        // delays only the next read could be spent on one of them.
        QVERIFY(m_app->waitForItem(QStringLiteral("addProfileCard")));
        // No "times" here, so each read of the list is held back for 400 ms until the faults are
        // cleared.
        m_backend.addFault({{"method", "GET"}, {"path", "/profiles"}, {"delay_ms", 400}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("profilesLoading")); }));
        m_backend.clearFaults();
        QCOMPARE(m_app->textOf(QStringLiteral("profilesTitle")), QStringLiteral("Who's watching?"));
        QVERIFY(shownItem(QStringLiteral("profilesManage")));
        // The Add card marks the end of loading. Only then do the title and hint of the empty list
        // hold; during loading the usual title was expected.
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("addProfileCard")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("profilesTitle")), QStringLiteral("Créez votre profil"));
        QVERIFY(shownItem(QStringLiteral("profilesEmptyHint")));
        QCOMPARE(m_app->textOf(QStringLiteral("profilesEmptyHint")),
                 QStringLiteral("Commencez par créer un profil pour personnaliser votre expérience."));
        // The button was there while the list loaded and goes once the list proves empty, as there
        // is nothing to manage.
        QVERIFY(!shownItem(QStringLiteral("profilesManage")));
        // Nothing takes the focus by itself: not once the page's queued work has run and a frame is drawn.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(!m_app->find(QStringLiteral("addProfileCard"))->property("isFocused").toBool());
        m_app->screenshot(QStringLiteral("profiles-empty-1000"));
    }

    void thePinDialog()
    {
        QVERIFY(signIn());
        addProfile({{"name", "Anna"}});
        const QString locked = addProfile({{"name", "Private"}, {"pin", "4321"}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QVERIFY(m_app->waitForItem(QStringLiteral("profileCard_") + locked));
        // From here on the record holds only what the dialog causes, which the checks of the
        // unlock and refresh requests depend on.
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("profileCard_") + locked));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        QCOMPARE(m_app->textOf(QStringLiteral("profilePinFor")), QStringLiteral("Enter the PIN for \"Private\""));

        // Three digits are refused before anything is sent, hence the count of 0 below. The next
        // attempt has four digits and does reach the backend.
        typePin(QStringLiteral("123"));
        QVERIFY(waitUntil([&] { return pinError() == QLatin1String("PIN must be exactly 4 digits"); }));
        QCOMPARE(unlockRequests(), 0);

        typePin(QStringLiteral("1111"));
        QVERIFY(waitUntil([&] { return pinError() == QLatin1String("Incorrect PIN"); }));
        // The dialog stays with the digits, and the 401 signed nobody out.
        QVERIFY(pinDialogOpen());
        QCOMPARE(m_app->find(QStringLiteral("profilePinField"))->property("text").toString(), QStringLiteral("1111"));
        // No refresh was asked for: the 401 of a wrong PIN is not taken for an expired token.
        QVERIFY(m_backend.requests(QStringLiteral("/auth/refresh")).empty());
        m_app->screenshot(QStringLiteral("profiles-pin-wrong"));

        // 4321 is the right PIN, so the error that follows comes from the fault alone. With
        // "times" 1 it is used up by this attempt, and the same PIN opens the profile further
        // down.
        m_backend.addFault({{"method", "POST"}, {"path", QStringLiteral("/profiles/%1/unlock").arg(locked)}, {"status", 500}, {"times", 1}});
        typePin(QStringLiteral("4321"));
        QVERIFY(waitUntil([&] { return pinError() == QLatin1String("Failed to unlock profile"); }));

        // Cancel selects nothing and stays.
        QVERIFY(m_app->click(QStringLiteral("profilePinCancel")));
        QVERIFY(waitUntil([&] { return !pinDialogOpen(); }));
        QCOMPARE(selected(), std::nullopt);
        QCOMPARE(router()->path(), QStringLiteral("/profiles"));

        // Asked again, with nothing kept from before; the right PIN opens the profile.
        QVERIFY(m_app->click(QStringLiteral("profileCard_") + locked));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        // The last attempt left "4321" and an error in the field. Both have to be gone, or digits
        // would wait in the dialog for the next person.
        QCOMPARE(m_app->find(QStringLiteral("profilePinField"))->property("text").toString(), QString());
        QCOMPARE(pinError(), QString());
        typePin(QStringLiteral("4321"));
        QVERIFY(waitUntil([&] { return m_visited.contains(QLatin1String("/home")); }));
        QCOMPARE(selected(), std::optional<QString>(locked));
        // Choosing a card by hand does not make it the stored default, whereas a profile made in
        // the create dialog becomes one, as theCreateDialog() checks.
        QCOMPARE(await(m_app->container().read(tokenStorageProvider)->getDefaultProfile()), std::nullopt);
    }

    // A wrong PIN, Cancel, the same profile again: the empty field shows no error either.
    void theDialogOpensClean()
    {
        QVERIFY(signIn());
        addProfile({{"name", "Anna"}});
        const QString locked = addProfile({{"name", "Private"}, {"pin", "4321"}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QVERIFY(m_app->waitForItem(QStringLiteral("profileCard_") + locked));
        QVERIFY(m_app->click(QStringLiteral("profileCard_") + locked));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        typePin(QStringLiteral("1111"));
        QVERIFY(waitUntil([&] { return pinError() == QLatin1String("Incorrect PIN"); }));
        // Cancelled while "Incorrect PIN" is still showing, so the checks after reopening tell
        // whether that message was carried over.
        QVERIFY(m_app->click(QStringLiteral("profilePinCancel")));
        QVERIFY(waitUntil([&] { return !pinDialogOpen(); }));
        QVERIFY(m_app->click(QStringLiteral("profileCard_") + locked));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        QCOMPARE(m_app->find(QStringLiteral("profilePinField"))->property("text").toString(), QString());
        QCOMPARE(pinError(), QString());
        m_app->screenshot(QStringLiteral("profiles-pin-again-1000"));
    }

    // In the television layout, from the keyboard alone: Return after a wrong PIN or three digits
    // leaves the field with the keyboard, so the next digits go to it.
    void thePinFieldKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("erase");
        QTest::addColumn<QString>("then");
        // Both rows end at "1234": four Backspaces empty "1111" before all four digits are typed,
        // while "123" needs no Backspace and only the "4".
        QTest::newRow("a wrong PIN") << "1111" << "Incorrect PIN" << 4 << "1234";
        QTest::newRow("three digits") << "123" << "PIN must be exactly 4 digits" << 0 << "4";
    }
    void thePinFieldKeepsTheKeyboard()
    {
        QFETCH(QString, first);
        QFETCH(QString, error);
        QFETCH(int, erase);
        QFETCH(QString, then);
        QVERIFY(signIn());
        // Added first, so that it is the first card and has the focus when the page opens; Return
        // then opens its dialog without any arrow key.
        const QString locked = addProfile({{"name", "Private"}, {"pin", "1234"}});
        addProfile({{"name", "Anna"}});
        // The window gets its size before the page is made, so the page starts out in the
        // television layout.
        m_app->resize(1920, 1080);
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QQuickItem* card = m_app->find(QStringLiteral("profileCard_") + locked);
        QVERIFY(card);
        QVERIFY(waitUntil([&] { return card->property("isFocused").toBool(); }));
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        // The item inside the field that takes the keyboard, not the field itself. The pointer is
        // kept over the failed attempt.
        QQuickItem* input = test::focusItemOf(m_app->find(QStringLiteral("profilePinField")));
        QVERIFY(waitUntil([&] { return input->hasActiveFocus(); }));
        m_app->typeText(first);
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return pinError() == error; }));
        // This is the same item as before Return: the message neither moved the focus to a button
        // nor replaced the input.
        QVERIFY(input->hasActiveFocus());
        QVERIFY(test::focusStop(m_app->window()).ringShown);
        // The length of the first entry, 4 or 3, keeps the two rows' pictures apart.
        m_app->screenshot(QStringLiteral("profiles-pin-error-focused-1920-%1").arg(first.size()));
        for (int i = 0; i < erase; ++i)
            m_app->key(Qt::Key_Backspace);
        m_app->typeText(then);
        // Compared before Return is pressed: this shows that the keys reached the field and were
        // added to what was left in it.
        QCOMPARE(m_app->find(QStringLiteral("profilePinField"))->property("text").toString(), QStringLiteral("1234"));
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return m_visited.contains(QLatin1String("/home")); }));
        QCOMPARE(selected(), std::optional<QString>(locked));
        m_app->resize(1000, 800);
    }

    // Escape, Back and a tap outside leave the PIN dialog at once while the backend has not
    // answered; the check is cancelled and opens nothing when its answer comes.
    void leavingWhileThePinIsChecked_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Back") << "back";
        QTest::newRow("a tap outside") << "outside";
    }
    void leavingWhileThePinIsChecked()
    {
        QFETCH(QString, way);
        QVERIFY(signIn());
        addProfile({{"name", "Anna"}});
        const QString locked = addProfile({{"name", "Private"}, {"pin", "4321"}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QVERIFY(m_app->waitForItem(QStringLiteral("profileCard_") + locked));
        // Holds the answer back for 1500 ms, long enough to leave the dialog while the check is
        // still running.
        m_backend.addFault({{"method", "POST"}, {"path", QStringLiteral("/profiles/%1/unlock").arg(locked)}, {"delay_ms", 1500}});
        QVERIFY(m_app->click(QStringLiteral("profileCard_") + locked));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        typePin(QStringLiteral("4321"));
        // The check runs: the button shows its spinner.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("profilePinConfirm"))->property("text").toString().isEmpty(); }));
        if (way == QLatin1String("escape"))
            m_app->key(Qt::Key_Escape);
        else if (way == QLatin1String("back"))
            m_app->key(Qt::Key_Back);
        else
            QTest::mouseClick(m_app->window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // The limit of 500 ms is the point of the test: the answer needs 1500 ms, so a dialog that
        // waited for it before closing would fail here.
        QVERIFY(waitUntil([&] { return !pinDialogOpen(); }, 500));
        // The answer, when it comes, opens nothing: the stand-in has answered, a marker sent after
        // that is answered too, and what the answers queued has run.
        QVERIFY(velto::test::settleRequests(m_backend, m_app->container()));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        // The PIN was the right one, so only the cancelled check keeps the profile from being
        // opened.
        QCOMPARE(selected(), std::nullopt);
        QCOMPARE(router()->path(), QStringLiteral("/profiles"));
        QVERIFY(!m_visited.contains(QLatin1String("/home")));
    }

    // The same for the create dialog while the creation runs.
    void leavingWhileAProfileIsCreated_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Back") << "back";
        QTest::newRow("a tap outside") << "outside";
    }
    void leavingWhileAProfileIsCreated()
    {
        QFETCH(QString, way);
        QVERIFY(signIn());
        addProfile({{"name", "Anna"}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QVERIFY(openCreateDialog());
        // Set after addProfile(), which posts to this same path, so that the delay is meant for
        // the dialog's own request.
        m_backend.addFault({{"method", "POST"}, {"path", "/profiles"}, {"delay_ms", 1500}});
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogName"), QStringLiteral("Zoe")));
        QVERIFY(m_app->clickShown(QStringLiteral("profileDialogSubmit")));
        // As with the PIN, the empty button text shows that the request is under way; leaving
        // earlier would test nothing.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("profileDialogSubmit"))->property("text").toString().isEmpty(); }));
        if (way == QLatin1String("escape"))
            m_app->key(Qt::Key_Escape);
        else if (way == QLatin1String("back"))
            m_app->key(Qt::Key_Back);
        else
            QTest::mouseClick(m_app->window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // Again 500 ms against an answer that takes 1500 ms: closing may not wait for the reply.
        QVERIFY(waitUntil([&] { return !dialogShown(); }, 500));
        QVERIFY(velto::test::settleRequests(m_backend, m_app->container()));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        // Only the application's side is checked. Whether the backend kept the new profile is left
        // open.
        QCOMPARE(selected(), std::nullopt);
        QCOMPARE(router()->path(), QStringLiteral("/profiles"));
        QVERIFY(!m_visited.contains(QLatin1String("/home")));
    }

    // With the account's sources still on their way as the create dialog opens, the form stays
    // on a new source when the list (of one source) arrives: it never switches under the user.
    void aLateListOfSourcesChoosesNothing()
    {
        QVERIFY(signIn());
        addProfile({{"name", "Anna"}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QVERIFY(m_app->waitForItem(QStringLiteral("addProfileCard")));
        // The Add card is awaited above before this is set, and with "times" 1 the delay is spent
        // on one read: the one that the next two lines start.
        m_backend.addFault({{"method", "GET"}, {"path", "/users/me/sources"}, {"delay_ms", 600}, {"times", 1}});
        m_app->container().invalidate(userSourcesProvider);
        // The read starts the new fetch and shows that it is still running, which is the state the
        // dialog has to open in.
        QVERIFY(m_app->container().read(userSourcesProvider).isLoading());
        QVERIFY(openCreateDialog());
        QObject* c = dialogController();
        QVERIFY(c);
        QVERIFY(!c->property("existingSource").toBool());
        QVERIFY(waitUntil([&] { return !m_app->container().read(userSourcesProvider).isLoading(); }, 5000));
        QVERIFY(velto::test::waitForQueuedWork());
        // In theCreateDialog() the same single source is chosen at once because it was loaded
        // beforehand. Here it arrived after the dialog had opened, so the form has to stay as it
        // was, with no source id.
        QVERIFY(!c->property("existingSource").toBool());
        QCOMPARE(c->property("sourceId").toString(), QString());
    }

    // Tab goes through every card, the Add card and the Manage button, and back: each shows the
    // kit's focus ring, in the television layout and below it.
    void tabShowsTheFocusRingOnEveryControl_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("television") << QSize(1920, 1080);
        QTest::newRow("desktop") << QSize(1000, 800);
    }
    void tabShowsTheFocusRingOnEveryControl()
    {
        QFETCH(QSize, size);
        QVERIFY(signIn());
        const QString anna = addProfile({{"name", "Anna"}, {"avatar_url", "dicebear:lorelei:Mia"}});
        const QString tom = addProfile({{"name", "Tom"}, {"avatar_url", "pets"}});
        m_app->resize(size.width(), size.height());
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QQuickItem* first = m_app->find(QStringLiteral("profileCard_") + anna);
        QVERIFY(first);
        // Active focus is needed, not just the card's own flag, because the walk along the Tab
        // chain starts from the item that holds the keyboard.
        QVERIFY(waitUntil([&] { return first->hasActiveFocus(); }));
        // The walk starts after the focused first card and ends when it is back there, so four
        // controls give four stops, with the first card last.
        const QStringList expected{QStringLiteral("profileCard_") + tom, QStringLiteral("addProfileCard"), QStringLiteral("profilesManage"),
                                   QStringLiteral("profileCard_") + anna};
        qsizetype reached = 0;
        // The callback runs at each stop while that control still has the focus, so each picture
        // shows its ring.
        const auto stops = test::walkTabChain(m_app->window(), [&](const test::FocusStop&) {
            m_app->screenshot(QStringLiteral("profiles-tab-%1-%2").arg(size.width()).arg(++reached));
        });
        const QString chain = test::describe(stops);
        // Has to come before the loop, which uses the indexes of the expected list on the stops.
        QVERIFY2(stops.size() == size_t(expected.size()), qPrintable(chain));
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QVERIFY2(stops[i].item == m_app->find(expected[i]), qPrintable(expected[i] + QStringLiteral(" expected: ") + chain));
            QVERIFY2(stops[i].shown && stops[i].enabled && stops[i].ringShown, qPrintable(chain));
        }
        // The card's frame is drawn over its picture, not under it.
        QQuickItem* frame = velto::test::childNamed(first, QStringLiteral("profileTile"));
        QQuickItem* picture = velto::test::childNamed(first, QStringLiteral("profileAvatarImage"));
        QVERIFY(frame && picture);
        QQuickItem* tile = frame->parentItem();
        // Climbs from the picture to the ancestor that is a sibling of the frame, as only siblings
        // can be compared by their order. It ends at null when the picture does not lie under the
        // frame's parent.
        QQuickItem* pictureInTile = picture;
        while (pictureInTile && pictureInTile->parentItem() != tile)
            pictureInTile = pictureInTile->parentItem();
        QVERIFY(pictureInTile);
        // Among siblings with the same z, Qt Quick paints the later one on top, so the frame needs
        // the higher index.
        QVERIFY(tile->childItems().indexOf(frame) > tile->childItems().indexOf(pictureInTile));
        m_app->resize(1000, 800);
    }

    void theStoredDefaultOpensByItself()
    {
        QVERIFY(signIn());
        const QString anna = addProfile({{"name", "Anna"}});
        const QString locked = addProfile({{"name", "Private"}, {"pin", "4321"}});

        // Written to the storage of the running application, so the next page made by show() finds
        // it.
        await(m_app->container().read(tokenStorageProvider)->saveDefaultProfile(anna));
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QVERIFY(m_app->waitForItem(QStringLiteral("profileCard_") + anna));
        // The page's reads are answered and what they queued has run: it opened nothing.
        QVERIFY(velto::test::settleRequests(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!m_visited.contains(QLatin1String("/home")));
        QVERIFY(show(QStringLiteral("/profiles")));
        QVERIFY(waitUntil([&] { return m_visited.contains(QLatin1String("/home")); }));
        QCOMPARE(selected(), std::optional<QString>(anna));

        // A stored default that names no profile stays stored and opens nothing.
        m_visited.clear();
        await(m_app->container().read(tokenStorageProvider)->saveDefaultProfile(QStringLiteral("gone")));
        QVERIFY(show(QStringLiteral("/profiles")));
        QVERIFY(m_app->waitForItem(QStringLiteral("profileCard_") + anna));
        // The page's reads are answered and what they queued has run: it opened nothing.
        QVERIFY(velto::test::settleRequests(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!m_visited.contains(QLatin1String("/home")));
        QCOMPARE(await(m_app->container().read(tokenStorageProvider)->getDefaultProfile()), std::optional<QString>(QStringLiteral("gone")));

        // A locked default asks for its PIN first; Cancel leaves the cards and asks no more.
        await(m_app->container().read(tokenStorageProvider)->saveDefaultProfile(locked));
        // No card is clicked here: the page itself opens the dialog for the stored default.
        QVERIFY(show(QStringLiteral("/profiles")));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        QVERIFY(m_app->click(QStringLiteral("profilePinCancel")));
        QVERIFY(waitUntil([&] { return !pinDialogOpen(); }));
        // Gives the page time to ask again, which it must not do; a check made right after the
        // dialog closed could come too early to notice.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(!pinDialogOpen());
        QVERIFY(!m_visited.contains(QLatin1String("/home")));
        QCOMPARE(router()->path(), QStringLiteral("/profiles"));
        // Escape dismisses it the same way.
        QVERIFY(show(QStringLiteral("/profiles")));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        m_app->key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !pinDialogOpen(); }));
        QVERIFY(!m_visited.contains(QLatin1String("/home")));
        // With its PIN it opens.
        QVERIFY(show(QStringLiteral("/profiles")));
        QVERIFY(waitUntil([&] { return pinDialogOpen(); }));
        typePin(QStringLiteral("4321"));
        // Trustworthy only because each step since the list was cleared found no "/home" in it.
        QVERIFY(waitUntil([&] { return m_visited.contains(QLatin1String("/home")); }));
        QCOMPARE(selected(), std::optional<QString>(locked));
    }

    void theCreateDialog()
    {
        QVERIFY(signIn());
        addProfile({{"name", "Anna"}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        // With the account's one source loaded as it opens, the dialog starts on it.
        QCOMPARE(await(m_app->container().future(userSourcesProvider)).size(), 1);
        QVERIFY(openCreateDialog());
        QObject* c = dialogController();
        QVERIFY(c);
        QVERIFY(waitUntil([&] { return c->property("existingSource").toBool(); }));
        QCOMPARE(c->property("sourceId").toString(), m_source);
        m_app->screenshot(QStringLiteral("profiles-create-1000"));
        // Under the fold: the drop-down of the account's sources, showing the chosen one.
        QQuickItem* scroll = m_app->find(QStringLiteral("profileDialogScroll"));
        // Scrolls to the very end: with content 900 high in a view of 600, contentY becomes 300.
        scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("profileSourcePicker")); }));
        QCOMPARE(m_app->find(QStringLiteral("profileSourcePicker"))->property("currentValue").toString(), m_source);
        m_app->screenshot(QStringLiteral("profiles-create-existing-source-1000"));
        // Back to the top, where the name field is, for the steps that follow.
        scroll->setProperty("contentY", 0);
        m_backend.clearRequests();

        // A blank name sends nothing.
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogName"), QStringLiteral("   ")));
        QVERIFY(m_app->click(QStringLiteral("profileDialogSubmit")));
        // Proof that nothing was sent: the marker goes out after the click, so once it is answered
        // a creation sent by the click would be in the record too.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(creations().empty());

        // The age starts at 8 and stays between 3 and 17.
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogName"), QStringLiteral(" Zoe ")));
        c->setProperty("isKids", true);
        QCOMPARE(c->property("kidsAge").toInt(), 8);
        // Five steps down from 8 reach 3, where the button has to be disabled.
        for (int i = 0; i < 5; ++i)
            QVERIFY(m_app->clickShown(QStringLiteral("profileDialogAgeMinus")));
        QCOMPARE(c->property("kidsAge").toInt(), 3);
        QVERIFY(!m_app->find(QStringLiteral("profileDialogAgeMinus"))->isEnabled());
        // Called on the controller, not through the button, which is disabled once 17 is reached.
        // From 3, fourteen calls reach 17 and the last two must change nothing, so the limit is
        // tested in the controller as well.
        for (int i = 0; i < 16; ++i)
            QMetaObject::invokeMethod(c, "raiseAge");
        QCOMPARE(c->property("kidsAge").toInt(), 17);
        QVERIFY(!m_app->find(QStringLiteral("profileDialogAgePlus"))->isEnabled());

        // The PIN switch with 3 digits: the message, no request.
        c->setProperty("pinEnabled", true);
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogPin"), QStringLiteral("123")));
        QVERIFY(m_app->clickShown(QStringLiteral("profileDialogSubmit")));
        QVERIFY(waitUntil([&] { return snackText() == QLatin1String("PIN must be exactly 4 digits"); }));
        QVERIFY(creations().empty());
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogPin"), QStringLiteral("2468")));

        // Existing source: its id goes with the body, in the body's order.
        QVERIFY(m_app->clickShown(QStringLiteral("profileDialogSubmit")));
        QVERIFY(waitUntil([&] { return m_visited.contains(QLatin1String("/home")); }));
        const auto sent = creations();
        QCOMPARE(sent.size(), size_t(1));
        // Compared as raw bytes, because a parsed QJsonObject sorts its keys and would hide their
        // order. The avatar is the one the dialog offers when none is picked.
        QCOMPARE(sent.front().body, QByteArray(R"({"name":"Zoe","avatar_url":"dicebear:lorelei:Felix","is_kids":true,"kids_age":17,"pin":"2468","source_id":")") +
                                        m_source.toUtf8() + "\"}");
        // The new profile is the one in use and the stored default, linked to the source.
        const QJsonArray profiles = m_backend.call("GET", QStringLiteral("/profiles"), m_access).toObject().value("profiles").toArray();
        const QString zoe = profiles.last().toObject().value("id").toString();
        QCOMPARE(profiles.last().toObject().value("name").toString(), QStringLiteral("Zoe"));
        QCOMPARE(selected(), std::optional<QString>(zoe));
        QCOMPARE(await(m_app->container().read(tokenStorageProvider)->getDefaultProfile()), std::optional<QString>(zoe));
        const QJsonArray linked = m_backend.call("GET", QStringLiteral("/profiles/%1/sources").arg(zoe), m_access).toObject().value("sources").toArray();
        QCOMPARE(linked.size(), 1);
        QCOMPARE(linked.first().toObject().value("id").toString(), m_source);
    }

    void aNewSourceAndTheModes()
    {
        QVERIFY(signIn());
        addProfile({{"name", "Anna"}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        // The source must be loaded before the dialog opens, or the dialog would start on a new
        // source and the wait below would time out.
        QCOMPARE(await(m_app->container().future(userSourcesProvider)).size(), 1);
        QVERIFY(openCreateDialog());
        QObject* c = dialogController();
        QVERIFY(waitUntil([&] { return c->property("existingSource").toBool(); }));
        // Switching to a new source and back forgets the chosen one.
        QVERIFY(m_app->clickShown(QStringLiteral("profileSourceNew")));
        QVERIFY(waitUntil([&] { return !c->property("existingSource").toBool(); }));
        QVERIFY(m_app->clickShown(QStringLiteral("profileSourceExisting")));
        QVERIFY(waitUntil([&] { return c->property("existingSource").toBool(); }));
        // The mode is back to an existing source, but the id chosen at the opening is not
        // restored; the user has to pick again.
        QCOMPARE(c->property("sourceId").toString(), QString());
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogName"), QStringLiteral("Max")));
        QVERIFY(m_app->clickShown(QStringLiteral("profileSourceNew")));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("profileSourceForm")) != nullptr; }));
        m_app->screenshot(QStringLiteral("profiles-create-new-source-1000"));
        m_app->resize(420, 800);
        m_app->screenshot(QStringLiteral("profiles-create-new-source-420"));
        m_app->resize(1920, 1080);
        m_app->screenshot(QStringLiteral("profiles-create-new-source-1920"));
        m_app->resize(1000, 800);
        // Cleared just before the submit, so the one creation counted below is the dialog's own
        // and not the one made by addProfile().
        m_backend.clearRequests();
        // The form is incomplete: the profile goes without a source.
        QVERIFY(m_app->clickShown(QStringLiteral("profileDialogSubmit")));
        QVERIFY(waitUntil([&] { return m_visited.contains(QLatin1String("/home")); }));
        const auto sent = creations();
        // An incomplete form is no error: the profile is made, and the body names neither a new
        // source nor an existing one.
        QCOMPARE(sent.size(), size_t(1));
        QVERIFY(!sent.front().json().contains("source"));
        QVERIFY(!sent.front().json().contains("source_id"));
    }

    void aCompleteNewSourceIsCreatedWithTheProfile()
    {
        QVERIFY(signIn());
        // Two sources, loaded as it opens: the dialog starts on a new one.
        m_backend.addAccountSource(m_access, QStringLiteral("http://127.0.0.1:1/other.m3u"));
        addProfile({{"name", "Anna"}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        m_app->container().invalidate(userSourcesProvider);
        QCOMPARE(await(m_app->container().future(userSourcesProvider)).size(), 2);
        QVERIFY(openCreateDialog());
        QObject* c = dialogController();
        // A switch to an existing source could still be queued, so the check waits for that work
        // first. A check made at once would pass too easily.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!c->property("existingSource").toBool());
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogName"), QStringLiteral("Lea")));
        QVERIFY(m_app->clickShown(QStringLiteral("sourceFormModeXtream")));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormName"), QStringLiteral("Home IPTV")));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormHost"), QStringLiteral("http://127.0.0.1:1")));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormUsername"), QStringLiteral("lea")));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormPassword"), QStringLiteral("secret")));
        m_backend.clearRequests();
        QVERIFY(m_app->clickShown(QStringLiteral("profileDialogSubmit")));
        QVERIFY(waitUntil([&] { return m_visited.contains(QLatin1String("/home")); }));
        const auto sent = creations();
        QCOMPARE(sent.size(), size_t(1));
        // The form's fields travel as an object inside the profile's own request, so one request
        // makes both. "source" and "source_id" exclude each other, as the check below shows.
        const QJsonObject source = sent.front().json().value("source").toObject();
        QCOMPARE(source.value("name").toString(), QStringLiteral("Home IPTV"));
        QCOMPARE(source.value("xtream_host").toString(), QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(source.value("xtream_username").toString(), QStringLiteral("lea"));
        QCOMPARE(source.value("xtream_password").toString(), QStringLiteral("secret"));
        QVERIFY(!sent.front().json().contains("source_id"));
        // The backend made the source and linked it to the new profile.
        const QString lea = m_backend.call("GET", QStringLiteral("/profiles"), m_access).toObject().value("profiles").toArray().last().toObject().value("id").toString();
        QCOMPARE(selected(), std::optional<QString>(lea));
        const QJsonArray linked = m_backend.call("GET", QStringLiteral("/profiles/%1/sources").arg(lea), m_access).toObject().value("sources").toArray();
        QCOMPARE(linked.size(), 1);
        QCOMPARE(linked.first().toObject().value("name").toString(), QStringLiteral("Home IPTV"));
    }

    void theLimitOfSixProfiles()
    {
        QVERIFY(signIn());
        // P0 to P5, exactly the limit. The page still offers the Add card then, and the refusal
        // comes only after the submit.
        for (int i = 0; i < 6; ++i)
            addProfile({{"name", QStringLiteral("P%1").arg(i)}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QVERIFY(openCreateDialog());
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogName"), QStringLiteral("Seventh")));
        QVERIFY(m_app->clickShown(QStringLiteral("profileDialogSubmit")));
        QVERIFY(waitUntil([&] { return snackText() == QLatin1String("Profile limit reached. You cannot create more than 6 profiles."); }));
        // Reaching the limit closes the dialog, since trying again could not help; the failure
        // tested next leaves it open.
        QVERIFY(waitUntil([&] { return !dialogShown(); }));
        QCOMPARE(router()->path(), QStringLiteral("/profiles"));
        QCOMPARE(selected(), std::nullopt);
        m_app->screenshot(QStringLiteral("profiles-limit-1000"));

        // Another failure keeps the dialog open as typed.
        m_backend.addFault({{"method", "POST"}, {"path", "/profiles"}, {"status", 500}, {"times", 1}});
        QVERIFY(openCreateDialog());
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogName"), QStringLiteral("Seventh")));
        QVERIFY(m_app->clickShown(QStringLiteral("profileDialogSubmit")));
        QVERIFY(waitUntil([&] { return snackText() == QLatin1String("Failed to create profile"); }));
        QVERIFY(dialogShown());
        QCOMPARE(m_app->textOf(QStringLiteral("profileDialogName")), QStringLiteral("Seventh"));
        // The button has to be usable again after the failure, or the text that was kept could not
        // be sent a second time.
        QVERIFY(m_app->find(QStringLiteral("profileDialogSubmit"))->isEnabled());
    }

    void theEditDialog()
    {
        QVERIFY(signIn());
        // The age of 20 goes straight to the backend, as the dialog's own buttons stop at 17.
        const QString id = addProfile({{"name", "Anna"}, {"pin", "1234"}, {"is_kids", true}, {"kids_age", 20}});
        m_app->container().invalidate(profilesProvider);
        const ProfileList profiles = await(m_app->container().future(profilesProvider));
        QCOMPARE(profiles.size(), 1);
        // The dialog is built from a line of QML on the application's own engine, so it is tested
        // by itself, without the way through the managing sheet.
        QQmlComponent component(m_app->app().engine());
        component.setData("import Velto\nEditProfileDialog {}", QUrl());
        std::unique_ptr<QObject> dialog(component.create());
        QVERIFY2(dialog, qPrintable(component.errorString()));
        auto* page = m_app->find(QStringLiteral("routerStack"))->property("currentItem").value<QQuickItem*>();
        // Built this way, the dialog has no place in the window yet; the current page is made its
        // parent before it is opened.
        dialog->setProperty("parent", QVariant::fromValue(page));
        dialog->setProperty("profile", QVariant::fromValue(profiles.first()));
        // Connected by name, because a signal declared in QML has no C++ member to point to.
        connect(dialog.get(), SIGNAL(finished(QVariant, QString)), this, SLOT(recordFinished(QVariant, QString)));
        m_finished.clear();
        QMetaObject::invokeMethod(dialog.get(), "open");
        QVERIFY(m_app->waitForItem(QStringLiteral("profileDialogName")));
        QObject* c = dialogController();
        QCOMPARE(m_app->textOf(QStringLiteral("profileDialogTitle")), QStringLiteral("Edit profile"));
        QCOMPARE(m_app->textOf(QStringLiteral("profileDialogName")), QStringLiteral("Anna"));
        QVERIFY(!m_app->find(QStringLiteral("profileSourceMode")));
        // The PIN is never known: the switch is on and the field empty.
        QVERIFY(c->property("pinEnabled").toBool());
        QCOMPARE(c->property("pin").toString(), QString());
        // An age outside 3 to 17 shows as it is; only the way back into the range works.
        QCOMPARE(c->property("kidsAge").toInt(), 20);
        // From 20 the age can go down towards 17 but not further up; opening the dialog does not
        // correct it.
        QVERIFY(c->property("canLowerAge").toBool());
        QVERIFY(!c->property("canRaiseAge").toBool());
        m_app->screenshot(QStringLiteral("profiles-edit-1000"));
        m_backend.clearRequests();
        // The same idea as creations(): the record is narrowed to this profile's path and then to
        // the method that saves.
        const auto puts = [&] {
            std::vector<StandinBackend::Request> out;
            for (auto& r : m_backend.requests(QStringLiteral("/profiles/") + id))
                if (r.method == QLatin1String("PUT"))
                    out.push_back(std::move(r));
            return out;
        };
        // The switch is on because the profile has a PIN, but the field is empty, so saving as it
        // stands is refused without a request. The user has to type a PIN or turn the switch off.
        QVERIFY(m_app->clickShown(QStringLiteral("profileDialogSubmit")));
        QVERIFY(waitUntil([&] { return snackText() == QLatin1String("PIN must be exactly 4 digits"); }));
        QVERIFY(puts().empty());
        // A refused save keeps everything as typed.
        m_backend.addFault({{"method", "PUT"}, {"path", QStringLiteral("/profiles/") + id}, {"status", 400}, {"body", QJsonObject{{"error", "maximum 6 profiles"}}}, {"times", 1}});
        c->setProperty("pinEnabled", false);
        QVERIFY(m_app->clickShown(QStringLiteral("profileDialogSubmit")));
        QVERIFY(waitUntil([&] { return snackText() == QLatin1String("Failed to update profile"); }));
        QVERIFY(dialogShown());
        QVERIFY(m_finished.isEmpty());
        // Without its PIN: "pin" is the empty text.
        QVERIFY(m_app->clickShown(QStringLiteral("profileDialogSubmit")));
        QVERIFY(waitUntil([&] { return !m_finished.isEmpty(); }));
        QCOMPARE(m_finished.first(), QVariant(true));
        const auto sent = puts();
        // The last PUT is taken, as the refused one came before it. With the switch off, "pin" is
        // sent as empty text and not left out, and that removes the PIN, as the stored profile
        // shows below. The age of 20 is sent unchanged.
        QCOMPARE(sent.back().body, QByteArray(R"({"name":"Anna","avatar_url":"dicebear:lorelei:Felix","is_kids":true,"kids_age":20,"pin":""})"));
        const QJsonObject stored = m_backend.call("GET", QStringLiteral("/profiles"), m_access).toObject().value("profiles").toArray().first().toObject();
        QCOMPARE(stored.value("has_pin").toBool(), false);
    }

    void withoutASourceOnboarding()
    {
        // Slow enough for the start to see "/profiles" first.
        m_backend.addFault({{"method", "GET"}, {"path", "/users/me/sources"}, {"delay_ms", 400}});
        // The start location has "manual=1" here too: it holds back a stored default, not the way
        // to onboarding.
        QVERIFY(signIn(false));
        QVERIFY(waitUntil([&] { return router()->path() == QLatin1String("/onboarding"); }));
    }

    void aCoveredPageChecksAgainWhenBackOnTop()
    {
        QVERIFY(signIn());
        addProfile({{"name", "Anna"}});
        // The account's last source goes while a page covers the profile choice.
        m_backend.addFault({{"method", "GET"}, {"path", "/users/me/sources"}, {"delay_ms", 300}});
        QVERIFY(m_backend.send("DELETE", QStringLiteral("/users/me/sources/") + m_source, m_access).status == 200);
        m_app->container().invalidate(hasSourcesProvider);
        router()->push(QStringLiteral("/stats"));
        QVERIFY(waitUntil([&] { return !m_app->container().read(hasSourcesProvider).isLoading(); }));
        QVERIFY(velto::test::waitForQueuedWork());
        // The answer is in and its queued work has run, but a covered page must not move the
        // router. Only the pop below lets it act on what it knows.
        QCOMPARE(router()->path(), QStringLiteral("/stats"));
        QVERIFY(router()->pop());
        QVERIFY(waitUntil([&] { return router()->path() == QLatin1String("/onboarding"); }));
    }

    // Another profile's Home shows nothing of the profile left: while its own replies are on their
    // way the gate shows its loading page and the Home tab its skeletons, at every frame.
    void aSwitchShowsNothingOfTheProfileLeft()
    {
        QVERIFY(signIn());
        // Both profiles are linked to the same source, so the gate lets both in and they differ
        // only in what is their own.
        const QString main = addProfile({{"name", "Main"}, {"source_id", m_source}});
        const QString kids = addProfile({{"name", "Kids"}, {"is_kids", true}, {"kids_age", 8}, {"source_id", m_source}});
        seedReadySource();
        const QString mainPath = QStringLiteral("/profiles/") + main;
        // A film watched for 600 of 5400 seconds gives this profile its "Continue Watching" row.
        // The list with m2 in it, made below, gives the row of lists. The other profile gets
        // neither, so either row on its Home is a leftover.
        QCOMPARE(m_backend.send("POST", mainPath + QStringLiteral("/history/m1"), m_access, {{"progress_seconds", 600}, {"duration_seconds", 5400}}).status, 200);
        const QString list = m_backend.call("POST", mainPath + QStringLiteral("/lists/"), m_access, {{"name", "Weekend"}})
                                 .toObject().value("list").toObject().value("id").toString();
        QVERIFY(!list.isEmpty());
        QCOMPARE(m_backend.send("POST", mainPath + QStringLiteral("/lists/%1/items/m2").arg(list), m_access).status, 200);

        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QVERIFY(m_app->waitForItem(QStringLiteral("profileCard_") + main));
        QVERIFY(m_app->click(QStringLiteral("profileCard_") + main));
        // The rows must really be there before the switch, or finding none afterwards would prove
        // nothing. The text search below is tried out in the same way.
        QVERIFY2(waitUntil([&] {
            const QStringList entries = homeEntries();
            return entries.contains(QLatin1String("continueWatching:continueWatching")) && entries.contains(QLatin1String("myLists:myLists"));
        }, 10000), qPrintable(homeEntries().join(' ')));
        QVERIFY(waitUntil([&] {
            QStringList titles;
            visibleTexts(m_app->window()->contentItem(), QStringLiteral("Continue Watching"), titles);
            return !titles.isEmpty();
        }, 10000));
        m_app->screenshot(QStringLiteral("profiles-before-switch-home-1000"));

        // A plain go() and not show(): the list of profiles is not invalidated, so the switch runs
        // as it would for a user.
        router()->go(QStringLiteral("/profiles?manual=1"));
        QVERIFY(m_app->waitForItem(QStringLiteral("profileCard_") + kids));
        QVERIFY(m_app->waitForPageSettled(QStringLiteral("profileCard_") + kids));
        // Everything asked for under this profile is held back for 1200 ms, so many frames are
        // drawn while its data is missing.
        m_backend.addFault({{"method", "GET"}, {"path", QStringLiteral("/profiles/%1/*").arg(kids)}, {"delay_ms", 1200}});
        QStringList leaks;
        bool loadingShown = false;
        QObject frames;
        // The signal comes on the GUI thread for each frame before it is rendered, so items may be
        // read here, and a leftover shown for a single frame is caught where polling could miss
        // it.
        connect(m_app->window(), &QQuickWindow::afterAnimating, &frames, [&] {
            loadingShown = loadingShown || shownItem(QStringLiteral("homeLoading"));
            for (const QString& entry : homeEntries())
                if (entry == QLatin1String("continueWatching:continueWatching") || entry == QLatin1String("myLists:myLists"))
                    leaks << entry;
            // The model and the visible texts are both searched, since a page that is on its way
            // out can still show a text when the model no longer has the row.
            visibleTexts(m_app->window()->contentItem(), QStringLiteral("Weekend"), leaks);
            visibleTexts(m_app->window()->contentItem(), QStringLiteral("Continue Watching"), leaks);
        });
        QVERIFY(m_app->click(QStringLiteral("profileCard_") + kids));
        // Until the kids' own rows are all in: the hero and no skeleton left.
        QVERIFY2(waitUntil([&] {
            // value(0) gives an empty string for an empty list, so the condition is simply not met
            // while no Home tab shows.
            const QStringList entries = homeEntries();
            return entries.value(0) == QLatin1String("hero:hero") && entries.filter(QStringLiteral("Skeleton")).isEmpty();
        }, 15000), qPrintable(homeEntries().join(' ')));
        // The kids' own rows show.
        QVERIFY(waitUntil([&] {
            QStringList titles;
            visibleTexts(m_app->window()->contentItem(), QStringLiteral("Popular Movies"), titles);
            return !titles.isEmpty();
        }, 10000));
        m_app->screenshot(QStringLiteral("profiles-switched-home-1000"));
        // Stops the recording before the results are judged; the lambda writes to local variables
        // of this test.
        QObject::disconnect(m_app->window(), nullptr, &frames, nullptr);
        QCOMPARE(selected(), std::optional<QString>(kids));
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QStringLiteral(", "))));
        // Guards the test itself: without one frame of the loading page the switch did not pass
        // through the state that is being examined.
        QVERIFY(loadingShown);
    }

    // Signing out from the settings and in again with the same account, twice: the profile page
    // lists the profiles, never an error left from the session that ended.
    void signingOutAndInAgainListsTheProfiles()
    {
        QVERIFY(signIn());
        const QString main = addProfile({{"name", "Main"}, {"source_id", m_source}});
        addProfile({{"name", "Kids"}, {"is_kids", true}, {"source_id", m_source}});
        seedReadySource();
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        // The second round starts from the page that the first one's login opened, without another
        // show(), so what a session leaves behind would meet the next one.
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(m_app->waitForItem(QStringLiteral("profileCard_") + main));
            QVERIFY(m_app->click(QStringLiteral("profileCard_") + main));
            QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
            router()->push(QStringLiteral("/settings"));
            QVERIFY(m_app->waitForItem(QStringLiteral("settingsLogout")));
            QVERIFY(m_app->waitForPageSettled(QStringLiteral("settingsLogout")));
            QVERIFY(m_app->clickShown(QStringLiteral("settingsLogout")));
            QVERIFY(m_app->waitForPath(QStringLiteral("/login"), 10000));
            QVERIFY(m_app->waitForPageSettled(QStringLiteral("loginEmail")));
            QVERIFY(m_app->replaceText(QStringLiteral("loginEmail"), m_email));
            QVERIFY(m_app->replaceText(QStringLiteral("loginPassword"), QStringLiteral("password1")));
            QVERIFY(m_app->click(QStringLiteral("loginSubmit")));
            // This location has no "manual=1", yet the cards stay: picking a card by hand stored
            // no default that could open by itself.
            QVERIFY(m_app->waitForPath(QStringLiteral("/profiles"), 10000));
            // Waits for either outcome, so an error ends the wait at once. The picture of the
            // first round is taken before the check, and so shows the error if there is one.
            QVERIFY2(waitUntil([&] { return shownItem(QStringLiteral("profileCard_") + main) || shownItem(QStringLiteral("profilesError")); }, 10000),
                     qPrintable(QStringLiteral("round %1").arg(round)));
            if (round == 1)
                m_app->screenshot(QStringLiteral("profiles-after-sign-in-again-1000"));
            QVERIFY2(!shownItem(QStringLiteral("profilesError")), qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }

    // The profile page, the managing sheet and the create and edit dialogs in both languages, at a
    // narrow and at the television size: the e-mail ends the sheet's title row clear of the title,
    // and the name's floating label shows whole inside the dialog.
    void theScreensInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // Two languages at two sizes give four rows; the screenshot names end in "en-700",
        // "fr-1920" and so on.
        for (const char* language : {"en-GB", "fr-FR"}) {
            QTest::addRow("%s 700", language) << QString::fromLatin1(language) << QSize(700, 900);
            QTest::addRow("%s 1920", language) << QString::fromLatin1(language) << QSize(1920, 1080);
        }
    }
    void theScreensInBothLanguages()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QVERIFY(signIn(true, language));
        const QString anna = addProfile({{"name", "Anna"}, {"avatar_url", "dicebear:lorelei:Mia"}});
        addProfile({{"name", "Tom"}, {"avatar_url", "pets"}, {"is_kids", true}, {"kids_age", 9}});
        addProfile({{"name", "Private"}, {"pin", "4321"}});
        // A login that names the user, so that the sheet shows the address.
        velto::test::await(m_app->container().notifier(authProvider).login(m_email, QStringLiteral("password1")));
        // The login can move the router, so both the path and a quiet page stack are awaited
        // before the window is resized.
        QVERIFY(waitUntil([&] { return router()->path() == QLatin1String("/profiles") && !m_app->find(QStringLiteral("routerStack"))->property("busy").toBool(); }));
        m_app->resize(size.width(), size.height());
        const QString suffix = QStringLiteral("%1-%2").arg(language.left(2)).arg(size.width());
        QVERIFY(m_app->waitForItem(QStringLiteral("profileCard_") + anna));
        QVERIFY(waitUntil([&] {
            QQuickItem* image = velto::test::childNamed(m_app->find(QStringLiteral("profileCard_") + anna), QStringLiteral("avatarImage"));
            return image && image->property("status").toInt() == 1;
        }));
        m_app->screenshot(QStringLiteral("screens-profiles-") + suffix);

        QVERIFY(m_app->click(QStringLiteral("profilesManage")));
        QVERIFY(waitUntil([&] {
            QQuickItem* sheet = m_app->find(QStringLiteral("manageProfilesSheetContent"));
            return sheet && sheet->property("inPlace").toBool() && shownItem(QStringLiteral("manageProfilesEmail"));
        }));
        // The items compared have different parents, so their rectangles are first brought into
        // the coordinates of the scene.
        const auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        const QRectF title = sceneRect(m_app->find(QStringLiteral("manageProfilesTitle")));
        const QRectF email = sceneRect(m_app->find(QStringLiteral("manageProfilesEmail")));
        // The address may begin exactly where the title ends, but not before it.
        QVERIFY2(email.left() >= title.right() && !email.intersects(title), qPrintable(suffix));
        m_app->screenshot(QStringLiteral("screens-manage-") + suffix);
        m_app->key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("manageProfilesSheetContent")); }));

        // The name's label floats over the field's top edge, whole inside the dialog's view.
        const auto labelWhole = [&] {
            QQuickItem* field = m_app->find(QStringLiteral("profileDialogName"));
            QQuickItem* view = m_app->find(QStringLiteral("profileDialogScroll"));
            QQuickItem* label = field ? velto::test::childNamed(field, QStringLiteral("textFieldLabel")) : nullptr;
            // The label must be floating: while it rests inside an empty field it lies within the
            // view anyway, and the check would pass without testing anything.
            if (!label || !view || !field->property("floating").toBool())
                return false;
            return sceneRect(view).contains(sceneRect(label));
        };
        QVERIFY(openCreateDialog());
        // Typed text makes the label float. The edit dialog further down needs no typing, as its
        // field already holds the profile's name.
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogName"), QStringLiteral("Zoe")));
        QVERIFY2(waitUntil(labelWhole), qPrintable(suffix));
        m_app->screenshot(QStringLiteral("screens-create-") + suffix);
        QVERIFY(m_app->click(QStringLiteral("profileDialogCancel")));
        // The first dialog has to be gone before the second is opened, because find() looks for
        // names that both dialogs use.
        QVERIFY(waitUntil([&] { return !dialogShown(); }));

        const ProfileList profiles = await(m_app->container().future(profilesProvider));
        QQmlComponent component(m_app->app().engine());
        component.setData("import Velto\nEditProfileDialog {}", QUrl());
        std::unique_ptr<QObject> dialog(component.create());
        QVERIFY2(dialog, qPrintable(component.errorString()));
        auto* page = m_app->find(QStringLiteral("routerStack"))->property("currentItem").value<QQuickItem*>();
        dialog->setProperty("parent", QVariant::fromValue(page));
        dialog->setProperty("profile", QVariant::fromValue(profiles.first()));
        QMetaObject::invokeMethod(dialog.get(), "open");
        QVERIFY(m_app->waitForItem(QStringLiteral("profileDialogName")));
        QVERIFY2(waitUntil(labelWhole), qPrintable(suffix));
        m_app->screenshot(QStringLiteral("screens-edit-") + suffix);
        QMetaObject::invokeMethod(dialog.get(), "close");
        // Waits until the dialog has closed, since its owner destroys it at the end of this
        // function.
        QVERIFY(waitUntil([&] { return !dialogShown(); }));
        m_app->resize(1000, 800);
    }

    void backAsksToQuit()
    {
        QVERIFY(signIn());
        addProfile({{"name", "Anna"}});
        QVERIFY(show(QStringLiteral("/profiles?manual=1")));
        QVERIFY(m_app->waitForItem(QStringLiteral("addProfileCard")));
        m_app->key(Qt::Key_Escape);
        QVERIFY(m_app->waitForItem(QStringLiteral("profilesQuitDialogCancel")));
        // The focus has to be on Cancel, so that Return pressed without thinking stays in the
        // application.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("profilesQuitDialogCancel"))->hasActiveFocus(); }));
        m_app->screenshot(QStringLiteral("profiles-quit-1000"));
        QVERIFY(m_app->click(QStringLiteral("profilesQuitDialogCancel")));
        // The question has to be removed, not just hidden, and Cancel leaves the page where it
        // was.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("profilesQuitDialogCancel")) == nullptr; }));
        QCOMPARE(router()->path(), QStringLiteral("/profiles"));
    }
};

// The class with Q_OBJECT stands in this source file and not in a header, so the moc output is
// included right below.
VELTO_TEST_MAIN(TestProfileSelection)
#include "tst_profile_selection.moc"
