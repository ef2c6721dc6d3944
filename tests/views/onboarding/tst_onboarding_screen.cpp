// Onboarding's first-source page in the real application, against the stand-in backend and
// provider: an account without sources is sent there from the profiles; the introduction pages
// with Skip, Next and Get Started (clicks and keys), the arrow keys turning one page at a time;
// every form message with nothing sent, in view with the button under it; the
// automatic-synchronisation field; an Xtream source verified with the provider and an M3U
// playlist checked (HEAD 405 fails, a HEAD without reply falls back to a ranged GET); the exact
// creation bodies; the move to the first-profile page at once while the upload runs; what the
// first synchronisation's events do to the source; and a playlist address that serves a web page,
// whose source the failed import deletes, on to the first-profile page and back for another
// source without a second profile. Screenshots at the phone and television widths.
#include "app/AppRouter.h"
#include "features/profiles/AccountSources.h"
#include "features/profiles/ProfileProviders.h"
#include "features/sources/SourceProviders.h"
#include "l10n/Localization.h"
#include "net/BackendClient.h"
#include "net/SyncFailure.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/PlaylistServer.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::PlaylistServer;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::StandinProvider;
using velto::test::waitUntil;

class TestOnboardingScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // The ampersand and the blank in the password make the encoding visible: in a query it has to
    // appear as p%26ss%20word, while in a JSON body it stays as typed.
    StandinProvider m_provider{StandinProvider::Options{.username = QStringLiteral("viewer"), .password = QStringLiteral("p&ss word")}};
    StandinImages m_images;
    // Grows with every account opened. The backend keeps its users for the whole run, so a
    // repeated email would meet an existing user instead of an account without sources.
    int m_accounts = 0;
    // Tokens of the account opened last; accountSources() and the direct calls to the backend use
    // them, so they follow the newest application.
    StandinBackend::Tokens m_tokens;
    // Built from the same system languages for the whole run, so expected texts are compared in
    // the language of the machine. It must stay declared before m_suffix, whose initialiser reads
    // it.
    const AppLocalizations t{pageLanguage(systemLanguages())};
    // Keeps the screenshots of a French run apart from the others; a language other than French
    // counts as English here.
    const QString m_suffix = t.language() == Language::French ? QStringLiteral("-fr") : QStringLiteral("-en");

    // A new account, signed in; the profiles send it on to onboarding.
    std::unique_ptr<AppHarness> openOnboarding(int width = 420, int height = 860)
    {
        const QString email = QStringLiteral("onboarding%1@example.com").arg(++m_accounts);
        m_tokens = m_backend.registerUser(email, QStringLiteral("password1"));
        const auto& tokens = m_tokens;
        // The application has to start twice. The first start gives a container whose token
        // storage can be filled, and the restart then comes up with those tokens present. A null
        // result means a step failed, which the tests check with QVERIFY(app).
        ApplicationOptions options;
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        auto app = std::make_unique<AppHarness>(options);
        // The temporary QSettings is destroyed at the end of this statement, which writes the file
        // before the application starts and can read it.
        QSettings(app->options().preferencesFile, QSettings::IniFormat).setValue(QStringLiteral("disclaimer_accepted"), QStringLiteral("true"));
        if (!app->start())
            return nullptr;
        await(app->container().read(tokenStorageProvider)->saveTokens(tokens.access, tokens.refresh));
        if (!app->restart())
            return nullptr;
        app->resize(width, height);
        // The path alone is not enough: the Next button must exist and the router's stack must
        // have finished its transition, or the first click or key could land in the middle of it.
        if (!app->waitForPath(QStringLiteral("/onboarding")) || !app->waitForItem(QStringLiteral("onboardingNext")) || !waitIdle(*app))
            return nullptr;
        // Drops what the start and the sign-in sent, so that a test may ask for an empty log or an
        // exact number of requests.
        m_backend.clearRequests();
        m_provider.clearLog();
        return app;
    }
    // The set-up page, through Skip.
    std::unique_ptr<AppHarness> openSetup(int width = 420, int height = 860)
    {
        // Goes through the introduction first, so the tests of the form start from a pager that
        // has really moved from page 0 to page 3.
        auto app = openOnboarding(width, height);
        if (!app || !app->click(QStringLiteral("onboardingSkip")) || !waitUntil([&] { return currentPage(*app) == 3; }))
            return nullptr;
        // The page number can change before the form's fields can be found, so the name field is
        // awaited separately.
        if (!waitUntil([&] { return app->find(QStringLiteral("sourceName")) != nullptr; }))
            return nullptr;
        // The page number already reads 3 while the pager still slides; a click during the slide
        // could miss its target.
        QTest::qWait(450);  // the pager's move
        return app;
    }
    // Polls the stack until its transition is over. The stack must already exist, because its
    // property is read without a check.
    static bool waitIdle(AppHarness& app)
    {
        return waitUntil([&] { return !app.find(QStringLiteral("routerStack"))->property("busy").toBool(); });
    }
    static QQuickItem* pageItem(AppHarness& app)
    {
        auto* stack = app.find(QStringLiteral("routerStack"));
        return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    }
    // Gives -1 when there is no stack or no page, which equals no page index, so a waiting
    // condition simply stays false and polls again.
    static int currentPage(AppHarness& app)
    {
        auto* stack = app.find(QStringLiteral("routerStack"));
        auto* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
        return page ? page->property("currentPage").toInt() : -1;
    }
    static QObject* controller(AppHarness& app)
    {
        auto* page = app.find(QStringLiteral("routerStack"))->property("currentItem").value<QQuickItem*>();
        for (QObject* child : page->children())
            if (child->inherits("velto::OnboardingController"))
                return child;
        return nullptr;
    }
    // A failed QVERIFY marks the test as failed but returns from this helper only; the calling
    // test runs on to its own next check.
    void fill(AppHarness& app, const QString& field, const QString& text) { QVERIFY(app.replaceText(field, text)); }
    // The password is filled last and so keeps the focus. Tests that then press Return rely on
    // this order, since the key goes to the password field.
    void fillXtream(AppHarness& app, const QString& server, const QString& user, const QString& password)
    {
        fill(app, QStringLiteral("serverUrl"), server);
        fill(app, QStringLiteral("xtreamUsername"), user);
        fill(app, QStringLiteral("xtreamPassword"), password);
    }
    // Waits for the address field, so that a caller may fill it straight after the choice.
    void chooseM3u(AppHarness& app)
    {
        QVERIFY(app.click(QStringLiteral("sourceTypeM3u")));
        QVERIFY(app.waitForItem(QStringLiteral("m3uUrl")));
    }
    // Reading the list of sources uses the same path with GET, so the method decides what counts
    // as a creation.
    std::vector<StandinBackend::Request> creations()
    {
        std::vector<StandinBackend::Request> out;
        for (auto& r : m_backend.requests(QStringLiteral("/users/me/sources")))
            if (r.method == QLatin1String("POST"))
                out.push_back(std::move(r));
        return out;
    }
    QString shot(const QString& name) { return name + m_suffix; }
    // The pager at rest on that page, its marks, Skip and Next following it.
    bool restsOn(AppHarness& app, int index)
    {
        auto* pager = app.find(QStringLiteral("onboardingPager"));
        if (!pager || currentPage(app) != index || pager->property("moving").toBool())
            return false;
        // The view counts its content from its origin, which a new width may move.
        const qreal x = pager->property("contentX").toReal() - pager->property("originX").toReal();
        // qFuzzyCompare is of no use when one side is zero, as on page 0, so 1 is added to both.
        // On page 2 at a width of 1280 the content must stand at 2560, compared as 2561.
        if (!qFuzzyCompare(1 + x, 1 + index * pager->width()))
            return false;
        // The mark of the current page is 24 wide and the other three are 8. The comparison is
        // exact, so a mark still changing its width does not pass.
        for (int i = 0; i < 4; ++i) {
            auto* mark = app.find(QStringLiteral("onboardingMark%1").arg(i));
            if (!mark || mark->width() != (i == index ? 24.0 : 8.0))
                return false;
        }
        const bool intro = index < 3;
        // Comparing presence with intro tests both directions: on pages 0 to 2 the two buttons
        // must exist, on page 3 neither may.
        return (app.find(QStringLiteral("onboardingSkip")) != nullptr) == intro && (app.find(QStringLiteral("onboardingNext")) != nullptr) == intro;
    }
    // Wholly inside the set-up page's view.
    static bool inView(AppHarness& app, const QString& objectName)
    {
        auto* setup = app.find(QStringLiteral("onboardingPage3"));
        auto* item = app.find(objectName);
        if (!setup || !item)
            return false;
        // The item's own rectangle is carried into the page's coordinates, which takes the scroll
        // position into account. An item that just touches an edge counts as inside.
        const QRectF r = item->mapRectToItem(setup, QRectF(0, 0, item->width(), item->height()));
        return r.top() >= 0 && r.bottom() <= setup->height() && r.left() >= 0 && r.right() <= setup->width();
    }
    // The message wraps inside its box: every line laid out, none cut.
    static bool wholeMessage(AppHarness& app)
    {
        auto* text = app.find(QStringLiteral("onboardingError"));
        return text && !text->property("truncated").toBool() && text->property("contentHeight").toReal() <= text->height() + 0.5 &&
               text->property("contentWidth").toReal() <= text->width() + 0.5;
    }
    // The account's sources as the stand-in holds them.
    QJsonArray accountSources()
    {
        return m_backend.call("GET", QStringLiteral("/users/me/sources"), m_tokens.access).toObject().value(QStringLiteral("sources")).toArray();
    }
    // Waits until the first synchronisation is over: every source synchronised, or none left.
    bool waitForFirstSync()
    {
        return waitUntil([&] {
            for (const QJsonValue& source : accountSources())
                if (source.toObject().value(QStringLiteral("last_synced_at")).isNull())
                    return false;
            return true;
        }, 20000);
    }

