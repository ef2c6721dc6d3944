// The live-TV player's overlays and its number entry, on shortened times: the banner's time and
// its place under the channel list, and typed digits taken as one number after the quiet time.
#include "features/livetv/ChannelNumberEntry.h"
#include "features/livetv/LiveTvOverlays.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::waitUntil;

class TestLiveTvOverlays : public QObject {
    Q_OBJECT

private slots:
    void theBannerShowsForItsTimeFromTheLastRequest()
    {
        LiveTvOverlays overlays(300ms);
        overlays.showBanner();
        QVERIFY(overlays.isBannerVisible());
        // Asked again 200 ms later, the event loop held meanwhile so that the first request's
        // time cannot end in between: it shows for its whole time from the second.
        QThread::msleep(200);
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        overlays.showBanner();
        QVERIFY(overlays.isBannerVisible());
        QVERIFY(waitUntil([&] { return !overlays.isBannerVisible(); }));
        // Timers of Qt may fire up to 5 % early.
        QVERIFY2(sinceSecond.elapsed() >= 300 * 95 / 100, qPrintable(QString::number(sinceSecond.elapsed())));
        overlays.showBanner();
        overlays.hideBanner();
        QVERIFY(!overlays.isBannerShown());
    }

    void theListHidesTheBanner()
    {
        LiveTvOverlays overlays(300ms);
        QSignalSpy visible(&overlays, &LiveTvOverlays::bannerVisibleChanged);
        overlays.showBanner();
        overlays.toggleChannelList();
        QVERIFY(overlays.isChannelListOpen());
        QVERIFY(!overlays.isBannerShown());
        QCOMPARE(visible.size(), 2);
        // Asked for while the list is open (a switch from the list), it shows once the list closes.
        overlays.showBanner();
        QVERIFY(!overlays.isBannerVisible());
        overlays.closeChannelList();
        QVERIFY(overlays.isBannerVisible());
        QCOMPARE(visible.size(), 3);
    }

    void digitsOfKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("digit");
        QTest::newRow("0") << int(Qt::Key_0) << 0;
        QTest::newRow("7") << int(Qt::Key_7) << 7;
        QTest::newRow("9") << int(Qt::Key_9) << 9;
        QTest::newRow("a letter") << int(Qt::Key_A) << -1;
        QTest::newRow("a sign") << int(Qt::Key_Minus) << -1;
    }
    void digitsOfKeys()
    {
        QFETCH(int, key);
        QFETCH(int, digit);
        QCOMPARE(ChannelNumberEntry::digitOfKey(key), digit < 0 ? std::nullopt : std::optional<int>(digit));
    }

    void typedDigitsMakeOneNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("number");
        QTest::newRow("1, 2") << "12" << QVariant(12);
        QTest::newRow("0") << "0" << QVariant(0);
        QTest::newRow("leading zero") << "07" << QVariant(7);
        QTest::newRow("too long for a number") << "99999999999" << QVariant();
    }
    void typedDigitsMakeOneNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, number);
        ChannelNumberEntry entry(150ms);
        QSignalSpy committed(&entry, &ChannelNumberEntry::committed);
        for (QChar c : typed)
            entry.addDigit(c.digitValue());
        QCOMPARE(entry.digits(), typed);
        QVERIFY(waitUntil([&] { return entry.digits().isEmpty(); }));
        if (number.isValid()) {
            QCOMPARE(committed.size(), 1);
            QCOMPARE(committed.front().front().toInt(), number.toInt());
        } else {
            QVERIFY(committed.isEmpty());
        }
    }

    void closedNothingIsTaken()
    {
        ChannelNumberEntry entry(100ms);
        QSignalSpy committed(&entry, &ChannelNumberEntry::committed);
        entry.addDigit(4);
        entry.close();
        // Twice the quiet time since.
        QVERIFY(velto::test::waitForTicks(100, 2));
        QVERIFY(committed.isEmpty());
    }
};

VELTO_CORE_TEST_MAIN(TestLiveTvOverlays)
#include "tst_live_tv_overlays.moc"
