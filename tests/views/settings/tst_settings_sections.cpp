// The settings page as a whole in the real application against the stand-in backend: its list
// in order (profile block, sources, features, appearance, account, community, version line), the
// profile block with the default-profile switch and the kids rows, the create dialog cancelled,
// the rows that open other pages, the downloads row's subtitle, the theme choice on the desktop
// and the television layouts, and logging out every device when the backend cannot: this device
// is signed out and the login page says so. Screenshots at 420, 1000 and 1920 wide.
#include "features/downloads/DownloadProvider.h"
#include "features/profiles/ProfileProviders.h"
#include "features/settings/DownloadsRowController.h"
#include "features/settings/ProfileSectionController.h"
#include "features/settings/SettingsController.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/MediaServer.h"
#include "support/SnackBarSpy.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/snackbar/ScaffoldMessenger.h"
#include "ui/theme/ThemeModeProvider.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::MediaServer;
using velto::test::StandinBackend;
using velto::test::waitUntil;

// Drives one application harness through the settings page and checks each outcome in up to three
// places: the text and properties of items, the providers in the application's container, and the
// requests the backend recorded. The harness, the backend, the account and its profiles are made
// once and shared, so what a case leaves behind, such as a finished download or a chosen theme, is
// there for the next. Qt Test runs the cases in the order they are declared, and some depend on
// it: the ones that expect no downloads stand before the first download. Helpers open the page,
// scroll a row into view and click it, while waits on a condition let the event loop run until the
// page has caught up. A few table-driven cases skip the page and call the static text functions
// directly.
class TestSettingsSections : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // A small file, sent slowly enough to be seen downloading.
    MediaServer m_media;
    // Receives the downloaded file, so the case writes nothing to the user's own folders; the
    // directory goes away with this object.
    QTemporaryDir m_downloads;
    std::unique_ptr<AppHarness> m_app;
    // Counts the snack bars over the whole run. A case that expects none compares with the count
    // it took beforehand, not with zero.
    std::unique_ptr<velto::test::SnackBarSpy> m_bars;
    // The access token from the registration, used for direct calls to the backend that bypass the
    // application.
    QString m_access;
    QString m_main;
    QString m_kid;

    // Read from the container at each call and not kept, so that a call after a restart gets the
    // router the container holds then.
    Router& router() { return *m_app->container().read(routerProvider); }
    // Can be called again while the page is open: it pushes only when the path is another one, so
    // the stack does not grow and the depth checked in rowsOpenTheirPages stays right. It is true
    // only once the path, the sources section and the settled page have all been reached, in that
    // order.
    bool openSettings()
    {
        if (m_app->routerPath() != QStringLiteral("/settings"))
            router().push(QStringLiteral("/settings"));
        return m_app->waitForPath(QStringLiteral("/settings")) && m_app->waitForItem(QStringLiteral("sourcesSection")) &&
               m_app->waitForPageSettled(QStringLiteral("sourcesSection"));
    }
    // Where an item stands in the list, from its top.
    qreal yOf(const QString& name)
    {
        // The position is taken relative to the column inside the list, so scrolling does not
        // change it. A missing item or column gives -1, which theListInOrder counts as out of
        // order.
        QQuickItem* item = m_app->find(name);
        QQuickItem* column = m_app->find(QStringLiteral("settingsSections"));
        return item && column ? item->mapToItem(column, QPointF(0, 0)).y() : -1;
    }
    // Does nothing when the list or the named item is missing, which lets screenshots() be used on
    // a page that has no settings list. A failed check in here ends only this helper, although the
    // case is still marked as failed.
    void scrollTo(const QString& name)
    {
        QQuickItem* list = m_app->find(QStringLiteral("settingsList"));
        if (!list || !m_app->find(name))
            return;
        // Never below zero: content shorter than the list would give a negative limit, and
        // std::clamp needs its upper bound to be no less than its lower one.
        const qreal max = std::max(0.0, list->property("contentHeight").toReal() - list->height());
        // Leaves 80 above the row where the list allows it. With a content height of 2000 and a
        // list height of 800 the limit is 1200: a row at 600 gives 520, a row at 50 gives 0
        // instead of -30, and a row at 1500 gives 1200 instead of 1420.
        list->setProperty("contentY", std::clamp(yOf(name) - 80, 0.0, max));
        // A click or screenshot that follows must meet the list at its new position, so a frame is
        // awaited first.
        QVERIFY(velto::test::waitForFrame(m_app->window()));
    }
    // Scrolls first because a row further down the list can lie outside the window, where a click
    // would not reach it.
    bool clickRow(const QString& name)
    {
        scrollTo(name);
        return m_app->click(name);
    }
    void screenshots(const QString& name, const QString& at)
    {
        // The scroll comes after the resize and its animations, since a new width changes the
        // layout and with it the place of the row. The widest size is 1080 high, the two others
        // 800.
        for (const int width : {420, 1000, 1920}) {
            m_app->resize(width, width == 1920 ? 1080 : 800);
            QVERIFY(waitUntil([&] { return m_app->window()->width() == width; }));
            QVERIFY(velto::test::waitForAnimations(m_app->window()));
            scrollTo(at);
            m_app->screenshot(QStringLiteral("%1-%2").arg(name).arg(width));
        }
        // Back to the size set in initTestCase, which the other steps take for granted.
        m_app->resize(1000, 800);
    }
    // The id is taken by value because this is a coroutine: the copy lives in its frame, while a
    // reference could outlive the caller's string once the coroutine has been suspended.
    QCoro::Task<> download(QString id)
    {
        co_await m_app->container().notifier(downloadProvider).startDownload(id, QStringLiteral("Film"), m_media.url(QStringLiteral("/generated.bin")).toString(),
                                                                              std::nullopt, QStringLiteral("movie"));
    }
    // A fresh pair in the storage and a new start, on the profile Main.
    bool signInAgain()
    {
        // The order matters: the tokens must be in the storage before the restart, which then
        // finds a signed-in user and stops at the profile choice. The main profile is selected
        // there, and the requests recorded up to that point are dropped so that later counts start
        // afresh.
        const auto tokens = m_backend.tokensFor(QStringLiteral("sections@example.com"));
        await(m_app->container().read(tokenStorageProvider)->saveTokens(tokens.access, tokens.refresh));
        if (!m_app->restart() || !m_app->waitForPath(QStringLiteral("/profiles")))
            return false;
        m_app->container().notifier(selectedProfileIdProvider).select(m_main);
        m_backend.clearRequests();
        return true;
    }
    ThemeMode themeMode() { return m_app->container().read(themeModeProvider); }
    // Reads the storage itself and not the state of the page, so it shows what was really saved.
    // No stored key gives nullopt.
    std::optional<QString> storedDefault() { return await(m_app->container().read(tokenStorageProvider)->getDefaultProfile()); }

