// The logic under the downloads page and the banner: the list model follows a new list row by
// row (never a reset), and the banner shows the first running download with its ring and "+n".
#include "features/downloads/DownloadBannerController.h"
#include "features/downloads/DownloadsController.h"

#include <QAbstractItemModelTester>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace velto;

namespace {

DownloadItem entry(const QString& id, qint64 downloaded = 0, qint64 total = 0, DownloadStatus status = DownloadStatus::Downloading)
{
    return DownloadItem(id, QStringLiteral("Title ") + id, QStringLiteral("http://h/") + id + QStringLiteral(".mkv"), std::nullopt,
                        QStringLiteral("movie"), QStringLiteral("/d/") + id + QStringLiteral(".mkv"), total, downloaded, status);
}

std::vector<DownloadItem> entries(const QString& ids)
{
    std::vector<DownloadItem> items;
    for (const QString& id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        items.push_back(entry(id));
    return items;
}

QString idsOf(const DownloadListModel& model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row), DownloadListModel::ChannelIdRole).toString();
    return ids.join(QLatin1Char(' '));
}

}  // namespace

class TestDownloadViews : public QObject {
    Q_OBJECT

private slots:
    void theListChangesRowByRow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::newRow("appended") << "a b" << "a b c" << 1 << 0;
        QTest::newRow("first of an empty list") << "" << "a" << 1 << 0;
        QTest::newRow("removed in the middle") << "a b c" << "a c" << 0 << 1;
        QTest::newRow("removed first, added last") << "a b c" << "b c d" << 1 << 1;
        QTest::newRow("all gone") << "a b" << "" << 0 << 1;
        QTest::newRow("the same") << "a b" << "a b" << 0 << 0;
    }
    void theListChangesRowByRow()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        DownloadListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(entries(before));
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setItems(entries(after));
        QCOMPARE(idsOf(model), after);
        QCOMPARE(inserts.size(), inserted);
        QCOMPARE(removes.size(), removed);
        QCOMPARE(resets.size(), 0);
    }

    // Progress changes its row in place, in the roles it shows in.
    void progressChangesOneRow()
    {
        DownloadListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems({entry(QStringLiteral("a")), entry(QStringLiteral("b"), 10, 100)});
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setItems({entry(QStringLiteral("a")), entry(QStringLiteral("b"), 50, 100)});
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0][0].value<QModelIndex>().row(), 1);
        QCOMPARE(changes[0][1].value<QModelIndex>().row(), 1);
        QCOMPARE(changes[0][2].value<QList<int>>(), (QList<int>{DownloadListModel::DownloadedBytesRole, DownloadListModel::FractionRole,
                                                                 DownloadListModel::DownloadedTextRole}));
        const QModelIndex b = model.index(1);
        QCOMPARE(model.data(b, DownloadListModel::FractionRole).toDouble(), 0.5);
        QCOMPARE(model.data(b, DownloadListModel::DownloadedTextRole).toString(), QStringLiteral("50 B"));
        QCOMPARE(model.data(model.index(0), DownloadListModel::FractionRole).toDouble(), 0.0);  // size unknown
    }

    void theBanner_data()
    {
        QTest::addColumn<QList<qint64>>("downloaded");  // one per running download
        QTest::addColumn<QList<qint64>>("total");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("sizeKnown");
        QTest::addColumn<int>("others");
        QTest::newRow("nothing runs") << QList<qint64>{} << QList<qint64>{} << false << 0 << false << 0;
        QTest::newRow("one, size unknown") << QList<qint64>{5000} << QList<qint64>{0} << true << 0 << false << 0;
        QTest::newRow("99.6 % shows 100 %") << QList<qint64>{996} << QList<qint64>{1000} << true << 100 << true << 0;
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
        std::vector<DownloadItem> running;
        for (qsizetype i = 0; i < downloaded.size(); ++i)
            running.push_back(entry(QString::number(i + 1), downloaded[i], total[i]));

        Container container({Override::value(activeDownloadsProvider, running)});
        QQmlEngine engine;
        container.attachTo(&engine);
        DownloadBannerController banner;
        QQmlEngine::setContextForObject(&banner, engine.rootContext());
        banner.componentComplete();

        QCOMPARE(banner.active(), active);
        QCOMPARE(banner.percent(), percent);
        QCOMPARE(banner.sizeKnown(), sizeKnown);
        QCOMPARE(banner.fraction() > 0, percent > 0);
        QCOMPARE(banner.others(), others);
        if (active) {
            QCOMPARE(banner.title(), QStringLiteral("Title 1"));
            QCOMPARE(banner.channelId(), QStringLiteral("1"));
        }
    }
};

QTEST_MAIN(TestDownloadViews)
#include "tst_downloads_controller.moc"
