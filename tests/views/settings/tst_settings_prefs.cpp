// The settings page's own preferences in the real application against the stand-in backend, in
// one window: the playback rows chosen through their drop-downs and read again when the page
// opens anew; multi-screen put back after a failed change; the automatic source switch hidden
// while multi-screen is allowed, else enabled by two active sources; the hidden-category picker
// with its tabs, Hide all and Show all, a switch and the catalogue read again once it closes; the
// Customize Home row; the export dialog with its summary, an import pasted into its dialog with
// its counts and the library that follows at once, and the message of text that is no JSON.
// Screenshots at 420, 1000 and 1920 wide.
#include "app/AppRouter.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/library/CustomListsProvider.h"
#include "features/library/FavoritesProvider.h"
#include "features/library/WatchHistoryProvider.h"
#include "features/profiles/ProfileProviders.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::waitUntil;

class TestSettingsPrefs : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // Built in initTestCase, because the harness options need the address of a backend that is
    // already running. Declared after m_backend, so it would also be destroyed before it.
    std::unique_ptr<AppHarness> m_app;
    // The application is signed in with this same token, so direct backend calls made with it act
    // on the account the page shows.
    QString m_access;
    QString m_main;
    // A profile that is never selected in the application. Its favourites, history and list serve
    // as the document to import into m_main.
    QString m_other;
    QString m_first;
    QString m_second;
    // Category ids in the order seedSource lists them: 0 and 1 are films, 2 is a series category,
    // 3 is live. The tests pick categories by these indexes.
    QStringList m_firstCategories;
    QStringList m_secondCategories;

    Router& router() { return *m_app->container().read(routerProvider); }
    // The page opened anew, so that every row reads again.
    bool reopenSettings()
    {
        // Only an open settings page is popped; from any other path the push follows at once. Both
        // waits must succeed before the push, so that items found by name afterwards belong to the
        // new page.
        if (m_app->routerPath() == QStringLiteral("/settings")) {
            router().pop();
            // Gone, its page's slide over.
            if (!waitUntil([&] { return m_app->routerPath() != QStringLiteral("/settings"); }) ||
                !waitUntil([&] { return !m_app->find(QStringLiteral("routerStack"))->property("busy").toBool(); }))
                return false;
        }
        router().push(QStringLiteral("/settings"));
        // The waits run in this order and stop at the first that fails. The result is a bool
        // because QVERIFY returns without a value and so can't be used in this function; callers
        // wrap the call in QVERIFY instead.
        return m_app->waitForPath(QStringLiteral("/settings")) && m_app->waitForItem(QStringLiteral("playbackSection")) &&
               m_app->waitForPageSettled(QStringLiteral("playbackSection"));
    }
    // Scrolls the settings list so that the item is at the top of it.
    void scrollTo(const QString& name)
    {
        QQuickItem* item = m_app->find(name);
        QQuickItem* list = m_app->find(QStringLiteral("settingsList"));
        QVERIFY(item && list);
        auto* content = list->property("contentItem").value<QQuickItem*>();
        // Measured against the list's content item and not the list itself, so the result doesn't
        // depend on how far the list is scrolled already.
        const qreal y = item->mapRectToItem(content, QRectF(0, 0, 1, 1)).top();
        // Leaves 8 pixels above the item and stays within the scroll range. With the item at 500,
        // a content height of 1200 and a list height of 800, the wanted 492 becomes 400, the
        // furthest the list can go, and the item ends up 100 below the top. The inner maximum
        // keeps the upper bound at 0 when the content is shorter than the list.
        list->setProperty("contentY", qBound(0.0, y - 8, std::max(0.0, list->property("contentHeight").toReal() - list->height())));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
    }
    // Takes the sheet's base name and looks for the item with "Content" added to it. The item is
    // looked up again on every poll, since it may not exist yet just after the click that opens
    // the sheet.
    bool sheetInPlace(const QString& name)
    {
        return waitUntil([&] {
            auto* content = m_app->find(name + QStringLiteral("Content"));
            return content && content->property("inPlace").toBool();
        });
    }
    // Takes the same base name as sheetInPlace, and waits until the content item no longer exists,
    // not just until the sheet starts to close.
    bool sheetGone(const QString& name)
    {
        return waitUntil([&] { return !m_app->find(name + QStringLiteral("Content")); });
    }
    // Opens the drop-down and takes the entry `steps` below the current one.
    void choose(const QString& box, int steps)
    {
        QVERIFY(m_app->clickShown(box));
        // "opened" turns true only once the popup has finished its opening transition, so the
        // arrow keys below go to the list of entries and not to the closed box.
        QVERIFY(waitUntil([&] { return m_app->find(box)->property("popup").value<QObject*>()->property("opened").toBool(); }));
        // The sign gives the direction: 3 presses Down three times, -2 presses Up twice. The count
        // starts at the current entry, so callers depend on both the order of the entries and the
        // value chosen before.
        for (int i = 0; i < std::abs(steps); ++i)
            m_app->key(steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        m_app->key(Qt::Key_Return);
        // Waits for the popup to be hidden, so that the next click doesn't land on a popup that is
        // still closing.
        QVERIFY(waitUntil([&] { return !m_app->find(box)->property("popup").value<QObject*>()->property("visible").toBool(); }));
    }
    // A box that isn't there gives an empty string, so a comparison fails with a readable message
    // instead of using a null item.
    QString shown(const QString& box) { return m_app->find(box) ? m_app->find(box)->property("displayText").toString() : QString(); }
    // Reads the application's own storage and not the page, to tell a stored choice from one that
    // is only displayed. A key that isn't stored gives an empty optional.
    std::optional<QString> pref(const char* key) { return await(m_app->container().read(tokenStorageProvider)->getPref(QString::fromLatin1(key))); }
    QString text(const QString& name) { return m_app->find(name) ? m_app->textOf(name) : QString(); }
    // False for a switch that is off and for one that isn't there. Tests that need to tell the two
    // apart look up the row as well.
    bool checked(const QString& name) { return m_app->find(name) && m_app->find(name)->property("checked").toBool(); }
    // Waits until the snack bar host shows that text, dismissing the bars queued before it.
    bool showsBar(const QString& wanted, bool prefix = false)
    {
        // Each poll looks at one bar and dismisses it if it is the wrong one, so the next in the
        // queue can come up. A matching bar is left showing; clearBars removes it before
        // screenshots. With `prefix` set, only the start has to match, for messages that end in
        // the text of an error.
        return waitUntil([&] {
            const QString bar = m_app->find(QStringLiteral("snackBarText")) ? m_app->textOf(QStringLiteral("snackBarText")) : QString();
            if (prefix ? bar.startsWith(wanted) : bar == wanted)
                return true;
            if (!bar.isEmpty())
                ScaffoldMessenger::key().hideCurrentSnackBar();
            return false;
        }, 10000);
    }
    // No snack bar left over the rows in a screenshot.
    void clearBars()
    {
        // Hides one bar per poll and ends only when no bar text is found, as several may be
        // queued.
        QVERIFY(waitUntil([&] {
            if (!m_app->find(QStringLiteral("snackBarText")))
                return true;
            ScaffoldMessenger::key().hideCurrentSnackBar();
            return false;
        }, 10000));
    }
    void screenshots(const QString& name, const QString& scrollTarget = {})
    {
        clearBars();
        for (const int width : {420, 1000, 1920}) {
            // The widest window is 1920 by 1080; the two narrower ones are 800 high.
            m_app->resize(width, width == 1920 ? 1080 : 800);
            QVERIFY(waitUntil([&] { return m_app->window()->width() == width; }));
            QVERIFY(velto::test::waitForAnimations(m_app->window()));
            // Repeated for each width, because a new layout moves the target and changes how far
            // the list can scroll.
            if (!scrollTarget.isEmpty())
                scrollTo(scrollTarget);
            m_app->screenshot(QStringLiteral("%1-%2").arg(name).arg(width));
        }
        // Back to the size set in initTestCase, so the steps after the screenshots run in the same
        // layout as those before.
        m_app->resize(1000, 800);
        QVERIFY(waitUntil([&] { return m_app->window()->width() == 1000; }));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
    }
    // Creates a source in the main profile, gives it a sync time and four categories, and returns
    // its id. The category ids are appended to `categories`, so the caller passes an empty list.
    QString seedSource(const QString& name, QStringList& categories)
    {
        const QString id = m_backend
                               .call("POST", QStringLiteral("/profiles/%1/sources").arg(m_main), m_access,
                                     QJsonObject{{"name", name}, {"url", "http://m3u.example/" + name + ".m3u"}})
                               .toObject()
                               .value(QLatin1String("source"))
                               .toObject()
                               .value(QLatin1String("id"))
                               .toString();
        m_backend.setSourceState(id, QJsonObject{{"last_synced_at", "2025-03-05T09:07:00Z"}});
        QJsonArray list;
        // Two film categories, one series and one live, all without titles. The picker's counters
        // follow from this: 2 films give "0/2 hidden" and the single live category gives "1/1
        // hidden".
        for (const auto& [type, title] : QList<std::pair<QString, QString>>{{"movie", name + " Action"}, {"movie", name + " Comedy"},
                                                                           {"series", name + " Drama"}, {"live", name + " News"}})
            list.append(QJsonObject{{"type", type}, {"name", title}, {"items", QJsonArray{}}});
        for (const QJsonValue& v : m_backend.seedCatalogue(QJsonObject{{"source_id", id}, {"categories", list}})
                                       .toObject()
                                       .value(QLatin1String("categories"))
                                       .toArray())
            categories << v.toString();
        return id;
    }
    // Changes the source directly in the backend, so the page learns of it only when it reads
    // again. The request carries name and address too, both built from `name`, which must
    // therefore be the name the source was seeded with.
    void setSourceActive(const QString& id, const QString& name, bool active)
    {
        m_backend.call("PUT", QStringLiteral("/profiles/%1/sources/%2").arg(m_main, id), m_access,
                       QJsonObject{{"name", name}, {"url", "http://m3u.example/" + name + ".m3u"}, {"is_active", active}});
    }
    // Asks the backend and not the page, so a test can tell that a switch was really sent and
    // accepted.
    QStringList hiddenIds()
    {
        QStringList ids;
        for (const QJsonValue& h :
             m_backend.call("GET", QStringLiteral("/profiles/%1/hidden-categories").arg(m_main), m_access).toObject().value("hidden").toArray())
            ids << h.toObject().value(QLatin1String("category_id")).toString();
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        const auto tokens = m_backend.registerUser(QStringLiteral("prefs@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_main = m_backend.createProfile(m_access, QStringLiteral("Main"));
        m_other = m_backend.createProfile(m_access, QStringLiteral("Other"));
        m_first = seedSource(QStringLiteral("Alpha"), m_firstCategories);
        m_second = seedSource(QStringLiteral("Beta"), m_secondCategories);
        // The picker test reads category indexes 0, 2 and 3, so a short reply from the seeding has
        // to stop the run here.
        QCOMPARE(m_firstCategories.size(), 4);

        ApplicationOptions options;
        // The tests compare displayed texts word for word, so the language is fixed and not taken
        // from the machine.
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.startLocation = QStringLiteral("/profiles?manual=1");
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        // Selected in code, without a click on the profiles page. The request paths checked below
        // all contain this profile's id.
        m_app->container().notifier(selectedProfileIdProvider).select(m_main);
        m_app->resize(1000, 800);
    }
    // Runs before every test, so a fault left by a test that stopped early can't fail the requests
    // of the next.
    void init() { m_backend.clearFaults(); }
    // The application ends here, while the backend it talks to still exists.
    void cleanupTestCase() { m_app.reset(); }

    // Checks the starting values, changes all three rows, looks in the storage, then opens the
    // page anew to see the same values come back from there.
    void playbackRowsAreStoredAndReadAgain()
    {
        QVERIFY(reopenSettings());
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("qualityBox")) != nullptr; }));
        QCOMPARE(text(QStringLiteral("playbackHeading")), QStringLiteral("Playback"));
        QCOMPARE(text(QStringLiteral("qualityRowTitle")), QStringLiteral("Default Quality"));
        QCOMPARE(shown(QStringLiteral("qualityBox")), QStringLiteral("Auto"));
        QCOMPARE(shown(QStringLiteral("bufferBox")), QStringLiteral("Moyen (30s)"));
        QCOMPARE(text(QStringLiteral("bufferRowTitle")), QStringLiteral("Mémoire tampon"));
        QCOMPARE(shown(QStringLiteral("triggerBox")), QStringLiteral("Disabled"));
        QCOMPARE(text(QStringLiteral("triggerRowTitle")), QStringLiteral("Show next episode at"));
        screenshots(QStringLiteral("settings-playback"), QStringLiteral("playbackHeading"));

        // Two entries below "Auto" is "HEVC". The box shows the choice at once, while the stored
        // value is awaited further down.
        choose(QStringLiteral("qualityBox"), 2);
        QCOMPARE(shown(QStringLiteral("qualityBox")), QStringLiteral("HEVC"));
        // Here the stored value differs from the label: "Maximum (120s)" is kept as "max".
        choose(QStringLiteral("bufferBox"), 2);
        QCOMPARE(shown(QStringLiteral("bufferBox")), QStringLiteral("Maximum (120s)"));
        // Three entries below "Disabled" is "96%", stored as the bare number "96".
        choose(QStringLiteral("triggerBox"), 3);
        QCOMPARE(shown(QStringLiteral("triggerBox")), QStringLiteral("96%"));
        QVERIFY(waitUntil([&] { return pref(prefs::kPreferredQuality) == QStringLiteral("HEVC"); }));
        QVERIFY(waitUntil([&] { return pref(prefs::kBufferLevel) == QStringLiteral("max"); }));
        QVERIFY(waitUntil([&] { return pref(prefs::kNextEpisodeTriggerPercent) == QStringLiteral("96"); }));

        QVERIFY(reopenSettings());
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("qualityBox")) == QStringLiteral("HEVC"); }));
        QCOMPARE(shown(QStringLiteral("bufferBox")), QStringLiteral("Maximum (120s)"));
        QCOMPARE(shown(QStringLiteral("triggerBox")), QStringLiteral("96%"));
        // Back to Auto: the key goes.
        choose(QStringLiteral("qualityBox"), -2);
        QCOMPARE(shown(QStringLiteral("qualityBox")), QStringLiteral("Auto"));
        // "Auto" is stored as no value at all, so the test looks for a missing key and not for a
        // word.
        QVERIFY(waitUntil([&] { return !pref(prefs::kPreferredQuality).has_value(); }));
    }

    void multiScreenAndTheAutomaticSwitch()
    {
        QVERIFY(reopenSettings());
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("multiScreenRow")) != nullptr; }));
        // Multi-screen is allowed from the start for this new account; the steps below rely on
        // beginning with the switch on.
        QVERIFY(waitUntil([&] { return checked(QStringLiteral("multiScreenSwitch")); }));
        QCOMPARE(text(QStringLiteral("multiScreenRowTitle")), QStringLiteral("Allow multi-screen"));
        // Allowed: no automatic switch row.
        QVERIFY(!m_app->find(QStringLiteral("autoSwitchRow")));

        // A failed change: off for the request's duration, then on again.
        m_backend.addFault(QJsonObject{{"method", "PATCH"}, {"path", "/settings"}, {"status", 503}, {"delay_ms", 400}});
        // The page switches before the reply arrives. The 400 ms delay of the fault gives the
        // polls time to see the switch off and the automatic row in place before the 503 turns
        // both back.
        QVERIFY(m_app->clickShown(QStringLiteral("multiScreenRow")));
        QVERIFY(waitUntil([&] { return !checked(QStringLiteral("multiScreenSwitch")); }));
        QVERIFY(m_app->find(QStringLiteral("autoSwitchRow")));
        QVERIFY(waitUntil([&] { return checked(QStringLiteral("multiScreenSwitch")); }));
        // The stored copy must be "true" again too, or the refused value would come back the next
        // time it is read.
        QVERIFY(waitUntil([&] { return pref(prefs::kAllowMultiScreen) == QStringLiteral("true"); }));
        QVERIFY(!m_app->find(QStringLiteral("autoSwitchRow")));
        m_backend.clearFaults();

        // Switched off for real: the row below shows, enabled by the two active sources.
        QVERIFY(m_app->clickShown(QStringLiteral("multiScreenRow")));
        // Waits until the backend holds the new value before the page is opened anew; otherwise
        // the page could still read the old one.
        QVERIFY(waitUntil([&] {
            return m_backend.call("GET", QStringLiteral("/settings"), m_access).toObject().value("allow_multi_screen") == QJsonValue(false);
        }));
        QVERIFY(reopenSettings());
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("autoSwitchRow")) && m_app->find(QStringLiteral("autoSwitchRow"))->isEnabled(); }));
        QCOMPARE(text(QStringLiteral("autoSwitchRowSubtitle")),
                 QStringLiteral("If a source is already in use, automatically switch to another available source"));
        QVERIFY(!checked(QStringLiteral("autoSwitchSwitch")));
        QVERIFY(m_app->clickShown(QStringLiteral("autoSwitchRow")));
        QVERIFY(waitUntil([&] { return checked(QStringLiteral("autoSwitchSwitch")); }));
        // The automatic switch is asked for with a profile id, unlike allow_multi_screen above,
        // which is read for the account.
        QVERIFY(waitUntil([&] {
            return m_backend.call("GET", QStringLiteral("/settings?profile_id=") + m_main, m_access).toObject().value("auto_source_switch") ==
                   QJsonValue(true);
        }));
        screenshots(QStringLiteral("settings-auto-switch"), QStringLiteral("playbackHeading"));

        // One active source left: disabled and shown off.
        setSourceActive(m_second, QStringLiteral("Beta"), false);
        QVERIFY(reopenSettings());
        QVERIFY(waitUntil([&] {
            return text(QStringLiteral("autoSwitchRowSubtitle")) == QStringLiteral("Requires at least two active sources");
        }));
        QVERIFY(!m_app->find(QStringLiteral("autoSwitchRow"))->isEnabled());
        // Shown off although the backend was given the value true above and nothing has reset it:
        // with fewer than two active sources the row doesn't show the stored choice.
        QVERIFY(!checked(QStringLiteral("autoSwitchSwitch")));
        // The picker test that follows needs both sources active, as it expects a tab for each.
        setSourceActive(m_second, QStringLiteral("Beta"), true);
        // Multi-screen allowed again for the rest of the story.
        m_backend.call("PATCH", QStringLiteral("/settings"), m_access, QJsonObject{{"allow_multi_screen", true}});
    }

    // Goes through the picker from a batch change to a single switch, a refused change, and
    // closing and reopening. It leaves one live category of the second source hidden.
    void hiddenCategoryPicker()
    {
        QVERIFY(reopenSettings());
        QCOMPARE(text(QStringLiteral("contentFiltersHeading")), QStringLiteral("Content Filters"));
        // The later count of one hidden category holds only if nothing is hidden at this point.
        QVERIFY(waitUntil([&] { return text(QStringLiteral("hiddenCategoriesRowSubtitle")) == QStringLiteral("No categories hidden"); }));
        QVERIFY(m_app->clickShown(QStringLiteral("hiddenCategoriesRow")));
        QVERIFY(sheetInPlace(QStringLiteral("categoryPickerSheet")));
        QCOMPARE(text(QStringLiteral("categoryPickerTitle")), QStringLiteral("Hide Categories"));
        // Two active sources: a tab each, the first chosen.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("categoryPickerTab_") + m_second) != nullptr; }));
        QVERIFY(m_app->find(QStringLiteral("categoryPickerTab_") + m_first)->property("checked").toBool());
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("categoryTile_") + m_firstCategories[0]) != nullptr; }));
        QCOMPARE(text(QStringLiteral("categoryCounter_movie")), QStringLiteral("0/2 hidden"));
        screenshots(QStringLiteral("category-picker"));

        // The second source: Hide all of its films, then Show all.
        QVERIFY(m_app->click(QStringLiteral("categoryPickerTab_") + m_second));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("categoryTile_") + m_secondCategories[0]) != nullptr; }));
        // Each source has its own list, and names such as categoryCounter_movie don't contain the
        // source. From here items are therefore looked up inside this list and not in the whole
        // window.
        QQuickItem* list = m_app->find(QStringLiteral("categoryList_") + m_second);
        QVERIFY(list);
        QQuickItem* batch = childNamed(list, QStringLiteral("categoryBatch_movie"));
        QCOMPARE(batch->property("text").toString(), QStringLiteral("Hide all"));
        QVERIFY(m_app->clickItem(batch));
        // Looked up again on each poll, so the check doesn't depend on the item from before the
        // click still being there.
        QVERIFY(waitUntil([&] { return childNamed(list, QStringLiteral("categoryCounter_movie")) &&
                                       childNamed(list, QStringLiteral("categoryCounter_movie"))->property("text") == QStringLiteral("2/2 hidden"); }));
        QVERIFY(waitUntil([&] { return childNamed(list, QStringLiteral("categoryBatch_movie")) &&
                                       childNamed(list, QStringLiteral("categoryBatch_movie"))->property("text") == QStringLiteral("Show all"); }));
        QCOMPARE(hiddenIds().size(), 2);
        QVERIFY(m_app->clickItem(childNamed(list, QStringLiteral("categoryBatch_movie"))));
        // Polls the backend until "Show all" has removed both films. The single switch below
        // expects an otherwise empty list.
        QVERIFY(waitUntil([&] { return hiddenIds().isEmpty(); }));
        QVERIFY(waitUntil([&] { return childNamed(list, QStringLiteral("categoryCounter_movie"))->property("text") == QStringLiteral("0/2 hidden"); }));

        // One switch: on at once, the category hidden in the backend.
        const QString live = m_secondCategories[3];
        // Index 3 is "Beta News", the only live category of this source, so hiding it takes the
        // counter to "1/1 hidden".
        QVERIFY(m_app->clickItem(childNamed(list, QStringLiteral("categoryTile_") + live)));
        QVERIFY(waitUntil([&] { return childNamed(list, QStringLiteral("categorySwitch_") + live)->property("checked").toBool(); }));
        // Compares the whole list, so it also fails if a film from the batch change were still
        // hidden.
        QVERIFY(waitUntil([&] { return hiddenIds() == QStringList({live}); }));
        QVERIFY(waitUntil([&] { return childNamed(list, QStringLiteral("categoryCounter_live"))->property("text") == QStringLiteral("1/1 hidden"); }));
        // A refused one goes back, with the message.
        m_backend.addFault(QJsonObject{{"method", "POST"}, {"path", QStringLiteral("/profiles/%1/hidden-categories/*").arg(m_main)}, {"status", 500}});
        const QString drama = m_secondCategories[2];
        QVERIFY(m_app->clickItem(childNamed(list, QStringLiteral("categoryTile_") + drama)));
        QVERIFY(showsBar(QStringLiteral("Failed: "), true));
        // Once this switch is back off, the live category is the only one hidden, which gives the
        // "1 category hidden" expected after closing.
        QVERIFY(waitUntil([&] { return !childNamed(list, QStringLiteral("categorySwitch_") + drama)->property("checked").toBool(); }));
        m_backend.clearFaults();
        m_app->screenshot(QStringLiteral("category-picker-tab-1000"));

        // Closing reads the catalogue again (kept as a page under the settings would), and the
        // row counts.
        Container& app = m_app->container();
        auto catalogue = app.listen(catalogueProvider, [] {});
        // The first load has to finish before the recorded requests are cleared. Otherwise its own
        // request could be taken for the reload that closing the picker should cause.
        QVERIFY(waitUntil([&] { return app.read(catalogueProvider).hasValue(); }));
        m_backend.clearRequests();
        m_app->key(Qt::Key_Escape);
        QVERIFY(sheetGone(QStringLiteral("categoryPickerSheet")));
        QVERIFY(waitUntil([&] { return text(QStringLiteral("hiddenCategoriesRowSubtitle")) == QStringLiteral("1 category hidden"); }));
        QVERIFY(waitUntil([&] { return !m_backend.requests(QStringLiteral("/profiles/%1/hidden-categories").arg(m_main)).empty(); }));
        // Only requests made after the clearing count here, so a match means the catalogue was
        // asked for again.
        QVERIFY(waitUntil([&] { return !m_backend.requests(QStringLiteral("/profiles/%1/catalogue").arg(m_main)).empty(); }));

        // Reopened, the category is still hidden.
        QVERIFY(m_app->clickShown(QStringLiteral("hiddenCategoriesRow")));
        QVERIFY(sheetInPlace(QStringLiteral("categoryPickerSheet")));
        QVERIFY(m_app->click(QStringLiteral("categoryPickerTab_") + m_second));
        // The sheet has been built anew, so the list and the switch are looked up afresh and may
        // be missing during the first polls.
        QVERIFY(waitUntil([&] {
            QQuickItem* l = m_app->find(QStringLiteral("categoryList_") + m_second);
            QQuickItem* s = l ? childNamed(l, QStringLiteral("categorySwitch_") + live) : nullptr;
            return s && s->property("checked").toBool();
        }));
        m_app->key(Qt::Key_Escape);
        QVERIFY(sheetGone(QStringLiteral("categoryPickerSheet")));
    }

    // Checks the texts of the row only; it isn't clicked.
    void customizeHomeRow()
    {
        QVERIFY(reopenSettings());
        QCOMPARE(text(QStringLiteral("settingsFeaturesHeading")), QStringLiteral("Features"));
        QCOMPARE(text(QStringLiteral("customizeHomeRowTitle")), QStringLiteral("Customize Home"));
        QCOMPARE(text(QStringLiteral("customizeHomeRowSubtitle")), QStringLiteral("Reorder home screen sections"));
    }

    // Builds a document from the other profile, then tries the import three ways: with broken
    // text, cancelled, and confirmed. Only the last may reach the backend, and the export
    // summaries before and after show the difference.
    void exportAndImport()
    {
        // Another profile's data, to import into this one.
        const QString films = m_backend.seedMovies(m_access, m_other, 3);
        QVERIFY(!films.isEmpty());
        // Three favourites, and below them one history entry and one list. These are the numbers
        // the import message and the second export must give.
        for (const char* id : {"m1", "m2", "m3"})
            m_backend.call("POST", QStringLiteral("/profiles/%1/favorites/%2").arg(m_other, QLatin1String(id)), m_access);
        m_backend.call("POST", QStringLiteral("/profiles/%1/history/m2").arg(m_other), m_access,
                       QJsonObject{{"progress_seconds", 300}, {"duration_seconds", 3000}});
        m_backend.call("POST", QStringLiteral("/profiles/%1/lists/").arg(m_other), m_access, QJsonObject{{"name", "Imported list"}});
        // Only the "export" object inside the reply is kept, as that is what gets pasted into the
        // dialog later.
        const QJsonObject document =
            m_backend.call("GET", QStringLiteral("/profiles/%1/export").arg(m_other), m_access).toObject().value("export").toObject();

        Container& app = m_app->container();
        // The three subscriptions last until the end of the test. The providers are thus already
        // loaded when the import happens, and must pick up the new data without a page being
        // opened.
        auto favorites = app.listen(favoriteIdsProvider, [] {});
        auto lists = app.listen(customListsProvider, [] {});
        auto history = app.listen(watchHistoryProvider, [] {});
        QVERIFY(waitUntil([&] { return app.read(favoriteIdsProvider).hasValue() && app.read(customListsProvider).hasValue() &&
                                       app.read(watchHistoryProvider).hasValue(); }));
        // The library has to be empty first, so that the entries counted later can only come from
        // the import.
        QVERIFY(app.read(watchHistoryProvider).value().isEmpty());
        QVERIFY(app.read(favoriteIdsProvider).value().isEmpty());

        QVERIFY(reopenSettings());
        QCOMPARE(text(QStringLiteral("dataHeading")), QStringLiteral("Data"));
        QCOMPARE(text(QStringLiteral("exportRowTitle")), QStringLiteral("Export profile"));
        QCOMPARE(text(QStringLiteral("importRowSubtitle")), QStringLiteral("Restore from exported data"));
        screenshots(QStringLiteral("settings-data"), QStringLiteral("dataHeading"));

        // The export of this profile: nothing yet.
        QVERIFY(m_app->clickShown(QStringLiteral("exportRow")));
        QVERIFY(m_app->waitForItem(QStringLiteral("exportSummary")));
        QCOMPARE(text(QStringLiteral("exportDialogTitle")), QStringLiteral("Profile Export"));
        QCOMPARE(text(QStringLiteral("exportSummary")), QStringLiteral("0 favorites, 0 history entries, 0 lists"));
        // The text must be indented JSON: an opening brace, a line break, two spaces and the quote
        // of the first key.
        QVERIFY(m_app->textOf(QStringLiteral("exportText")).startsWith(QStringLiteral("{\n  \"")));
        QVERIFY(m_app->find(QStringLiteral("exportRow"))->isEnabled());
        screenshots(QStringLiteral("export-dialog"));
        QVERIFY(m_app->click(QStringLiteral("exportClose")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("exportSummary")); }));

        // Text that is no JSON: the decoder's message, nothing sent.
        QVERIFY(m_app->clickShown(QStringLiteral("importRow")));
        QVERIFY(m_app->waitForItem(QStringLiteral("importField")));
        // The dialog's field must be in editing state before its text is replaced.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("importField"))->property("editing").toBool(); }));
        QCOMPARE(text(QStringLiteral("importDialogTitle")), QStringLiteral("Import Profile Data"));
        // A lone brace is an unfinished object, so decoding fails before there is anything to
        // send.
        QVERIFY(m_app->replaceText(QStringLiteral("importField"), QStringLiteral("{")));
        m_app->screenshot(QStringLiteral("import-dialog-1000"));
        QVERIFY(m_app->click(QStringLiteral("importConfirm")));
        QVERIFY(showsBar(QStringLiteral("Import failed: "), true));
        // The error message has already been seen, so the import attempt is over and a request
        // would be on record by now.
        QVERIFY(m_backend.requests(QStringLiteral("/profiles/%1/import").arg(m_main)).empty());

        // Cancel imports nothing.
        QVERIFY(m_app->clickShown(QStringLiteral("importRow")));
        QVERIFY(m_app->waitForItem(QStringLiteral("importField")));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("importField"))->property("editing").toBool(); }));
        // An empty object is valid JSON. Decoding wouldn't stop it, so the absence of a request
        // below is due to Cancel alone.
        QVERIFY(m_app->replaceText(QStringLiteral("importField"), QStringLiteral("{}")));
        QVERIFY(m_app->click(QStringLiteral("importCancel")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("importField")); }));
        // A marker sent after the cancel is answered after any import it had begun.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(m_backend.requests(QStringLiteral("/profiles/%1/import").arg(m_main)).empty());

        // The other profile's document, pasted.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(QJsonDocument(document).toJson()));
        QVERIFY(m_app->clickShown(QStringLiteral("importRow")));
        QVERIFY(m_app->waitForItem(QStringLiteral("importField")));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("importField"))->property("editing").toBool(); }));
        QVERIFY(m_app->clickShown(QStringLiteral("importField")));
        // Pasted with the keyboard and not set through replaceText, so the field's own paste
        // handling is tested with a long text of many lines.
        m_app->key(Qt::Key_V, Qt::ControlModifier);
        // "favorite_ids" is a key of the exported document; finding it shows that the paste has
        // arrived before the import is confirmed.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("importField"))->property("text").toString().contains(QStringLiteral("favorite_ids")); }));
        QVERIFY(m_app->click(QStringLiteral("importConfirm")));
        // The counts match the seeded data: films m1, m2 and m3 as favourites, the progress on m2,
        // and one list.
        QVERIFY(showsBar(QStringLiteral("Imported: 3 favorites, 1 history, 1 lists")));
        // The library shows it at once.
        QVERIFY(waitUntil([&] { return app.read(favoriteIdsProvider).hasValue() && app.read(favoriteIdsProvider).value().size() == 3; }));
        // hasValue is checked first on each poll, as the provider may be loading again after the
        // import and have no value to read.
        QVERIFY(waitUntil([&] { return app.read(customListsProvider).hasValue() && app.read(customListsProvider).value().size() == 1; }));
        QVERIFY(waitUntil([&] { return app.read(watchHistoryProvider).hasValue() && app.read(watchHistoryProvider).value().size() == 1; }));
        QCOMPARE(app.read(customListsProvider).value().at(0).name(), QStringLiteral("Imported list"));

        // The export says so now.
        QVERIFY(m_app->clickShown(QStringLiteral("exportRow")));
        // Polls for the text, since the summary depends on a reply from the backend.
        QVERIFY(waitUntil([&] { return text(QStringLiteral("exportSummary")) == QStringLiteral("3 favorites, 1 history entries, 1 lists"); }));
        QVERIFY(m_app->click(QStringLiteral("exportClose")));

        // A refused export: its message.
        m_backend.addFault(QJsonObject{{"method", "GET"}, {"path", QStringLiteral("/profiles/%1/export").arg(m_main)}, {"status", 500}});
        QVERIFY(m_app->clickShown(QStringLiteral("exportRow")));
        QVERIFY(showsBar(QStringLiteral("Export failed: "), true));
        // After a failed export the row must become usable again, just as it was after the
        // successful one.
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("exportRow"))->isEnabled(); }));
    }
};

// A class with Q_OBJECT that is declared in a .cpp file needs its generated moc code included in
// that same file, as done below. Without it the program doesn't link.
VELTO_TEST_MAIN(TestSettingsPrefs)
#include "tst_settings_prefs.moc"
