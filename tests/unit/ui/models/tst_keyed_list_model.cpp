// The keyed list-model base: a new list or an appended page reaches the views as exactly the
// fewest removals, moves, insertions and changes (never a reset), under the item-model tester.
#include "ui/models/KeyedListModel.h"
#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace velto;

namespace {

// Feeds short lists of one-letter keys to a KeyedListModelOf<Entry> and checks both the rows it
// ends with and the signals it sent on the way. entries turns a string into items and shown turns
// the model back into a string, while ranges, moves and changes write recorded signals as text, so
// a data row can state a whole transition. Besides the table, lists drawn at random are set one
// after another on a single model. An item-model tester watches the model in each test.
struct Entry {
    QString key;
    QString text;
    // Not shown by any role.
    int revision = 0;
    // Compares revision too, so two entries can differ although their roles give the same values.
    bool operator==(const Entry&) const = default;
};

// Gives the base what it needs to know of an entry: the key that makes it the same row from one
// list to the next, and the value of each role.
class EntryModel : public KeyedListModelOf<Entry> {
public:
    enum Role { KeyRole = Qt::UserRole + 1, TextRole };

    QHash<int, QByteArray> roleNames() const override { return {{KeyRole, "key"}, {TextRole, "text"}}; }

protected:
    QString keyOf(const Entry& entry) const override { return entry.key; }
    QVariant dataOf(const Entry& entry, int role) const override
    {
        // A role that is not the model's own gives an invalid QVariant, Qt's way of saying there
        // is no data; the tester also asks for the standard roles.
        return role == KeyRole ? QVariant(entry.key) : role == TextRole ? QVariant(entry.text) : QVariant();
    }
};

// "a b* c": the keys a, b and c; a star marks a text other than the key's.
std::vector<Entry> entries(const QString& list)
{
    std::vector<Entry> out;
    // Skipping empty parts makes "" an empty list and ignores the spaces around a "|". For "b*"
    // the key is b and the text stays "b*", so shown gives back the string that went in.
    for (const QString& token : list.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back({token.endsWith(QLatin1Char('*')) ? token.chopped(1) : token, token});
    return out;
}

QString shown(const EntryModel& model)
{
    QStringList texts;
    // Reads through index and data, as a view does, and not from the stored items.
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row), EntryModel::TextRole).toString();
    return texts.join(QLatin1Char(' '));
}

// rowsInserted and rowsRemoved as "first-last", in the order told.
QString ranges(const QSignalSpy& spy)
{
    QStringList out;
    // The signal's arguments are the parent, the first row and the last.
    for (const auto& args : spy)
        out << QStringLiteral("%1-%2").arg(args[1].toInt()).arg(args[2].toInt());
    return out.join(QLatin1Char(' '));
}

// rowsMoved as "row>destination" (the destination counted before the move, as Qt does).
QString moves(const QSignalSpy& spy)
{
    QStringList out;
    // Argument 1 is the row moved and argument 4 the destination row; the destination's parent
    // stands between them.
    for (const auto& args : spy)
        out << QStringLiteral("%1>%2").arg(args[1].toInt()).arg(args[4].toInt());
    return out.join(QLatin1Char(' '));
}