private slots:
    void initTestCase()
    {
        // This build names no community chat; the row shows for one given by the environment.
        qputenv("VELTO_COMMUNITY_URL", "https://chat.example/invite");
        QVERIFY(m_backend.start());
        QVERIFY(m_media.start({QStringLiteral("--generated-size"), QStringLiteral("600000"), QStringLiteral("--rate"), QStringLiteral("400000")}));
        const auto tokens = m_backend.registerUser(QStringLiteral("sections@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_main = m_backend.createProfile(m_access, QStringLiteral("Main"));
        // Sent as a raw call because the profile needs the kids flag. It is given no age, which
        // theKidsRows relies on. A reply without the expected fields turns into an empty string
        // along this chain instead of failing, hence the check after it.
        m_kid = m_backend.call("POST", QStringLiteral("/profiles"), m_access, QJsonObject{{"name", "Kid"}, {"is_kids", true}})
                    .toObject()
                    .value(QLatin1String("profile"))
                    .toObject()
                    .value(QLatin1String("id"))
                    .toString();
        QVERIFY(!m_kid.isEmpty());
        m_backend.setTrakt(true, QStringLiteral("client"));
        // A source of the account: the profile choice does not send it on to onboarding.
        QVERIFY(!m_backend.addAccountSource(m_access).isEmpty());

        // English is fixed here because the cases compare whole English sentences; without it the
        // texts could follow the machine's language. The backend address is replaced in the
        // options, before the application starts, so its requests go to the local backend.
        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.startLocation = QStringLiteral("/profiles?manual=1");
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        // Selecting a profile directly stands for a choice on the profiles page, where the
        // application starts.
        m_app->container().notifier(selectedProfileIdProvider).select(m_main);
        m_app->resize(1000, 800);
        m_bars = std::make_unique<velto::test::SnackBarSpy>();
    }
    void init()
    {
        // Runs before each case and before each row of a table. A fault added by one case
        // therefore cannot reach the next, and request counts begin at zero.
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    // A case that failed half-way leaves the main profile in use for the next.
    void cleanup()
    {
        // hasValue() is asked first because there may be no current profile at this moment, for
        // example after a case that ended signed out.
        if (m_app->container().read(currentProfileProvider).hasValue() && m_app->container().read(currentProfileProvider).value().id() != m_main)
            m_app->container().notifier(selectedProfileIdProvider).select(m_main);
    }
    // The application goes first, while the backend and the media server it talks to, both members
    // of this object, still exist.
    void cleanupTestCase() { m_app.reset(); }

    void theListInOrder()
    {
        QVERIFY(openSettings());
        QVERIFY(m_app->waitForItem(QStringLiteral("settingsManageProfiles")));
        QVERIFY(m_app->waitForItem(QStringLiteral("traktConnectRow")));
        const QStringList order{"settingsManageProfiles", "settingsAddProfile",        "settingsDefaultProfile", "sourcesSection",
                                "settingsFeaturesHeading", "settingsStats",            "settingsLists",          "settingsDownloads",
                                "traktSection",            "settingsAppearanceHeading", "themeSelector",         "settingsAccountHeading",
                                "settingsLinkDevice",      "settingsLogout",           "settingsLogoutAll",      "settingsCommunityHeading",
                                "settingsCommunity",       "settingsVersion"};
        // Once the list has placed the rows that showed last.
        QString outOfOrder;
        // The result of the wait is not used; the name left in outOfOrder tells the outcome. It is
        // cleared at each attempt, so a row that was late at first does not count once everything
        // is in place, and on a timeout the check below prints the row that broke the order.
        waitUntil([&] {
            qreal last = -1;
            outOfOrder.clear();
            for (const QString& name : order) {
                const qreal y = yOf(name);
                // Each row must stand strictly below the one before. Positions 0, 60, 60 stop at
                // the third name. Since the start value is -1 and a missing item also gives -1, a
                // missing row fails here too, even the first.
                if (y <= last) {
                    outOfOrder = name;
                    return false;
                }
                last = y;
            }
            return true;
        });
        QVERIFY2(outOfOrder.isEmpty(), qPrintable(outOfOrder));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsFeaturesHeading")), QStringLiteral("Features"));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsStatsTitle")), QStringLiteral("Viewing Stats"));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsStatsSubtitle")), QStringLiteral("Watch time, genres, history"));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsListsSubtitle")), QStringLiteral("Custom playlists and collections"));
        // Holds only while nothing has been downloaded, so this case must stay before
        // theDownloadsRowFollowsTheDownloads.
        QCOMPARE(m_app->textOf(QStringLiteral("settingsDownloadsSubtitle")), QStringLiteral("No downloads yet"));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsManageProfilesSubtitle")), QStringLiteral("Edit, delete, or select a profile"));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsLogoutAllTitle")), QStringLiteral("Log out all devices"));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsCommunityTitle")), QStringLiteral("Join our Discord"));
        // This build's version and build number.
        QCOMPARE(m_app->textOf(QStringLiteral("settingsVersion")), QStringLiteral("Version 0.1.0 (1)"));
        // Not a kids profile: no kids rows.
        QVERIFY(!m_app->find(QStringLiteral("settingsKidsRows")));
        screenshots(QStringLiteral("settings-top"), QStringLiteral("settingsManageProfiles"));
        screenshots(QStringLiteral("settings-features"), QStringLiteral("settingsFeaturesHeading"));
        screenshots(QStringLiteral("settings-account"), QStringLiteral("settingsAccountHeading"));
    }

    void versionLine_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("line");
        QTest::newRow("a release") << "1.4.2" << "57" << "Version 1.4.2 (57)";
        QTest::newRow("this build") << "0.1.0" << "1" << "Version 0.1.0 (1)";
    }
    void versionLine()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, line);
        QCOMPARE(SettingsController::versionText(version, build), line);
    }

    // The ages lie on both sides of each step: a limit belongs to its own rating and the next year
    // moves up, so 7 gives PEGI 7 and 8 gives PEGI 12. Above 16 the rating is PEGI 18, and 0 falls
    // into the lowest group with 3.
    void ratings_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("rating");
        QTest::newRow("3") << 3 << "Tout public";
        QTest::newRow("4") << 4 << "PEGI 7 et inférieur";
        QTest::newRow("7") << 7 << "PEGI 7 et inférieur";
        QTest::newRow("8") << 8 << "PEGI 12 et inférieur";
        QTest::newRow("12") << 12 << "PEGI 12 et inférieur";
        QTest::newRow("13") << 13 << "PEGI 16 et inférieur";
        QTest::newRow("16") << 16 << "PEGI 16 et inférieur";
        QTest::newRow("17") << 17 << "PEGI 18 et inférieur";
        QTest::newRow("0") << 0 << "Tout public";
    }
    void ratings()
    {
        QFETCH(int, age);
        QFETCH(QString, rating);
        QCOMPARE(ProfileSectionController::ratingForAge(age), rating);
    }

    void downloadsSubtitle_data()
    {
        QTest::addColumn<int>("downloading");
        QTest::addColumn<int>("completed");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        // A running download wins over finished ones: with one running and three done, the three
        // are not mentioned.
        QTest::newRow("one running, three done") << 1 << 3 << "Downloading..." << "Téléchargement...";
        QTest::newRow("none") << 0 << 0 << "No downloads yet" << "Aucun téléchargement";
        QTest::newRow("three done") << 0 << 3 << "3 available offline" << "3 disponible hors ligne";
    }
    void downloadsSubtitle()
    {
        QFETCH(int, downloading);
        QFETCH(int, completed);
        QFETCH(QString, english);
        QFETCH(QString, french);
        QCOMPARE(DownloadsRowController::subtitleFor(downloading, completed, AppLocalizations(Language::English)), english);
        QCOMPARE(DownloadsRowController::subtitleFor(downloading, completed, AppLocalizations(Language::French)), french);
    }

    // The downloads row follows the downloads as they run and end.
    void theDownloadsRowFollowsTheDownloads()
    {
        QVERIFY(openSettings());
        QVERIFY(m_app->waitForItem(QStringLiteral("settingsDownloadsSubtitle")));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsDownloadsSubtitle")), QStringLiteral("No downloads yet"));
        // Saved before the download starts, so that the file lands in the temporary directory.
        await(m_app->container().read(tokenStorageProvider)->saveDownloadLocation(m_downloads.path()));
        // The task is kept and not awaited yet: it begins at the call and goes on while the wait
        // below runs the event loop. Awaiting it here would let the download finish before the
        // running text could be seen.
        QCoro::Task<> running = download(QStringLiteral("m1"));
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("settingsDownloadsSubtitle")) == QStringLiteral("Downloading..."); }));
        // A task can be moved but not copied. Once it has ended, the row must change from the
        // running text to the count of finished films.
        await(std::move(running));
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("settingsDownloadsSubtitle")) == QStringLiteral("1 available offline"); }));
        scrollTo(QStringLiteral("settingsDownloads"));
        m_app->screenshot(QStringLiteral("settings-downloads-1000"));
    }

    // On stores this profile's id; off removes the key, whichever profile it named.
    void theDefaultProfileSwitch()
    {
        // The other profile is the stored default at first, so the switch must show off for Main
        // although a default exists.
        await(m_app->container().read(tokenStorageProvider)->saveDefaultProfile(m_kid));
        // Leaving the page first makes openSettings() build it anew, with the preference just
        // saved; a page already open would be used as it is.
        router().go(QStringLiteral("/home"));
        QVERIFY(openSettings());
        QVERIFY(m_app->waitForItem(QStringLiteral("settingsDefaultProfile")));
        QVERIFY(!m_app->find(QStringLiteral("settingsDefaultProfile"))->property("checked").toBool());
        QVERIFY(clickRow(QStringLiteral("settingsDefaultProfile")));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("settingsDefaultProfile"))->property("checked").toBool(); }));
        QCOMPARE(storedDefault(), std::optional<QString>(m_main));
        QVERIFY(clickRow(QStringLiteral("settingsDefaultProfile")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("settingsDefaultProfile"))->property("checked").toBool(); }));
        // Nothing is stored now: turning the switch off does not bring back the kids profile that
        // was the default before.
        QCOMPARE(storedDefault(), std::nullopt);
        // Opened again, the page reads the preference anew.
        await(m_app->container().read(tokenStorageProvider)->saveDefaultProfile(m_main));
        router().go(QStringLiteral("/home"));
        QVERIFY(openSettings());
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("settingsDefaultProfile"))->property("checked").toBool(); }));
    }

    // A kids profile without an age: 8 ans and its rating, in French whatever the language.
    void theKidsRows()
    {
        QVERIFY(openSettings());
        // The profile changes while the page is open, so the rows have to appear without the page
        // being opened again.
        m_app->container().notifier(selectedProfileIdProvider).select(m_kid);
        QVERIFY(m_app->waitForItem(QStringLiteral("settingsKidsRows")));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsKidsHeading")), QStringLiteral("Profil Enfant"));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsKidsAgeTitle")), QStringLiteral("Âge de l'enfant"));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsKidsAgeTrailing")), QStringLiteral("8 ans"));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsKidsRatingTitle")), QStringLiteral("Contenu autorisé"));
        // The age used when none is given leads to the same rating as in the table above: 8 is
        // past the limit of 7 and so falls under PEGI 12.
        QCOMPARE(m_app->textOf(QStringLiteral("settingsKidsRatingTrailing")), QStringLiteral("PEGI 12 et inférieur"));
        // Once the column has placed the rows that just showed.
        QVERIFY(waitUntil([&] {
            return yOf(QStringLiteral("settingsDefaultProfile")) < yOf(QStringLiteral("settingsKidsRows"))
                && yOf(QStringLiteral("settingsKidsRows")) < yOf(QStringLiteral("sourcesSection"));
        }));
        // With an age of 16.
        m_backend.call("PUT", QStringLiteral("/profiles/%1").arg(m_kid), m_access, QJsonObject{{"name", "Kid"}, {"is_kids", true}, {"kids_age", 16}});
        // The age was changed directly on the backend, without the application taking part, so its
        // profiles are invalidated to be read again.
        m_app->container().invalidate(profilesProvider);
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("settingsKidsAgeTrailing")) == QStringLiteral("16 ans"); }));
        QCOMPARE(m_app->textOf(QStringLiteral("settingsKidsRatingTrailing")), QStringLiteral("PEGI 16 et inférieur"));
        screenshots(QStringLiteral("settings-kids"), QStringLiteral("settingsManageProfiles"));
        m_app->container().notifier(selectedProfileIdProvider).select(m_main);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("settingsKidsRows")); }));
    }

    // Cancelling the create dialog reads nothing again; a profile made in it reads the profiles
    // again.
    void theCreateDialog()
    {
        QVERIFY(openSettings());
        QVERIFY(clickRow(QStringLiteral("settingsAddProfile")));
        QVERIFY(m_app->waitForItem(QStringLiteral("profileDialogName")));
        // The dialog is in place and what its opening asked for is answered.
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("profileDialogName"))); }));
        // Opening the dialog may itself send requests. They are let finish and then cleared, so
        // that whatever is recorded afterwards comes from closing it.
        QVERIFY(velto::test::settleRequests(m_backend, m_app->container()));
        m_backend.clearRequests();
        m_app->key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("profileDialogName")); }));
        // A marker sent after the closing is answered after any read it began.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        for (const auto& r : m_backend.requests())
            QVERIFY2(r.path != QStringLiteral("/profiles"), qPrintable(r.method + r.path));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/settings"));

        QVERIFY(clickRow(QStringLiteral("settingsAddProfile")));
        QVERIFY(m_app->waitForItem(QStringLiteral("profileDialogName")));
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("profileDialogName"))); }));
        QVERIFY(m_app->replaceText(QStringLiteral("profileDialogName"), QStringLiteral("Guest")));
        QVERIFY(m_app->clickShown(QStringLiteral("profileDialogSubmit")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("profileDialogName")); }));
        // Goes through the requests in the order they were recorded and counts a read only after a
        // successful creation. GET, POST with 201, GET gives one post and one read, while GET,
        // POST with 201 gives no read yet and the wait goes on. Reads made while the dialog was
        // opening therefore prove nothing.
        QVERIFY(waitUntil([&] {
            int posts = 0, reads = 0;
            for (const auto& r : m_backend.requests(QStringLiteral("/profiles"))) {
                posts += r.method == QLatin1String("POST") && r.status == 201;
                reads += r.method == QLatin1String("GET") && posts > 0;
            }
            return posts == 1 && reads >= 1;
        }));
        // The profile in use stays.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("settingsManageProfiles")) != nullptr; }));
        QCOMPARE(m_app->container().read(currentProfileProvider).value().id(), m_main);
    }

    void rowsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("Viewing Stats") << "settingsStats" << "/stats" << true;
        QTest::newRow("My Lists") << "settingsLists" << "/lists" << true;
        QTest::newRow("Downloads") << "settingsDownloads" << "/downloads" << true;
        QTest::newRow("Link a device") << "settingsLinkDevice" << "/link-device" << true;
        // The one row that replaces the stack instead of adding to it.
        QTest::newRow("Manage profiles") << "settingsManageProfiles" << "/profiles" << false;
    }
    void rowsOpenTheirPages()
    {
        QFETCH(QString, row);
        QFETCH(QString, path);
        QFETCH(bool, pushed);
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        // Puts the settings directly above home, so the depth is known to be 2. openSettings()
        // then finds the path already right and only waits; a second push would make the pushed
        // rows end at 4 instead of 3.
        router().push(QStringLiteral("/settings"));
        QVERIFY(openSettings());
        QVERIFY(m_app->waitForItem(row));
        QVERIFY(clickRow(row));
        QVERIFY(m_app->waitForPath(path));
        // Pushed pages return to the settings with Back; the profile choice replaces the stack.
        QCOMPARE(router().depth(), pushed ? 3 : 1);
        // The path leaves out the query, so the full location is compared as well, to see that the
        // profile choice was opened with its manual flag.
        if (!pushed)
            QCOMPARE(router().location(), QStringLiteral("/profiles?manual=1"));
    }

    void theThemeChoice()
    {
        QVERIFY(openSettings());
        QVERIFY(m_app->waitForItem(QStringLiteral("themeOption_light")));
        QVERIFY(clickRow(QStringLiteral("themeOption_light")));
        QVERIFY(waitUntil([&] { return themeMode() == ThemeMode::Light; }));
        QVERIFY(m_app->find(QStringLiteral("themeRadio_light"))->property("checked").toBool());
        QVERIFY(!m_app->find(QStringLiteral("themeRadio_dark"))->property("checked").toBool());
        screenshots(QStringLiteral("settings-light"), QStringLiteral("settingsAppearanceHeading"));
        // The television layout: tiles in the focus layer, chosen with Select.
        m_app->resize(1920, 1080);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("themeOption_system")) != nullptr; }));
        scrollTo(QStringLiteral("themeOption_system"));
        // Reading a property that an item does not have gives an invalid QVariant, so this tells
        // the television tile from the desktop row of the same name.
        QVERIFY(m_app->find(QStringLiteral("themeOption_system"))->property("isFocused").isValid());
        QVERIFY(m_app->click(QStringLiteral("themeOption_system")));
        QVERIFY(waitUntil([&] { return themeMode() == ThemeMode::System; }));
        QVERIFY(m_app->find(QStringLiteral("themeRadio_system"))->property("checked").toBool());
        m_app->screenshot(QStringLiteral("settings-theme-tv-1920"));
        // Select on the focused row.
        m_app->find(QStringLiteral("themeOption_dark"))->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("themeOption_dark"))->property("isFocused").toBool(); }));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
        m_app->screenshot(QStringLiteral("settings-theme-tv-focused-1920"));
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return themeMode() == ThemeMode::Dark; }));
        m_app->resize(1000, 800);
    }

    // Log out at once, then every device after the confirmation (Cancel sends nothing); neither
    // tells anything when the backend agrees.
    void theLogouts()
    {
        QVERIFY(openSettings());
        QVERIFY(clickRow(QStringLiteral("settingsLogout")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/login"), 10000));
        // The plain logout must not end the other sessions, so the request for all devices has to
        // be absent.
        QVERIFY(m_backend.requests(QStringLiteral("/auth/logout-all")).empty());
        QVERIFY(signInAgain());

        QVERIFY(openSettings());
        QVERIFY(clickRow(QStringLiteral("settingsLogoutAll")));
        QVERIFY(m_app->waitForItem(QStringLiteral("logoutAllDialogCancel")));
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("logoutAllDialogCancel"))); }));
        QVERIFY(m_app->click(QStringLiteral("logoutAllDialogCancel")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("logoutAllDialogMessage")); }));
        // To show that nothing was sent, a request that Cancel might have started needs time to
        // arrive. The marker is sent later, so once it is answered the empty list can be relied
        // on.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(m_backend.requests(QStringLiteral("/auth/logout-all")).empty());
        QCOMPARE(m_app->routerPath(), QStringLiteral("/settings"));

        // Taken before the confirmation because earlier steps may have shown snack bars; only a
        // new one would be wrong.
        const qsizetype before = m_bars->size();
        QVERIFY(clickRow(QStringLiteral("settingsLogoutAll")));
        QVERIFY(m_app->waitForItem(QStringLiteral("logoutAllDialogConfirm")));
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("logoutAllDialogConfirm"))); }));
        QVERIFY(m_app->click(QStringLiteral("logoutAllDialogConfirm")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/login"), 10000));
        const auto sent = m_backend.requests(QStringLiteral("/auth/logout-all"));
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].status, 200);
        // The answer has reached the client (a marker sent after it is answered) and what it queued has run.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_bars->size(), before);
        // The next case opens the settings and needs a signed-in application again.
        QVERIFY(signInAgain());
    }

    // Last: the backend cannot end the other sessions; this device is signed out all the same and
    // the login page says the others may still be signed in.
    void aFailingLogoutOfAllDevices()
    {
        QVERIFY(openSettings());
        // Added after the page is open and before the click. The reply with 500 makes the backend
        // refuse, while the request itself is still recorded and can be counted below.
        m_backend.addFault(QJsonObject{{"method", "POST"}, {"path", "/auth/logout-all"}, {"status", 500}});
        QVERIFY(clickRow(QStringLiteral("settingsLogoutAll")));
        QVERIFY(m_app->waitForItem(QStringLiteral("logoutAllDialogMessage")));
        QCOMPARE(m_app->textOf(QStringLiteral("logoutAllDialogMessage")),
                 QStringLiteral("This will log you out of all devices. You will need to log in again on each device."));
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("logoutAllDialogMessage"))); }));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
        m_app->screenshot(QStringLiteral("settings-logout-all-1000"));
        QVERIFY(m_app->click(QStringLiteral("logoutAllDialogConfirm")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/login"), 10000));
        const QString message = QStringLiteral("Other devices could not be signed out; they may still be signed in.");
        // The snack bar may come after the page change, so the item is looked up at each attempt
        // before its text is read.
        QVERIFY(waitUntil([&] {
            return m_app->find(QStringLiteral("snackBarText")) && m_app->textOf(QStringLiteral("snackBarText")) == message;
        }, 10000));
        // One request in all: the failure is not followed by another attempt.
        QCOMPARE(m_backend.requests(QStringLiteral("/auth/logout-all")).size(), size_t(1));
        // The login page alone would not prove the sign-out; the access token must be gone from
        // the storage too.
        QVERIFY(!await(m_app->container().read(tokenStorageProvider)->getAccessToken()).has_value());
        // There is no settings list to scroll here, so the second name has no effect and
        // scrollTo() returns at once.
        screenshots(QStringLiteral("login-after-logout-all"), QStringLiteral("none"));
    }
};

VELTO_TEST_MAIN(TestSettingsSections)
#include "tst_settings_sections.moc"
