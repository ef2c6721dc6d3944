// The download banner's logic: it shows the first running download with its ring and "+n" for
// the others.
#include "features/downloads/DownloadBannerController.h"
#include "features/downloads/DownloadProvider.h"
#include "support/TestMain.h"

#include <QQmlEngine>
#include <QTest>

using namespace velto;

namespace {

// Puts a fixed list of running downloads into activeDownloadsProvider and reads what
// DownloadBannerController makes of it. Title and channel id follow from the id given to running,
// so "Title 1" proves that the first item is shown. The container is attached to the QML engine
// and the banner given that engine's context before componentComplete, which the test calls itself
// because no QML creates the banner.
DownloadItem running(const QString& id, qint64 downloaded, qint64 total)
{
    return DownloadItem(id, QStringLiteral("Title ") + id, QStringLiteral("http://h/") + id + QStringLiteral(".mkv"), std::nullopt,
                        QStringLiteral("movie"), QStringLiteral("/d/") + id + QStringLiteral(".mkv"), total, downloaded,
                        DownloadStatus::Downloading);
}

}  // namespace

class TestDownloadBannerController : public QObject {
    Q_OBJECT

private slots:
    void theBanner_data()
    {
        QTest::addColumn<QList<qint64>>("downloaded");  // one per running download
        QTest::addColumn<QList<qint64>>("total");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("sizeKnown");
        QTest::addColumn<int>("others");
        QTest::newRow("nothing runs") << QList<qint64>{} << QList<qint64>{} << false << 0 << false << 0;
        // A total of 0 stands for an unknown size: the banner is active, but its percentage stays
        // at 0 whatever has arrived.
        QTest::newRow("one, size unknown") << QList<qint64>{5000} << QList<qint64>{0} << true << 0 << false << 0;
        // 996 of 1000 is 99.6 % and is rounded, not cut, to 100.
        QTest::newRow("99.6 % shows 100 %") << QList<qint64>{996} << QList<qint64>{1000} << true << 100 << true << 0;
        // Only the first counts for the ring, 250 of 1000 being 25 %; the other two show merely as
        // their number, 3 - 1.
        QTest::newRow("three: the first and +2") << QList<qint64>{250, 1, 2} << QList<qint64>{1000, 10, 10} << true << 25 << true << 2;
    }
    void theBanner()
    {
        QFETCH(QList<qint64>, downloaded);
        QFETCH(QList<qint64>, total);
        QFETCH(bool, active);
        QFETCH(int, percent);
        QFETCH(bool, sizeKnown);
        QFETCH(int, others);
        std::vector<DownloadItem> items;
        for (qsizetype i = 0; i < downloaded.size(); ++i)
            items.push_back(running(QString::number(i + 1), downloaded[i], total[i]));

        Container container({Override::value(activeDownloadsProvider, items)});
        QQmlEngine engine;
        container.attachTo(&engine);
        DownloadBannerController banner;
        QQmlEngine::setContextForObject(&banner, engine.rootContext());
        // Comes last, after the context is set, standing in for the call QML makes once an object
        // is complete.
        banner.componentComplete();

        QCOMPARE(banner.active(), active);
        QCOMPARE(banner.percent(), percent);
        QCOMPARE(banner.sizeKnown(), sizeKnown);
        // The fraction is checked only for being above 0 exactly when the percentage is; the
        // rounded percentage cannot give its exact value.
        QCOMPARE(banner.fraction() > 0, percent > 0);
        QCOMPARE(banner.others(), others);
        if (active) {
            QCOMPARE(banner.title(), QStringLiteral("Title 1"));
            QCOMPARE(banner.channelId(), QStringLiteral("1"));
        }
    }
};

VELTO_TEST_MAIN(TestDownloadBannerController)
#include "tst_download_banner_controller.moc"