private slots:
    // Runs once. If a server does not start, Qt Test runs none of the test functions.
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_provider.start());
        QVERIFY(m_images.start());
    }
    // Runs before each test function and each data row. Faults, synchronisation settings and
    // provider rules live in the shared servers, so one left over, such as a delayed login, would
    // change the next test.
    void init()
    {
        m_backend.clearFaults();
        m_backend.control("DELETE", QStringLiteral("/__control/sync"));
        m_provider.clearRules();
    }

    // Goes through the pages once by key and twice by click, then looks at the form as a new user
    // meets it.
    void theIntroductionPages()
    {
        auto app = openOnboarding();
        QVERIFY(app);
        QCOMPARE(currentPage(*app), 0);
        QVERIFY(app->find(QStringLiteral("onboardingSkip")));
        QCOMPARE(app->textOf(QStringLiteral("onboardingNext")), t.onboardingNext());
        app->screenshot(shot(QStringLiteral("intro-0-phone")));
        app->resize(1280, 800);
        app->screenshot(shot(QStringLiteral("intro-0-tv")));
        // Back to the phone size, because the pages that follow are photographed at that width
        // first.
        app->resize(420, 860);

        // The button has the focus: Enter goes on, as a click does.
        app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return currentPage(*app) == 1; }));
        // The page number changes before the move ends, and the widths of the marks are compared
        // exactly below.
        QTest::qWait(400);
        QCOMPARE(app->find(QStringLiteral("onboardingMark1"))->width(), 24.0);
        QCOMPARE(app->find(QStringLiteral("onboardingMark0"))->width(), 8.0);
        app->screenshot(shot(QStringLiteral("intro-1-phone")));

        QVERIFY(app->click(QStringLiteral("onboardingNext")));
        QVERIFY(waitUntil([&] { return currentPage(*app) == 2; }));
        QTest::qWait(400);
        // The same button changes its text on the last introduction page; it is not another item.
        QCOMPARE(app->textOf(QStringLiteral("onboardingNext")), t.onboardingGetStarted());
        app->screenshot(shot(QStringLiteral("intro-2-phone")));
        app->resize(1280, 800);
        QTest::qWait(100);
        QCOMPARE(currentPage(*app), 2);  // a new width keeps the page
        app->screenshot(shot(QStringLiteral("intro-2-tv")));

        // Still at the television size, so the last step and the first look at the form happen
        // there.
        QVERIFY(app->click(QStringLiteral("onboardingNext")));
        QVERIFY(waitUntil([&] { return currentPage(*app) == 3; }));
        QVERIFY(waitUntil([&] { return !app->find(QStringLiteral("onboardingNext")) && !app->find(QStringLiteral("onboardingSkip")); }));
        QVERIFY(app->find(QStringLiteral("sourceName")));
        // The name is filled in beforehand. This is why tests that leave it alone can submit, and
        // why those about a missing name have to empty it.
        QCOMPARE(app->textOf(QStringLiteral("sourceName")), t.onboardingDefaultSourceName());
        QVERIFY(app->find(QStringLiteral("serverUrl")));
        // Items of the other source type and of the switched-off field do not exist at all, so a
        // missing item is what shows the initial choice: Xtream, without automatic
        // synchronisation.
        QVERIFY(!app->find(QStringLiteral("m3uUrl")));
        QVERIFY(!app->find(QStringLiteral("autoSyncDays")));
        QTest::qWait(450);
        app->screenshot(shot(QStringLiteral("setup-xtream-tv")));
        app->resize(420, 860);
        app->screenshot(shot(QStringLiteral("setup-xtream-phone")));
        // Turning the pages and reaching the form must not have created a source, nor asked for
        // the list.
        QVERIFY(m_backend.requests(QStringLiteral("/users/me/sources")).empty());
    }

    void skipGoesStraightToTheSetUp()
    {
        auto app = openOnboarding(1280, 800);
        QVERIFY(app);
        QVERIFY(app->click(QStringLiteral("onboardingSkip")));
        QVERIFY(waitUntil([&] { return currentPage(*app) == 3; }));
        QVERIFY(waitUntil([&] { return !app->find(QStringLiteral("onboardingSkip")); }));
        // The set-up page takes the focus: the arrows reach its fields.
        QTest::qWait(450);
        auto* type = app->find(QStringLiteral("sourceType"));
        QVERIFY(type);
        // The focus must lie on something inside the type selector. isAncestorOf is false for the
        // selector itself, so focus on the selector as a whole would not be enough.
        QVERIFY(waitUntil([&] { return app->window()->activeFocusItem() && type->isAncestorOf(app->window()->activeFocusItem()); }));
    }

    // Whatever holds the focus, Left and Right turn exactly one page, and the marks, Skip and
    // Next follow the page shown; on the set-up page they first move within the form.
    void theArrowKeysTurnOnePage()
    {
        auto app = openOnboarding(1280, 800);
        QVERIFY(app);
        QVERIFY(restsOn(*app, 0));
        // True for the item itself or for anything within it, since a control may pass the focus
        // on to an inner item.
        const auto focused = [&](const QString& name) {
            auto* item = app->find(name);
            QQuickItem* f = app->window()->activeFocusItem();
            return item && f && (item == f || item->isAncestorOf(f));
        };
        QVERIFY(focused(QStringLiteral("onboardingNext")));
        // Other widths keep the page, the pager at rest on it.
        const auto shotsAt = [&](int page) {
            for (const auto& [width, height] : {std::pair{700, 800}, std::pair{1920, 1080}, std::pair{1280, 800}}) {
                app->resize(width, height);
                if (!waitUntil([&] { return restsOn(*app, page); }))
                    return false;
                app->screenshot(shot(QStringLiteral("arrows-page-%1-%2").arg(page).arg(width)));
            }
            return true;
        };
        for (int page = 1; page <= 3; ++page) {
            app->key(Qt::Key_Right);
            // The wait ends with the pager at rest, so each press starts from a settled page;
            // presses during a move have their own check further down.
            QVERIFY2(waitUntil([&] { return restsOn(*app, page); }), qPrintable(QStringLiteral("page %1").arg(page)));
            // Page 2 is photographed later, when Left comes back to it from the form.
            if (page != 2)
                QVERIFY(shotsAt(page));
        }
        // The form must hand the focus to its first segment, as the next presses count from there.
        QVERIFY(waitUntil([&] { return focused(QStringLiteral("sourceTypeXtream")); }));
        // On the set-up page Right goes to the other segment, then nowhere.
        app->key(Qt::Key_Right);
        QVERIFY(focused(QStringLiteral("sourceTypeM3u")));
        app->key(Qt::Key_Right);
        // Nothing is expected to happen, so there is no condition to wait for: the pause gives a
        // wrong move the time to show itself.
        QTest::qWait(400);
        QVERIFY(restsOn(*app, 3));
        QVERIFY(focused(QStringLiteral("sourceTypeM3u")));
        app->key(Qt::Key_Left);
        QVERIFY(focused(QStringLiteral("sourceTypeXtream")));
        QVERIFY(restsOn(*app, 3));
        // Then one page back, Next taking the focus from the form.
        app->key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return restsOn(*app, 2); }));
        // If the focus stayed in the form, now off screen, the next Left would go to a field
        // nobody sees.
        QVERIFY(focused(QStringLiteral("onboardingNext")));
        QCOMPARE(app->textOf(QStringLiteral("onboardingNext")), t.onboardingGetStarted());
        app->screenshot(shot(QStringLiteral("arrows-back-to-2")));
        // Two presses during one move make two pages.
        app->key(Qt::Key_Left);
        // No wait between the two presses, so the second arrives while the first move runs. From
        // page 2 they must end on page 0, neither losing a press nor stopping between pages.
        app->key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return restsOn(*app, 0); }));
        app->key(Qt::Key_Left);
        // Left on the first page has nowhere to go; the pause lets a wrong move appear before the
        // page is checked.
        QTest::qWait(400);
        QVERIFY(restsOn(*app, 0));
        // Up reaches Skip, never the form of the set-up page.
        app->key(Qt::Key_Up);
        QVERIFY(focused(QStringLiteral("onboardingSkip")));
        // Skip has the focus now and not Next, which shows that turning pages does not depend on
        // the button that holds it.
        app->key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return restsOn(*app, 1); }));
        app->screenshot(shot(QStringLiteral("arrows-page-1-from-skip")));
    }

    // Each row breaks one rule and leaves the rest valid, so the message can come from that rule
    // alone.
    void everyFormMessage_data()
    {
        QTest::addColumn<bool>("xtream");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("xtreamFields");
        QTest::addColumn<QString>("m3u");
        QTest::addColumn<QString>("days");  // null: the switch stays off
        QTest::addColumn<QString>("message");
        // Complete values for the three Xtream fields. Rows about one of them swap just that
        // entry, and rows about the name or the days use them unchanged.
        const QStringList full{QStringLiteral("http://127.0.0.1:1"), QStringLiteral("u"), QStringLiteral("p")};
        QTest::newRow("name of blanks") << true << QStringLiteral("   ") << full << QString() << QString() << t.onboardingNameRequired();
        QTest::newRow("password blank") << true << QStringLiteral("Mine") << QStringList{full[0], full[1], QStringLiteral("  ")} << QString()
                                        << QString() << t.onboardingAllFieldsRequired();
        QTest::newRow("server blank") << true << QStringLiteral("Mine") << QStringList{QString(), full[1], full[2]} << QString() << QString()
                                      << t.onboardingAllFieldsRequired();
        QTest::newRow("playlist blank") << false << QStringLiteral("Mine") << QStringList() << QStringLiteral(" ") << QString()
                                        << t.onboardingUrlRequired();
        // 0 and 366 are readable numbers and get the message about the range. The eleven nines of
        // the last row exceed the largest 32-bit integer, 2147483647, and get the message about a
        // whole number instead.
        QTest::newRow("days 0") << true << QStringLiteral("Mine") << full << QString() << QStringLiteral("0") << t.onboardingDaysOutOfRange();
        QTest::newRow("days 366") << true << QStringLiteral("Mine") << full << QString() << QStringLiteral("366") << t.onboardingDaysOutOfRange();
        QTest::newRow("days too long for a number") << false << QStringLiteral("Mine") << QStringList() << QStringLiteral("http://127.0.0.1:1/x.m3u")
                                                    << QStringLiteral("99999999999") << t.onboardingDaysNotWhole();
    }
    void everyFormMessage()
    {
        QFETCH(bool, xtream);
        QFETCH(QString, name);
        QFETCH(QStringList, xtreamFields);
        QFETCH(QString, m3u);
        QFETCH(QString, days);
        QFETCH(QString, message);
        auto app = openSetup();
        QVERIFY(app);
        fill(*app, QStringLiteral("sourceName"), name);
        // Playlist rows carry an empty list of Xtream fields, so indexing it is allowed only in
        // this branch.
        if (xtream) {
            fillXtream(*app, xtreamFields[0], xtreamFields[1], xtreamFields[2]);
        } else {
            chooseM3u(*app);
            fill(*app, QStringLiteral("m3uUrl"), m3u);
        }
        // The day field exists only while the switch is on, so the row is clicked first and the
        // field awaited before it is filled.
        if (!days.isNull()) {
            QVERIFY(app->clickShown(QStringLiteral("autoSyncRow")));
            QVERIFY(app->waitForItem(QStringLiteral("autoSyncDays")));
            fill(*app, QStringLiteral("autoSyncDays"), days);
        }
        QVERIFY(app->clickShown(QStringLiteral("onboardingSubmit")));
        QVERIFY(waitUntil([&] { return app->textOf(QStringLiteral("onboardingError")) == message; }));
        // The row's name becomes part of the file name with hyphens for blanks: "days 0" gives
        // message-days-0 and the language ending.
        app->screenshot(shot(QStringLiteral("message-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
        // Nothing was sent, and the form is as the user left it.
        QTest::qWait(100);
        QVERIFY(creations().empty());
        // The check of the form has to come before the check with the provider, so even the
        // provider's log stays empty.
        QCOMPARE(m_provider.requestLog().size(), 0);
        // Compared with the blanks as typed: trimming is for checking and sending, and does not
        // rewrite the field.
        QCOMPARE(app->textOf(QStringLiteral("sourceName")), name);
        QCOMPARE(app->routerPath(), QStringLiteral("/onboarding"));
    }

    // A message and the button under it are scrolled into view together, the message wrapped
    // whole: after a check of the form, and after a failed check with the provider, when the form
    // comes back from the loading card.
    void aMessageShowsWithTheButton_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("name required") << false;
        QTest::newRow("connection refused") << true;
    }
    void aMessageShowsWithTheButton()
    {
        QFETCH(bool, refused);
        auto app = openSetup(1280, 800);
        QVERIFY(app);
        if (refused) {
            // Nothing is expected to listen on this local port, so the connection is refused and
            // the message comes from the provider check, after the form had made way for the
            // loading card.
            fillXtream(*app, QStringLiteral("http://127.0.0.1:1"), QStringLiteral("viewer"), QStringLiteral("secret"));
            app->key(Qt::Key_Return);
        } else {
            fill(*app, QStringLiteral("sourceName"), QString());
            QVERIFY(app->clickShown(QStringLiteral("onboardingSubmit")));
        }
        // The longer limit is for the refused row, where a connection has to fail before the
        // message exists.
        QVERIFY(waitUntil([&] { return app->find(QStringLiteral("onboardingErrorBox")) != nullptr; }, 15000));
        // The text of the refused row depends on how the connection failed, so only its place and
        // its wrapping are checked.
        if (!refused)
            QCOMPARE(app->textOf(QStringLiteral("onboardingError")), t.onboardingNameRequired());
        // Both must be in view within the same poll. Checked one after the other, the view could
        // scroll from one to the other and still pass.
        QVERIFY(waitUntil([&] { return inView(*app, QStringLiteral("onboardingErrorBox")) && inView(*app, QStringLiteral("onboardingSubmit")); }));
        // At 700 the message has the least room and wraps most. The check is polled because the
        // text is laid out again after the resize.
        for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{700, 800}, std::pair{1920, 1080}}) {
            app->resize(width, height);
            QVERIFY(waitUntil([&] { return wholeMessage(*app); }));
            app->screenshot(shot(QStringLiteral("message-in-view-%1-%2").arg(refused ? QStringLiteral("refused") : QStringLiteral("name")).arg(width)));
        }
        QCOMPARE(app->routerPath(), QStringLiteral("/onboarding"));
    }

    // A message about one form must not stay above the other. The name is emptied to provoke it,
    // since it is filled in by default.
    void theOtherSourceTypeClearsTheMessage()
    {
        auto app = openSetup();
        QVERIFY(app);
        fill(*app, QStringLiteral("sourceName"), QString());
        QVERIFY(app->clickShown(QStringLiteral("onboardingSubmit")));
        QVERIFY(app->waitForItem(QStringLiteral("onboardingErrorBox")));
        chooseM3u(*app);
        QVERIFY(waitUntil([&] { return !app->find(QStringLiteral("onboardingErrorBox")); }));
        QVERIFY(!app->find(QStringLiteral("serverUrl")));
        app->screenshot(shot(QStringLiteral("setup-m3u-phone")));
        app->resize(1280, 800);
        app->screenshot(shot(QStringLiteral("setup-m3u-tv")));
    }

    void theAutomaticSynchronisationField()
    {
        auto app = openSetup();
        QVERIFY(app);
        // On puts 7 in the blank field; the user's 30 survives off and on again.
        QVERIFY(app->clickShown(QStringLiteral("autoSyncRow")));
        QVERIFY(app->waitForItem(QStringLiteral("autoSyncDays")));
        QCOMPARE(app->textOf(QStringLiteral("autoSyncDays")), QStringLiteral("7"));
        app->screenshot(shot(QStringLiteral("setup-auto-sync-phone")));
        fill(*app, QStringLiteral("autoSyncDays"), QStringLiteral("30"));
        QVERIFY(app->clickShown(QStringLiteral("autoSyncRow")));
        // The field must be gone before the second click; otherwise the wait after that click
        // could find the old field and prove nothing.
        QVERIFY(waitUntil([&] { return !app->find(QStringLiteral("autoSyncDays")); }));
        QVERIFY(app->clickShown(QStringLiteral("autoSyncRow")));
        QVERIFY(app->waitForItem(QStringLiteral("autoSyncDays")));
        QCOMPARE(app->textOf(QStringLiteral("autoSyncDays")), QStringLiteral("30"));
        // Only digits can be typed.
        fill(*app, QStringLiteral("autoSyncDays"), QStringLiteral("1a2-"));
        // The letter and the minus sign are dropped one by one and the digits around them kept, so
        // the text becomes 12 and is not refused as a whole.
        QCOMPARE(app->textOf(QStringLiteral("autoSyncDays")), QStringLiteral("12"));
    }

    // The bodies of the creation, and the page that follows at once.
    void anXtreamSourceIsVerifiedAndCreated_data()
    {
        QTest::addColumn<QString>("days");  // null: switch off; empty: on with the field emptied
        QTest::addColumn<QString>("expectedDays");  // null: no member
        QTest::newRow("switch off") << QString() << QString();
        // An empty string is not a null one, so this row does turn the switch on, then clears the
        // field. The creation falls back to 7 and reports no error.
        QTest::newRow("emptied field") << QStringLiteral("") << QStringLiteral("7");
        QTest::newRow("30 days") << QStringLiteral("30") << QStringLiteral("30");
    }
    void anXtreamSourceIsVerifiedAndCreated()
    {
        QFETCH(QString, days);
        QFETCH(QString, expectedDays);
        auto app = openSetup();
        QVERIFY(app);
        // The blanks at both ends must be gone in the body, while the one between the words stays.
        fill(*app, QStringLiteral("sourceName"), QStringLiteral("  Living room  "));
        if (!days.isNull()) {
            QVERIFY(app->clickShown(QStringLiteral("autoSyncRow")));
            QVERIFY(app->waitForItem(QStringLiteral("autoSyncDays")));
            fill(*app, QStringLiteral("autoSyncDays"), days);
        }
        // Blanks around the address and before the user name, and a slash after the host, make the
        // trimming visible in the request and in the body.
        fillXtream(*app, QStringLiteral(" ") + m_provider.url() + QStringLiteral("/ "), QStringLiteral(" viewer"), QStringLiteral("p&ss word"));
        app->key(Qt::Key_Return);  // the password's submit key
        QVERIFY(waitUntil([&] { return app->routerPath() == QStringLiteral("/onboarding/profile"); }, 10000));

        // The provider was asked for the account with the trimmed values.
        const QJsonArray logins = m_provider.requests(QStringLiteral("/player_api.php"), QString());
        // Makes sure there is an entry before the first one is read.
        QVERIFY(!logins.isEmpty());
        QCOMPARE(logins[0].toObject().value(QStringLiteral("query")).toString(), QStringLiteral("username=viewer&password=p%26ss%20word"));

        const auto sent = creations();
        // Return must submit once: a second creation would leave the account with two sources.
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].method, QStringLiteral("POST"));
        // The host was typed with a closing slash, yet no double slash may appear before get.php.
        // The xtream_host member below keeps its slash.
        const QString url = m_provider.url() + QStringLiteral("/get.php?username=viewer&password=p%26ss%20word&type=m3u_plus");
        // The body is compared as text, which fixes the order of the members and the days as a
        // number without quotes. Each piece has its arg() applied before it is joined on: the
        // address contains %26 and %20, and a later arg() on the joined string would take those
        // for place markers.
        QString expected = QStringLiteral("{\"name\":\"Living room\",\"url\":\"%1\"").arg(url);
        if (!expectedDays.isNull())
            expected += QStringLiteral(",\"auto_sync_every_days\":%1").arg(expectedDays);
        expected += QStringLiteral(",\"xtream_host\":\"%1/\",\"xtream_username\":\"viewer\",\"xtream_password\":\"p&ss word\"}").arg(m_provider.url());
        QCOMPARE(QString::fromUtf8(sent[0].body), expected);

        const QString sourceId = app->container().read(routerProvider)->current()->args().value(QStringLiteral("source")).toString();
        QVERIFY(!sourceId.isEmpty());
        // routerPath() above compares without the query; location() includes it, and the new
        // source's id has to be carried there for the profile page.
        QCOMPARE(app->container().read(routerProvider)->location(), QStringLiteral("/onboarding/profile?source=") + sourceId);
        QVERIFY(waitForFirstSync());
    }

    void aRefusedXtreamAccountIsShown()
    {
        auto app = openSetup();
        QVERIFY(app);
        fillXtream(*app, m_provider.url(), QStringLiteral("viewer"), QStringLiteral("wrong"));
        QVERIFY(app->clickShown(QStringLiteral("onboardingSubmit")));
        QVERIFY(waitUntil([&] { return app->find(QStringLiteral("onboardingErrorBox")) != nullptr; }, 10000));
        // The wording belongs to the failure of the login, so only its presence is asked for here.
        QVERIFY(!app->textOf(QStringLiteral("onboardingError")).isEmpty());
        app->screenshot(shot(QStringLiteral("xtream-refused-phone")));
        // A refused login stops the sequence before the backend hears of the source.
        QVERIFY(creations().empty());
        // The form comes back as it was.
        QCOMPARE(app->textOf(QStringLiteral("xtreamPassword")), QStringLiteral("wrong"));
        QCOMPARE(app->textOf(QStringLiteral("xtreamUsername")), QStringLiteral("viewer"));
        QVERIFY(app->find(QStringLiteral("onboardingSubmit")));
    }

    void whileVerifyingTheFormWaits()
    {
        auto app = openSetup(1280, 800);
        QVERIFY(app);
        // Holds the login back for a second and a half, long enough to see the loading card and
        // take both pictures before the move to the next page.
        m_provider.addRule({{QStringLiteral("path"), QStringLiteral("/player_api.php")}, {QStringLiteral("delay_ms"), 1500}});
        fillXtream(*app, m_provider.url(), QStringLiteral("viewer"), QStringLiteral("p&ss word"));
        QVERIFY(app->clickShown(QStringLiteral("onboardingSubmit")));
        QVERIFY(app->waitForItem(QStringLiteral("onboardingLoading")));
        QCOMPARE(app->textOf(QStringLiteral("loadingTitle")), t.onboardingVerifying());
        // While the check runs there must be no second way forward: the button is gone and the
        // pager takes no dragging.
        QVERIFY(!app->find(QStringLiteral("onboardingSubmit")));
        QVERIFY(!app->find(QStringLiteral("onboardingSkip")));
        QVERIFY(!app->find(QStringLiteral("onboardingPager"))->property("interactive").toBool());
        app->screenshot(shot(QStringLiteral("verifying-tv")));
        app->resize(420, 860);
        app->screenshot(shot(QStringLiteral("verifying-phone")));
        QVERIFY(waitUntil([&] { return app->routerPath() == QStringLiteral("/onboarding/profile"); }, 10000));
        QVERIFY(waitForFirstSync());
    }

    // The profile page opens while the first synchronisation's events still come; its "result"
    // refreshes the account's sources that the application holds.
    void theProfilePageOpensWhileTheUploadRuns()
    {
        auto app = openSetup(1280, 800);
        QVERIFY(app);
        // Set before the form is submitted, because the first synchronisation starts with the
        // creation. The events come 400 ms apart, which leaves time to look at the page in
        // between; times limits the setting to one synchronisation.
        m_backend.control("POST", QStringLiteral("/__control/sync"), {{QStringLiteral("event_delay_ms"), 400}, {QStringLiteral("times"), 1}});
        fillXtream(*app, m_provider.url(), QStringLiteral("viewer"), QStringLiteral("p&ss word"));
        QVERIFY(app->clickShown(QStringLiteral("onboardingSubmit")));
        QVERIFY(waitUntil([&] { return app->routerPath() == QStringLiteral("/onboarding/profile"); }, 10000));
        // Read as soon as the page has changed; later the synchronisation could be over and the
        // null below would no longer hold.
        const QJsonArray atArrival = accountSources();
        QCOMPARE(atArrival.size(), 1);
        QVERIFY(atArrival[0].toObject().value(QStringLiteral("last_synced_at")).isNull());
        // The application's own list, next to the backend's above: both must show one source that
        // has not been synchronised.
        const SourceList during = await(app->container().future(userSourcesProvider));
        QCOMPARE(during.size(), 1);
        QVERIFY(!during[0].lastSyncedAt());
        QVERIFY(app->waitForItem(QStringLiteral("profileSubmit")));
        QVERIFY(waitIdle(*app));
        app->screenshot(shot(QStringLiteral("profile-while-syncing-tv")));

        QVERIFY(waitForFirstSync());
        // waitForFirstSync() is also satisfied by an empty list, so this rules out that the source
        // was deleted.
        QVERIFY(!accountSources().isEmpty());
        // Nothing else refreshes this list: the "result" did.
        QVERIFY(waitUntil([&] {
            const AsyncValue<SourceList> now = app->container().read(userSourcesProvider);
            return now.hasValue() && now.value().size() == 1 && now.value()[0].lastSyncedAt().has_value();
        }, 10000));
        QCOMPARE(app->routerPath(), QStringLiteral("/onboarding/profile"));
    }

    // A profile made while the first synchronisation still runs lets the automatic
    // synchronisation look at the source, which has no "last synchronised" yet: it must leave it
    // to the running one instead of uploading the whole catalogue a second time.
    void theFirstSynchronisationRunsOnce()
    {
        auto app = openSetup(1280, 800);
        QVERIFY(app);
        // The delay keeps the upload running while the profile is made. Without it the source
        // could be synchronised by then, and the automatic synchronisation would have no reason to
        // look at it.
        m_backend.control("POST", QStringLiteral("/__control/sync"), {{QStringLiteral("event_delay_ms"), 400}, {QStringLiteral("times"), 1}});
        fillXtream(*app, m_provider.url(), QStringLiteral("viewer"), QStringLiteral("p&ss word"));
        QVERIFY(app->clickShown(QStringLiteral("onboardingSubmit")));
        QVERIFY(waitUntil([&] { return app->routerPath() == QStringLiteral("/onboarding/profile"); }, 10000));
        QVERIFY(app->waitForItem(QStringLiteral("profileSubmit")));
        QVERIFY(waitIdle(*app));
        fill(*app, QStringLiteral("profileName"), QStringLiteral("Ann"));
        QVERIFY(app->clickShown(QStringLiteral("profileSubmit")));
        QVERIFY(app->waitForPath(QStringLiteral("/home"), 10000));
        // The profile's list of sources read while the upload runs, as the automatic
        // synchronisation reads it.
        QVERIFY(waitUntil([&] {
            // Waits for a loaded list with the source still unsynchronised. This proves that the
            // dangerous moment really occurred; the count at the end would otherwise prove little.
            const AsyncValue<SourceList> now = app->container().read(sourcesProvider);
            return now.hasValue() && now.value().size() == 1 && !now.value()[0].lastSyncedAt();
        }, 10000));
        QVERIFY(waitForFirstSync());
        // The same list must change to synchronised afterwards, so the running upload has reached
        // its end in the application too before uploads are counted.
        QVERIFY(waitUntil([&] {
            const AsyncValue<SourceList> now = app->container().read(sourcesProvider);
            return now.hasValue() && now.value().size() == 1 && now.value()[0].lastSyncedAt().has_value();
        }, 10000));
        // Adds one for each POST whose path ends in the upload's name, whatever source id stands
        // before it. The log was emptied before the form, so both the first upload and a repeated
        // one would be in it.
        int uploads = 0;
        for (const auto& r : m_backend.requests())
            uploads += r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/sync/xtream"));
        QCOMPARE(uploads, 1);
    }

    // An "error" event of the first synchronisation deletes the source again.
    void anErrorEventDeletesTheSource()
    {
        auto app = openSetup();
        QVERIFY(app);
        // One synchronisation reports an error event in place of a normal end. The setting has to
        // be in place before the submit starts the upload.
        m_backend.control("POST", QStringLiteral("/__control/sync"),
                          {{QStringLiteral("error_event"), true}, {QStringLiteral("error_message"), QStringLiteral("Import failed")}, {QStringLiteral("times"), 1}});
        // The application has read its answer before there is a source, so the creation and the
        // deletion both have to reach a value it already holds.
        QVERIFY(await(app->container().future(hasSourcesProvider)) == false);
        fillXtream(*app, m_provider.url(), QStringLiteral("viewer"), QStringLiteral("p&ss word"));
        QVERIFY(app->clickShown(QStringLiteral("onboardingSubmit")));
        QVERIFY(waitUntil([&] { return app->routerPath() == QStringLiteral("/onboarding/profile"); }, 10000));
        // The id is taken from the route while the page is open, as the source itself is about to
        // vanish from the backend.
        const QString sourceId = app->container().read(routerProvider)->current()->args().value(QStringLiteral("source")).toString();
        QVERIFY(waitUntil([&] { return accountSources().isEmpty(); }, 15000));
        int deletes = 0;
        // Counted by the source's own path, so the failed import must lead to exactly one
        // deletion, without a repeat.
        for (const auto& r : m_backend.requests(QStringLiteral("/users/me/sources/") + sourceId))
            deletes += r.method == QLatin1String("DELETE");
        QCOMPARE(deletes, 1);
        // The account has no source again; the page itself is left as it is.
        QVERIFY(waitUntil([&] {
            const AsyncValue<bool> has = app->container().read(hasSourcesProvider);
            // A value can be present while a newer one is loading, so a loading state is not
            // accepted as the final answer.
            return has.hasValue() && !has.isLoading() && !has.value();
        }));
        QCOMPARE(app->routerPath(), QStringLiteral("/onboarding/profile"));
    }

    // The rows stand on both sides of the limit: 399 passes and 400 fails. 405 shows that a status
    // which merely refuses HEAD is not followed by a GET; that happens only when no reply comes at
    // all.
    void aPlaylistIsChecked_data()
    {
        QTest::addColumn<int>("headStatus");  // 0: the connection is closed without a reply
        QTest::addColumn<bool>("passes");
        QTest::addColumn<int>("gets");
        QTest::newRow("HEAD 200") << 200 << true << 0;
        QTest::newRow("HEAD 399") << 399 << true << 0;
        QTest::newRow("HEAD 400") << 400 << false << 0;
        QTest::newRow("HEAD 405") << 405 << false << 0;
        QTest::newRow("no reply to HEAD, GET 206") << 0 << true << 1;
    }
    void aPlaylistIsChecked()
    {
        QFETCH(int, headStatus);
        QFETCH(bool, passes);
        QFETCH(int, gets);
        // Declared before the application, so it is destroyed after it and can still answer while
        // the application closes.
        PlaylistServer playlist;
        playlist.headStatus = headStatus;
        auto app = openSetup();
        QVERIFY(app);
        chooseM3u(*app);
        // The blanks in front must not reach the request or the body, but stay in the field when
        // the check fails.
        fill(*app, QStringLiteral("m3uUrl"), QStringLiteral("  ") + playlist.url());
        app->key(Qt::Key_Return);
        if (passes) {
            QVERIFY(waitUntil([&] { return app->routerPath() == QStringLiteral("/onboarding/profile"); }, 10000));
            const auto sent = creations();
            QVERIFY(!sent.empty());
            // Without Xtream and with the switch off the body has just these two members. Both
            // values go into one arg() call, so a percent sign in the first cannot be taken for
            // the second's place marker.
            QCOMPARE(QString::fromUtf8(sent[0].body), QStringLiteral("{\"name\":\"%1\",\"url\":\"%2\"}").arg(t.onboardingDefaultSourceName(), playlist.url()));
            QVERIFY(waitForFirstSync());
        } else {
            QVERIFY(waitUntil([&] { return app->find(QStringLiteral("onboardingErrorBox")) != nullptr; }, 10000));
            const QString message = app->textOf(QStringLiteral("onboardingError"));
            // The expected text is built with the application's own formatter for the same status,
            // in the page's language.
            QCOMPARE(message, formatSyncErrorMessage(providerHttpFailure(headStatus, QStringLiteral("Provider returned HTTP %1").arg(headStatus)),
                                                     t.localeName()));
            // The comparison above would also pass if the formatter left the number out, so the
            // status is looked for in the text itself.
            QVERIFY2(message.contains(QString::number(headStatus)), qPrintable(message));
            app->screenshot(shot(QStringLiteral("m3u-head-%1-phone").arg(headStatus)));
            QVERIFY(creations().empty());
            QCOMPARE(app->textOf(QStringLiteral("m3uUrl")), QStringLiteral("  ") + playlist.url());
        }
        QCOMPARE(playlist.rangedGets(), gets);
        // Covers every request the server received, HEAD or GET: the typed blanks must not have
        // changed the path.
        for (const QByteArray& line : playlist.requestLines)
            QVERIFY(line.endsWith("/list.m3u HTTP/1.1"));
    }

    // An address that serves a web page passes the check; the backend's import refuses it and
    // the first synchronisation deletes the source. The first-profile page says so and goes back
    // for another source; the profile it made stays, and the page takes it up again then.
    void aWebPageInsteadOfAPlaylist()
    {
        PlaylistServer web;
        // Answered with a normal status, so the check of the address passes and the content is
        // first judged by the import.
        web.page = "<!DOCTYPE html>\n<html><head><title>Router</title></head><body><p>Please sign in.</p></body></html>\n";
        web.pageType = "text/html; charset=utf-8";
        auto app = openSetup(1280, 800);
        QVERIFY(app);
        chooseM3u(*app);
        fill(*app, QStringLiteral("m3uUrl"), web.url());
        app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return app->routerPath() == QStringLiteral("/onboarding/profile"); }, 10000));
        // Kept for the end of the test, where the failed attempt to link this source is looked for
        // by its id.
        const QString failed = app->container().read(routerProvider)->current()->args().value(QStringLiteral("source")).toString();
        // The source must be gone before the profile is submitted. Otherwise the link could still
        // succeed and the page would go on to the home page.
        QVERIFY(waitUntil([&] { return accountSources().isEmpty(); }, 15000));
        QVERIFY(app->waitForItem(QStringLiteral("profileSubmit")));
        QVERIFY(waitIdle(*app));
        // Typed without naming a field, so the name field must have the focus when the page opens.
        app->typeText(QStringLiteral("Alex"));
        QVERIFY(app->clickShown(QStringLiteral("profileSubmit")));
        // The profile is created first and the link then fails, so the message comes with a
        // profile already in the account.
        QVERIFY(waitUntil([&] { return app->textOf(QStringLiteral("snackBarText")) == t.onboardingSourceGone(); }, 10000));
        QVERIFY(app->waitForPath(QStringLiteral("/onboarding")));
        QVERIFY(app->waitForItem(QStringLiteral("onboardingNext")));
        QVERIFY(waitIdle(*app));
        app->screenshot(shot(QStringLiteral("source-gone-tv")));
        // Asks the backend each time it is called, so the counts before and after the second
        // attempt are fresh.
        const auto profiles = [&] {
            return m_backend.call("GET", QStringLiteral("/profiles"), m_tokens.access).toObject().value(QStringLiteral("profiles")).toArray();
        };
        QCOMPARE(profiles().size(), 1);
        const QString profileId = profiles()[0].toObject().value(QStringLiteral("id")).toString();
        QCOMPARE(profiles()[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Alex"));

        // Another source, a playlist this time: the form shows the profile made before, and
        // setting up links the new source to it.
        PlaylistServer playlist;
        playlist.page = "#EXTM3U\n#EXTINF:-1 tvg-id=\"news\" group-title=\"News\",News One\nhttp://127.0.0.1:1/live/news.ts\n";
        QVERIFY(app->click(QStringLiteral("onboardingSkip")));
        QVERIFY(waitUntil([&] { return currentPage(*app) == 3; }));
        QVERIFY(app->waitForItem(QStringLiteral("sourceName")));
        // The same pause for the pager's move as in openSetup(), which cannot be used here because
        // it would open a new account.
        QTest::qWait(450);
        chooseM3u(*app);
        fill(*app, QStringLiteral("m3uUrl"), playlist.url());
        app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return app->routerPath() == QStringLiteral("/onboarding/profile"); }, 10000));
        const QString second = app->container().read(routerProvider)->current()->args().value(QStringLiteral("source")).toString();
        // A new creation has to bring a new id; the old one would be linked in vain again.
        QVERIFY(second != failed);
        QVERIFY(app->waitForItem(QStringLiteral("profileSubmit")));
        // The field is filled with the earlier name, the visible sign that the page has taken up
        // the existing profile.
        QCOMPARE(app->textOf(QStringLiteral("profileName")), QStringLiteral("Alex"));
        QVERIFY(waitIdle(*app));
        for (const auto& [width, height] : {std::pair{700, 800}, std::pair{1920, 1080}, std::pair{1280, 800}}) {
            app->resize(width, height);
            app->screenshot(shot(QStringLiteral("profile-again-%1").arg(width)));
        }
        QVERIFY(app->clickShown(QStringLiteral("profileSubmit")));
        QVERIFY(app->waitForPath(QStringLiteral("/home"), 10000));

        // Still one profile in the account: the second submit must link and not create.
        QCOMPARE(profiles().size(), 1);
        // The log has not been emptied since the first form, so both attempts are in it and one
        // creation is expected in total.
        int created = 0;
        QStringList linked;
        for (const auto& r : m_backend.requests()) {
            created += r.method == QLatin1String("POST") && r.path == QLatin1String("/profiles");
            if (r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/link")))
                linked << QStringLiteral("%1 %2").arg(r.path).arg(r.status);
        }
        QCOMPARE(created, 1);
        // The order counts too: the deleted source answered 404 in the first attempt, the new one
        // 200 in the second, both with the same profile id.
        QCOMPARE(linked, (QStringList{QStringLiteral("/profiles/%1/sources/%2/link 404").arg(profileId, failed),
                                      QStringLiteral("/profiles/%1/sources/%2/link 200").arg(profileId, second)}));
        QCOMPARE(app->container().read(selectedProfileIdProvider), std::optional<QString>(profileId));
        // The second playlist server was declared after the application and is destroyed before
        // it, so the import has to be over before the test returns.
        QVERIFY(waitForFirstSync());
        QCOMPARE(accountSources().size(), 1);
    }

    void aFailedCreationIsShown()
    {
        auto app = openSetup();
        QVERIFY(app);
        // The provider accepts this login, so the check passes and the failure comes from the
        // creation alone. init() removes the fault before the next test.
        m_backend.addFault({{QStringLiteral("method"), QStringLiteral("POST")}, {QStringLiteral("path"), QStringLiteral("/users/me/sources")},
                            {QStringLiteral("status"), 400}, {QStringLiteral("body"), QJsonObject{{QStringLiteral("error"), QStringLiteral("Invalid source")}}}});
        fillXtream(*app, m_provider.url(), QStringLiteral("viewer"), QStringLiteral("p&ss word"));
        QVERIFY(app->clickShown(QStringLiteral("onboardingSubmit")));
        QVERIFY(waitUntil([&] { return app->find(QStringLiteral("onboardingErrorBox")) != nullptr; }, 10000));
        // The backend's own reason has to be in the message, whatever the application writes
        // around it.
        QVERIFY2(app->textOf(QStringLiteral("onboardingError")).contains(QStringLiteral("Invalid source")), qPrintable(app->textOf(QStringLiteral("onboardingError"))));
        // The move to the profile page must wait for a successful creation; without one there is
        // no source id to carry along.
        QCOMPARE(app->routerPath(), QStringLiteral("/onboarding"));
        app->screenshot(shot(QStringLiteral("creation-failed-phone")));
    }
};

// The class is declared in this source file with Q_OBJECT, so the generated .moc file has to be
// included here as well, or its meta-object would be missing when linking.
VELTO_VIEW_TEST_MAIN(TestOnboardingScreen)
#include "tst_onboarding_screen.moc"
