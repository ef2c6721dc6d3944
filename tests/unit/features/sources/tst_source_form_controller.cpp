// The source form's rules as a table (trimming, the Xtream address with its encoded credentials,
// the interval from 1 to 365 with 7 for empty), the JSON it hands on, the first problem of a
// form with its message in both languages, and when the controller reports: after each change,
// the 7 it fills in, hidden texts that count again when shown, the eye that reports nothing.
#include "features/sources/SourceFormController.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace velto;

// Lets a whole form state be one cell of a table, for the "inputs" columns of both tables.
Q_DECLARE_METATYPE(SourceFormController::Inputs)

namespace {

// Only the name and the three server values are set. The rows rely on the defaults for the rest: a
// new Inputs is of the Xtream kind, with automatic synchronisation off, so the plain rows expect
// no interval in their JSON.
SourceFormController::Inputs xtream(const QString& host, const QString& username, const QString& password)
{
    SourceFormController::Inputs in;
    in.name = QStringLiteral("My IPTV");
    in.host = host;
    in.username = username;
    in.password = password;
    return in;
}

// Works on a copy, so the "good" form can be reused from row to row. With on set to false the
// interval text stays in the form while the switch is off, which is how a hidden value is tested.
SourceFormController::Inputs withInterval(SourceFormController::Inputs in, const QString& interval, bool on = true)
{
    in.autoSync = on;
    in.interval = interval;
    return in;
}

// The blanks around the name are there to be trimmed. The Xtream values are filled in on purpose,
// although this kind does not use them: if one of them leaked into the report, the exact JSON of
// the M3U rows would no longer match.
SourceFormController::Inputs m3u(const QString& url)
{
    SourceFormController::Inputs in;
    in.xtream = false;
    in.name = QStringLiteral(" Den ");
    in.m3uUrl = url;
    in.host = QStringLiteral("http://ignored.example");
    in.username = QStringLiteral("u");
    in.password = QStringLiteral("p");
    return in;
}

// The report as one line of JSON, or "none".
QString reportOf(const std::optional<SourceFormData>& data)
{
    // The text is compared as written, so the order of the members counts as well: the user name
    // stands before the password, and auto_sync_every_days comes last.
    return data ? QString::fromUtf8(data->toJson().toJson()) : QStringLiteral("none");
}

// For reports that arrive as a QVariant, from the signal or from the property. A variant that
// holds no form data reads as "none", so it can be compared with the overload above.
QString reportOf(const QVariant& data)
{
    return data.canConvert<SourceFormData>() ? reportOf(std::optional(data.value<SourceFormData>())) : QStringLiteral("none");
}

}  // namespace

class TestSourceFormController : public QObject {
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<SourceFormController::Inputs>("inputs");
        QTest::addColumn<QString>("report");
        const auto good = xtream(QStringLiteral("http://iptv.example:8080"), QStringLiteral("user"), QStringLiteral("secret"));
        const QString goodUrl = QStringLiteral("http://iptv.example:8080/get.php?username=user&password=secret&type=m3u_plus");
        // Written without its braces, so that the interval rows can append a member before closing
        // the object.
        const QString goodJson = QStringLiteral("\"name\":\"My IPTV\",\"url\":\"%1\",\"xtream_host\":\"http://iptv.example:8080\","
                                                "\"xtream_username\":\"user\",\"xtream_password\":\"secret\"")
                                     .arg(goodUrl);

        // The name is already filled in here, yet without the server values there is nothing to
        // report.
        QTest::newRow("a fresh form") << xtream({}, {}, {}) << "none";
        QTest::newRow("xtream, complete") << good << "{" + goodJson + "}";
        QTest::newRow("blanks around every value")
            << xtream(QStringLiteral("  http://iptv.example:8080 "), QStringLiteral(" user"), QStringLiteral("secret  ")) << "{" + goodJson + "}";
        // The slash is dropped only while the address is built, otherwise it would read
        // "//get.php". The xtream_host member keeps the server as it was typed.
        QTest::newRow("one trailing slash of the server goes")
            << xtream(QStringLiteral("http://iptv.example:8080/"), QStringLiteral("user"), QStringLiteral("secret"))
            << QStringLiteral("{\"name\":\"My IPTV\",\"url\":\"%1\",\"xtream_host\":\"http://iptv.example:8080/\","
                              "\"xtream_username\":\"user\",\"xtream_password\":\"secret\"}")
                   .arg(goodUrl);
        // In the address the blank becomes %20, & becomes %26, = becomes %3D, # becomes %23 and +
        // becomes %2B, while the credential members keep the raw text. The expected text is
        // spelled out without arg, which would take a sequence such as %20 for a place to fill.
        QTest::newRow("credentials are encoded in the address")
            << xtream(QStringLiteral("http://h"), QStringLiteral("a b"), QStringLiteral("p&w=1#x+"))
            << QStringLiteral("{\"name\":\"My IPTV\",\"url\":\"http://h/get.php?username=a%20b&password=p%26w%3D1%23x%2B&type=m3u_plus\","
                              "\"xtream_host\":\"http://h\",\"xtream_username\":\"a b\",\"xtream_password\":\"p&w=1#x+\"}");
        // Values are trimmed before they are tested, so a password of blanks is an empty one, and
        // a single empty value holds back the whole report.
        QTest::newRow("no password") << xtream(QStringLiteral("http://h"), QStringLiteral("user"), QStringLiteral("  ")) << "none";
        auto unnamed = good;
        unnamed.name = QStringLiteral("   ");
        QTest::newRow("no name") << unnamed << "none";

