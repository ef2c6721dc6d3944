// The settings page's source section in the real application against the stand-in backend and
// the stand-in Xtream provider, in one window: adding an Xtream account and an M3U playlist with
// every message of the sheet and the address it builds, the first synchronisation in the
// background and the message when it fails; linking a source of another profile; editing (the
// period 0 once the switch is off); disabling and enabling, which the catalogue follows; removal
// with the account or the profile wording; a synchronisation from the menu with its steps, the
// notice and the summary, which goes on when the row scrolls away and when the page closes; the
// information sheet with the provider account's rows. Screenshots at 420, 1000 and 1920 wide.
#include "app/AppRouter.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/profiles/ProfileProviders.h"
#include "features/sync/ClientSyncService.h"
#include "features/sync/SourceSyncRegistry.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/SnackBarSpy.h"
#include "support/StandinBackend.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace velto;
using velto::test::AppHarness;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::StandinProvider;
using velto::test::waitUntil;

namespace {

const QString kUser = QStringLiteral("viewer");
// Both the ampersand and the space change under percent-encoding. Pasted raw into a query, the
// ampersand would end the password after "p", so a form that forgets to encode gives an address
// unlike the one the tests compare.
const QString kPassword = QStringLiteral("p&ss word");
// The password as the playlist address carries it.
const QString kEncodedPassword = QStringLiteral("p%26ss%20word");

// The counts come back as literal texts further down: "6 movies, 2 series, 3 live" in the row and
// "3 - 6 - 2" in the information sheet. Change them together.
StandinProvider::Options providerOptions()
{
    StandinProvider::Options options;
    options.movies = 6;
    options.series = 2;
    options.live = 3;
    options.username = kUser;
    options.password = kPassword;
    return options;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and here they tell one story on one
// application: adding a source sets m_xtream and m_playlist, which the later slots use, editing
// renames "Provider" to "Provider TV", which the information sheet expects, and the removals come
// last. A slot picked out by name on the command line finds those ids empty.
class TestSettingsScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinProvider m_provider{providerOptions()};
    std::unique_ptr<AppHarness> m_app;
    std::unique_ptr<velto::test::SnackBarSpy> m_bars;
    QString m_access;
    QString m_main;
    QString m_other;
    // The sources of the story, by what they are.
    QString m_xtream;
    QString m_playlist;
    QString m_shared;
    // When the provider account runs out.
    QDateTime m_expiry;

    Router& router() { return *m_app->container().read(routerProvider); }
    SourceSyncRegistry& registry() { return m_app->container().notifier(sourceSyncRegistryProvider); }
    bool openSettings()
    {
        // Pushes only when another page is in front, so a test that starts where the previous one
        // ended does not stack a second settings page.
        if (m_app->routerPath() != QStringLiteral("/settings"))
            router().push(QStringLiteral("/settings"));
        // The checks run from left to right and stop at the first failure: the route, then the
        // section on it, then the page at rest. A click sent during the page transition could miss
        // its target.
        return m_app->waitForPath(QStringLiteral("/settings")) && m_app->waitForItem(QStringLiteral("sourcesSection")) &&
               m_app->waitForPageSettled(QStringLiteral("sourcesSection"));
    }
    bool sheetInPlace(const QString& name)
    {
        // The item is looked up again at each poll because it does not exist until the sheet is
        // built. The content's own inPlace property decides, so finding the item is not enough to
        // go on.
        return waitUntil([&] {
            auto* content = m_app->find(name + QStringLiteral("Content"));
            return content && content->property("inPlace").toBool();
        });
    }
    bool sheetGone(const QString& name)
    {
        return waitUntil([&] { return !m_app->find(name + QStringLiteral("Content")); });
    }
    // Null when the list has no row for the id. The removal tests wait for exactly that, while
    // code that goes on to use the pointer first makes sure that the row is there.
    QQuickItem* tile(const QString& id) { return m_app->find(QStringLiteral("sourceTile_") + id); }
    QString tileText(const QString& id, const char* part)
    {
        // A missing row or a missing part gives an empty string instead of a crash, so this can be
        // polled while the list is being rebuilt. An empty result does not tell which of the two
        // was missing.
        QQuickItem* t = tile(id);
        QQuickItem* item = t ? childNamed(t, QString::fromLatin1(part)) : nullptr;
        return item ? item->property("text").toString() : QString();
    }
    bool tileShows(const QString& id, const char* part) { return tile(id) && childNamed(tile(id), QString::fromLatin1(part)); }
    // QVERIFY contains a plain return, so it fits void functions only, and on failure it leaves
    // this helper, not the test that called it. The helpers that return bool leave the check to
    // their caller, which then stops at once.
    void clickItem(QQuickItem* item) { QVERIFY(m_app->clickItem(item)); }
    // Opens the row's menu and chooses an item of it.
    bool choose(const QString& id, const QString& item)
    {
        // A row that is synchronising has no menu button, so its menu can be used only between
        // synchronisations.
        QQuickItem* button = tile(id) ? childNamed(tile(id), QStringLiteral("sourceMenuButton")) : nullptr;
        if (!m_app->clickItem(button) || !m_app->waitForItem(item))
            return false;
        // The menu fades in; a click lands once it is there.
        return waitUntil([&] { return velto::test::shownWhole(m_app->find(item)); }) && m_app->click(item);
    }
    // From the middle of the row: its end holds the menu button.
    void swipeLeft(QQuickItem* row)
    {
        QVERIFY(row);
        m_app->swipeLeft(row, row->width() * 0.75);
    }
    // The spy's record, which can be searched for a text that is not the one on display. showsBar
    // below asks the host for what is on the screen instead.
    QStringList bars() const { return m_bars->texts(); }
    int barDuration(const QString& text) const { return m_bars->duration(text); }
    // Waits until the snack bar host shows that text, dismissing the bars queued before it.
    bool showsBar(const QString& text)
    {
        // With another bar in front of the wanted one, the first poll sees the other text, hides
        // that bar and answers false; a later poll finds the wanted text and ends the wait. An
        // empty text means that no bar is up yet, and nothing is dismissed then.
        return waitUntil([&] {
            const QString shown = m_app->find(QStringLiteral("snackBarText")) ? m_app->textOf(QStringLiteral("snackBarText")) : QString();
            if (shown == text)
                return true;
            if (!shown.isEmpty())
                ScaffoldMessenger::key().hideCurrentSnackBar();
            return false;
        }, 10000);
    }
    QJsonObject lastBody(const QByteArray& method, const QString& path)
    {
        // Each match overwrites the one before, so the last recorded request of that method wins.
        // With no match the object stays empty, which the tests also use as proof that nothing was
        // sent. Wait for the effect of a request before asking for its body.
        QJsonObject body;
        for (const auto& r : m_backend.requests(path))
            if (r.method == QLatin1String(method))
                body = QJsonDocument::fromJson(r.body).object();
        return body;
    }
    // The rest is appended as it stands and brings its own slash: "/" and an id give
    // /profiles/<main>/sources/<id>. Both values go in with one arg call, so a percent sign in the
    // rest is not taken for a place marker.
    QString mainSources(const QString& rest = {}) const { return QStringLiteral("/profiles/%1/sources%2").arg(m_main, rest); }
    QJsonObject stored(const QString& id)
    {
        // Asks the backend directly instead of reading the application's state, so the answer
        // shows what was really saved for the main profile. An empty object means that this
        // profile does not have the source.
        for (const QJsonValue& s : m_backend.call("GET", mainSources(), m_access).toObject().value(QLatin1String("sources")).toArray())
            if (s.toObject().value(QLatin1String("id")).toString() == id)
                return s.toObject();
        return {};
    }
    // The id of the profile's source of that name, once it is there.
    QString sourceNamed(const QString& name)
    {
        // The result of the wait is dropped: after a timeout the id is simply empty, and the
        // caller's next check on the tile fails. If two sources had the same name the last one
        // listed would win, so the tests give each its own.
        QString id;
        waitUntil([&] {
            for (const QJsonValue& s : m_backend.call("GET", mainSources(), m_access).toObject().value(QLatin1String("sources")).toArray())
                if (s.toObject().value(QLatin1String("name")).toString() == name)
                    id = s.toObject().value(QLatin1String("id")).toString();
            return !id.isEmpty();
        });
        return id;
    }
    // How many titles of a source the catalogue holds as the application last read it.
    int catalogueTitlesOf(const QString& id)
    {
        // -1 stands for "not known now" and 0 for "read, and nothing of this source in it".
        // Without the difference, a catalogue that is just reloading would pass for one that has
        // dropped the titles of a disabled source.
        const AsyncValue<CategoryList> catalogue = m_app->container().read(catalogueProvider);
        if (!catalogue.hasValue() || catalogue.isLoading())
            return -1;
        int n = 0;
        // The comparison adds 1 or 0 for each channel. A title listed in two categories counts
        // twice, so the result is good for comparing with 0 but not for an exact number of titles.
        for (const CategoryWithChannels& category : catalogue.value())
            for (const Channel& channel : category.channels())
                n += channel.sourceId() == id;
        return n;
    }
    void screenshots(const QString& name)
    {
        // After each resize the window must report the new width and the animations must end, or
        // the picture would show a layout on its way.
        for (const int width : {420, 1000, 1920}) {
            m_app->resize(width, width == 1920 ? 1080 : 800);
            QVERIFY(waitUntil([&] { return m_app->window()->width() == width; }));
            QVERIFY(velto::test::waitForAnimations(m_app->window()));
            m_app->screenshot(QStringLiteral("%1-%2").arg(name).arg(width));
        }
        // Back to the size the other tests work at; the tap at (10, 790) in the removal test, for
        // one, needs the height of 800.
        m_app->resize(1000, 800);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_provider.start());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // 90 days of 86400 seconds from now. The moment is kept because the information sheet must
        // later show this very date.
        m_expiry = QDateTime::fromSecsSinceEpoch(now + 90 * 86400);
        m_provider.setAccount(kUser, kPassword,
                              QJsonObject{{"status", "Active"}, {"exp_date", QString::number(m_expiry.toSecsSinceEpoch())}, {"max_connections", "2"},
                                          {"is_trial", "1"}, {"created_at", QString::number(now - 400 * 86400)}});
        // Set before the application is built below, so that its synchronisations find the changed
        // defaults.
        ClientSyncService::defaultOptions().pipelineThreads = 2;
        const auto tokens = m_backend.registerUser(QStringLiteral("settings@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_main = m_backend.createProfile(m_access, QStringLiteral("Main"));
        m_other = m_backend.createProfile(m_access, QStringLiteral("Other"));
        // A source of the other profile, synchronised already (the automatic synchronisation
        // leaves it): the account has a source, and the link has one to offer.
        m_shared = m_backend
                       .call("POST", QStringLiteral("/profiles/%1/sources").arg(m_other), m_access,
                             QJsonObject{{"name", "Family playlist"}, {"url", m_provider.url(QStringLiteral("/get.php?username=%1&password=%2&type=m3u_plus")
                                                                                             .arg(kUser, kEncodedPassword))}})
                       .toObject()
                       .value(QLatin1String("source"))
                       .toObject()
                       .value(QLatin1String("id"))
                       .toString();
        // Each toObject and value in the chain above turns a missing part into an empty one, so a
        // refused request ends up here as an empty id instead of failing later in the linking
        // test.
        QVERIFY(!m_shared.isEmpty());
        m_backend.setSourceState(m_shared, QJsonObject{{"last_synced_at", "2025-03-05T09:07:00Z"}});

        ApplicationOptions options;
        // The tests compare whole English sentences, so the language is fixed here and does not
        // depend on the machine.
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.startLocation = QStringLiteral("/profiles?manual=1");
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        // The source section shows the sources of the selected profile. Choosing the main one here
        // makes the first test begin with an empty list, although the account already has a source
        // on the other profile.
        m_app->container().notifier(selectedProfileIdProvider).select(m_main);
        m_app->resize(1000, 800);
        m_bars = std::make_unique<velto::test::SnackBarSpy>();
    }
    // Runs before each test and takes back the delays and errors that the previous one set on the
    // backend; otherwise the delay of 800 from the menu test would slow down whatever came after
    // it.
    void init() { m_backend.control("DELETE", QStringLiteral("/__control/sync")); }
    void cleanupTestCase() { m_app.reset(); }

    void addsAnXtreamAccountAndAPlaylist()
    {
        QVERIFY(openSettings());
        QVERIFY(m_app->waitForItem(QStringLiteral("sourcesEmptyText")));
        QCOMPARE(m_app->textOf(QStringLiteral("sourcesEmptyText")), QStringLiteral("No sources configured"));
        QVERIFY(m_app->find(QStringLiteral("sourcesAdd")));
        m_app->screenshot(QStringLiteral("settings-empty-1000"));

        QVERIFY(m_app->click(QStringLiteral("sourcesAdd")));
        QVERIFY(sheetInPlace(QStringLiteral("addSourceSheet")));
        QCOMPARE(m_app->textOf(QStringLiteral("addSourceTitle")), QStringLiteral("Add Source"));
        QCOMPARE(m_app->textOf(QStringLiteral("sourceFormName")), QStringLiteral("My IPTV"));
        // Submits the form as it is and waits for the message. The calls below follow the order of
        // the form's checks: first the name, then the fields of the chosen kind, then the period.
        const auto submitFor = [&](const QString& message) {
            QVERIFY(m_app->clickShown(QStringLiteral("addSourceSubmit")));
            QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("addSourceErrorText")) == message; }));
        };
        // Three spaces count as no name, so the form cannot be satisfied by a field that merely is
        // not empty.
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormName"), QStringLiteral("   ")));
        submitFor(QStringLiteral("Name is required"));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormName"), QStringLiteral("Provider")));
        submitFor(QStringLiteral("All fields are required"));
        // Another form clears the message.
        QVERIFY(m_app->click(QStringLiteral("addSourceModeM3u")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("addSourceErrorText")); }));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormM3u"), QStringLiteral("   ")));
        submitFor(QStringLiteral("URL is required"));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormM3u"), QStringLiteral("http://m3u.example/list.m3u")));
        // The switch fills in 7; 0 and 366 are out of range.
        QVERIFY(m_app->clickShown(QStringLiteral("sourceFormAutoSync")));
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("sourceFormInterval")) == QStringLiteral("7"); }));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormInterval"), QStringLiteral("0")));
        submitFor(QStringLiteral("Auto-sync frequency must be between 1 and 365 days"));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormInterval"), QStringLiteral("366")));
        submitFor(QStringLiteral("Auto-sync frequency must be between 1 and 365 days"));
        // The list of refused forms ends here: the empty object shows that none of them reached
        // the backend, the valid address with a period of 0 or 366 included.
        QVERIFY(lastBody("POST", mainSources()).isEmpty());

        // Back to Xtream: the name stays; a cleared period means 7.
        QVERIFY(m_app->click(QStringLiteral("addSourceModeXtream")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("addSourceErrorText")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("sourceFormName")), QStringLiteral("Provider"));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormInterval"), QString()));
        // The host is entered as the provider's root address. The request must return it unchanged
        // as xtream_host, while the playlist address is built from it with /get.php.
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormHost"), m_provider.url(QStringLiteral("/"))));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormUsername"), kUser));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormPassword"), kPassword));
        // The sheet stays open while the window changes its width, so it has to be in place again
        // before each picture. The loop ends at 1000, the width the rest of the test continues
        // with.
        for (const int width : {420, 1000}) {
            m_app->resize(width, 800);
            QVERIFY(sheetInPlace(QStringLiteral("addSourceSheet")));
            m_app->screenshot(QStringLiteral("add-source-%1").arg(width));
        }
        // Slow events: the first synchronisation is seen running in its row.
        m_backend.control("POST", QStringLiteral("/__control/sync"), QJsonObject{{"event_delay_ms", 250}});
        QVERIFY(m_app->clickShown(QStringLiteral("addSourceSubmit")));
        QVERIFY(sheetGone(QStringLiteral("addSourceSheet")));
        QVERIFY(waitUntil([&] { return bars().contains(QStringLiteral("Source added! Syncing...")); }));
        // The address carries the credentials encoded; the backend gets them beside it.
        const QJsonObject body = lastBody("POST", mainSources());
        // With the values from the top of the file the query is
        // username=viewer&password=p%26ss%20word&type=m3u_plus. The single arg call fills both
        // markers in one pass, so the %26 and %20 of the password are not taken for markers
        // themselves.
        QCOMPARE(body.value(QLatin1String("url")).toString(),
                 m_provider.url(QStringLiteral("/get.php?username=%1&password=%2&type=m3u_plus").arg(kUser, kEncodedPassword)));
        QCOMPARE(body.value(QLatin1String("auto_sync_every_days")).toInt(), 7);
        QCOMPARE(body.value(QLatin1String("xtream_host")).toString(), m_provider.url(QStringLiteral("/")));
        // The separate field carries the password as typed, "p&ss word"; encoding belongs to the
        // address alone.
        QCOMPARE(body.value(QLatin1String("xtream_password")).toString(), kPassword);
        m_xtream = body.isEmpty() ? QString() : sourceNamed(QStringLiteral("Provider"));
        QVERIFY(m_app->waitForItem(QStringLiteral("sourceTile_") + m_xtream));
        // Both parts are asked for in the same poll, while the delayed events keep the
        // synchronisation running. Without the delay it could be over before the row is looked at.
        QVERIFY(waitUntil([&] { return tileShows(m_xtream, "sourceSyncBusy") && tileShows(m_xtream, "sourceSyncSpinner"); }));
        QVERIFY(!tileShows(m_xtream, "sourceMenuButton"));
        QVERIFY(tileShows(m_xtream, "sourceXtreamBadge"));
        m_app->screenshot(QStringLiteral("first-sync-1000"));
        QVERIFY(waitUntil([&] { return tileText(m_xtream, "sourceStatusLine").startsWith(QStringLiteral("Last synced: ")); }, 20000));
        QVERIFY(waitUntil([&] { return tileText(m_xtream, "sourceCountsLine") == QStringLiteral("6 movies, 2 series, 3 live"); }));
        QCOMPARE(tileText(m_xtream, "sourcePeriodLine"), QStringLiteral("Auto-sync every 7 day(s)"));
        QVERIFY(tileShows(m_xtream, "sourceMenuButton"));
        // A size of 0, negated, passes. The record goes back to the start of the application, so
        // this covers the whole first synchronisation.
        QVERIFY(!bars().filter(QStringLiteral("Sync failed")).size());

        // A playlist whose first synchronisation fails: the message says so once the sheet is gone.
        m_backend.control("POST", QStringLiteral("/__control/sync"), QJsonObject{{"error_event", true}, {"error_message", "Import refused"}, {"times", 1}});
        QVERIFY(m_app->click(QStringLiteral("sourcesAdd")));
        QVERIFY(sheetInPlace(QStringLiteral("addSourceSheet")));
        QVERIFY(m_app->click(QStringLiteral("addSourceModeM3u")));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormName"), QStringLiteral("Playlist")));
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormM3u"),
                                   m_provider.url(QStringLiteral("/get.php?username=%1&password=%2&type=m3u_plus").arg(kUser, kEncodedPassword))));
        QVERIFY(m_app->clickShown(QStringLiteral("addSourceSubmit")));
        QVERIFY(sheetGone(QStringLiteral("addSourceSheet")));
        // The expression is anchored at the start of the bar and leaves room between the prefix
        // and the backend's message, so the wording around "Import refused" may vary.
        QVERIFY(waitUntil([&] { return !bars().filter(QRegularExpression(QStringLiteral("^Sync failed: .*Import refused"))).isEmpty(); }, 20000));
        // Switched off, the period is not sent.
        QVERIFY(!lastBody("POST", mainSources()).contains(QLatin1String("auto_sync_every_days")));
        m_playlist = sourceNamed(QStringLiteral("Playlist"));
        QVERIFY(m_app->waitForItem(QStringLiteral("sourceTile_") + m_playlist));
        // The list stays in the order the backend gives (once the new tile is laid out).
        QVERIFY(QQuickTest::qWaitForPolish(m_app->window()));
        QVERIFY(tile(m_xtream)->y() < tile(m_playlist)->y());
    }

    void linksASourceOfAnotherProfile()
    {
        QVERIFY(openSettings());
        QVERIFY(m_app->click(QStringLiteral("sourcesAdd")));
        QVERIFY(sheetInPlace(QStringLiteral("addSourceSheet")));
        QVERIFY(m_app->click(QStringLiteral("addSourceModeExisting")));
        QVERIFY(m_app->waitForItem(QStringLiteral("existingSource_") + m_shared));
        // In this mode picking a row is the action itself, so there is nothing to submit.
        QVERIFY(!m_app->find(QStringLiteral("addSourceSubmit")));
        m_app->screenshot(QStringLiteral("add-existing-1000"));
        // Forgets the requests so far, so the loop below sees only what linking caused. The
        // request count at the end of the menu synchronisation test also starts from here.
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("existingSource_") + m_shared));
        QVERIFY(sheetGone(QStringLiteral("addSourceSheet")));
        QVERIFY(waitUntil([&] { return bars().contains(QStringLiteral("Source linked successfully")); }));
        QVERIFY(m_app->waitForItem(QStringLiteral("sourceTile_") + m_shared));
        // "Last synced: " is 13 characters long. The date after it is left out, so the check does
        // not depend on how the date is written.
        QCOMPARE(tileText(m_shared, "sourceStatusLine").left(13), QStringLiteral("Last synced: "));
        // Linking synchronises nothing: a marker sent after it is answered after any request it began.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        // The id and "/sync/" must both be in the path: reading the list or linking the source is
        // allowed, starting its synchronisation is not.
        for (const auto& r : m_backend.requests())
            QVERIFY2(!(r.path.contains(m_shared) && r.path.contains(QLatin1String("/sync/"))), qPrintable(r.path));

        // Every source of the account is on the profile now.
        QVERIFY(m_app->click(QStringLiteral("sourcesAdd")));
        QVERIFY(sheetInPlace(QStringLiteral("addSourceSheet")));
        QVERIFY(m_app->click(QStringLiteral("addSourceModeExisting")));
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("existingSourcesMessage")) == QStringLiteral("All your sources are already linked to this profile"); }));
        m_app->key(Qt::Key_Escape);
        QVERIFY(sheetGone(QStringLiteral("addSourceSheet")));
    }

    void editsASource()
    {
        QVERIFY(openSettings());
        QVERIFY(choose(m_xtream, QStringLiteral("sourceMenuEdit")));
        QVERIFY(sheetInPlace(QStringLiteral("editSourceSheet")));
        QCOMPARE(m_app->textOf(QStringLiteral("editSourceTitle")), QStringLiteral("Edit source"));
        // Filled from the source and its stored credentials.
        QCOMPARE(m_app->textOf(QStringLiteral("sourceFormName")), QStringLiteral("Provider"));
        QCOMPARE(m_app->textOf(QStringLiteral("sourceFormHost")), m_provider.url(QStringLiteral("/")));
        QCOMPARE(m_app->textOf(QStringLiteral("sourceFormUsername")), kUser);
        QCOMPARE(m_app->textOf(QStringLiteral("sourceFormPassword")), kPassword);
        QCOMPARE(m_app->textOf(QStringLiteral("sourceFormInterval")), QStringLiteral("7"));
        m_app->screenshot(QStringLiteral("edit-source-1000"));
        // Switched off, the period goes out as 0.
        QVERIFY(m_app->clickShown(QStringLiteral("sourceFormAutoSync")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("sourceFormInterval")); }));
        // The new name stays for the rest of the run; the information sheet test expects it as its
        // title.
        QVERIFY(m_app->replaceText(QStringLiteral("sourceFormName"), QStringLiteral("Provider TV")));
        QVERIFY(m_app->clickShown(QStringLiteral("editSourceSubmit")));
        QVERIFY(sheetGone(QStringLiteral("editSourceSheet")));
        const QJsonObject body = lastBody("PUT", mainSources(QLatin1Char('/') + m_xtream));
        // The default of -1 tells a missing field from a real 0. With the usual default of 0, a
        // body without the period would pass as well.
        QCOMPARE(body.value(QLatin1String("auto_sync_every_days")).toInt(-1), 0);
        // An edit also sends whether the source is active, and for an active one it must stay
        // true, or saving a new name would switch the source off.
        QCOMPARE(body.value(QLatin1String("is_active")).toBool(), true);
        QCOMPARE(body.value(QLatin1String("xtream_password")).toString(), kPassword);
        QVERIFY(waitUntil([&] { return tileText(m_xtream, "sourceName") == QStringLiteral("Provider TV"); }));
        QCOMPARE(tileText(m_xtream, "sourcePeriodLine"), QStringLiteral("Auto-sync disabled"));

        // Closed without saving, the list is still read again.
        const int reads = int(m_backend.requests(mainSources()).size());
        QVERIFY(choose(m_playlist, QStringLiteral("sourceMenuEdit")));
        QVERIFY(sheetInPlace(QStringLiteral("editSourceSheet")));
        QCOMPARE(m_app->textOf(QStringLiteral("sourceFormM3u")).left(7), QStringLiteral("http://"));
        m_app->key(Qt::Key_Escape);
        QVERIFY(sheetGone(QStringLiteral("editSourceSheet")));
        QVERIFY(waitUntil([&] { return int(m_backend.requests(mainSources()).size()) > reads; }));
    }

    void disablingAndEnablingFollowsTheCatalogue()
    {
        QVERIFY(openSettings());
        // The listener is held in a local variable to the end of the test, while catalogueTitlesOf
        // reads the same provider at each poll.
        auto catalogue = m_app->container().listen(catalogueProvider, [] {});
        // The titles must be there first; otherwise finding none after disabling would prove
        // nothing.
        QVERIFY(waitUntil([&] { return catalogueTitlesOf(m_xtream) > 0; }, 10000));
        QVERIFY(choose(m_xtream, QStringLiteral("sourceMenuToggle")));
        // The switch is followed through three places in turn: the backend's record, the icon in
        // the row and the titles in the catalogue. Each is updated in its own time, so each has
        // its own wait.
        QVERIFY(waitUntil([&] { return !stored(m_xtream).value(QLatin1String("is_active")).toBool(); }));
        QVERIFY(waitUntil([&] { return childNamed(tile(m_xtream), QStringLiteral("sourceStateIcon"))->property("name").toString() == QStringLiteral("cancel"); }));
        // No period in the body, so the backend keeps its own.
        QVERIFY(!lastBody("PUT", mainSources(QLatin1Char('/') + m_xtream)).contains(QLatin1String("auto_sync_every_days")));
        QVERIFY(waitUntil([&] { return catalogueTitlesOf(m_xtream) == 0; }, 10000));
        // The menu now offers to enable it.
        clickItem(childNamed(tile(m_xtream), QStringLiteral("sourceMenuButton")));
        QVERIFY(m_app->waitForItem(QStringLiteral("sourceMenuToggle")));
        QCOMPARE(m_app->textOf(QStringLiteral("sourceMenuToggle")), QStringLiteral("Enable"));
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("sourceMenuToggle"))); }));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
        m_app->screenshot(QStringLiteral("menu-1000"));
        QVERIFY(m_app->click(QStringLiteral("sourceMenuToggle")));
        QVERIFY(waitUntil([&] { return stored(m_xtream).value(QLatin1String("is_active")).toBool(); }));
        QVERIFY(waitUntil([&] { return catalogueTitlesOf(m_xtream) > 0; }, 10000));
        QVERIFY(waitUntil([&] { return childNamed(tile(m_xtream), QStringLiteral("sourceStateIcon"))->property("name").toString() == QStringLiteral("check_circle"); }));
    }

    void synchronisesFromTheMenuAndGoesOnWithoutThePage()
    {
        QVERIFY(openSettings());
        // Bars from earlier tests would spoil two checks below: the wait for "Sync complete" could
        // end at once, and the notice is to be counted exactly once.
        m_bars->clear();
        // Slow events: the steps, the notice and leaving the page all happen while it runs.
        m_backend.control("POST", QStringLiteral("/__control/sync"), QJsonObject{{"event_delay_ms", 800}});
        QStringList steps;
        // Heard while this test runs only.
        QObject listening;
        // The local object is the context of the connection, so its destruction ends the
        // listening. It is declared after steps and therefore destroyed before it, so the lambda
        // cannot write to a list that is gone.
        connect(&registry(), &SourceSyncRegistry::stateChanged, &listening, [&] {
            const QString step = registry().status(m_xtream);
            // Takes a step only while the source is synchronising and only when it differs from
            // the last one: three signals during "Connecting..." leave one entry, and changes of
            // other sources add nothing.
            if (registry().isSyncing(m_xtream) && (steps.isEmpty() || steps.last() != step))
                steps << step;
        });
        QVERIFY(choose(m_xtream, QStringLiteral("sourceMenuSync")));
        QVERIFY(waitUntil([&] { return tileShows(m_xtream, "sourceSyncBusy"); }));
        QVERIFY(!tileShows(m_xtream, "sourceMenuButton"));
        const QString notice = QStringLiteral("Data sent to server. Sync continues in the background — you can leave the app.");
        QVERIFY(waitUntil([&] { return bars().contains(notice); }));
        QCOMPARE(barDuration(notice), 5000);
        QVERIFY(showsBar(notice));
        // The row shows the step that runs, in the primary colour beside a small spinner.
        QVERIFY(waitUntil([&] { return tileText(m_xtream, "sourceStatusLine") == registry().status(m_xtream) && tileShows(m_xtream, "sourceSyncSpinner"); }));
        // Only the first three steps are compared, as later ones may already have been added. The
        // notice has been seen by now, so the sending part is over and the server step has begun.
        QCOMPARE(steps.mid(0, 3), (QStringList{QStringLiteral("Connecting..."), QStringLiteral("Downloading from provider..."),
                                               QStringLiteral("Processing on server — you can leave the app")}));
        m_app->screenshot(QStringLiteral("sync-running-1000"));

        // Scrolled out of sight in a short window, the row is still synchronising when it is back.
        m_app->resize(1000, 260);
        auto* list = m_app->find(QStringLiteral("settingsList"));
        // The content must be higher than the view before the bottom is worked out; otherwise
        // there would be nothing to scroll.
        QVERIFY(waitUntil([&] { return list->property("contentHeight").toReal() > list->height(); }));
        // The furthest position is the content's height less the view's: a content of 700 in a
        // view of 200 would scroll to 500.
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
        // The list is laid out there (the rows out of sight let go) and a frame of it is drawn.
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(velto::test::waitForQueuedWork());
        list->setProperty("contentY", 0);
        QVERIFY(tileShows(m_xtream, "sourceSyncBusy"));
        m_app->resize(1000, 800);

        // The page closes: the synchronisation goes on in the registry.
        QVERIFY(m_app->click(QStringLiteral("appBarBack")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/profiles")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("sourcesSection")); }));
        // The section is gone from the window, so the registry of the application is the only
        // place left to ask. It must still hold the synchronisation as running, not as ended or
        // dropped.
        QVERIFY(registry().isSyncing(m_xtream));
        // Opened again, the row shows the running step and offers no second "Sync".
        QVERIFY(openSettings());
        QVERIFY(m_app->waitForItem(QStringLiteral("sourceTile_") + m_xtream));
        QVERIFY(tileShows(m_xtream, "sourceSyncBusy"));
        QVERIFY(!tileShows(m_xtream, "sourceMenuButton"));
        QVERIFY(!tileText(m_xtream, "sourceStatusLine").startsWith(QStringLiteral("Last synced")));
        QVERIFY(waitUntil([&] { return !bars().filter(QRegularExpression(QStringLiteral("^Sync complete: "))).isEmpty(); }, 30000));
        QVERIFY(waitUntil([&] { return tileText(m_xtream, "sourceStatusLine").startsWith(QStringLiteral("Last synced: ")); }));
        QVERIFY(tileShows(m_xtream, "sourceMenuButton"));
        // Closing and reopening the page in the middle must not show the notice a second time.
        QCOMPARE(bars().filter(notice).size(), 1);
        // Looked for only after the end, since it comes later than the three steps compared above.
        // On failure the message lists the steps that were heard.
        QVERIFY2(steps.contains(QStringLiteral("Cleaning up old channels...")), qPrintable(steps.join(" | ")));
        // Exactly one request since the linking test cleared the record: neither reopening the
        // page nor scrolling the row back started another synchronisation.
        QCOMPARE(m_backend.requests(mainSources(QStringLiteral("/%1/sync/xtream").arg(m_xtream))).size(), size_t(1));
    }

    void theInformationSheet()
    {
        QVERIFY(openSettings());
        QVERIFY(choose(m_xtream, QStringLiteral("sourceMenuInfo")));
        QVERIFY(sheetInPlace(QStringLiteral("sourceInfoSheet")));
        QCOMPARE(m_app->textOf(QStringLiteral("sourceInfoTitle")), QStringLiteral("Provider TV"));
        QVERIFY(m_app->waitForItem(QStringLiteral("sourceInfoRow_status")));
        // Null when the row or its value is missing. The checks below use the result directly, so
        // the wait for the status row above has to come first.
        const auto value = [&](const QString& row) {
            QQuickItem* item = m_app->find(QStringLiteral("sourceInfoRow_") + row);
            return item ? childNamed(item, QStringLiteral("sourceInfoValue")) : nullptr;
        };
        QCOMPARE(value(QStringLiteral("status"))->property("text").toString(), QStringLiteral("Active"));
        QCOMPARE(value(QStringLiteral("status"))->property("color").value<QColor>(), QColor(QStringLiteral("#4caf50")));
        const QDate expiry = m_expiry.date();
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // Built from a table of month names instead of the system's locale. Qt counts months from
        // 1, hence the index less one; 5 March 2025 would read "Mar 5, 2025", with no leading
        // zero. The date is in local time, as m_expiry is.
        QCOMPARE(value(QStringLiteral("expiry"))->property("text").toString(),
                 QStringLiteral("%1 %2, %3").arg(QLatin1String(months[expiry.month() - 1])).arg(expiry.day()).arg(expiry.year()));
        // This value and the trial flag below come from the account set in initTestCase:
        // max_connections "2" is shown as it is, is_trial "1" as "Yes".
        QCOMPARE(value(QStringLiteral("screens"))->property("text").toString(), QStringLiteral("2"));
        QCOMPARE(value(QStringLiteral("trial"))->property("text").toString(), QStringLiteral("Yes"));
        QCOMPARE(value(QStringLiteral("trial"))->property("color").value<QColor>(), QColor(QStringLiteral("#ff9800")));
        QVERIFY(value(QStringLiteral("created")));
        // The order is live, movies, series: 3, 6 and 2 of providerOptions. The numbers get their
        // own wait because they may arrive later than the account rows.
        QVERIFY(waitUntil([&] {
            QQuickItem* channels = m_app->find(QStringLiteral("sourceInfoChannels"));
            return channels && childNamed(channels, QStringLiteral("sourceInfoValue"))->property("text").toString() == QStringLiteral("3 - 6 - 2");
        }));
        QVERIFY(!m_app->find(QStringLiteral("sourceInfoXtreamOnly")));
        for (const int width : {420, 1000, 1920}) {
            m_app->resize(width, width == 1920 ? 1080 : 800);
            QVERIFY(waitUntil([&] { return m_app->window()->width() == width; }));
            QVERIFY(velto::test::waitForAnimations(m_app->window()));
            m_app->screenshot(QStringLiteral("source-info-%1").arg(width));
        }
        m_app->resize(1000, 800);
        m_app->key(Qt::Key_Escape);
        QVERIFY(sheetGone(QStringLiteral("sourceInfoSheet")));

        // A playlist has no provider account.
        QVERIFY(choose(m_shared, QStringLiteral("sourceMenuInfo")));
        QVERIFY(sheetInPlace(QStringLiteral("sourceInfoSheet")));
        // This source was created with a name and an address only. The address points to the same
        // provider, but without the Xtream fields the source counts as a playlist.
        QCOMPARE(m_app->textOf(QStringLiteral("sourceInfoXtreamOnly")), QStringLiteral("Account info is only available for Xtream sources"));
        QVERIFY(!m_app->find(QStringLiteral("sourceInfoRow_status")));
        m_app->key(Qt::Key_Escape);
        QVERIFY(sheetGone(QStringLiteral("sourceInfoSheet")));

        // The list with its three sources at every layout.
        QVERIFY(waitUntil([&] { return !registry().isSyncing(m_playlist) && !tileShows(m_playlist, "sourceSyncBusy"); }, 20000));
        // Every row shows its name, with or without the badge beside it.
        for (const QString& id : {m_xtream, m_playlist, m_shared}) {
            QQuickItem* name = childNamed(tile(id), QStringLiteral("sourceName"));
            // A name as wide as its text wants to be is not cut short. The test for more than 0
            // comes first because qFuzzyCompare compares relatively and a width of 0 on both sides
            // would tell nothing.
            QVERIFY(name && name->width() > 0 && qFuzzyCompare(name->width(), name->implicitWidth()));
        }
        screenshots(QStringLiteral("settings"));
    }

    void removesWithTheAccountOrTheProfileWording()
    {
        QVERIFY(openSettings());
        // Held by two profiles: removed from this profile only. A tap outside keeps it.
        swipeLeft(tile(m_shared));
        QVERIFY(m_app->waitForItem(QStringLiteral("sourceRemovalDialogMessage")));
        QCOMPARE(m_app->textOf(QStringLiteral("sourceRemovalDialogTitle")), QStringLiteral("Remove from profile"));
        QCOMPARE(m_app->textOf(QStringLiteral("sourceRemovalDialogMessage")),
                 QStringLiteral("Remove \"Family playlist\" from this profile? The source will remain available on other profiles."));
        m_app->screenshot(QStringLiteral("removal-profile-1000"));
        // A point near the lower left corner of the 1000 by 800 window, away from the dialog in
        // the middle. The window must have that size here.
        QTest::mouseClick(m_app->window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 790));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("sourceRemovalDialogMessage")); }));
        // Dismissing the dialog also has to slide the row back: position 0 of the swipe means
        // closed.
        QVERIFY(waitUntil([&] { return tile(m_shared)->property("swipe").value<QObject*>()->property("position").toReal() == 0; }));
        // The backend still lists the source for this profile, so the dismissed dialog has removed
        // nothing; an empty object would have no id.
        QVERIFY(stored(m_shared).contains(QLatin1String("id")));

        // This profile's own source: removed from the account. Cancel keeps it; confirming removes it.
        QVERIFY(choose(m_playlist, QStringLiteral("sourceMenuDelete")));
        QVERIFY(m_app->waitForItem(QStringLiteral("sourceRemovalDialogMessage")));
        QCOMPARE(m_app->textOf(QStringLiteral("sourceRemovalDialogTitle")), QStringLiteral("Remove from account"));
        QCOMPARE(m_app->textOf(QStringLiteral("sourceRemovalDialogMessage")),
                 QStringLiteral("Delete \"Playlist\" from your account? All synced channels will be permanently removed."));
        QVERIFY(m_app->click(QStringLiteral("sourceRemovalDialogCancel")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("sourceRemovalDialogMessage")); }));
        QVERIFY(tile(m_playlist));
        QVERIFY(choose(m_playlist, QStringLiteral("sourceMenuDelete")));
        QVERIFY(m_app->waitForItem(QStringLiteral("sourceRemovalDialogConfirm")));
        QVERIFY(m_app->click(QStringLiteral("sourceRemovalDialogConfirm")));
        // The row goes first, then the backend is asked, so the removal is checked both in the
        // list and in what is stored.
        QVERIFY(waitUntil([&] { return !tile(m_playlist); }));
        QVERIFY(stored(m_playlist).isEmpty());

        // The swipe that is confirmed removes the shared source from this profile.
        swipeLeft(tile(m_shared));
        QVERIFY(m_app->waitForItem(QStringLiteral("sourceRemovalDialogConfirm")));
        QVERIFY(m_app->click(QStringLiteral("sourceRemovalDialogConfirm")));
        QVERIFY(waitUntil([&] { return !tile(m_shared); }));
        // stored reads the main profile's list, so the empty object means that the source is no
        // longer linked there, as the wording of the dialog announced.
        QVERIFY(stored(m_shared).isEmpty());
        QVERIFY(tile(m_xtream));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated .moc has to be included
// here, after the definition.
VELTO_VIEW_TEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
