// Onboarding's first-profile page in the real application, against the stand-in backend and the
// stand-in avatar service: the name that must be given, the PIN switch and its four-digit field,
// the kids age kept between 3 and 17, the exact creation body, the link of the source, the profile
// in use and the saved default, the way on to "/home", a failure that gives the form back, and
// retries that take up the profile already made instead of making another; and the avatar picker
// with its styles, its tiles and its television keys. Screenshots at the phone and television
// widths.
#include "app/AppRouter.h"
#include "features/profiles/ProfileProviders.h"
#include "l10n/Localization.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <httplib.h>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::waitUntil;

// Drives the page through the running application and checks it from two sides: the items and
// controller on screen, and the requests the backend recorded. Each test begins with openPage(),
// which registers a new account, signs the application in through stored tokens and empties the
// request logs, so creations() and links() count only what the test itself causes. The backend and
// picture service start once in initTestCase() and are shared, while m_tokens belongs to the
// account opened last. Tests find items by object name and wait on conditions, because pages,
// pictures and replies arrive asynchronously.
class TestOnboardingProfileScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    // Counts the accounts made so far. The backend outlives the single test, so each address must
    // differ: the first page gets first1, the second first2.
    int m_accounts = 0;
    // Overwritten by each openPage(). Helpers that use it speak for the account of the latest
    // page, so a test that opened two pages could only ask about the second.
    StandinBackend::Tokens m_tokens;
    // Expected snack bar texts are taken from here instead of being written out, so those
    // comparisons hold in either language of the system.
    const AppLocalizations t{pageLanguage(systemLanguages())};
    // Keeps the screenshots of a French run apart from those of other runs. Any language but
    // French gets "-en".
    const QString m_suffix = t.language() == Language::French ? QStringLiteral("-fr") : QStringLiteral("-en");

    // A new account with one source of its own, on the first-profile page for that source.
    std::unique_ptr<AppHarness> openPage(QString* sourceId = nullptr, int width = 420, int height = 860, bool withSource = true)
    {
        const QString email = QStringLiteral("first%1@example.com").arg(++m_accounts);
        m_tokens = m_backend.registerUser(email, QStringLiteral("password1"));
        QString source;
        if (withSource) {
            source = m_backend.addAccountSource(m_tokens.access, QStringLiteral("http://127.0.0.1:1/get.php"));
            // A null result stands for any failed step of the setup. The caller's QVERIFY(app)
            // then stops the test before the pointer is used.
            if (source.isEmpty())
                return nullptr;
            if (sourceId)
                *sourceId = source;
        }
        ApplicationOptions options;
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.startLocation = withSource ? QStringLiteral("/onboarding/profile?source=") + source : QStringLiteral("/onboarding/profile");
        auto app = std::make_unique<AppHarness>(options);
        // The preferences path is known only once the harness exists, and the value has to be in
        // the file before start() runs the application. The temporary QSettings writes it out when
        // it is destroyed at the end of this statement.
        QSettings(app->options().preferencesFile, QSettings::IniFormat).setValue(QStringLiteral("disclaimer_accepted"), QStringLiteral("true"));
        if (!app->start())
            return nullptr;
        // The token storage is reached through the container of a started application, hence the
        // first start. The restart then boots the application with the tokens already stored, so
        // no login page has to be passed.
        await(app->container().read(tokenStorageProvider)->saveTokens(m_tokens.access, m_tokens.refresh));
        if (!app->restart())
            return nullptr;
        app->resize(width, height);
        // The path alone is not enough: the button must exist and the router must have finished
        // its transition before a test types or clicks.
        if (!app->waitForPath(QStringLiteral("/onboarding/profile")) || !app->waitForItem(QStringLiteral("profileSubmit")) || !waitIdle(*app))
            return nullptr;
        // Drops what the setup and the start of the application sent. Without this, counts such as
        // "one creation" or picture requests would include traffic from before the test's first
        // action.
        m_backend.clearRequests();
        m_images.clearRequests();
        return app;
    }
    static bool waitIdle(AppHarness& app)
    {
        // The router's stack reports busy while it changes pages. It must already exist when this
        // is called, since the result of find() is used directly.
        return waitUntil([&] { return !app.find(QStringLiteral("routerStack"))->property("busy").toBool(); });
    }
    void fill(AppHarness& app, const QString& field, const QString& text) { QVERIFY(app.replaceText(field, text)); }
    // Looks among the direct children of the current page and matches by class name through Qt's
    // meta-object system, so the controller's header is not needed here. Gives null when there is
    // no current page or it holds no such child. Call it once the page is settled, since
    // currentItem follows navigation.
    static QObject* controller(AppHarness& app)
    {
        auto* page = app.find(QStringLiteral("routerStack"))->property("currentItem").value<QQuickItem*>();
        for (QObject* child : page ? page->children() : QObjectList())
            if (child->inherits("velto::OnboardingProfileController"))
                return child;
        return nullptr;
    }
    // Fetching the list uses the same path with GET, so the method decides what counts as a
    // creation.
    std::vector<StandinBackend::Request> creations()
    {
        std::vector<StandinBackend::Request> out;
        for (auto& r : m_backend.requests(QStringLiteral("/profiles")))
            if (r.method == QLatin1String("POST"))
                out.push_back(std::move(r));
        return out;
    }
    // The path holds the ids of the profile and the source, which differ from run to run, so only
    // its ending is compared. Links the backend refused are counted too, which the retry test
    // relies on.
    std::vector<StandinBackend::Request> links()
    {
        std::vector<StandinBackend::Request> out;
        for (auto& r : m_backend.requests())
            if (r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/link")))
                out.push_back(std::move(r));
        return out;
    }
    // The picture inside the tile of a seed.
    static QQuickItem* imageOf(AppHarness& app, const QString& seed)
    {
        // A std::function because the search calls itself. It goes depth first through
        // childItems(), the visual tree, and stops at the first item named avatarImage. A tile not
        // on the page gives null.
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
            if (item->objectName() == QLatin1String("avatarImage"))
                return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = find(child))
                    return found;
            return nullptr;
        };
        QQuickItem* tile = app.find(QStringLiteral("avatarTile_") + seed);
        return tile ? find(tile) : nullptr;
    }
    static int imageStatus(AppHarness& app, const QString& seed)
    {
        QQuickItem* image = imageOf(app, seed);
        // QML's Image.status runs from 0 to 3, so -1 cannot be mistaken for a real state. A tile
        // that does not exist yet simply counts as not ready, and a wait around this call goes on.
        return image ? image->property("status").toInt() : -1;
    }
    QString snackText(AppHarness& app) { return app.textOf(QStringLiteral("snackBarText")); }
    // The account's profiles as the stand-in holds them.
    QJsonArray accountProfiles()
    {
        // Asks the backend directly with the account's own token, so the answer shows what was
        // really stored and not what the application believes.
        return m_backend.call("GET", QStringLiteral("/profiles"), m_tokens.access).toObject().value(QStringLiteral("profiles")).toArray();
    }
    QString shot(const QString& name) { return name + m_suffix; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
    }
    // Runs before each test. The fault in aFailureGivesTheFormBack() is set without a number of
    // times and that test does not remove it, so it must not be left to reach the next one.
    void init() { m_backend.clearFaults(); }

    void thePageAndItsAvatars()
    {
        auto app = openPage();
        QVERIFY(app);
        // The name field has the focus: typing goes there.
        app->typeText(QStringLiteral("Ann"));
        QCOMPARE(app->textOf(QStringLiteral("profileName")), QStringLiteral("Ann"));
        // The twelve pictures of the first style come from the stand-in service and show.
        const QStringList seeds{"Felix", "Mia", "Leo", "Luna", "Max", "Zoe", "Oscar", "Lily", "Charlie", "Nala", "Ruby", "Finn"};
        // One poll ends at the first picture that is not ready; the wait succeeds only when a
        // single pass finds all twelve loaded.
        QVERIFY(waitUntil([&] {
            for (const QString& seed : seeds)
                if (imageStatus(*app, seed) != 1)  // Image.Ready
                    return false;
            return true;
        }));
        // Shows how a stored value becomes an address: the style and the seed of
        // dicebear:lorelei:Felix turn into /9.x/lorelei/svg?seed=Felix on the picture service.
        QCOMPARE(imageOf(*app, QStringLiteral("Felix"))->property("url").toString(), m_images.url(QStringLiteral("/9.x/lorelei/svg?seed=Felix")));
        // Felix is framed as the value the page starts from.
        QCOMPARE(app->find(QStringLiteral("avatarTile_Felix"))->property("selected").toBool(), true);
        QCOMPARE(app->find(QStringLiteral("avatarTile_Mia"))->property("selected").toBool(), false);
        app->screenshot(shot(QStringLiteral("profile-phone")));
        app->resize(1280, 800);
        app->screenshot(shot(QStringLiteral("profile-tv")));
    }

    void pickingAStyleThenATile()
    {
        auto app = openPage();
        QVERIFY(app);
        QObject* c = controller(*app);
        QVERIFY(c);
        QVERIFY(app->clickShown(QStringLiteral("avatarStyle_notionists")));
        // Tiles carry the seed in their object name but not the style, so a tile named Mia exists
        // before the switch as well. Only its value tells that the new style has arrived. The
        // first find() guards the second against a missing tile.
        QVERIFY(waitUntil([&] { return app->find(QStringLiteral("avatarTile_Mia")) && app->find(QStringLiteral("avatarTile_Mia"))->property("value") == QStringLiteral("dicebear:notionists:Mia"); }));
        // A style alone changes nothing: no tile of it is framed, the value stays.
        for (const QString& seed : {QStringLiteral("Felix"), QStringLiteral("Mia"), QStringLiteral("Finn")})
            QVERIFY(!app->find(QStringLiteral("avatarTile_") + seed)->property("selected").toBool());
        QCOMPARE(c->property("avatarUrl").toString(), QStringLiteral("dicebear:lorelei:Felix"));
        QVERIFY(waitUntil([&] { return imageStatus(*app, QStringLiteral("Mia")) == 1; }));
        QCOMPARE(imageOf(*app, QStringLiteral("Mia"))->property("url").toString(), m_images.url(QStringLiteral("/9.x/notionists/svg?seed=Mia")));
        // The tile is what commits the choice: style and seed reach the controller together, as
        // dicebear:notionists:Mia.
        QVERIFY(app->clickShown(QStringLiteral("avatarTile_Mia")));
        QVERIFY(waitUntil([&] { return c->property("avatarUrl").toString() == QStringLiteral("dicebear:notionists:Mia"); }));
        QVERIFY(app->find(QStringLiteral("avatarTile_Mia"))->property("selected").toBool());
        app->screenshot(shot(QStringLiteral("profile-notionists-mia-phone")));
    }

    void theTelevisionKeysOfTheGrid()
    {
        // At this width the grid has six tiles to a row, which the index arithmetic below depends
        // on: 0 to 5 is the first row, 6 to 11 the second.
        auto app = openPage(nullptr, 1280, 800);
        QVERIFY(app);
        QObject* c = controller(*app);
        QVERIFY(app->clickShown(QStringLiteral("avatarStyle_thumbs")));
        QVERIFY(waitUntil([&] { return app->find(QStringLiteral("avatarTile_Felix")) && app->find(QStringLiteral("avatarTile_Felix"))->property("value") == QStringLiteral("dicebear:thumbs:Felix"); }));
        auto* grid = app->find(QStringLiteral("avatarGrid"));
        QVERIFY(grid);
        // No tile has had the focus yet; clicking a style does not count as entering the grid.
        QCOMPARE(grid->property("focusedIndex").toInt(), -1);
        const QStringList seeds{"Felix", "Mia", "Leo", "Luna", "Max", "Zoe", "Oscar", "Lily", "Charlie", "Nala", "Ruby", "Finn"};
        // Gives the index of the tile that really holds the window's focus, also when the focus
        // sits on an item inside the tile, and -1 when it is elsewhere. The grid's own
        // focusedIndex is checked separately, because the two part once the focus leaves the grid.
        const auto focused = [&]() -> int {
            QQuickItem* f = app->window()->activeFocusItem();
            for (int i = 0; i < seeds.size(); ++i) {
                QQuickItem* tile = app->find(QStringLiteral("avatarTile_") + seeds[i]);
                if (tile && (tile == f || tile->isAncestorOf(f)))
                    return i;
            }
            return -1;
        };
        app->find(QStringLiteral("avatarTile_Felix"))->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return focused() == 0; }));
        QCOMPARE(grid->property("focusedIndex").toInt(), 0);
        // Left on the first tile is kept there.
        app->key(Qt::Key_Left);
        QCOMPARE(focused(), 0);
        app->key(Qt::Key_Up);  // not handled: the focus may leave the grid upwards
        // Up may have taken the focus out of the grid, so it is set again by hand. Leo is index 2,
        // and three steps right lead to 5, the end of the first row.
        app->find(QStringLiteral("avatarTile_Leo"))->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return focused() == 2; }));
        for (int i = 0; i < 3; ++i)
            app->key(Qt::Key_Right);
        QCOMPARE(focused(), 5);
        app->key(Qt::Key_Right);  // the end of a row goes on to the next row
        QCOMPARE(focused(), 6);
        // Up and Down move by a whole row and keep the column: 6 goes to 0 and back to 6.
        app->key(Qt::Key_Up);
        QCOMPARE(focused(), 0);
        app->key(Qt::Key_Down);
        QCOMPARE(focused(), 6);
        // From 6, five presses reach 11 and the other two must have no effect; wrapping round
        // would end on another tile.
        for (int i = 0; i < 7; ++i)
            app->key(Qt::Key_Right);
        QCOMPARE(focused(), 11);  // Right on the last tile stays
        QCOMPARE(grid->property("focusedIndex").toInt(), 11);
        QVERIFY(app->find(QStringLiteral("avatarTile_Finn"))->property("framed").toBool());
        app->screenshot(shot(QStringLiteral("profile-tv-grid-focus")));
        // Select picks the focused tile.
        app->key(Qt::Key_Return);
        // Finn is index 11, so the value shows that Return took the tile under the focus and not
        // the framed starting value.
        QVERIFY(waitUntil([&] { return c->property("avatarUrl").toString() == QStringLiteral("dicebear:thumbs:Finn"); }));
        // Down from the last row is not the grid's: the focus leaves it, the frame stays on Finn.
        app->key(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return focused() == -1; }));
        QCOMPARE(grid->property("focusedIndex").toInt(), 11);
        QVERIFY(app->find(QStringLiteral("avatarTile_Finn"))->property("framed").toBool());
        app->screenshot(shot(QStringLiteral("profile-tv-grid-left")));
    }

    void anEmptyNameSendsNothing()
    {
        auto app = openPage();
        QVERIFY(app);
        // Three spaces, not an empty field: a name of blanks only has to count as no name.
        app->typeText(QStringLiteral("   "));
        QVERIFY(app->clickShown(QStringLiteral("profileSubmit")));
        // A marker sent after the press is answered after any creation it had begun.
        QVERIFY(velto::test::sendMarker(m_backend, app->container()));
        // Lets work already queued in the application run as well, so that a late creation would
        // show up in the next check.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(creations().empty());
        QCOMPARE(snackText(*app), QString());
        QCOMPARE(app->routerPath(), QStringLiteral("/onboarding/profile"));
    }

    void thePin()
    {
        auto app = openPage();
        QVERIFY(app);
        app->typeText(QStringLiteral("Ann"));
        QVERIFY(app->clickShown(QStringLiteral("profilePinRow")));
        QVERIFY(app->waitForItem(QStringLiteral("profilePin")));
        // Two digits are too few. The refusal has to come from the page itself, which is why no
        // creation may have been sent by then.
        fill(*app, QStringLiteral("profilePin"), QStringLiteral("12"));
        QVERIFY(app->clickShown(QStringLiteral("profileSubmit")));
        QVERIFY(waitUntil([&] { return snackText(*app) == t.onboardingPinInvalid(); }));
        app->screenshot(shot(QStringLiteral("profile-pin-short-phone")));
        QVERIFY(creations().empty());
        // Only digits, four at most.
        fill(*app, QStringLiteral("profilePin"), QStringLiteral("9a8b76543"));
        // The letters go first and the cut comes after: 9a8b76543 becomes 9876543, then 9876.
        // Cutting to four characters first would leave only 98.
        QCOMPARE(app->textOf(QStringLiteral("profilePin")), QStringLiteral("9876"));
        // Turning the switch off empties the field; on again, it starts empty.
        QVERIFY(app->clickShown(QStringLiteral("profilePinRow")));
        // With the switch off the field is gone from the page, not merely hidden, so find() gives
        // null. The controller is asked next to show that the digits are gone there too.
        QVERIFY(waitUntil([&] { return !app->find(QStringLiteral("profilePin")); }));
        QCOMPARE(controller(*app)->property("pin").toString(), QString());
        QVERIFY(app->clickShown(QStringLiteral("profilePinRow")));
        QVERIFY(app->waitForItem(QStringLiteral("profilePin")));
        QCOMPARE(app->textOf(QStringLiteral("profilePin")), QString());
        // The fourth press on the row, so the switch is off again and the missing PIN no longer
        // blocks the submission.
        QVERIFY(app->clickShown(QStringLiteral("profilePinRow")));
        // The snack bar may lie over the button.
        ScaffoldMessenger::key().hideCurrentSnackBar();
        QVERIFY(waitUntil([&] { return !app->find(QStringLiteral("snackBar")); }));
        QVERIFY(app->clickShown(QStringLiteral("profileSubmit")));
        QVERIFY(app->waitForPath(QStringLiteral("/home"), 10000));
        // Without a PIN the body carries an empty string. A null or an absent key would fail this
        // comparison, since neither equals a JSON string.
        QCOMPARE(QJsonDocument::fromJson(creations().at(0).body).object().value(QStringLiteral("pin")), QJsonValue(QString()));
    }

    void theKidsAge()
    {
        auto app = openPage();
        QVERIFY(app);
        QVERIFY(app->clickShown(QStringLiteral("profileKidsRow")));
        QVERIFY(app->waitForItem(QStringLiteral("profileAge")));
        QCOMPARE(app->textOf(QStringLiteral("profileAge")), QStringLiteral("7 ans"));
        // The age starts at 7, so four presses reach 3 and the other six fall on a button that is
        // disabled by then. The clicks are left unchecked for that reason.
        for (int i = 0; i < 10; ++i)
            app->clickShown(QStringLiteral("profileAgeMinus"));
        QCOMPARE(app->textOf(QStringLiteral("profileAge")), QStringLiteral("3 ans"));
        QVERIFY(!app->find(QStringLiteral("profileAgeMinus"))->isEnabled());
        QVERIFY(app->find(QStringLiteral("profileAgePlus"))->isEnabled());
        app->screenshot(shot(QStringLiteral("profile-kids-3-phone")));
        // From 3, fourteen presses reach 17 and six are left over to press against the upper
        // limit.
        for (int i = 0; i < 20; ++i)
            app->clickShown(QStringLiteral("profileAgePlus"));
        QCOMPARE(app->textOf(QStringLiteral("profileAge")), QStringLiteral("17 ans"));
        QVERIFY(!app->find(QStringLiteral("profileAgePlus"))->isEnabled());
        QVERIFY(app->find(QStringLiteral("profileAgeMinus"))->isEnabled());
        app->resize(1280, 800);
        app->screenshot(shot(QStringLiteral("profile-kids-17-tv")));
    }

    // The whole road: the exact body, the link, the profile in use, the saved default, "/home".
    void aProfileIsCreatedLinkedAndChosen_data()
    {
        QTest::addColumn<bool>("kids");
        QTest::addColumn<int>("ageSteps");
        QTest::addColumn<QString>("pin");  // null: switch off
        QTest::addColumn<bool>("pickMia");
        QTest::addColumn<QString>("expected");
        // The expected body is compared as text, so the order of the keys and the absence of
        // spaces count as well. With the kids switch off the age is sent as null, not as the
        // default 7.
        QTest::newRow("untouched") << false << 0 << QString() << false
                                   << "{\"name\":\"Ann\",\"avatar_url\":\"dicebear:lorelei:Felix\",\"is_kids\":false,\"kids_age\":null,\"pin\":\"\"}";
        // Two steps up from the starting age of 7 give 9. The PIN begins with zeros to show that
        // it travels as text; as a number, 0042 would shrink to 42.
        QTest::newRow("kids of 9 with a PIN") << true << 2 << QStringLiteral("0042") << true
                                              << "{\"name\":\"Ann\",\"avatar_url\":\"dicebear:lorelei:Mia\",\"is_kids\":true,\"kids_age\":9,\"pin\":\"0042\"}";
    }
    void aProfileIsCreatedLinkedAndChosen()
    {
        QFETCH(bool, kids);
        QFETCH(int, ageSteps);
        QFETCH(QString, pin);
        QFETCH(bool, pickMia);
        QFETCH(QString, expected);
        QString source;
        auto app = openPage(&source);
        QVERIFY(app);
        app->typeText(QStringLiteral("  Ann "));
        if (pickMia)
            QVERIFY(app->clickShown(QStringLiteral("avatarTile_Mia")));
        // Null and empty differ here: only a null PIN leaves the switch untouched.
        if (!pin.isNull()) {
            QVERIFY(app->clickShown(QStringLiteral("profilePinRow")));
            QVERIFY(app->waitForItem(QStringLiteral("profilePin")));
            fill(*app, QStringLiteral("profilePin"), pin);
        }
        if (kids) {
            QVERIFY(app->clickShown(QStringLiteral("profileKidsRow")));
            QVERIFY(app->waitForItem(QStringLiteral("profileAgePlus")));
            for (int i = 0; i < ageSteps; ++i)
                QVERIFY(app->clickShown(QStringLiteral("profileAgePlus")));
        }
        // Holds back one creation for 600 ms, long enough to see the busy state and take its
        // screenshot. The fault must be in place before the press.
        m_backend.addFault({{QStringLiteral("method"), QStringLiteral("POST")}, {QStringLiteral("path"), QStringLiteral("/profiles")},
                            {QStringLiteral("delay_ms"), 600}, {QStringLiteral("times"), 1}});
        QVERIFY(app->clickShown(QStringLiteral("profileSubmit")));
        // Busy while it runs.
        QVERIFY(app->waitForItem(QStringLiteral("profileSubmitting")));
        QVERIFY(!app->find(QStringLiteral("profileSubmit"))->isEnabled());
        app->screenshot(shot(QStringLiteral("profile-submitting-phone")));
        QVERIFY(app->waitForPath(QStringLiteral("/home"), 10000));

        const auto sent = creations();
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(QString::fromUtf8(sent[0].body), expected);
        const QString profileId = QJsonDocument::fromJson(QByteArray::fromStdString(
            httplib::Client("127.0.0.1", m_backend.port())
                .Get("/api/profiles", httplib::Headers{{"Authorization", "Bearer " + m_tokens.access.toStdString()}})->body))
                                      .object().value(QStringLiteral("profiles")).toArray().last().toObject().value(QStringLiteral("id")).toString();
        const auto linked = links();
        QCOMPARE(linked.size(), size_t(1));
        QCOMPARE(linked[0].path, QStringLiteral("/profiles/%1/sources/%2/link").arg(profileId, source));
        QVERIFY(linked[0].body.isEmpty());
        // The list was fetched again before the link.
        bool listed = false;
        // Ends at the first link, so only a list fetched before it counts. The test's own read of
        // the profiles above comes later and cannot satisfy the check.
        for (const auto& r : m_backend.requests()) {
            if (r.method == QLatin1String("GET") && r.path == QLatin1String("/profiles"))
                listed = true;
            if (r.path.endsWith(QLatin1String("/link")))
                break;
        }
        QVERIFY(listed);
        // Two separate places: the provider holds the profile in use while the application runs,
        // the storage holds the default.
        QCOMPARE(app->container().read(selectedProfileIdProvider), std::optional<QString>(profileId));
        QCOMPARE(await(app->container().read(tokenStorageProvider)->getDefaultProfile()), std::optional<QString>(profileId));
        QVERIFY(waitIdle(*app));
        app->screenshot(shot(QStringLiteral("home-phone")));
    }

    // The first synchronisation ran before any profile existed: once the first profile is made,
    // its source's guide file is fetched and uploaded for it, so the guide is not empty until a
    // synchronisation by hand.
    void theFirstProfileBringsItsSourceGuide()
    {
        test::TestHttpServer provider;
        provider.server().Get("/xmltv.php", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<tv><programme start=\"20240101120000 +0000\" stop=\"20240101130000 +0000\" channel=\"news.fr\">"
                            "<title>Le journal</title></programme>"
                            "<programme start=\"20240101130000 +0000\" stop=\"20240101140000 +0000\" channel=\"news.fr\">"
                            "<title>La météo</title></programme></tv>",
                            "application/xml");
        });
        provider.start();
        QString source;
        auto app = openPage(&source);
        QVERIFY(app);
        // The source's id is known only after openPage(), and the guide's address must be set
        // before the press that sets off the fetch.
        m_backend.setSourceState(source, QJsonObject{{QStringLiteral("epg_url"), provider.url(QStringLiteral("/xmltv.php"))}});
        app->typeText(QStringLiteral("Ann"));
        QVERIFY(app->clickShown(QStringLiteral("profileSubmit")));
        QVERIFY(app->waitForPath(QStringLiteral("/home"), 10000));
        httplib::Client control("127.0.0.1", m_backend.port());
        QJsonObject guide;
        // The upload may still be going on when "/home" opens, so the backend is polled. Any
        // status but 200 means there is no guide yet; the one that ends the wait is kept for the
        // check below.
        QVERIFY(waitUntil([&] {
            const auto reply = control.Get("/__control/sync/guides/" + source.toStdString());
            if (!reply || reply->status != 200)
                return false;
            guide = QJsonDocument::fromJson(QByteArray::fromStdString(reply->body)).object();
            return true;
        }, 10000));
        // The served file has two programmes, so the guide must have come from it whole.
        QCOMPARE(guide.value(QStringLiteral("programmes")).toInt(), 2);
        QVERIFY(waitIdle(*app));
    }

    void withoutASourceNothingIsLinked()
    {
        // The page is opened without a source in its address, so there is nothing to link, yet the
        // profile is still created and the way on is the same.
        auto app = openPage(nullptr, 420, 860, false);
        QVERIFY(app);
        app->typeText(QStringLiteral("Solo"));
        app->key(Qt::Key_Return);  // the name's submit key
        QVERIFY(app->waitForPath(QStringLiteral("/home"), 10000));
        QCOMPARE(creations().size(), size_t(1));
        QVERIFY(links().empty());
    }

    void aFailureGivesTheFormBack()
    {
        auto app = openPage();
        QVERIFY(app);
        app->typeText(QStringLiteral("Ann"));
        // The pattern asks for something after /profiles/, so the creation itself passes and the
        // link after it gets the 500.
        m_backend.addFault({{QStringLiteral("method"), QStringLiteral("POST")}, {QStringLiteral("path"), QStringLiteral("/profiles/*")},
                            {QStringLiteral("status"), 500}});
        QVERIFY(app->clickShown(QStringLiteral("profileSubmit")));
        QVERIFY(waitUntil([&] { return snackText(*app) == t.onboardingProfileFailed(); }, 10000));
        // The text of the snack bar and the release of the button are separate changes, so each
        // has its own wait.
        QVERIFY(waitUntil([&] { return app->find(QStringLiteral("profileSubmit"))->isEnabled(); }));
        QCOMPARE(app->routerPath(), QStringLiteral("/onboarding/profile"));
        QCOMPARE(app->textOf(QStringLiteral("profileName")), QStringLiteral("Ann"));
        // The profile made before the failed link stays (steps done are not undone).
        QCOMPARE(creations().size(), size_t(1));
        QCOMPARE(links().size(), size_t(1));
        app->screenshot(shot(QStringLiteral("profile-failed-phone")));
    }

    // Every retry after a failed link takes up the profile made the first time: no second
    // creation, and an update only when the form changed meanwhile.
    void aRetryKeepsTheProfile_data()
    {
        QTest::addColumn<QString>("renamed");  // null: the same form again
        QTest::newRow("same form") << QString();
        QTest::newRow("renamed") << QStringLiteral("Alexis");
    }
    void aRetryKeepsTheProfile()
    {
        QFETCH(QString, renamed);
        QString source;
        auto app = openPage(&source, 1280, 800);
        QVERIFY(app);
        app->typeText(QStringLiteral("Alex"));
        // Three failures match the three attempts of the loop; the fourth link, after it, goes
        // through.
        m_backend.addFault({{QStringLiteral("method"), QStringLiteral("POST")}, {QStringLiteral("path"), QStringLiteral("/profiles/*")},
                            {QStringLiteral("status"), 500}, {QStringLiteral("times"), 3}});
        for (int attempt = 1; attempt <= 3; ++attempt) {
            // Each attempt fails with the same text. If the old snack bar stayed, the wait below
            // would succeed at once on the message of the attempt before.
            ScaffoldMessenger::key().hideCurrentSnackBar();
            QVERIFY(waitUntil([&] { return !app->find(QStringLiteral("snackBar")); }));
            QVERIFY(app->clickShown(QStringLiteral("profileSubmit")));
            QVERIFY(waitUntil([&] { return snackText(*app) == t.onboardingProfileFailed(); }, 10000));
            QVERIFY(waitUntil([&] { return app->find(QStringLiteral("profileSubmit"))->isEnabled(); }));
            // Each press sends exactly one more link, so the count equals the attempt number,
            // while the creations stay at one.
            QCOMPARE(int(links().size()), attempt);
        }
        QCOMPARE(creations().size(), size_t(1));
        QCOMPARE(accountProfiles().size(), 1);
        const QString profileId = accountProfiles()[0].toObject().value(QStringLiteral("id")).toString();
        for (const int width : {1280, 700, 1920}) {
            app->resize(width, 800);
            app->screenshot(shot(QStringLiteral("profile-retry-failed-%1").arg(width)));
        }
        app->resize(1280, 800);

        if (!renamed.isNull())
            fill(*app, QStringLiteral("profileName"), renamed);
        ScaffoldMessenger::key().hideCurrentSnackBar();
        QVERIFY(waitUntil([&] { return !app->find(QStringLiteral("snackBar")); }));
        QVERIFY(app->clickShown(QStringLiteral("profileSubmit")));
        QVERIFY(app->waitForPath(QStringLiteral("/home"), 10000));
        QCOMPARE(creations().size(), size_t(1));
        const QJsonArray profiles = accountProfiles();
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles[0].toObject().value(QStringLiteral("name")).toString(), renamed.isNull() ? QStringLiteral("Alex") : renamed);
        // An update is a PUT on the profile's own path. None is expected for an unchanged form and
        // one for the renamed form, whose body carries all the fields of a creation and not just
        // the new name.
        std::vector<StandinBackend::Request> updates;
        for (auto& r : m_backend.requests(QStringLiteral("/profiles/") + profileId))
            if (r.method == QLatin1String("PUT"))
                updates.push_back(std::move(r));
        QCOMPARE(updates.size(), size_t(renamed.isNull() ? 0 : 1));
        if (!renamed.isNull())
            QCOMPARE(QString::fromUtf8(updates[0].body),
                     QStringLiteral("{\"name\":\"%1\",\"avatar_url\":\"dicebear:lorelei:Felix\",\"is_kids\":false,\"kids_age\":null,\"pin\":\"\"}").arg(renamed));
        const auto linked = links();
        // Three refused links and the one that succeeded. The last must name the same profile as
        // the first creation and have been answered with 200.
        QCOMPARE(linked.size(), size_t(4));
        QCOMPARE(linked.back().path, QStringLiteral("/profiles/%1/sources/%2/link").arg(profileId, source));
        QCOMPARE(linked.back().status, 200);
        QCOMPARE(app->container().read(selectedProfileIdProvider), std::optional<QString>(profileId));
    }
};

// The moc file has to be included after this because the Q_OBJECT class is defined in a .cpp file
// and not in a header.
VELTO_VIEW_TEST_MAIN(TestOnboardingProfileScreen)
#include "tst_onboarding_profile_screen.moc"
