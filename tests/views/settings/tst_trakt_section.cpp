// The Trakt link against the stand-in backend, which stands in for Trakt too: the status record
// (every key optional, a wrong type fails it), the service's requests and what each reads again,
// and the settings' Trakt section in the real application: hidden while the backend offers no
// Trakt or the status read failed, the connect row and its dialog with the address to visit
// (codes of blanks do nothing, a wrong code and a good one), the linked row with the username,
// the synchronisation's count and failure, the auto-sync switch that follows the backend, the
// unlink and its confirmation, and another profile's link; the backend as scripts/run starts it,
// whose Trakt page gives the code. Screenshots at 420, 1000 and 1920 wide.
#include "base/JsonReader.h"
#include "features/profiles/ProfileProviders.h"
#include "features/settings/TraktService.h"
#include "features/settings/TraktStatus.h"
#include "l10n/Localization.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/SnackBarSpy.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

// Differs from the demo's id, so a check can tell which application an address or a status belongs
// to.
const QString kClientId = QStringLiteral("trakt-client-42");
// The backend as scripts/run starts it: Trakt offered with the demo's client id.
const QString kDemoClientId = QStringLiteral("velto-demo");
// The same text ends the authorization address and goes along with the code in the connect
// request, where the tests compare it literally.
const QString kOutOfBand = QStringLiteral("urn:ietf:wg:oauth:2.0:oob");

}  // namespace