        // The blank is trimmed away first; an empty interval then means 7 and is no error.
        QTest::newRow("interval empty gives 7") << withInterval(good, QStringLiteral(" ")) << "{" + goodJson + ",\"auto_sync_every_days\":7}";
        QTest::newRow("interval 365") << withInterval(good, QStringLiteral("365")) << "{" + goodJson + ",\"auto_sync_every_days\":365}";
        // Leading zeros are accepted and the number is read as decimal, so the report says 7.
        QTest::newRow("interval 007") << withInterval(good, QStringLiteral("007")) << "{" + goodJson + ",\"auto_sync_every_days\":7}";
        QTest::newRow("interval 1") << withInterval(good, QStringLiteral("1")) << "{" + goodJson + ",\"auto_sync_every_days\":1}";
        // Together with the rows for 1 and 365, this one and the next fix both ends of the range:
        // the bounds themselves are allowed, their neighbours are not.
        QTest::newRow("interval 0") << withInterval(good, QStringLiteral("0")) << "none";
        QTest::newRow("interval 366") << withInterval(good, QStringLiteral("366")) << "none";
        QTest::newRow("interval abc") << withInterval(good, QStringLiteral("abc")) << "none";
        // Only decimal digits count: the prefix is not understood, so this is not 16.
        QTest::newRow("interval 0x10") << withInterval(good, QStringLiteral("0x10")) << "none";
        // The same 0 that blocks the form above does no harm when the switch is off: it is not
        // checked, and the member is left out.
        QTest::newRow("switched off, an invalid interval hidden") << withInterval(good, QStringLiteral("0"), false) << "{" + goodJson + "}";