// dataChanged as "first-last:role,role".
QString changes(const QSignalSpy& spy, const EntryModel& model)
{
    QStringList out;
    for (const auto& args : spy) {
        QStringList roles;
        for (int role : args[2].value<QList<int>>())
            roles << QString::fromLatin1(model.roleNames().value(role));
        out << QStringLiteral("%1-%2:%3")
                   .arg(args[0].value<QModelIndex>().row())
                   .arg(args[1].value<QModelIndex>().row())
                   .arg(roles.join(QLatin1Char(',')));
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

class TestKeyedListModel : public QObject {
    Q_OBJECT

private slots:
    void transitions_data()
    {
        // The lists set before, in turn ("|" between them); then a new list or a page appended.
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("changed");

        QTest::newRow("inserted at the front") << "b c" << false << "a b c" << "a b c" << "" << "" << "0-0" << "";
        QTest::newRow("inserted in the middle") << "a c" << false << "a b c" << "a b c" << "" << "" << "1-1" << "";
        QTest::newRow("inserted at the end") << "a b" << false << "a b c" << "a b c" << "" << "" << "2-2" << "";
        QTest::newRow("a run inserted") << "a d" << false << "a b c d" << "a b c d" << "" << "" << "1-2" << "";
        QTest::newRow("into an empty list") << "" << false << "a b" << "a b" << "" << "" << "0-1" << "";
        QTest::newRow("removed first") << "a b c" << false << "b c" << "b c" << "0-0" << "" << "" << "";
        // Going from the back keeps the earlier row numbers valid: d leaves row 3, and b is still
        // at row 1.
        QTest::newRow("removed apart, the last first") << "a b c d" << false << "a c" << "a c" << "3-3 1-1" << "" << "" << "";
        QTest::newRow("emptied") << "a b" << false << "" << "" << "0-1" << "" << "" << "";
        QTest::newRow("moved to the front") << "a b c d" << false << "d a b c" << "d a b c" << "" << "3>0" << "" << "";
        // Counted before the move, the place after the last of four rows is 4, not 3.
        QTest::newRow("moved to the end") << "a b c d" << false << "b c d a" << "b c d a" << "" << "0>4" << "" << "";
        QTest::newRow("neighbours swapped") << "a b c d" << false << "a c b d" << "a c b d" << "" << "1>3" << "" << "";
        // Two moves are enough. b goes from row 1 to the end, giving "a c b", then a goes from row
        // 0 to the end, giving "c b a".
        QTest::newRow("reversed") << "a b c" << false << "c b a" << "c b a" << "" << "1>3 0>3" << "" << "";
        QTest::newRow("a changed row") << "a b c" << false << "a b* c" << "a b* c" << "" << "" << "" << "1-1:text";
        QTest::newRow("neighbours changed alike") << "a b c" << false << "a* b* c" << "a* b* c" << "" << "" << "" << "0-1:text";
        // The change is told at row 0, where c stands after its move, not at row 2 where it was.
        QTest::newRow("moved and changed") << "a b c" << false << "c* a b" << "c* a b" << "" << "2>0" << "" << "0-0:text";
        QTest::newRow("the same list") << "a b" << false << "a b" << "a b" << "" << "" << "" << "";
        // The plain a is taken and the later a* dropped, so c is the one insertion and no change
        // of text is told.
        QTest::newRow("a key twice: the first counts") << "a b" << false << "a c a* b" << "a c b" << "" << "" << "1-1" << "";
        QTest::newRow("a whole new list") << "a b" << false << "c d e" << "c d e" << "0-1" << "" << "0-2" << "";
        // Removing c and then a leaves "b d e", moving e to the front gives "e b d", and x goes in
        // at row 1. Each number refers to the list as the step before left it.
        QTest::newRow("removed, moved and inserted") << "a b c d e" << false << "e x b d" << "e x b d" << "2-2 0-0" << "2>0" << "1-1" << "";

        QTest::newRow("a page appended") << "a b" << true << "c d" << "a b c d" << "" << "" << "2-3" << "";
        QTest::newRow("a first page") << "" << true << "a b" << "a b" << "" << "" << "0-1" << "";
        // b is already there, so its new text changes row 1 in place. Of the two c's in the page
        // only the first is added.
        QTest::newRow("a page that repeats a row") << "a b" << true << "b* c c*" << "a b* c" << "" << "" << "2-2" << "1-1:text";
        // The second list leaves a at row 1. Expecting the change there shows that the rows of the
        // keys are kept up to date through a move.
        QTest::newRow("a page after a move") << "a b c | c a b" << true << "a* d" << "c a* b d" << "" << "" << "3-3" << "1-1:text";
        QTest::newRow("an empty page") << "a b" << true << "" << "a b" << "" << "" << "" << "";
    }
    void transitions()
    {
        QFETCH(QString, before);
        QFETCH(bool, append);
        QFETCH(QString, given);
        QFETCH(QString, after);
        QFETCH(QString, removed);
        QFETCH(QString, moved);
        QFETCH(QString, inserted);
        QFETCH(QString, changed);

        EntryModel model;
        // Attached before the first list, so the steps that set up the row are checked as well. A
        // breach of the model's rules fails the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // An empty "before" still gives one part, so the model is then given an empty list once.
        for (const QString& list : before.split(QLatin1Char('|')))
            model.setItems(entries(list));
        // The spies start only now, so the signals of the lists set before are not counted.
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy movesSpy(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changesSpy(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

        if (append)
            model.appendItems(entries(given));
        else
            model.setItems(entries(given));

        QCOMPARE(shown(model), after);
        QCOMPARE(ranges(removes), removed);
        QCOMPARE(moves(movesSpy), moved);
        QCOMPARE(ranges(inserts), inserted);
        QCOMPARE(changes(changesSpy, model), changed);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(layouts.size(), 0);
        QCOMPARE(int(model.items().size()), model.rowCount());
    }

    // Lists drawn from a fixed seed: each new one is reached under the tester, without a reset.
    void drawnLists()
    {
        // The same seed gives the same draws on each run, so a failing turn can be repeated.
        QRandomGenerator random(7);
        const auto draw = [&] {
            QStringList tokens;
            // Each key from a to j is drawn at most once and kept two times in three. With no key
            // repeated, the model must show the drawn list exactly.
            for (int key = 0; key < 10; ++key)
                if (random.bounded(3) != 0)
                    tokens << QString(QChar(u'a' + key)) + (random.bounded(4) == 0 ? QStringLiteral("*") : QString());
            std::shuffle(tokens.begin(), tokens.end(), random);
            return tokens.join(QLatin1Char(' '));
        };
        EntryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // The model is kept between turns, so each list is reached from the one before it, not
        // from an empty model.
        for (int turn = 0; turn < 300; ++turn) {
            const QString list = draw();
            model.setItems(entries(list));
            QCOMPARE(shown(model), list);
        }
        QCOMPARE(resets.size(), 0);
    }

    // A row whose change no role shows is stored without telling the views.
    void aChangeNoRoleShows()
    {
        EntryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems({{QStringLiteral("a"), QStringLiteral("a")}});
        QSignalSpy changesSpy(&model, &QAbstractItemModel::dataChanged);
        // Only revision differs, from 0 to 2, and neither role reads it.
        model.setItems({{QStringLiteral("a"), QStringLiteral("a"), 2}});
        QCOMPARE(changesSpy.size(), 0);
        // Silence alone would also fit an item that was ignored; this shows the new one was taken
        // in.
        QCOMPARE(model.items().front().revision, 2);
    }
};

VELTO_CORE_TEST_MAIN(TestKeyedListModel)
#include "tst_keyed_list_model.moc"