// Drives one signed-in application against one backend through all its slots. Qt Test runs the
// slots in the order they are declared, and the link state on the backend carries over:
// connectsWithTheCodeTraktGives leaves the main profile linked,
// theLinkedRowSynchronisesAndSwitches needs that link, and unlinksOnceConfirmed removes it. Moving
// a slot, or running one alone, can therefore leave it without its starting state.
class TestTraktSection : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // Held by pointer because the harness can only be built once the backend runs and its address
    // is known.
    std::unique_ptr<AppHarness> m_app;
    // Collects the texts of the bars as they come. A new spy is put in its place when earlier
    // texts must no longer count.
    std::unique_ptr<velto::test::SnackBarSpy> m_bars;
    // Lets the tests call the backend directly, past the application, to prepare history, link a
    // profile or send a code again.
    QString m_access;
    QString m_main;
    QString m_other;

    Router& router() { return *m_app->container().read(routerProvider); }
    TraktService& service() { return *m_app->container().read(traktServiceProvider); }
    // With no profile given the path is for the main one: "status" becomes
    // /profiles/<m_main>/trakt/status. Pass m_other to reach the second profile.
    QString traktPath(const QString& rest, const QString& profile = {}) const
    {
        return QStringLiteral("/profiles/%1/trakt/%2").arg(profile.isEmpty() ? m_main : profile, rest);
    }
    // Counts the main profile's reads since the requests were last cleared, which init() does
    // before each slot. Compare it only with a number taken in the same slot.
    int statusReads() { return int(m_backend.requests(traktPath(QStringLiteral("status"))).size()); }
    // Looks at the latest request to that path only. If none was sent the result is an empty
    // object, so a comparison with an expected body fails instead of reading past the end.
    QJsonObject lastBody(const QString& path)
    {
        const auto sent = m_backend.requests(path);
        return sent.empty() ? QJsonObject() : QJsonDocument::fromJson(sent.back().body).object();
    }
    // Pushes the route only when the settings are not already on top, since slots leave the page
    // open for the next one. That keeps a single settings page on the stack, so one pop() is
    // enough to close it.
    bool openSettings()
    {
        if (m_app->routerPath() != QStringLiteral("/settings"))
            router().push(QStringLiteral("/settings"));
        return m_app->waitForPath(QStringLiteral("/settings")) && m_app->waitForItem(QStringLiteral("sourcesSection")) &&
               m_app->waitForPageSettled(QStringLiteral("sourcesSection"));
    }
    // The status as the application holds it, once read again.
    TraktStatus status() { return await(m_app->container().future(traktStatusProvider)); }
    // Needed after the backend was changed behind the application's back, as setTrakt does: the
    // held status is dropped, then the new one awaited, so the caller goes on with fresh data. A
    // read that fails would throw here.
    void reread()
    {
        m_app->container().invalidate(traktStatusProvider);
        status();
    }
    // Answers whether an item of that name is found. Whether it lies inside the visible part of
    // the list is what sectionInView() checks.
    bool shows(const QString& name) { return m_app->find(name) != nullptr; }
    bool sectionShown() { return m_app->find(QStringLiteral("traktSection")) != nullptr; }
    QStringList bars() const { return m_bars->texts(); }
    int barDuration(const QString& text) const { return m_bars->duration(text); }
    // The dialog is recognised by its code field: open while the field is found, closed once it is
    // gone.
    bool dialogOpen() { return waitUntil([&] { return shows(QStringLiteral("traktCode")); }); }
    bool dialogClosed() { return waitUntil([&] { return !shows(QStringLiteral("traktCode")); }); }
    void screenshots(const QString& name)
    {
        // Only the widest picture gets a height of 1080; the other two use 800. The width goes
        // into the name, as in trakt-connected-420.
        for (const int width : {420, 1000, 1920}) {
            m_app->resize(width, width == 1920 ? 1080 : 800);
            // The new size has to arrive and running animations have to end first, or the picture
            // would show a layout in between.
            QVERIFY(waitUntil([&] { return m_app->window()->width() == width; }));
            QVERIFY(velto::test::waitForAnimations(m_app->window()));
            m_app->screenshot(QStringLiteral("%1-%2").arg(name).arg(width));
        }
        // Back to the size set in initTestCase, which the clicks that follow rely on. The list may
        // have moved meanwhile, so callers scroll to the section again.
        m_app->resize(1000, 800);
    }
    // Scrolls the section into view.
    void showSection()
    {
        QQuickItem* section = m_app->find(QStringLiteral("traktSection"));
        QQuickItem* list = m_app->find(QStringLiteral("settingsList"));
        if (!section || !list)
            return;
        // Measured against the list's content, not its visible part, so the result does not depend
        // on the present scroll position. A section at 900 gives a contentY of 780 and so stands
        // 120 below the top edge; one at 80 would give -40, which is raised to 0.
        const QPointF at = section->mapToItem(list->property("contentItem").value<QQuickItem*>(), QPointF(0, 0));
        list->setProperty("contentY", std::max(0.0, at.y() - 120));
        // The scroll has to be drawn before a click or a picture can count on the new position.
        QVERIFY(velto::test::waitForFrame(m_app->window()));
    }

    // The rows above the section may still grow as they load: scrolls until it stays in view.
    bool sectionInView()
    {
        // Each attempt scrolls anew and then measures, so a row that loads late and pushes the
        // section down is made up for by the next attempt.
        return waitUntil([&] {
            showSection();
            QQuickItem* section = m_app->find(QStringLiteral("traktSection"));
            QQuickItem* list = m_app->find(QStringLiteral("settingsList"));
            if (!section || !list)
                return false;
            // This time measured against the list itself, so 0 is its visible top edge. With a top
            // of 120, a height of 300 and a list 700 high, 420 <= 700 passes. A section taller
            // than the list could never pass.
            const qreal top = section->mapToItem(list, QPointF(0, 0)).y();
            return top >= 0 && top + section->height() <= list->height();
        });
    }

