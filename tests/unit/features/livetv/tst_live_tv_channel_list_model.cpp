// The rows of the live-TV player's channel list under QAbstractItemModelTester: one per position
// (a channel listed twice keeps both), titles in the interface language, the mark of the channel
// playing moved by a switch as a change of two rows, and where the list scrolls to centre a row.
#include "features/livetv/LiveTvChannelListModel.h"
#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace velto;

namespace {

// The plain name and the two titles all differ, so the text a row shows tells which of the three
// was chosen: "CNN", "CNN (en)" or "CNN (fr)".
Channel listChannel(const QString& id, const QString& name)
{
    return Channel::fromJson(QJsonObject{{"id", id},
                                         {"source_id", "s1"},
                                         {"name", name},
                                         {"type", "live"},
                                         {"tmdb_title", name + " (en)"},
                                         {"tmdb_title_fr", name + " (fr)"},
                                         {"created_at", "2024-01-01T00:00:00Z"}});
}

QVariant at(const LiveTvChannelListModel& model, int row, LiveTvChannelListModel::Role role)
{
    return model.index(row, 0).data(role);
}

}  // namespace

class TestLiveTvChannelListModel : public QObject {
    Q_OBJECT

private slots:
    void rowsAndTheMarkOfTheChannelPlaying()
    {
        LiveTvChannelListModel model;
        // Attached while the model is still empty, so that it also watches the filling by
        // setChannels(). In this mode a broken model rule fails the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Channel "a" stands at rows 0 and 2, so a model that looked rows up by id would confuse
        // the two.
        const QList<Channel> channels{listChannel("a", "Arte"), listChannel("b", "BBC"), listChannel("a", "Arte"), listChannel("c", "CNN")};
        model.setChannels(channels, 1, QStringLiteral("fr"));
        QCOMPARE(model.count(), 4);
        QCOMPARE(at(model, 2, LiveTvChannelListModel::ChannelIdRole).toString(), QStringLiteral("a"));
        // Numbers count from 1 while rows count from 0: row 2 carries number 3.
        QCOMPARE(at(model, 2, LiveTvChannelListModel::NumberRole).toInt(), 3);
        QCOMPARE(at(model, 3, LiveTvChannelListModel::TitleRole).toString(), QStringLiteral("CNN (fr)"));
        QCOMPARE(at(model, 1, LiveTvChannelListModel::CurrentRole).toBool(), true);

        // The spies start only after setChannels(), so what they count comes from the switch
        // alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.setCurrentIndex(3);
        // One signal for the row that loses the mark, then one for the row that gains it. A single
        // range from 1 to 3 would also touch row 2, which has not changed.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed[0].at(0).toModelIndex().row(), 1);
        QCOMPARE(changed[1].at(0).toModelIndex().row(), 3);
        // Only the one role is named, so a view need not read titles or numbers again.
        QCOMPARE(changed[0].at(2).value<QList<int>>(), QList<int>{LiveTvChannelListModel::CurrentRole});
        QVERIFY(inserted.isEmpty() && removed.isEmpty());
        QCOMPARE(at(model, 1, LiveTvChannelListModel::CurrentRole).toBool(), false);
        QCOMPARE(at(model, 3, LiveTvChannelListModel::CurrentRole).toBool(), true);
    }

    void theRowInTheMiddle_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qreal>("offset");
        // 40 rows of 72 in a visible height of 500: 2880 high, scrolled at most 2380.
        QTest::newRow("the first stays at the top") << 0 << 0.0;
        // Centring puts the row's middle at half the height: 2 * 72 + 36 - 250 = -70, which is
        // held at 0.
        QTest::newRow("the third would need a negative offset") << 2 << 0.0;
        // 1368 - 250 + 36 = 1154, inside the range from 0 to 2380, so it is used as it is.
        QTest::newRow("the twentieth") << 19 << 19 * 72.0 - 250 + 36;
        // 39 * 72 - 250 + 36 = 2594 lies beyond the furthest scroll, 2880 - 500 = 2380, and is cut
        // to it.
        QTest::newRow("the last ends at the bottom") << 39 << 2380.0;
    }
    void theRowInTheMiddle()
    {
        QFETCH(int, index);
        QFETCH(qreal, offset);
        QCOMPARE(LiveTvChannelListModel::centredOffset(index, 72, 500, 40 * 72), offset);
    }

    void aShortListNeverScrolls()
    {
        // Three rows are 216 high in a height of 500. The furthest scroll would be -284, so the
        // lower bound of 0 has to win over the upper one.
        QCOMPARE(LiveTvChannelListModel::centredOffset(2, 72, 500, 3 * 72), 0.0);
    }
};

VELTO_CORE_TEST_MAIN(TestLiveTvChannelListModel)
#include "tst_live_tv_channel_list_model.moc"
