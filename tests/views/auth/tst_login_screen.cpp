// The login page in the real application against the stand-in backend: every form message,
// the backend's own error text, "Login failed" without a backend, the disabled form while a
// request runs, the mode switch, and a registration that lands on the profiles and survives a
// restart with the tokens in the keyring and nothing readable in the cache files; the Tab chain of
// the form and of the set-up page a new account lands on, every stop a visible control with its
// focus ring. Runs in English and in French.
#include "l10n/Localization.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/FocusChecks.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

// The phone (a landscape one, shorter than the forms), rail and television sizes.
constexpr QSize kSizes[] = {{700, 480}, {1280, 800}, {1920, 1080}};

}  // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // Counts up over the whole run, because an address registered by an earlier test is still
    // taken.
    int m_accounts = 0;
    // Messages the application translates are compared through this; texts expected to be the same
    // in both languages are written out as literals.
    const AppLocalizations t{pageLanguage(systemLanguages())};
    // Goes into screenshot names only, so that the English and the French run do not overwrite
    // each other's pictures.
    const QString m_suffix = qEnvironmentVariableIsSet("VELTO_EXPECT_FRENCH") ? QStringLiteral("-fr") : QStringLiteral("-en");

    std::unique_ptr<AppHarness> openLogin(const QString& backend = {})
    {
        ApplicationOptions options;
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(backend.isEmpty() ? m_backend.apiUrl() : backend)));
        auto app = std::make_unique<AppHarness>(options);
        // Has to be in the file before start() reads it, or the application would open on the
        // disclaimer instead of the login. The temporary QSettings saves when it is destroyed at
        // the end of the statement.
        QSettings(app->options().preferencesFile, QSettings::IniFormat).setValue(QStringLiteral("disclaimer_accepted"), QStringLiteral("true"));
        if (!app->start() || !app->waitForPath(QStringLiteral("/login")) || !app->waitForItem(QStringLiteral("loginSubmit")))
            return nullptr;
        // The page takes input once its transition is over.
        if (!waitUntil([&] { return !app->find(QStringLiteral("routerStack"))->property("busy").toBool(); }))
            return nullptr;
        return app;
    }
    void fill(AppHarness& app, const QString& field, const QString& text)
    {
        QVERIFY(app.click(field));
        // Clears what the field held, so a field can be filled twice; with an empty text the field
        // is simply left empty.
        app.key(Qt::Key_A, Qt::ControlModifier);
        app.key(Qt::Key_Backspace);
        app.typeText(text);
    }
    QString newEmail() { return QStringLiteral("viewer%1@example.com").arg(++m_accounts); }
    // Looks for the box itself, whatever its text, so it also serves where no message at all is
    // expected.
    bool errorShown(AppHarness& app) { return app.find(QStringLiteral("loginErrorBox")) != nullptr; }

    // The named item is not necessarily the one that takes the focus, so names are translated into
    // focus items before they are compared.
    static QQuickItem* stopOf(AppHarness& app, const QString& name) { return test::focusItemOf(app.find(name)); }
    // From the focus where it is, Tab goes through `expected` once and comes back: each stop is
    // the next control, shown, enabled and with its focus ring; a screenshot of each.
    void walkTabs(AppHarness& app, const QStringList& expected, const QString& shotPrefix)
    {
        // Numbers the screenshots from 1. The first stop of the login form at width 700 gives
        // "tab-login-700-1-loginPassword-en". If the chain is longer than expected, value() yields
        // an empty name instead of reading past the list, and the walk still ends in a readable
        // failure.
        qsizetype reached = 0;
        const auto stops = test::walkTabChain(app.window(), [&](const test::FocusStop&) {
            app.screenshot(QStringLiteral("%1-%2-%3%4").arg(shotPrefix).arg(++reached).arg(expected.value(reached - 1), m_suffix));
        });
        const QString chain = test::describe(stops);
        // The length is checked before the loop because the loop indexes stops by the positions of
        // expected. The message lists the whole chain, which shows where an extra or missing stop
        // sits.
        QVERIFY2(stops.size() == size_t(expected.size()), qPrintable(chain));
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // Compares the items themselves, so a different control in the right position is
            // noticed.
            QVERIFY2(stops[i].item == stopOf(app, expected[i]), qPrintable(expected[i] + QStringLiteral(" expected: ") + chain));
            QVERIFY2(stops[i].shown && stops[i].enabled && stops[i].ringShown, qPrintable(chain));
        }
    }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void init()
    {
        // The delay set for the loading test, for example, would otherwise slow the logins of
        // later tests.
        m_backend.clearFaults();
        m_backend.clearRequests();
    }

    void everyFormMessage_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        // An empty message does not mean the form was accepted: the rows with an empty field
        // expect neither an error nor a request.
        QTest::addColumn<QString>("message");  // empty: nothing shown
        QTest::addColumn<bool>("sent");
        QTest::newRow("empty e-mail") << false << QString() << QStringLiteral("secret") << QString() << QString() << false;
        QTest::newRow("e-mail of blanks") << false << QStringLiteral("   ") << QStringLiteral("secret") << QString() << QString() << false;
        QTest::newRow("empty password") << false << QStringLiteral("a@example.com") << QString() << QString() << QString() << false;
        QTest::newRow("one-letter ending") << false << QStringLiteral("a@example.c") << QStringLiteral("secret") << QString()
                                           << t.loginInvalidEmail() << false;
        // The passwords are valid and equal here, so the address is the only thing left to refuse.
        QTest::newRow("no at sign") << true << QStringLiteral("example.com") << QStringLiteral("password1") << QStringLiteral("password1")
                                    << t.loginInvalidEmail() << false;
        // The length rule applies to registration only. In the login "abc" is sent, and the answer
        // is the backend's own text, which is why it is a literal and not a translation.
        QTest::newRow("short password, login") << false << QStringLiteral("nobody@example.com") << QStringLiteral("abc") << QString()
                                               << QStringLiteral("Invalid email or password") << true;
        // Seven characters are too few, while the eight of "12345678" in the next row get past the
        // length check and on to the confirmation: the minimum is 8.
        QTest::newRow("7 characters") << true << QStringLiteral("new@example.com") << QStringLiteral("1234567") << QStringLiteral("1234567")
                                      << t.loginPasswordTooShort() << false;
        QTest::newRow("confirmation differs") << true << QStringLiteral("new@example.com") << QStringLiteral("12345678")
                                              << QStringLiteral("12345679") << t.loginPasswordsDoNotMatch() << false;
        // Passwords are compared untrimmed: "12345678 " and "12345678" differ by the last blank.
        QTest::newRow("confirmation lacks the trailing blank") << true << QStringLiteral("new@example.com") << QStringLiteral("12345678 ")
                                                               << QStringLiteral("12345678") << t.loginPasswordsDoNotMatch() << false;
    }
    void everyFormMessage()
    {
        QFETCH(bool, registration);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        auto app = openLogin();
        QVERIFY(app);
        // The confirmation field exists only in registration mode, so the switch comes before the
        // fields are filled.
        if (registration)
            QVERIFY(app->click(QStringLiteral("loginModeSwitch")));
        fill(*app, QStringLiteral("loginEmail"), email);
        fill(*app, QStringLiteral("loginPassword"), password);
        if (registration)
            fill(*app, QStringLiteral("loginConfirmation"), confirmation);
        QVERIFY(app->click(QStringLiteral("loginSubmit")));
        if (message.isEmpty()) {
            // There is no message to wait for in these rows; the marker goes through first, so
            // that the checks for no error and no request do not run too early.
            QVERIFY(velto::test::sendMarker(m_backend, app->container()));
            QVERIFY(!errorShown(*app));
        } else {
            QVERIFY(waitUntil([&] { return app->textOf(QStringLiteral("loginError")) == message; }));
            // The row name becomes part of the file name with its blanks replaced, as in
            // "login-message-7-characters-en".
            app->screenshot(QStringLiteral("login-message-%1%2").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')), m_suffix));
        }
        // Works in both directions: rows with sent set need at least one request to the endpoint
        // of their mode, the others need none.
        QCOMPARE(!m_backend.requests(registration ? QStringLiteral("/auth/register") : QStringLiteral("/auth/login")).empty(), sent);
        QCOMPARE(app->routerPath(), QStringLiteral("/login"));
    }

    void returnInThePasswordSubmitsTheLogin()
    {
        auto app = openLogin();
        QVERIFY(app);
        fill(*app, QStringLiteral("loginEmail"), QStringLiteral("nobody@example.com"));
        fill(*app, QStringLiteral("loginPassword"), QStringLiteral("whatever"));
        // The focus is still in the password field after fill(), so the key goes there without
        // another click.
        app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return app->textOf(QStringLiteral("loginError")) == QStringLiteral("Invalid email or password"); }));
    }

    void withoutTheBackendTheLoginFails()
    {
        // Nothing is expected to listen on this local port, so the connection itself fails and
        // there is no backend text to show.
        auto app = openLogin(QStringLiteral("http://127.0.0.1:1/api"));
        QVERIFY(app);
        fill(*app, QStringLiteral("loginEmail"), QStringLiteral("someone@example.com"));
        fill(*app, QStringLiteral("loginPassword"), QStringLiteral("password1"));
        QVERIFY(app->click(QStringLiteral("loginSubmit")));
        // A literal on purpose: the same words are expected in the French run.
        QVERIFY(waitUntil([&] { return app->textOf(QStringLiteral("loginError")) == QStringLiteral("Login failed"); }));
        app->resize(1280, 800);
        app->screenshot(QStringLiteral("login-failed") + m_suffix);
        app->resize(420, 860);
        app->screenshot(QStringLiteral("login-failed-phone") + m_suffix);
    }

    void whileARequestRunsTheFormWaits()
    {
        auto app = openLogin();
        QVERIFY(app);
        // Holds the answer back for 1.5 seconds, which leaves time to look at the waiting form and
        // press the button again.
        m_backend.addFault({{QStringLiteral("path"), QStringLiteral("/auth/login")}, {QStringLiteral("delay_ms"), 1500}});
        fill(*app, QStringLiteral("loginEmail"), QStringLiteral("nobody@example.com"));
        fill(*app, QStringLiteral("loginPassword"), QStringLiteral("password1"));
        QVERIFY(app->click(QStringLiteral("loginSubmit")));
        QVERIFY(app->waitForItem(QStringLiteral("loginLoading")));
        QVERIFY(!app->find(QStringLiteral("loginSubmit"))->isEnabled());
        QVERIFY(!app->find(QStringLiteral("loginModeSwitch"))->isEnabled());
        app->screenshot(QStringLiteral("login-loading") + m_suffix);
        // A second press sends nothing more.
        app->click(QStringLiteral("loginSubmit"));
        // The limit is 5000 ms because the delayed answer alone takes 1500. The login is refused,
        // so the page stays and its button comes back.
        QVERIFY(waitUntil([&] { return app->find(QStringLiteral("loginSubmit"))->isEnabled(); }, 5000));
        // Counted after the answer has arrived, when a request from the second press would have
        // been recorded as well.
        QCOMPARE(m_backend.requests(QStringLiteral("/auth/login")).size(), size_t(1));
        QVERIFY(!app->find(QStringLiteral("loginLoading")));
    }

    void switchingTheModeKeepsTheAddressAndPassword()
    {
        auto app = openLogin();
        QVERIFY(app);
        QVERIFY(app->click(QStringLiteral("loginModeSwitch")));
        QVERIFY(app->waitForItem(QStringLiteral("loginConfirmation")));
        fill(*app, QStringLiteral("loginEmail"), QStringLiteral("keep@example.com"));
        // One character short on purpose: the refusal puts up an error without a request, and the
        // mode switch then has an error to remove.
        fill(*app, QStringLiteral("loginPassword"), QStringLiteral("1234567"));
        fill(*app, QStringLiteral("loginConfirmation"), QStringLiteral("1234567"));
        QVERIFY(app->click(QStringLiteral("loginSubmit")));
        QVERIFY(waitUntil([&] { return errorShown(*app); }));
        app->screenshot(QStringLiteral("register-form") + m_suffix);

        QVERIFY(app->click(QStringLiteral("loginModeSwitch")));
        QVERIFY(waitUntil([&] { return !errorShown(*app); }));
        QVERIFY(!app->find(QStringLiteral("loginConfirmation")));
        // Address and password are shared by both modes, so they survive the switch, whereas the
        // confirmation goes away with its field.
        QCOMPARE(app->textOf(QStringLiteral("loginEmail")), QStringLiteral("keep@example.com"));
        QCOMPARE(app->textOf(QStringLiteral("loginPassword")), QStringLiteral("1234567"));
        QCOMPARE(app->textOf(QStringLiteral("loginSubtitle")), t.loginWelcomeBack());
        QVERIFY(app->click(QStringLiteral("loginModeSwitch")));
        QVERIFY(app->waitForItem(QStringLiteral("loginConfirmation")));
        // The field held "1234567" before the two switches; coming back empty shows that its text
        // is not kept.
        QCOMPARE(app->textOf(QStringLiteral("loginConfirmation")), QString());
        QCOMPARE(app->textOf(QStringLiteral("loginSubtitle")), t.loginCreateYourAccount());
    }

    void theBackendsErrorTextIsShown()
    {
        const QString email = newEmail();
        // Registered directly at the backend, so that the form meets an address already taken.
        m_backend.registerUser(email, QStringLiteral("password1"));
        auto app = openLogin();
        QVERIFY(app);
        QVERIFY(app->click(QStringLiteral("loginModeSwitch")));
        fill(*app, QStringLiteral("loginEmail"), email);
        fill(*app, QStringLiteral("loginPassword"), QStringLiteral("password1"));
        fill(*app, QStringLiteral("loginConfirmation"), QStringLiteral("password1"));
        QVERIFY(app->click(QStringLiteral("loginSubmit")));
        // The backend's wording is shown as it came, untranslated, hence the literal in both
        // languages.
        QVERIFY(waitUntil([&] { return app->textOf(QStringLiteral("loginError")) == QStringLiteral("An account with this email already exists"); }));
    }

    // Tab goes round the form: e-mail, password, the confirmation while registering, the submit
    // button, the mode switch; each a visible control in sight with its focus ring, nothing else
    // between.
    void tabGoesRoundTheForm_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QSize>("size");
        for (const QSize size : kSizes) {
            // Each size gives two rows, told apart by width, such as "login 700" and "registration
            // 700"; widths in kSizes must stay distinct for that.
            QTest::addRow("login %d", size.width()) << false << size;
            QTest::addRow("registration %d", size.width()) << true << size;
        }
    }
    void tabGoesRoundTheForm()
    {
        QFETCH(bool, registration);
        QFETCH(QSize, size);
        auto app = openLogin();
        QVERIFY(app);
        app->resize(size.width(), size.height());
        if (registration) {
            QVERIFY(app->click(QStringLiteral("loginModeSwitch")));
            QVERIFY(app->waitForItem(QStringLiteral("loginConfirmation")));
        }
        // A click gives the focus without the ring.
        QVERIFY(app->click(QStringLiteral("loginEmail")));
        // The walk is measured from the present focus, so the starting point is made sure of
        // first.
        QCOMPARE(app->window()->activeFocusItem(), stopOf(*app, QStringLiteral("loginEmail")));
        // The ring is seen missing here, so the rings checked during the walk come from Tab and
        // not from the click.
        QVERIFY(!test::focusStop(app->window()).ringShown);
        // The list starts with the stop after the e-mail and ends with the e-mail itself, because
        // the walk closes the circle: four stops for the login, five for a registration.
        QStringList expected{QStringLiteral("loginPassword")};
        if (registration)
            expected << QStringLiteral("loginConfirmation");
        expected << QStringLiteral("loginSubmit") << QStringLiteral("loginModeSwitch") << QStringLiteral("loginEmail");
        walkTabs(*app, expected, QStringLiteral("tab-%1-%2").arg(registration ? QStringLiteral("registration") : QStringLiteral("login")).arg(size.width()));
    }

    // The set-up page a new account lands on: Tab goes through the source type, the fields, the
    // automatic synchronisation with its interval, and the submit button.
    void tabGoesRoundTheSetUpPage_data()
    {
        QTest::addColumn<QSize>("size");
        for (const QSize size : kSizes)
            QTest::addRow("%d", size.width()) << size;
    }
    void tabGoesRoundTheSetUpPage()
    {
        QFETCH(QSize, size);
        auto app = openLogin();
        QVERIFY(app);
        app->resize(size.width(), size.height());
        QVERIFY(app->click(QStringLiteral("loginModeSwitch")));
        QVERIFY(app->waitForItem(QStringLiteral("loginConfirmation")));
        // A new address for each size, since each row registers an account of its own.
        fill(*app, QStringLiteral("loginEmail"), newEmail());
        fill(*app, QStringLiteral("loginPassword"), QStringLiteral("password1"));
        fill(*app, QStringLiteral("loginConfirmation"), QStringLiteral("password1"));
        // Return in the confirmation, the field filled last, submits the registration.
        app->key(Qt::Key_Return);
        QVERIFY(app->waitForPath(QStringLiteral("/onboarding")));
        QVERIFY(app->waitForItem(QStringLiteral("onboardingSkip")));
        QVERIFY(waitUntil([&] { return !app->find(QStringLiteral("routerStack"))->property("busy").toBool(); }));
        QVERIFY(app->click(QStringLiteral("onboardingSkip")));
        QVERIFY(app->waitForItem(QStringLiteral("sourceName")));
        // The pager's move to the set-up page ends.
        QQuickItem* pager = app->find(QStringLiteral("onboardingPager"));
        // The set-up page is the fourth, at three page widths: for a pager 700 wide contentX ends
        // at 2100. Clicks made before that would meet moving controls.
        QVERIFY(waitUntil([&] { return pager->property("contentX").toReal() == 3 * pager->width(); }));
        // Switched on first because the field for the days appears only then, and it belongs in
        // the expected chain.
        QVERIFY(app->clickShown(QStringLiteral("autoSyncRow")));
        QVERIFY(app->waitForItem(QStringLiteral("autoSyncDays")));
        // Clicked last for two reasons: it selects the type whose server, user name and password
        // fields are expected below, and it leaves the focus where the walk begins and ends.
        QVERIFY(app->clickShown(QStringLiteral("sourceTypeXtream")));
        QCOMPARE(app->window()->activeFocusItem(), stopOf(*app, QStringLiteral("sourceTypeXtream")));
        QVERIFY(!test::focusStop(app->window()).ringShown);
        walkTabs(*app,
                 {QStringLiteral("sourceTypeM3u"), QStringLiteral("sourceName"), QStringLiteral("autoSyncRow"), QStringLiteral("autoSyncDays"),
                  QStringLiteral("serverUrl"), QStringLiteral("xtreamUsername"), QStringLiteral("xtreamPassword"),
                  QStringLiteral("onboardingSubmit"), QStringLiteral("sourceTypeXtream")},
                 QStringLiteral("tab-setup-%1").arg(size.width()));
    }

    // The login pages go to the profiles, which send an account without a source on to onboarding.
    void aRegistrationLandsOnOnboardingAndIsKept()
    {
        const QString email = newEmail();
        auto app = openLogin();
        QVERIFY(app);
        QVERIFY(app->click(QStringLiteral("loginModeSwitch")));
        // Blanks are put around the address only to see them removed; the password below has an
        // inner and a trailing blank that must reach the backend unchanged.
        fill(*app, QStringLiteral("loginEmail"), QStringLiteral("  ") + email + QStringLiteral(" "));
        fill(*app, QStringLiteral("loginPassword"), QStringLiteral("pass word1 "));
        fill(*app, QStringLiteral("loginConfirmation"), QStringLiteral("pass word1 "));
        app->key(Qt::Key_Return);
        QVERIFY(app->waitForPath(QStringLiteral("/onboarding")));
        // Read once the onboarding page is reached, so the registration has been answered; a
        // single entry also rules out a double submission.
        const auto sent = m_backend.requests(QStringLiteral("/auth/register"));
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].json().value(QStringLiteral("email")).toString(), email);  // without the blanks
        QCOMPARE(sent[0].json().value(QStringLiteral("password")).toString(), QStringLiteral("pass word1 "));
        app->screenshot(QStringLiteral("registered") + m_suffix);

        // A reply lands in the cache.
        const auto reply = await(app->container().read(dioProvider)->get(QStringLiteral("/users/me")));
        QCOMPARE(reply.status, 200);
        // Kept for two later checks: the same token must be readable after the restart, and it
        // must not appear in the settings file.
        const auto token = await(app->container().read(tokenStorageProvider)->getAccessToken());
        QVERIFY(token && !token->isEmpty());

        // A restart stays signed in without asking the backend.
        m_backend.clearRequests();
        QVERIFY(app->restart());
        QVERIFY(app->waitForPath(QStringLiteral("/onboarding")));
        QVERIFY(waitUntil([&] { return !app->find(QStringLiteral("routerStack"))->property("busy").toBool(); }));
        // The path is compared again after the marker, so a late redirect away from onboarding
        // would be noticed.
        QVERIFY(velto::test::sendMarker(m_backend, app->container()));
        QCOMPARE(app->routerPath(), QStringLiteral("/onboarding"));
        // No sign-in request: the stored token is enough (the profiles, the sources and the watch
        // history may be read).
        for (const auto& r : m_backend.requests())
            QVERIFY2(!r.path.startsWith(QLatin1String("/auth/")), qPrintable(r.path));
        auto* page = app->find(QStringLiteral("routerStack"))->property("currentItem").value<QQuickItem*>();
        // A page left half faded by the transition would still have the right path, so its opacity
        // is checked too.
        QVERIFY(page && page->opacity() == 1.0);
        app->screenshot(QStringLiteral("restarted") + m_suffix);

        // The tokens are in the keyring, not in the settings file; the cache files hold nothing readable.
        QVERIFY(app->container().read(cacheServiceProvider)->isPersistent());
        QCOMPARE(await(app->container().read(tokenStorageProvider)->getAccessToken()), token);
        QFile settings(app->options().preferencesFile);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray prefs = settings.readAll();
        // Looks for the token's value and, on the next line, for the key names, so a token stored
        // in another form under its usual name is caught as well.
        QVERIFY(!prefs.contains(token->toUtf8()));
        QVERIFY(!prefs.contains("access_token") && !prefs.contains("refresh_token"));
        int files = 0;
        // Goes through subfolders too, so the check does not depend on how the cache arranges its
        // files.
        QDirIterator it(app->options().cacheFolder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // The address and a field name serve as samples of readable content; finding either in
            // the raw bytes means an entry was written in the clear.
            QVERIFY(!bytes.contains(email.toUtf8()));
            QVERIFY(!bytes.contains("created_at"));
            ++files;
        }
        // Without this an empty folder would pass, as the loop would have checked nothing.
        QVERIFY(files > 0);
    }
};

VELTO_VIEW_TEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
