// The logic under the downloads page: its list model follows a new list row by row (never a
// reset), under the item-model tester.
#include "features/downloads/DownloadsController.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::modelIds;

namespace {

// The title, URL and path all follow from the id, so two entries with one id differ only in the
// byte counts and status a test passes. A total of 0 stands for a size not known yet.
DownloadItem entry(const QString& id, qint64 downloaded = 0, qint64 total = 0, DownloadStatus status = DownloadStatus::Downloading)
{
    return DownloadItem(id, QStringLiteral("Title ") + id, QStringLiteral("http://h/") + id + QStringLiteral(".mkv"), std::nullopt,
                        QStringLiteral("movie"), QStringLiteral("/d/") + id + QStringLiteral(".mkv"), total, downloaded, status);
}

std::vector<DownloadItem> entries(const QString& ids)
{
    // Empty parts are skipped, so an empty string gives an empty list and not one item with an
    // empty id. The table rows with "" depend on this.
    std::vector<DownloadItem> items;
    for (const QString& id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        items.push_back(entry(id));
    return items;
}

}  // namespace

class TestDownloadsController : public QObject {
    Q_OBJECT

private slots:
    // The counts are of signals, not of rows: "all gone" drops both a and b yet expects 1, because
    // neighbouring rows leave as one range. "Removed first, added last" needs one signal of each
    // kind, with b and c staying where they are.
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
        // The tester stays attached through both calls to setItems and fails the test if the
        // model's signals and its row count disagree at any step.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(entries(before));
        // The spies are attached after the first setItems, so filling the model with the starting
        // list is not counted.
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setItems(entries(after));
        // The order is compared as well as the content. An emptied model joins to "", which equals
        // the expected text of "all gone".
        QCOMPARE(modelIds(&model).join(QLatin1Char(' ')), after);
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
        // Row a is passed again unchanged and b goes from 10 to 50 bytes of the same 100, so
        // exactly one change is due, for row 1 alone.
        model.setItems({entry(QStringLiteral("a")), entry(QStringLiteral("b"), 50, 100)});
        QCOMPARE(changes.size(), 1);
        // The arguments of dataChanged are the first index, the last index and the roles. Both
        // indexes at row 1 mean that the range does not take in row 0.
        QCOMPARE(changes[0][0].value<QModelIndex>().row(), 1);
        QCOMPARE(changes[0][1].value<QModelIndex>().row(), 1);
        // Lists compare in order, so the model has to report these three roles and in this
        // sequence. An empty role list, which in Qt means that everything changed, would fail
        // here.
        QCOMPARE(changes[0][2].value<QList<int>>(), (QList<int>{DownloadListModel::DownloadedBytesRole, DownloadListModel::FractionRole,
                                                                 DownloadListModel::DownloadedTextRole}));
        const QModelIndex b = model.index(1);
        // 50 of 100 bytes gives 0.5. Row 0 has a total of 0, where the fraction has to be 0.0 and
        // not the result of a division by zero.
        QCOMPARE(model.data(b, DownloadListModel::FractionRole).toDouble(), 0.5);
        QCOMPARE(model.data(b, DownloadListModel::DownloadedTextRole).toString(), QStringLiteral("50 B"));
        QCOMPARE(model.data(model.index(0), DownloadListModel::FractionRole).toDouble(), 0.0);  // size unknown
    }
};

VELTO_TEST_MAIN(TestDownloadsController)
#include "tst_downloads_controller.moc"
