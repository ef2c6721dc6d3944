// The source form in a real window, driven by the mouse and the keyboard: a fresh form reports
// nothing; typed Xtream values give the provider's address with encoded credentials; the switch
// fills in 7; the interval takes 1 to 365 and digits only; the mode keeps hidden texts; the eye
// reports nothing. Screenshots at the phone and television widths.
#include "app/Application.h"
#include "features/sources/SourceFormController.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QDebug>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

using namespace velto;

namespace {

// Drives the source form in a real window with mouse and key events and checks what it reports.
// Each test builds its own engine and window through openFreshForm, since lookups need m_window,
// then fills fields by object name and reads the result from the form's controller or from the
// host window's properties. The lookup goes depth first and accepts visible items only, so a field
// hidden by the mode or the switch counts as absent, and the tests rely on that.
QQuickItem* findIn(QQuickItem* item, const QString& name)
{
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        // A hidden match does not end the search, which goes on below it and among the later
        // siblings.
        if (child->objectName() == name && child->isVisible())
            return child;
        if (auto* deeper = findIn(child, name))
            return deeper;
    }
    return nullptr;
}

// These names choose the width in resize and also end the names of the screenshot files.
const QString kPhone = QStringLiteral("phone");
const QString kTelevision = QStringLiteral("television");

}  // namespace

