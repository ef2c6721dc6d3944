// The edit-source sheet's logic against the stand-in backend: the form as a source opens it (the
// switch and period, the address or the stored credentials), then the update body as a table:
// the period 0 when the switch is off, 7 for a cleared field, the activity sent back unchanged,
// empty credentials for a playlist, the messages that send nothing; and no synchronisation.
#include "features/settings/EditSourceController.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::waitUntil;

namespace {

// Checks the edit sheet from both ends: what its getters show after setSource, and what the
// backend has recorded after submit. One backend is started for the whole class, while the fixture
// and the controller are set up again before each test and torn down after it. Sources are created
// on the backend first and read back with their credentials, so the sheet works on what the server
// holds. Tests that count or compare requests clear the record after that preparation and send a
// marker request before looking.
const QString kHost = QStringLiteral("http://iptv.example:8080");

}  // namespace

class TestEditSourceController : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    // Taken from the fixture in init, so it belongs to the current test only; nothing here deletes
    // it.
    EditSourceController* m_sheet = nullptr;

    // A source of the profile as the edit sheet gets it.
    Source sourceOf(const QJsonObject& body) { return m_fx.withCredentials(m_fx.addSource(body).value(QLatin1String("id")).toString()); }
    // Entries in extra win over the defaults, because QJsonObject::insert replaces the value of a
    // key that is already there.
    QJsonObject xtreamBody(const QJsonObject& extra = {})
    {
        // The address carries the same user and password as the separate fields, as the xtream row
        // of savesOneUpdate expects to get back.
        QJsonObject body{{"name", "Provider"}, {"url", kHost + "/get.php?username=u&password=p&type=m3u_plus"},
                         {"xtream_host", kHost}, {"xtream_username", "u"}, {"xtream_password", "p"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        return body;
    }
    // Returns the body as text, so a comparison with it also covers the order of the keys and
    // their formatting, not just the values.
    QString updateBody(const QString& id) { return m_fx.lastBody(QStringLiteral("PUT"), m_fx.sourcesPath(QLatin1Char('/') + id)); }

private slots:
    void initTestCase() { QVERIFY(m_fx.backend.start()); }
    void init()
    {
        QVERIFY(m_fx.setUp("EditSourceController"));
        m_sheet = m_fx.element<EditSourceController>();
        QVERIFY(m_sheet);
    }
    void cleanup() { m_fx.tearDown(); }

    void opensFromTheSource()
    {
        // The period arrives as the number 14 and is shown as the text "14"; a period above zero
        // also turns the switch on.
        m_sheet->setSource(sourceOf(xtreamBody({{"auto_sync_every_days", 14}})));
        QVERIFY(m_sheet->xtream());
        QVERIFY(m_sheet->autoSync());
        QCOMPARE(m_sheet->interval(), QStringLiteral("14"));
        QCOMPARE(m_sheet->name(), QStringLiteral("Provider"));
        QCOMPARE(m_sheet->host(), kHost);
        QCOMPARE(m_sheet->username(), QStringLiteral("u"));
        QCOMPARE(m_sheet->password(), QStringLiteral("p"));
        // An Xtream source opens with an empty playlist field.
        QCOMPARE(m_sheet->m3uUrl(), QString());

        // The same sheet gets a second source, so this also shows that nothing of the Xtream
        // source stays behind: host and period must be empty again.
        m_sheet->setSource(sourceOf(QJsonObject{{"name", "Den"}, {"url", "http://m3u.example/a.m3u"}}));
        QVERIFY(!m_sheet->xtream());
        QVERIFY(!m_sheet->autoSync());
        QCOMPARE(m_sheet->interval(), QString());
        QCOMPARE(m_sheet->m3uUrl(), QStringLiteral("http://m3u.example/a.m3u"));
        QCOMPARE(m_sheet->host(), QString());
        // Switched on, the empty period becomes 7.
        m_sheet->setAutoSync(true);
        QCOMPARE(m_sheet->interval(), QStringLiteral("7"));
    }

    void savesOneUpdate_data()
    {
        QTest::addColumn<QJsonObject>("source");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("body");
        // The stored period is 3, a value no row expects back, so an update that merely repeated
        // the stored period would fail in each playlist row.
        const QJsonObject playlist{{"name", "Den"}, {"url", "http://m3u.example/a.m3u"}, {"auto_sync_every_days", 3}};
        // %1 takes the activity and %2 the period. The two-argument arg() fills both in one pass.
        const QString m3uBody = QStringLiteral("{\"name\":\"Den\",\"url\":\"http://m3u.example/a.m3u\",\"is_active\":%1,"
                                               "\"xtream_host\":\"\",\"xtream_username\":\"\",\"xtream_password\":\"\",\"auto_sync_every_days\":%2}");
        QTest::newRow("switch off sends 0") << playlist << true << false << "3" << m3uBody.arg("true", "0");
        QTest::newRow("a cleared field sends 7") << playlist << true << true << "" << m3uBody.arg("true", "7");
        QTest::newRow("a disabled source stays disabled") << playlist << false << true << "30" << m3uBody.arg("false", "30");
        // This source has no period, so with the switch off the update carries 0. arg() puts the
        // host into both places marked %1.
        QTest::newRow("xtream, its stored credentials")
            << xtreamBody() << true << false << ""
            << QStringLiteral("{\"name\":\"Provider\",\"url\":\"%1/get.php?username=u&password=p&type=m3u_plus\",\"is_active\":true,"
                              "\"xtream_host\":\"%1\",\"xtream_username\":\"u\",\"xtream_password\":\"p\",\"auto_sync_every_days\":0}")
                   .arg(kHost);
    }
    void savesOneUpdate()
    {
        QFETCH(QJsonObject, source);
        QFETCH(bool, active);
        QFETCH(bool, switchOn);
        QFETCH(QString, interval);
        QFETCH(QString, body);
        const QString id = m_fx.addSource(source).value(QLatin1String("id")).toString();
        // addSource is not told the activity, so a second request turns the source off. Its body
        // repeats the playlist's name and address, so a row with active false has to use that
        // playlist.
        if (!active)
            m_fx.backend.call("PUT", m_fx.sourcesPath(QLatin1Char('/') + id), m_fx.tokens.access,
                              QJsonObject{{"name", "Den"}, {"url", "http://m3u.example/a.m3u"}, {"is_active", false}});
        // Read only after the request above, so that the sheet opens with the activity the backend
        // now holds.
        m_sheet->setSource(m_fx.withCredentials(id));
        // Drops the preparing requests; what updateBody finds from here on was sent by the sheet.
        m_fx.backend.clearRequests();
        // The switch goes first because turning it on fills an empty period with 7. Setting the
        // period afterwards leaves the row's own text in the field, including the empty one.
        m_sheet->setAutoSync(switchOn);
        m_sheet->setInterval(interval);
        // Connected before submit, so the signal cannot be missed.
        QSignalSpy finished(m_sheet, &SourceSheetController::finished);
        m_sheet->submit();
        // The sheet is already busy when submit returns; the reply needs the event loop, which
        // runs in the wait below.
        QVERIFY(m_sheet->loading());
        QVERIFY(finished.wait(10000));
        QCOMPARE(updateBody(id), body);
        // Saving starts no synchronisation.
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_fx.container()));
        for (const auto& r : m_fx.backend.requests())
            QVERIFY2(!r.path.contains(QLatin1String("/sync/")), qPrintable(r.path));
    }

    void messagesSendNothing_data()
    {
        QTest::addColumn<bool>("toM3u");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("message");
        QTest::newRow("xtream switched to M3U without an address") << true << "" << "URL is required";
        // 366 is the first value above the accepted range of 1 to 365.
        QTest::newRow("period 366") << false << "366" << "Auto-sync frequency must be between 1 and 365 days";
    }
    void messagesSendNothing()
    {
        QFETCH(bool, toM3u);
        QFETCH(QString, interval);
        QFETCH(QString, message);
        m_sheet->setSource(sourceOf(xtreamBody()));
        m_fx.backend.clearRequests();
        // An Xtream source opens with an empty playlist field, so switching the type is enough to
        // leave the address missing.
        if (toM3u)
            m_sheet->setXtream(false);
        // An empty interval means the row is not about the period, and the switch stays as the
        // source set it.
        if (!interval.isEmpty()) {
            m_sheet->setAutoSync(true);
            m_sheet->setInterval(interval);
        }
        m_sheet->submit();
        // Read without waiting: the form is checked inside submit, before anything would go out.
        QCOMPARE(m_sheet->error(), message);
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_fx.container()));
        // The marker is itself a recorded request and has to be filtered out before counting.
        QCOMPARE(velto::test::withoutMarkers(m_fx.backend.requests()).size(), size_t(0));
    }

    void aRefusedUpdateIsShownInTheBox()
    {
        const Source source = sourceOf(QJsonObject{{"name", "Den"}, {"url", "http://m3u.example/a.m3u"}});
        m_sheet->setSource(source);
        // The fault is bound to PUT on this one source, so the update is refused while other
        // requests are unaffected.
        m_fx.backend.addFault(QJsonObject{{"method", "PUT"}, {"path", m_fx.sourcesPath(QLatin1Char('/') + source.id())}, {"status", 500}});
        m_sheet->submit();
        // Waits for the end of loading and not for finished, since a refused update is to leave
        // its message in the open sheet.
        QVERIFY(waitUntil([&] { return !m_sheet->loading(); }));
        QVERIFY2(m_sheet->error().contains(QStringLiteral("500")), qPrintable(m_sheet->error()));
    }
};

VELTO_CORE_TEST_MAIN(TestEditSourceController)
#include "tst_edit_source_controller.moc"
