// The real application in a window: a fresh installation shows the disclaimer whatever route is
// asked, accepting it leads to the sign-in, and a restart skips it. The page follows the system
// language (this test also runs with French as the system language).
#include "support/AppHarness.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QTest>

using namespace velto;
using velto::test::AppHarness;

class TestDisclaimerScreen : public QObject {
    Q_OBJECT

    const bool m_french = qEnvironmentVariableIsSet("VELTO_EXPECT_FRENCH");
    QString title() const { return m_french ? QStringLiteral("Avis important") : QStringLiteral("Important Notice"); }
    QString suffix() const { return m_french ? QStringLiteral("-fr") : QStringLiteral("-en"); }

private slots:
    void aFreshStartShowsTheDisclaimerWhateverTheRoute_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("default") << QString();
        QTest::newRow("/home") << QStringLiteral("/home");
        QTest::newRow("/login") << QStringLiteral("/login");
        QTest::newRow("/player") << QStringLiteral("/player");
    }
    void aFreshStartShowsTheDisclaimerWhateverTheRoute()
    {
        QFETCH(QString, start);
        ApplicationOptions options;
        options.startLocation = start;
        AppHarness app(options);
        QVERIFY(app.start());
        QVERIFY(app.waitForPath(QStringLiteral("/disclaimer")));
        QVERIFY(app.waitForItem(QStringLiteral("disclaimerTitle")));
        QCOMPARE(app.textOf(QStringLiteral("disclaimerTitle")), title());
    }

    void acceptingLeadsToTheSignInAndIsRemembered()
    {
        AppHarness app;
        QVERIFY(app.start());
        QVERIFY(app.waitForPath(QStringLiteral("/disclaimer")));
        QVERIFY(app.waitForItem(QStringLiteral("disclaimerAccept")));
        app.resize(1280, 800);
        const QImage shot = app.screenshot(QStringLiteral("disclaimer") + suffix());
        QVERIFY(!shot.isNull());
        app.resize(700, 900);
        app.screenshot(QStringLiteral("disclaimer-phone") + suffix());

        // Pressed twice quickly: the same value twice, one arrival on the sign-in.
        QVERIFY(app.click(QStringLiteral("disclaimerAccept")));
        app.click(QStringLiteral("disclaimerAccept"));
        QVERIFY(app.waitForPath(QStringLiteral("/login")));

        QVERIFY(app.restart());
        QVERIFY(app.waitForPath(QStringLiteral("/login")));
        QVERIFY(app.waitForPageSettled(QStringLiteral("loginSubmit")));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(app.routerPath(), QStringLiteral("/login"));
        QVERIFY(!app.find(QStringLiteral("disclaimerTitle")));
    }
};

VELTO_VIEW_TEST_MAIN(TestDisclaimerScreen)
#include "tst_disclaimer_screen.moc"
