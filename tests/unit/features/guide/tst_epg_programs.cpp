// The guide's programme rules: the half-hour window, the programme list of a channel (sorted,
// one per start time, runs of one title merged), the cells of a row clamped to the window with
// the current and the focused one, the progress, and the ruler's labels and now marker.
#include "EpgTestData.h"
#include "features/guide/EpgPrograms.h"
#include "support/TestMain.h"

#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

// One line per programme, such as "News 12:00-13:30", so a single comparison checks title, start,
// end and order.
QStringList titles(const QList<EpgProgram>& programs)
{
    QStringList out;
    for (const EpgProgram& p : programs)
        out << QStringLiteral("%1 %2-%3").arg(p.title(), epg::formatTime(p.startTime()), epg::formatTime(p.endTime()));
    return out;
}

// The layout functions take times as milliseconds since the epoch, not as QDateTime.
qint64 ms(const QDateTime& t)
{
    return t.toMSecsSinceEpoch();
}

}  // namespace

class TestEpgPrograms : public QObject {
    Q_OBJECT

private slots:
    // A time already on the half hour stays, while one second before it falls back to the previous
    // one: 12:30:00 gives 12:30, but 12:29:59 gives 12:00.
    void theHalfHourFloor_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("floor");
        QTest::newRow("12:47") << at(12, 47, 13) << at(12, 30);
        QTest::newRow("12:29:59") << at(12, 29, 59) << at(12, 0);
        QTest::newRow("12:30:00") << at(12, 30) << at(12, 30);
        QTest::newRow("midnight") << at(0, 0) << at(0, 0);
        QTest::newRow("23:59") << at(23, 59, 59) << at(23, 30);
    }
    void theHalfHourFloor()
    {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, floor);
        // The added 123 ms have to be dropped along with the seconds.
        QCOMPARE(epg::floorToHalfHour(time.addMSecs(123)), floor);
        // QDateTime compares instants, so the same time given in UTC has to give the same floor.
        QCOMPARE(epg::floorToHalfHour(time.toUTC()), floor);
    }

    // Equal titles in a row merge whatever the gaps; the case counts; one start time counts once.
    void theProgrammeList_data()
    {
        QTest::addColumn<QList<Slot>>("programmes");
        QTest::addColumn<QStringList>("expected");
        // The gaps of ten minutes do not split the run: it starts with a at 12:00 and ends with c
        // at 13:30. Film has another title and stays apart, although it begins right where the run
        // ends.
        QTest::newRow("three News with gaps") << QList<Slot>{{"a", "News", at(12, 0), at(12, 20)}, {"b", "News", at(12, 30), at(12, 50)},
                                                              {"c", "News", at(13, 0), at(13, 30)}, {"d", "Film", at(13, 30), at(15, 0)}}
                                              << QStringList{"News 12:00-13:30", "Film 13:30-15:00"};
        QTest::newRow("News then news") << QList<Slot>{{"a", "News", at(12, 0), at(13, 0)}, {"b", "news", at(13, 0), at(14, 0)}}
                                        << QStringList{"News 12:00-13:00", "news 13:00-14:00"};
        // C is given before B, so the list has to be sorted by start time and cannot keep the
        // order of the input.
        QTest::newRow("out of order") << QList<Slot>{{"a", "A", at(12, 0), at(13, 0)}, {"c", "C", at(14, 0), at(15, 0)}, {"b", "B", at(13, 0), at(14, 0)}}
                                      << QStringList{"A 12:00-13:00", "B 13:00-14:00", "C 14:00-15:00"};
        // B and X both start at 13:00. The one that comes first in the input stays, and X is
        // dropped whole without shortening B.
        QTest::newRow("one start twice") << QList<Slot>{{"a", "A", at(12, 0), at(13, 0)}, {"b", "B", at(13, 0), at(14, 0)}, {"x", "X", at(13, 0), at(13, 30)}}
                                         << QStringList{"A 12:00-13:00", "B 13:00-14:00"};
        // This channel has no guide data at all, and the result is an empty list.
        QTest::newRow("none") << QList<Slot>{} << QStringList{};
    }
    void theProgrammeList()
    {
        QFETCH(QList<Slot>, programmes);
        QFETCH(QStringList, expected);
        QCOMPARE(titles(epg::allProgramsFor(guideChannel("c", programmes))), expected);
    }

    // A merged run keeps every field of its first programme.
    void aMergedRunKeepsItsFirst()
    {
        // The id and the description come from a, while the end is taken from b.
        const auto merged = epg::allProgramsFor(guideChannel("c", {{"a", "News", at(12, 0), at(12, 30)}, {"b", "News", at(12, 30), at(13, 0)}}));
        QCOMPARE(merged.size(), 1);
        QCOMPARE(merged.first().id(), QStringLiteral("a"));
        QCOMPARE(merged.first().description().value_or(QString()), QStringLiteral("About News"));
        QCOMPARE(merged.first().endTime(), at(13, 0));
    }

    // The window filter comes before the merge: a run that began before the window is merged
    // from its first member inside it.
    void theWindowBeforeTheMerge()
    {
        // a is over at 12:00, before the window opens at 12:30, and is filtered out. b and d are
        // left and merge to 12:00-14:00 under the id of b. Merging first would have given the run
        // the id of a. The start is not cut to the window here.
        const Channel c = guideChannel("c", {{"a", "News", at(11, 0), at(12, 0)}, {"b", "News", at(12, 0), at(13, 0)}, {"d", "News", at(13, 0), at(14, 0)}});
        const auto inside = epg::gatherPrograms(c, ms(at(12, 30)), ms(at(14, 30)));
        QCOMPARE(inside.size(), 1);
        QCOMPARE(inside.first().id(), QStringLiteral("b"));
        QCOMPARE(inside.first().endTime(), at(14, 0));
    }

    // 11:00 to 13:00 in 12:30 to 14:30: from the left edge over a quarter, less the gap, and
    // current at 12:47; one ending at the window's start and one starting at its end are left out.
    void theCellsOfARow()
    {
        // Two hours over 800 pixels is 400 an hour. Morning is cut to 12:30-13:00, which is 200
        // pixels, and Late starts exactly at the window's end, so two cells are left.
        const Channel c = guideChannel("c", {{"a", "Morning", at(11, 0), at(13, 0)}, {"b", "Noon", at(13, 0), at(14, 0)},
                                             {"e", "Late", at(14, 30), at(15, 0)}});
        // Early ends exactly as the window starts. Touching an edge is not being inside, so only
        // Noon gets a cell.
        const Channel before = guideChannel("c", {{"z", "Early", at(12, 0), at(12, 30)}, {"b", "Noon", at(13, 0), at(14, 0)}});
        const qreal w = 800;
        const auto cells = epg::layoutCells(c, ms(at(12, 30)), ms(at(14, 30)), ms(at(12, 47)), -1, w);
        QCOMPARE(cells.size(), 2);
        // One pixel is taken off each side of a cell, so x is 0 + 1 and the width 200 - 2. Two
        // neighbours are thus 2 pixels apart.
        QCOMPARE(cells.at(0).x, 1.0);
        QCOMPARE(cells.at(0).width, w / 4 - 2);
        QVERIFY(cells.at(0).current);
        QVERIFY(!cells.at(0).focused);
        // Progress is measured over the whole programme and not over the visible part: 11:00 to
        // 12:47 is 107 of its 120 minutes.
        QCOMPARE(*cells.at(0).progress, 107.0 / 120.0);
        // Noon starts half an hour into the window, at 200 pixels, and lasts an hour, 400 pixels,
        // so it gets x 201 and width 398. As it is not on now, it has no progress.
        QCOMPARE(cells.at(1).x, w / 4 + 1);
        QCOMPARE(cells.at(1).width, w / 2 - 2);
        QVERIFY(!cells.at(1).current);
        QVERIFY(!cells.at(1).progress);
        QCOMPARE(epg::layoutCells(before, ms(at(12, 30)), ms(at(14, 30)), ms(at(12, 47)), -1, w).size(), 1);
    }

    // The focused programme is counted in the whole list; beyond the window no cell shows it.
    void theFocusedCell()
    {
        const Channel c = guideChannel("c", {{"a", "A", at(12, 0), at(13, 0)}, {"b", "B", at(13, 0), at(14, 0)},
                                             {"d", "D", at(14, 0), at(16, 0)}, {"e", "E", at(16, 0), at(17, 0)}});
        // Joins the ids of the focused cells, so two of them would show up as a longer string and
        // none as an empty one.
        const auto focused = [&](int index) {
            QString id;
            for (const auto& cell : epg::layoutCells(c, ms(at(12, 30)), ms(at(14, 30)), ms(at(12, 47)), index, 800))
                if (cell.focused)
                    id += cell.id;
            return id;
        };
        // -1 focuses no cell, even though A is on now.
        QCOMPARE(focused(-1), QString());
        QCOMPARE(focused(1), QStringLiteral("b"));
        // D runs to 16:00, past the window's end at 14:30, but its visible part still counts as
        // focused.
        QCOMPARE(focused(2), QStringLiteral("d"));
        // E starts at 16:00 and has no cell in this window. Index 9 is past the end of the list
        // and has to be harmless as well.
        QCOMPARE(focused(3), QString());
        QCOMPARE(focused(9), QString());
    }

    void anEmptyTitle()
    {
        // An empty title is replaced by three dots in the cell, so the cell does not stand blank.
        const Channel c = guideChannel("c", {{"a", "", at(12, 0), at(13, 0)}});
        QCOMPARE(epg::layoutCells(c, ms(at(12, 30)), ms(at(14, 30)), ms(at(12, 47)), -1, 800).first().title, QStringLiteral("..."));
        // Without programmes there are no cells, not even a placeholder.
        QVERIFY(epg::layoutCells(guideChannel("n", {}), ms(at(12, 30)), ms(at(14, 30)), ms(at(12, 47)), -1, 800).isEmpty());
    }

    // Progress stays within 0 and 1, also when now is outside the programme. If the end is not
    // after the start there is no length to divide by, and the result is empty.
    void theProgress_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("progress");  // -1: none
        QTest::newRow("a quarter") << at(12, 0) << at(13, 0) << at(12, 15) << 0.25;
        QTest::newRow("before") << at(12, 0) << at(13, 0) << at(11, 0) << 0.0;
        QTest::newRow("after") << at(12, 0) << at(13, 0) << at(14, 0) << 1.0;
        QTest::newRow("no length") << at(12, 0) << at(12, 0) << at(12, 0) << -1.0;
        QTest::newRow("ends first") << at(13, 0) << at(12, 0) << at(12, 30) << -1.0;
    }
    void theProgress()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QDateTime, now);
        QFETCH(double, progress);
        const EpgProgram p("p", "t", "P", std::nullopt, start, end, std::nullopt, std::nullopt, "s", start);
        // A real progress is never negative, so -1 can stand for the empty result.
        QCOMPARE(epg::computeProgress(p, ms(now)).value_or(-1), progress);
    }

    // One label per half hour, without one for the window's end: from 12:30 the last is 14:00, not
    // 14:30. When live, the first label gives way to the "Now" text and the others stay. Hours
    // keep their leading zero, as in 09:30.
    void theRuler_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("live at 12:30") << at(12, 30) << true << QStringList{"Now", "13:00", "13:30", "14:00"};
        QTest::newRow("shifted") << at(13, 0) << false << QStringList{"13:00", "13:30", "14:00", "14:30"};
        QTest::newRow("at 09:30") << at(9, 30) << false << QStringList{"09:30", "10:00", "10:30", "11:00"};
    }
    void theRuler()
    {
        QFETCH(QDateTime, start);
        QFETCH(bool, live);
        QFETCH(QStringList, labels);
        // The end comes from kWindowMs, so the number of labels depends on that constant.
        QCOMPARE(epg::rulerLabels(start, start.addMSecs(epg::kWindowMs), live, QStringLiteral("Now")), labels);
    }

    void theNowMarker()
    {
        // 13:00 is 30 of the window's 120 minutes, hence 0.25. The window's end still counts and
        // gives 1.0, unlike for the cells, where a programme starting there is left out.
        QCOMPARE(*epg::nowFraction(ms(at(12, 30)), ms(at(14, 30)), ms(at(13, 0))), 0.25);
        QCOMPARE(*epg::nowFraction(ms(at(12, 30)), ms(at(14, 30)), ms(at(14, 30))), 1.0);
        // 12:47 is before the window opens at 13:00, as after a shift to later programmes. The
        // marker is then absent, not held at the left edge.
        QVERIFY(!epg::nowFraction(ms(at(13, 0)), ms(at(15, 0)), ms(at(12, 47))));
    }
};

VELTO_CORE_TEST_MAIN(TestEpgPrograms)
#include "tst_epg_programs.moc"