        QTest::newRow("m3u: exactly name and url")
            << m3u(QStringLiteral(" http://m3u.example/list.m3u ")) << "{\"name\":\"Den\",\"url\":\"http://m3u.example/list.m3u\"}";
        // The interval rule is shared by both kinds of source.
        QTest::newRow("m3u with an interval")
            << withInterval(m3u(QStringLiteral("http://m3u.example/list.m3u")), QStringLiteral("30"))
            << "{\"name\":\"Den\",\"url\":\"http://m3u.example/list.m3u\",\"auto_sync_every_days\":30}";
        QTest::newRow("m3u without an address") << m3u(QStringLiteral("  ")) << "none";
    }
    void rules()
    {
        QFETCH(SourceFormController::Inputs, inputs);
        QFETCH(QString, report);
        QCOMPARE(reportOf(SourceFormController::validate(inputs)), report);
    }

    void firstProblem_data()
    {
        QTest::addColumn<SourceFormController::Inputs>("inputs");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        const auto good = xtream(QStringLiteral("http://h"), QStringLiteral("u"), QStringLiteral("p"));
        // Two things are wrong at once here, the blank name and the missing server, so the row
        // shows which of them is reported.
        auto blankName = good;
        blankName.name = QStringLiteral("   ");
        blankName.host.clear();
        QTest::newRow("a blank name comes first") << blankName << "Name is required" << "Le nom est obligatoire";
        QTest::newRow("one Xtream value empty") << xtream(QStringLiteral("http://h"), QStringLiteral(" "), QStringLiteral("p"))
                                                << "All fields are required" << "Tous les champs sont obligatoires";
        auto blanks = m3u(QStringLiteral("   "));
        blanks.name = QStringLiteral("My IPTV");
        QTest::newRow("an M3U address of blanks") << blanks << "URL is required" << "L'URL est obligatoire";
        // Letters are told apart from a number out of range: this message asks for a whole number,
        // the rows below for one between 1 and 365.
        QTest::newRow("an interval of letters") << withInterval(good, QStringLiteral("abc"))
                                                << "Auto-sync frequency must be a whole number"
                                                << "La fréquence d'auto-sync doit être un nombre entier";
        const QString range = QStringLiteral("Auto-sync frequency must be between 1 and 365 days");
        const QString rangeFr = QStringLiteral("La fréquence d'auto-sync doit être comprise entre 1 et 365 jours");
        QTest::newRow("interval 0") << withInterval(good, QStringLiteral("0")) << range << rangeFr;
        QTest::newRow("interval 366") << withInterval(good, QStringLiteral("366")) << range << rangeFr;
        // 99999999999 is larger than a 32-bit int can hold (2147483647). It still consists of
        // digits, so it must get the range message and not be refused as no number.
        QTest::newRow("an interval past any int") << withInterval(good, QStringLiteral("99999999999")) << range << rangeFr;
        QTest::newRow("a complete form") << withInterval(good, QStringLiteral("365")) << "" << "";
    }
    void firstProblem()
    {
        QFETCH(SourceFormController::Inputs, inputs);
        QFETCH(QString, english);
        QFETCH(QString, french);
        const SourceFormController::Check check = SourceFormController::check(inputs);
        // Data and problem exclude each other: the check returns data exactly when the row expects
        // no message.
        QCOMPARE(check.data.has_value(), english.isEmpty());
        // The problem is a value without a language and is put into words only here, so one check
        // serves both texts.
        QCOMPARE(SourceFormController::problemText(check.problem, AppLocalizations(Language::English)), english);
        QCOMPARE(SourceFormController::problemText(check.problem, AppLocalizations(Language::French)), french);
    }

    void theControllerReportsAfterEveryChange()
    {
        SourceFormController form;
        QSignalSpy reports(&form, &SourceFormController::reported);
        form.componentComplete();
        // The first report comes through the event loop, after componentComplete has returned.
        // wait() succeeds only for a signal that arrives while it waits, so a report sent directly
        // from the call would make this line fail.
        QVERIFY(reports.wait());
        QCOMPARE(reports.size(), 1);  // once shown, with nothing to report
        // Taking the report out also empties the spy, so the count below starts from zero.
        QCOMPARE(reportOf(reports.takeFirst().at(0)), QStringLiteral("none"));
        QCOMPARE(form.name(), QStringLiteral("My IPTV"));

        // Each setter reports at once, without the event loop: three changes, three reports. Only
        // after the third are all the required values there, so that current() holds data.
        form.setHost(QStringLiteral("http://h"));
        form.setUsername(QStringLiteral("u"));
        form.setPassword(QStringLiteral("p"));
        QCOMPARE(reports.size(), 3);
        QVERIFY(form.current());

        // The eye reports nothing; the same text again is no change.
        form.togglePasswordHidden();
        form.setPassword(QStringLiteral("p"));
        QCOMPARE(reports.size(), 3);
        // The field starts hidden, so one toggle shows the password.
        QVERIFY(!form.passwordHidden());

        // Switching on fills in 7 and reports it.
        reports.clear();
        form.setAutoSync(true);
        QCOMPARE(form.interval(), QStringLiteral("7"));
        QCOMPARE(form.current()->autoSyncEveryDays(), 7);
        // Only the presence of a report is asked for, not a number: the switch and the filled-in
        // interval are two changes.
        QVERIFY(!reports.isEmpty());
        // A kept interval is not replaced.
        form.setInterval(QStringLiteral("12"));
        // The 7 is filled in only where the interval is empty; 12 outlives switching off and on.
        form.setAutoSync(false);
        form.setAutoSync(true);
        QCOMPARE(form.interval(), QStringLiteral("12"));

        // M3U hides the Xtream values without forgetting them.
        form.setXtream(false);
        // Nothing to report here because the M3U address is still empty; the interval of 12 kept
        // from above is valid.
        QVERIFY(!form.current());
        form.setM3uUrl(QStringLiteral("http://m3u.example/a.m3u"));
        QCOMPARE(form.current()->url(), QStringLiteral("http://m3u.example/a.m3u"));
        form.setXtream(true);
        QCOMPARE(form.current()->xtreamHost(), QStringLiteral("http://h"));
        // Changing back and forth shows that the kinds keep their texts independently of each
        // other.
        form.setXtream(false);
        QCOMPARE(form.current()->url(), QStringLiteral("http://m3u.example/a.m3u"));
        // Read by name through the meta-object, as a QML binding would do it; it has to agree with
        // the C++ accessor.
        QCOMPARE(reportOf(form.property("report")), reportOf(form.current()));
    }
};

VELTO_CORE_TEST_MAIN(TestSourceFormController)
#include "tst_source_form_controller.moc"