class TestSourceFormWidget : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Belongs to the engine as its root object, so it is valid only until the engine is replaced
    // or reset.
    QQuickWindow* m_window = nullptr;

    QQuickItem* find(const QString& name) const { return findIn(m_window->contentItem(), name); }
    // Looks the controller up below the visible form item on each call, so it is always the one of
    // the current window.
    SourceFormController* controller() const { return find(QStringLiteral("sourceForm"))->findChild<SourceFormController*>(); }
    // Counts the reports on the host page's side, which shows whether an action caused a new one
    // even when the data is the same.
    int reports() const { return m_window->property("reports").toInt(); }
    // Empty as long as the input does not make a complete source.
    std::optional<SourceFormData> report() const { return controller()->current(); }

    // Opens a new form (the window's content is made again).
    void openFreshForm()
    {
        // Replacing the engine destroys the previous one together with its window and form, so no
        // typed text carries over between tests.
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/VeltoSourceFormTest/sourceform/SourceFormHost.qml")));
        // A page that fails to load leaves the list of root objects empty, and taking the first
        // one needs at least one.
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The form makes a first report on opening. Waiting for it gives the tests a settled count
        // to start from.
        QVERIFY(QTest::qWaitFor([&] { return reports() > 0; }, 2000));
    }

    // The phone layout is 400 wide and the other 1280. The wait for the width is needed because
    // the window system applies a new size later, and items must have stopped moving before they
    // are clicked.
    void resize(const QString& layout)
    {
        const int width = layout == kPhone ? 400 : 1280;
        m_window->resize(width, 860);
        QVERIFY(QTest::qWaitFor([&] { return m_window->width() == width; }, 10000));
        QVERIFY(velto::test::waitForAnimations(m_window));
    }

    // Clicks the centre of a visible item. The item's name is the failure message, as the helper
    // serves many fields.
    void click(const QString& name)
    {
        QQuickItem* item = find(name);
        QVERIFY2(item, qPrintable(name));
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        // Lets the work queued by the click finish, so the caller can check the result at once.
        QVERIFY(velto::test::waitForQueuedWork());
    }

    // Clicks the field, empties it and types the text.
    void type(const QString& field, const QString& text)
    {
        click(field);
        // Select all and Backspace remove what the field holds. Otherwise typing into the interval
        // field would add to the 7 that the switch put there.
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        // Each character is sent as text without a key code, so signs such as & and # do not
        // depend on a keyboard layout.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QVERIFY(velto::test::waitForQueuedWork());
    }

    // The field has to be visible, because the lookup ignores hidden ones.
    QString fieldText(const QString& field) const { return find(field)->property("text").toString(); }

    // Only warns when the window does not come to rest: QVERIFY returns without a value and cannot
    // be used in a function that returns an image.
    QImage shot(const QString& name)
    {
        // The label's 150 ms move has ended, and a frame is drawn.
        if (!velto::test::waitForAnimations(m_window))
            qWarning() << "the window did not come to rest";
        QImage image = m_window->grabWindow();
        image.save(test::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

private slots:
    void initTestCase()
    {
        loadBundledFonts();
        // The style has to be chosen before the first page with Quick Controls is loaded; later
        // calls have no effect.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    }
    void cleanupTestCase() { m_engine.reset(); }

    void aFreshFormReportsNothing_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("phone") << kPhone;
        QTest::newRow("television") << kTelevision;
    }
    void aFreshFormReportsNothing()
    {
        QFETCH(QString, layout);
        openFreshForm();
        resize(layout);
        // The one report is that of the opening form, so the change of width added none.
        QCOMPARE(reports(), 1);
        QVERIFY(m_window->property("lastReport").isNull() || !m_window->property("lastReport").isValid());
        QVERIFY(!report());
        QCOMPARE(fieldText(QStringLiteral("sourceFormName")), QStringLiteral("My IPTV"));
        QVERIFY(find(QStringLiteral("sourceFormHost")));
        // The interval field appears only with the switch on, and the playlist field only in the
        // other mode.
        QVERIFY(!find(QStringLiteral("sourceFormInterval")));
        QVERIFY(!find(QStringLiteral("sourceFormM3u")));
        const QImage image = shot(QStringLiteral("fresh-") + layout);
        // A grabbed image is measured in device pixels, so the equality also needs a display scale
        // of 1.
        QCOMPARE(image.width(), layout == kPhone ? 400 : 1280);
    }

    void anXtreamAccountGivesItsPlaylistAddress()
    {
        openFreshForm();
        resize(kPhone);
        // The outer spaces and the final slash are there on purpose: the address expected below
        // has neither.
        type(QStringLiteral("sourceFormHost"), QStringLiteral(" http://iptv.example:8080/ "));
        type(QStringLiteral("sourceFormUsername"), QStringLiteral("jane doe"));
        // Host and user name alone are not enough; the password is still missing.
        QVERIFY(!report());
        type(QStringLiteral("sourceFormPassword"), QStringLiteral("p&ss#1 "));
        QVERIFY(report());
        // The space becomes %20, & becomes %26 and # becomes %23. Unencoded, the & would begin
        // another parameter and the # would cut the address off as a fragment. The password's
        // final space is gone.
        QCOMPARE(report()->url(), QStringLiteral("http://iptv.example:8080/get.php?username=jane%20doe&password=p%26ss%231&type=m3u_plus"));
        QCOMPARE(report()->xtreamUsername(), QStringLiteral("jane doe"));
        QCOMPARE(report()->xtreamPassword(), QStringLiteral("p&ss#1"));
        QVERIFY(!report()->autoSyncEveryDays());
        // The page sees the same data through the signal.
        QVERIFY(m_window->property("lastReport").value<SourceFormData>() == *report());

        // The password shows on demand; the eye reports nothing.
        QCOMPARE(find(QStringLiteral("sourceFormPassword"))->property("obscureText").toBool(), true);
        // Taken just before the click, so the comparison below covers the eye alone.
        const int before = reports();
        click(QStringLiteral("sourceFormPasswordVisibility"));
        QCOMPARE(find(QStringLiteral("sourceFormPassword"))->property("obscureText").toBool(), false);
        QCOMPARE(reports(), before);
        click(QStringLiteral("sourceFormPasswordVisibility"));

        // The switch fills in 7 and reports it.
        click(QStringLiteral("sourceFormAutoSync"));
        QVERIFY(find(QStringLiteral("sourceFormInterval")));
        QCOMPARE(fieldText(QStringLiteral("sourceFormInterval")), QStringLiteral("7"));
        QCOMPARE(report()->autoSyncEveryDays(), 7);
        shot(QStringLiteral("xtream-") + kPhone);
        resize(kTelevision);
        shot(QStringLiteral("xtream-") + kTelevision);
        resize(kPhone);
    }

    void theIntervalTakesOneTo365Days_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");  // what the field holds after typing
        QTest::addColumn<int>("days");       // -1: nothing reported
        QTest::newRow("365") << "365" << "365" << 365;
        QTest::newRow("1") << "1" << "1" << 1;
        // The zeros stay in the field, but the number counts as 7.
        QTest::newRow("007") << "007" << "007" << 7;
        // Out of range means no report at all, not a report without an interval.
        QTest::newRow("0") << "0" << "0" << -1;
        QTest::newRow("366") << "366" << "366" << -1;
        // The old 7 is cleared first and no letter is accepted, so the field ends empty while the
        // report still says 7.
        QTest::newRow("letters cannot be typed") << "abc" << "" << 7;
        QTest::newRow("only the digits of a mixed text") << "1x4" << "14" << 14;
    }
    void theIntervalTakesOneTo365Days()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, days);
        openFreshForm();
        // Set directly on the controller, because here the account only has to be complete enough
        // for a report.
        controller()->setHost(QStringLiteral("http://h"));
        controller()->setUsername(QStringLiteral("u"));
        controller()->setPassword(QStringLiteral("p"));
        click(QStringLiteral("sourceFormAutoSync"));
        type(QStringLiteral("sourceFormInterval"), typed);
        QCOMPARE(fieldText(QStringLiteral("sourceFormInterval")), shown);
        // Three outcomes stay apart: -1 for no report, -2 for a report without an interval,
        // otherwise the days. A lost interval can therefore not pass for a rejected one.
        QCOMPARE(report() ? int(report()->autoSyncEveryDays().value_or(-2)) : -1, days);

        // Switched off, the hidden value no longer counts.
        click(QStringLiteral("sourceFormAutoSync"));
        // This also holds for the rows with 0 and 366, which reported nothing while the switch was
        // on.
        QVERIFY(report());
        QVERIFY(!report()->autoSyncEveryDays());
    }

    void theModeKeepsWhatIsHidden()
    {
        openFreshForm();
        resize(kPhone);
        click(QStringLiteral("sourceFormModeM3u"));
        QVERIFY(find(QStringLiteral("sourceFormM3u")));
        QVERIFY(!find(QStringLiteral("sourceFormHost")));
        QVERIFY(!report());
        type(QStringLiteral("sourceFormM3u"), QStringLiteral("http://m3u.example/playlist.m3u"));
        QCOMPARE(report()->url(), QStringLiteral("http://m3u.example/playlist.m3u"));
        QVERIFY(!report()->isXtream());
        // Comparing the whole text makes any extra key fail, such as an interval or account data.
        QCOMPARE(QString::fromUtf8(report()->toJson().toJson()),
                 QStringLiteral("{\"name\":\"My IPTV\",\"url\":\"http://m3u.example/playlist.m3u\"}"));
        shot(QStringLiteral("m3u-") + kPhone);

        click(QStringLiteral("sourceFormModeXtream"));
        type(QStringLiteral("sourceFormHost"), QStringLiteral("http://h"));
        type(QStringLiteral("sourceFormUsername"), QStringLiteral("u"));
        type(QStringLiteral("sourceFormPassword"), QStringLiteral("p"));
        // The playlist address is still kept in its hidden field, but the visible mode decides
        // what is reported.
        QVERIFY(report()->isXtream());
        click(QStringLiteral("sourceFormModeM3u"));
        // The text has survived two changes of mode and is reported again without being typed.
        QCOMPARE(fieldText(QStringLiteral("sourceFormM3u")), QStringLiteral("http://m3u.example/playlist.m3u"));
        QCOMPARE(report()->url(), QStringLiteral("http://m3u.example/playlist.m3u"));

        // An empty name reports nothing, whatever else is filled.
        type(QStringLiteral("sourceFormName"), QStringLiteral("   "));
        // A name made only of spaces counts as empty, although the playlist address is still
        // valid.
        QVERIFY(!report());
    }
};

VELTO_VIEW_TEST_MAIN(TestSourceFormWidget)
#include "tst_source_form_widget.moc"