private slots:
    void initTestCase()
    {
        // The first story with the application relies on this client id, before later slots
        // replace it through setTrakt.
        QVERIFY(m_backend.start({QStringLiteral("--trakt-client-id"), kDemoClientId}));
        const auto tokens = m_backend.registerUser(QStringLiteral("trakt@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        // Both profiles belong to one user, so one access token serves for direct calls to either.
        m_main = m_backend.createProfile(m_access, QStringLiteral("Main"));
        m_other = m_backend.createProfile(m_access, QStringLiteral("Other"));

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.startLocation = QStringLiteral("/profiles?manual=1");
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        // The profile is chosen through its notifier and not by a click. From here on the
        // application's Trakt requests are for the main profile, which is also the default of
        // traktPath.
        m_app->container().notifier(selectedProfileIdProvider).select(m_main);
        m_app->resize(1000, 800);
        m_bars = std::make_unique<velto::test::SnackBarSpy>();
    }
    void init()
    {
        // A fault left unused by one slot must not hit the next, and the request counts start from
        // zero. The link, the client id, the history and the open page are not reset.
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    // Ends the application while the backend, a member that lives as long as this object, still
    // exists to answer it.
    void cleanupTestCase() { m_app.reset(); }

    // --- the record ---

    void statusRecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("username");  // "-" for none
        QTest::addColumn<bool>("autoSync");
        QTest::addColumn<QString>("clientId");  // "-" for none
        // A missing key and a null one, two rows below, have to give the same record: false for
        // the flags, no value for the texts.
        QTest::newRow("empty") << QByteArray("{}") << false << false << "-" << false << "-";
        QTest::newRow("configured only") << QByteArray(R"({"configured": true})") << true << false << "-" << false << "-";
        QTest::newRow("nulls") << QByteArray(R"({"configured": null, "connected": null, "username": null, "auto_sync": null, "client_id": null})")
                               << false << false << "-" << false << "-";
        QTest::newRow("linked") << QByteArray(R"({"configured": true, "connected": true, "username": "ana", "auto_sync": true, "client_id": "c1"})")
                                << true << true << "ana" << true << "c1";
    }
    void statusRecord()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, configured);
        QFETCH(bool, connected);
        QFETCH(QString, username);
        QFETCH(bool, autoSync);
        QFETCH(QString, clientId);
        const TraktStatus s = TraktStatus::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(s.configured(), configured);
        QCOMPARE(s.connected(), connected);
        // An absent value is turned into "-", so an absent username and an empty one stay distinct
        // in the comparison.
        QCOMPARE(s.username().value_or(QStringLiteral("-")), username);
        QCOMPARE(s.autoSync(), autoSync);
        QCOMPARE(s.clientId().value_or(QStringLiteral("-")), clientId);
    }

    void statusRecordFailsOnAnotherType_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each row holds one key with one wrong type, so a failure names the key. Neither the text
        // "true" nor the number 1, in the next row, passes for a boolean.
        QTest::newRow("configured as text") << QByteArray(R"({"configured": "true"})");
        QTest::newRow("connected as a number") << QByteArray(R"({"connected": 1})");
        QTest::newRow("username as a number") << QByteArray(R"({"username": 7})");
        QTest::newRow("auto_sync as text") << QByteArray(R"({"auto_sync": "yes"})");
        QTest::newRow("client_id as a list") << QByteArray(R"({"client_id": []})");
    }
    void statusRecordFailsOnAnotherType()
    {
        QFETCH(QByteArray, json);
        // Text that is not JSON would become an empty object here, which is a valid record. A
        // mistyped row therefore fails for want of an exception and does not pass unnoticed.
        QVERIFY_THROWS_EXCEPTION(FormatError, TraktStatus::fromJson(QJsonDocument::fromJson(json).object()));
    }

    void authorizationAddress_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("address");
        QTest::newRow("a client id") << kClientId
                                     << "https://trakt.tv/oauth/authorize?response_type=code&client_id=trakt-client-42"
                                        "&redirect_uri=urn:ietf:wg:oauth:2.0:oob";
        // Without an id the parameter stays in the address with nothing after the equals sign, as
        // connectsWithTheCodeTraktGives sees again in the dialog.
        QTest::newRow("none") << QString() << "https://trakt.tv/oauth/authorize?response_type=code&client_id=&redirect_uri=urn:ietf:wg:oauth:2.0:oob";
        // Neither value is percent-encoded.
        QTest::newRow("as given") << "a b&c" << "https://trakt.tv/oauth/authorize?response_type=code&client_id=a b&c&redirect_uri=urn:ietf:wg:oauth:2.0:oob";
    }
    void authorizationAddress()
    {
        QFETCH(QString, clientId);
        QFETCH(QString, address);
        QCOMPARE(TraktService::authorizationUrl(clientId), address);
    }

    // --- the demo ---

    // A new user of the backend as scripts/run starts it sees the section at once, gets the code
    // from the stand-in's Trakt page at the address the dialog shows, links and unlinks.
    void theDemoLinksThroughTheStandinsPage()
    {
        QVERIFY(openSettings());
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktEnable")); }));
        // Holds only while no slot before this one has called setTrakt, so this story has to stay
        // the first to use the application's section.
        QCOMPARE(status().clientId(), std::optional<QString>(kDemoClientId));
        QVERIFY(sectionInView());
        screenshots(QStringLiteral("trakt-demo-connect-row"));

        // The pictures changed the window's size and so perhaps the layout, hence the second
        // scroll before the click.
        QVERIFY(sectionInView());
        QVERIFY(m_app->click(QStringLiteral("traktEnable")));
        QVERIFY(dialogOpen());
        // Taken from the dialog and passed on to the page below, so the code comes by the way a
        // user would get it.
        const QString address = m_app->textOf(QStringLiteral("traktAuthorizationUrl"));
        QCOMPARE(address, TraktService::authorizationUrl(kDemoClientId));
        // The page knows only the backend's application.
        QCOMPARE(m_backend.authorizeTrakt(TraktService::authorizationUrl(kClientId), QStringLiteral("demo")), QString());
        // The name given to the page comes back as the username in the linked row, "Connected ·
        // demo".
        const QString code = m_backend.authorizeTrakt(address, QStringLiteral("demo"));
        QVERIFY(!code.isEmpty());
        QVERIFY(m_app->replaceText(QStringLiteral("traktCode"), code));
        QVERIFY(m_app->click(QStringLiteral("traktConnectConfirm")));
        QVERIFY(dialogClosed());
        QVERIFY(waitUntil([&] { return bars().contains(QStringLiteral("Trakt connected!")); }));
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktConnectedRow")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("traktConnectedRowSubtitle")), QStringLiteral("Connected · demo"));
        QVERIFY(sectionInView());
        screenshots(QStringLiteral("trakt-demo-connected"));

        QVERIFY(sectionInView());
        QVERIFY(m_app->click(QStringLiteral("traktUnlink")));
        QVERIFY(m_app->waitForItem(QStringLiteral("traktUnlinkDialogConfirm")));
        // Being found is not enough for a click: the dialog may still be opening, so the button
        // has to be wholly shown first.
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("traktUnlinkDialogConfirm"))); }));
        QVERIFY(m_app->click(QStringLiteral("traktUnlinkDialogConfirm")));
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktConnectRow")); }));
        QVERIFY(!status().connected());
        QVERIFY(sectionInView());
        screenshots(QStringLiteral("trakt-demo-disconnected"));
        // The code linked once.
        QCOMPARE(m_backend.send("POST", traktPath(QStringLiteral("connect")), m_access, QJsonObject{{"code", code}, {"redirect_uri", kOutOfBand}}).status,
                 400);
        // The stories after this one wait for bars of their own.
        m_bars = std::make_unique<velto::test::SnackBarSpy>();
    }

    // --- the service ---

    // Each operation sends its request for the profile in use; connect, the auto-sync change and
    // the unlink read the status again after a success, the synchronisation does not.
    void theServiceTalksToTheBackend()
    {
        // The application is not told of this change, so its status has to be read again before
        // anything is compared.
        m_backend.setTrakt(true, kClientId);
        reread();
        QVERIFY(!status().connected());
        QCOMPARE(status().clientId(), std::optional<QString>(kClientId));

        // Issues a code without the page; the name given becomes the username once the code is
        // used.
        const QString code = m_backend.issueTraktCode(QStringLiteral("ana"));
        int reads = statusReads();
        await(service().connect(code));
        QCOMPARE(lastBody(traktPath(QStringLiteral("connect"))), (QJsonObject{{"code", code}, {"redirect_uri", kOutOfBand}}));
        QVERIFY(status().connected());
        QCOMPARE(status().username(), std::optional<QString>(QStringLiteral("ana")));
        QVERIFY(status().autoSync());
        // One read in all, the one connect() caused. The calls of status() in between were
        // answered from the value already held.
        QCOMPARE(statusReads(), reads + 1);

        // A code links once.
        reads = statusReads();
        // The refusal comes through await as an exception. The count taken just before shows that
        // a failed connect starts no read.
        QVERIFY_THROWS_EXCEPTION(std::exception, await(service().connect(code)));
        // A marker sent after it is answered after any read it began.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(statusReads(), reads);

        await(service().toggleAutoSync(false));
        QCOMPARE(lastBody(traktPath(QStringLiteral("auto-sync"))), (QJsonObject{{"auto_sync", false}}));
        // lastBody() tells nothing of the method, so it is checked apart.
        QCOMPARE(m_backend.requests(traktPath(QStringLiteral("auto-sync"))).back().method, QStringLiteral("PUT"));
        QVERIFY(!status().autoSync());

        // The count of the history entries sent; nothing is read again.
        m_backend.call("POST", QStringLiteral("/profiles/%1/history/m1").arg(m_main), m_access,
                       QJsonObject{{"progress_seconds", 10}, {"duration_seconds", 100}});
        reads = statusReads();
        // One history entry was posted just above, so the count is 1.
        QCOMPARE(await(service().syncHistory()), 1);
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(statusReads(), reads);

        // A reply without "synced" counts 0.
        m_backend.addFault(QJsonObject{{"method", "POST"}, {"path", traktPath(QStringLiteral("sync"))}, {"status", 200},
                                       {"body", QJsonObject{{"ok", true}}}, {"times", 1}});
        // The fault replaces a single reply with a successful one that lacks the key, so this
        // shows how the service reads the reply and not what the backend counted.
        QCOMPARE(await(service().syncHistory()), 0);

        // A failure reaches the caller; nothing is read again.
        m_backend.addFault(QJsonObject{{"method", "PUT"}, {"path", traktPath(QStringLiteral("auto-sync"))}, {"status", 500}, {"times", 1}});
        reads = statusReads();
        QVERIFY_THROWS_EXCEPTION(std::exception, await(service().toggleAutoSync(true)));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(statusReads(), reads);
        // The switch was turned off further up and the refused request asked for on, so off shows
        // that nothing changed.
        QVERIFY(!status().autoSync());

        // Also leaves the main profile unlinked, which the next two slots start from.
        await(service().disconnect());
        QCOMPARE(m_backend.requests(traktPath(QStringLiteral("disconnect"))).back().method, QStringLiteral("DELETE"));
        QVERIFY(!status().connected());
    }

    // --- the section ---

    void hiddenUntilTheBackendOffersTrakt()
    {
        m_backend.setTrakt(false);
        reread();
        QVERIFY(openSettings());
        QVERIFY(waitUntil([&] { return statusReads() >= 1; }));
        // The read is answered, the answer has reached the client (a marker sent after it is
        // answered too) and what it queued has run.
        QVERIFY(velto::test::settleRequests(m_backend, m_app->container()));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!sectionShown());
        // A failed read hides it too, and stays failed until the status is read again (a
        // refusal: a server error would be answered from the stored reply).
        m_backend.setTrakt(true, kClientId);
        m_backend.addFault(QJsonObject{{"method", "GET"}, {"path", traktPath(QStringLiteral("status"))}, {"status", 403}, {"times", 1}});
        // Not reread(), which would await the failed read and throw. The error is looked for in
        // the provider's state instead.
        m_app->container().invalidate(traktStatusProvider);
        QVERIFY(waitUntil([&] { return m_app->container().read(traktStatusProvider).hasError(); }));
        QVERIFY(!sectionShown());
        // The fault was good for one request, so this read succeeds and the section appears with
        // no need to open the page again.
        reread();
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktConnectRow")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("traktConnectRowSubtitle")), QStringLiteral("Connect to sync watch history"));
        QVERIFY(!shows(QStringLiteral("traktConnectedRow")));
        QVERIFY(!shows(QStringLiteral("traktAutoSync")));
        showSection();
        screenshots(QStringLiteral("trakt-connect-row"));
    }

    void connectsWithTheCodeTraktGives()
    {
        // Trakt is offered but the client id is empty: the section shows all the same.
        m_backend.setTrakt(true, QString());
        reread();
        QVERIFY(openSettings());
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktEnable")); }));
        showSection();
        QVERIFY(m_app->click(QStringLiteral("traktEnable")));
        QVERIFY(dialogOpen());
        QCOMPARE(m_app->textOf(QStringLiteral("traktConnectTitle")), QStringLiteral("Connect Trakt"));
        // No client id: the address carries an empty one.
        QCOMPARE(m_app->textOf(QStringLiteral("traktAuthorizationUrl")),
                 QStringLiteral("https://trakt.tv/oauth/authorize?response_type=code&client_id=&redirect_uri=urn:ietf:wg:oauth:2.0:oob"));
        // Closed before the client id changes, so the next opening has to build its address from
        // the new one.
        QVERIFY(m_app->click(QStringLiteral("traktConnectCancel")));
        QVERIFY(dialogClosed());

        m_backend.setTrakt(true, kClientId);
        reread();
        QVERIFY(m_app->click(QStringLiteral("traktEnable")));
        QVERIFY(dialogOpen());
        QCOMPARE(m_app->textOf(QStringLiteral("traktAuthorizationUrl")), TraktService::authorizationUrl(kClientId));
        screenshots(QStringLiteral("trakt-connect-dialog"));

        // Blanks only: nothing is sent and the dialog stays.
        QVERIFY(m_app->replaceText(QStringLiteral("traktCode"), QStringLiteral("   ")));
        QVERIFY(m_app->click(QStringLiteral("traktConnectConfirm")));
        // Had the click sent a connect request, it would have been recorded before this marker, so
        // the empty list below is conclusive.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(shows(QStringLiteral("traktCode")));
        QVERIFY(m_backend.requests(traktPath(QStringLiteral("connect"))).empty());

        // A code Trakt never gave: the dialog closes, the failure is told, the status stays.
        const int reads = statusReads();
        QVERIFY(m_app->replaceText(QStringLiteral("traktCode"), QStringLiteral("WRONG")));
        QVERIFY(m_app->click(QStringLiteral("traktConnectConfirm")));
        QVERIFY(dialogClosed());
        // Only the beginning of the text and the 400 are fixed; what stands between them is left
        // open.
        QVERIFY(waitUntil([&] { return !bars().filter(QRegularExpression(QStringLiteral("^Failed to connect: .*400"))).isEmpty(); }));
        QCOMPARE(statusReads(), reads);
        QVERIFY(shows(QStringLiteral("traktConnectRow")));

        // The code, with blanks around it.
        const QString code = m_backend.issueTraktCode(QStringLiteral("ana"));
        QVERIFY(m_app->click(QStringLiteral("traktEnable")));
        QVERIFY(dialogOpen());
        // Opened again, the field is empty.
        QCOMPARE(m_app->textOf(QStringLiteral("traktCode")), QString());
        QVERIFY(m_app->replaceText(QStringLiteral("traktCode"), QStringLiteral("  ") + code + QStringLiteral(" ")));
        QVERIFY(m_app->click(QStringLiteral("traktConnectConfirm")));
        QVERIFY(dialogClosed());
        QVERIFY(waitUntil([&] { return bars().contains(QStringLiteral("Trakt connected!")); }));
        QCOMPARE(barDuration(QStringLiteral("Trakt connected!")), 4000);
        // The field held two blanks before the code and one after it; the body carries the code
        // alone.
        QCOMPARE(lastBody(traktPath(QStringLiteral("connect"))).value(QLatin1String("code")).toString(), code);
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktConnectedRow")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("traktConnectedRowSubtitle")), QStringLiteral("Connected · ana"));
        QVERIFY(!shows(QStringLiteral("traktConnectRow")));
        // A new link starts with the automatic synchronisation on, as it did through the service.
        QVERIFY(m_app->find(QStringLiteral("traktAutoSync"))->property("checked").toBool());
        showSection();
        screenshots(QStringLiteral("trakt-connected"));
    }

    void theLinkedRowSynchronisesAndSwitches()
    {
        QVERIFY(openSettings());
        // The link comes from the slot before; nothing here makes one.
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktConnectedRow")); }));
        showSection();

        // The sync count, then a failed synchronisation.
        for (const QString& id : {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")})
            m_backend.call("POST", QStringLiteral("/profiles/%1/history/%2").arg(m_main, id), m_access,
                           QJsonObject{{"progress_seconds", 10}, {"duration_seconds", 100}});
        // theServiceTalksToTheBackend posted m1 as well, yet 3 is expected: one for each different
        // title.
        QVERIFY(m_app->click(QStringLiteral("traktSync")));
        QVERIFY(waitUntil([&] { return bars().contains(QStringLiteral("Synced 3 items to Trakt")); }));
        m_backend.addFault(QJsonObject{{"method", "POST"}, {"path", traktPath(QStringLiteral("sync"))}, {"status", 502},
                                       {"body", QJsonObject{{"error", "Trakt is down"}}}, {"times", 1}});
        QVERIFY(m_app->click(QStringLiteral("traktSync")));
        QVERIFY(waitUntil([&] { return !bars().filter(QRegularExpression(QStringLiteral("^Sync failed: .*502"))).isEmpty(); }));

        // The switch moves once the backend answered and the status was read again.
        QQuickItem* autoSync = m_app->find(QStringLiteral("traktAutoSync"));
        QVERIFY(autoSync->property("checked").toBool());
        // Holds the answer back for 300 ms, which leaves time to see that the switch does not move
        // ahead of it.
        m_backend.addFault(QJsonObject{{"method", "PUT"}, {"path", traktPath(QStringLiteral("auto-sync"))}, {"delay_ms", 300}, {"times", 1}});
        // Where the switch stood when the backend's answer reached the client.
        auto checkedAtAnswer = std::make_shared<std::optional<bool>>();
        // The watch is handed to the client and may be called after this slot ends. So it shares
        // ownership of the result and holds the item through a QPointer, which turns null if the
        // item is destroyed.
        m_app->container().read(dioProvider)->addInterceptor(std::make_shared<velto::test::AnswerWatch>([watched = QPointer<QQuickItem>(autoSync), checkedAtAnswer](const HttpRequest& r) {
            // Records the first matching answer only; the refused change further down uses the
            // same path and must not overwrite it.
            if (r.method == "PUT" && r.path.endsWith(QLatin1String("/trakt/auto-sync")) && !*checkedAtAnswer && watched)
                *checkedAtAnswer = watched->property("checked").toBool();
        }));
        QVERIFY(m_app->click(QStringLiteral("traktAutoSync")));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(autoSync->property("checked").toBool());
        QVERIFY(waitUntil([&] { return checkedAtAnswer->has_value(); }, 10000));
        // The first star follows the shared pointer, the second takes the optional's value, which
        // the wait above made sure is there. True means the switch was still on when the answer
        // came.
        QVERIFY(**checkedAtAnswer);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("traktAutoSync"))->property("checked").toBool(); }));
        QCOMPARE(lastBody(traktPath(QStringLiteral("auto-sync"))), (QJsonObject{{"auto_sync", false}}));
        // A change the backend refuses leaves the switch where it was.
        m_backend.addFault(QJsonObject{{"method", "PUT"}, {"path", traktPath(QStringLiteral("auto-sync"))}, {"status", 500}, {"times", 1}});
        const int reads = statusReads();
        QVERIFY(m_app->click(QStringLiteral("traktAutoSync")));
        // The earlier change is in the list too, but was not answered with 500, so this passes
        // only once the second request has been answered.
        QVERIFY(waitUntil([&] { return m_backend.requests(traktPath(QStringLiteral("auto-sync"))).back().status == 500; }));
        // The answer has reached the client (a marker sent after it is answered) and what it queued has run.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(statusReads(), reads);
        // The click asked for on and was refused, so the switch is still off.
        QVERIFY(!m_app->find(QStringLiteral("traktAutoSync"))->property("checked").toBool());
    }

    void unlinksOnceConfirmed()
    {
        QVERIFY(openSettings());
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktConnectedRow")); }));
        showSection();
        QVERIFY(m_app->click(QStringLiteral("traktUnlink")));
        QVERIFY(m_app->waitForItem(QStringLiteral("traktUnlinkDialogMessage")));
        QCOMPARE(m_app->textOf(QStringLiteral("traktUnlinkDialogMessage")), QStringLiteral("Stop syncing your watch history with Trakt?"));
        // The cancelled round comes first, so the check that nothing was sent cannot be confused
        // by a real unlink.
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("traktUnlinkDialogCancel"))); }));
        QVERIFY(m_app->click(QStringLiteral("traktUnlinkDialogCancel")));
        QVERIFY(waitUntil([&] { return !shows(QStringLiteral("traktUnlinkDialogMessage")); }));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(m_backend.requests(traktPath(QStringLiteral("disconnect"))).empty());

        QVERIFY(m_app->click(QStringLiteral("traktUnlink")));
        QVERIFY(m_app->waitForItem(QStringLiteral("traktUnlinkDialogConfirm")));
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("traktUnlinkDialogConfirm"))); }));
        QVERIFY(m_app->click(QStringLiteral("traktUnlinkDialogConfirm")));
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktConnectRow")); }));
        // Exactly one, over both openings of the dialog.
        QCOMPARE(m_backend.requests(traktPath(QStringLiteral("disconnect"))).size(), size_t(1));
    }

    // A synchronisation that ends after the page closed tells nothing.
    void noMessageOnceThePageClosed()
    {
        QVERIFY(openSettings());
        // unlinksOnceConfirmed leaves the profile unlinked, so the link is made here through the
        // service, without the dialog. If a link is already there it is used as it is.
        if (!shows(QStringLiteral("traktConnectedRow"))) {
            const QString code = m_backend.issueTraktCode(QStringLiteral("ana"));
            await(service().connect(code));
        }
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktConnectedRow")); }));
        showSection();
        // The number of bars is compared and not a text, so a message of whatever wording would be
        // noticed.
        const qsizetype before = m_bars->size();
        m_backend.addFault(QJsonObject{{"method", "POST"}, {"path", traktPath(QStringLiteral("sync"))}, {"delay_ms", 500}, {"times", 1}});
        QVERIFY(m_app->click(QStringLiteral("traktSync")));
        // The page may close only once the request has reached the backend; the 500 ms delay then
        // keeps it unanswered while the page goes.
        QVERIFY(waitUntil([&] { return !m_backend.requests(traktPath(QStringLiteral("sync"))).empty(); }));
        router().pop();
        QVERIFY(waitUntil([&] { return m_backend.requests(traktPath(QStringLiteral("sync"))).back().status == 200; }));
        // The reply has to reach the client and its queued work has to run before the absence of a
        // bar means anything.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_bars->size(), before);
        // Clean up for the stories after this one.
        await(service().disconnect());
    }

    // The texts that exist in English only show in French too; the others have theirs.
    void frenchTexts()
    {
        // Built directly, so the running application keeps its English texts for the slot that
        // follows.
        const AppLocalizations fr(Language::French);
        QCOMPARE(fr.traktConnectSubtitle(), QStringLiteral("Connect to sync watch history"));
        QCOMPARE(fr.traktSynced(QStringLiteral("3")), QStringLiteral("Synced 3 items to Trakt"));
        QCOMPARE(fr.traktConnectFailed(QStringLiteral("x")), QStringLiteral("Failed to connect: x"));
        QCOMPARE(fr.traktEnable(), QStringLiteral("Activer"));
        QCOMPARE(fr.traktConnected(), QStringLiteral("Connecté"));
        QCOMPARE(fr.traktSyncFailed(QStringLiteral("x")), QStringLiteral("Échec de la synchronisation : x"));
        QCOMPARE(fr.traktDisable(), QStringLiteral("Désactiver"));
    }

    // Linked without a username: nothing after the dot. Another profile shows its own link.
    void eachProfileShowsItsOwnLink()
    {
        m_backend.setTrakt(true, kClientId);
        const QString code = m_backend.issueTraktCode(QStringLiteral("other-user"));
        // Links the second profile past the application, while the main one was unlinked at the
        // end of noMessageOnceThePageClosed. The two rows can therefore be told apart.
        m_backend.call("POST", traktPath(QStringLiteral("connect"), m_other), m_access, QJsonObject{{"code", code}, {"redirect_uri", kOutOfBand}});
        QVERIFY(openSettings());
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktConnectRow")); }));
        // Choosing the profile is enough for the section to show its link; no reread() is called.
        m_app->container().notifier(selectedProfileIdProvider).select(m_other);
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktConnectedRow")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("traktConnectedRowSubtitle")), QStringLiteral("Connected · other-user"));

        // One reply without username and auto_sync. The subtitle then ends after the dot, and the
        // switch is off because a missing flag reads as false.
        m_backend.addFault(QJsonObject{{"method", "GET"}, {"path", traktPath(QStringLiteral("status"), m_other)}, {"status", 200},
                                       {"body", QJsonObject{{"configured", true}, {"connected", true}}}, {"times", 1}});
        reread();
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("traktConnectedRowSubtitle")) == QStringLiteral("Connected · "); }));
        QVERIFY(!m_app->find(QStringLiteral("traktAutoSync"))->property("checked").toBool());
        // Back to the profile the helpers assume. The connect row shows that linking the other
        // profile left this one alone.
        m_app->container().notifier(selectedProfileIdProvider).select(m_main);
        QVERIFY(waitUntil([&] { return shows(QStringLiteral("traktConnectRow")); }));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output has to be included after it, as
// the line below does.
VELTO_TEST_MAIN(TestTraktSection)
#include "tst_trakt_section.moc"
