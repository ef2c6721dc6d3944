// The list model of records: an entry whose key repeats keeps a row of its own, and a new list
// reaches the views as row changes (never a reset), under the item-model tester.
#include "ui/models/RecordListModel.h"
#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velto;

namespace {

// Sets lists of Person on a RecordListModel whose key is the id, and follows what reaches the
// views. people reads a list from text and shown writes the model's rows back the same way, so the
// expected rows are plain strings. Spies created after the first list count just the rows that the
// second one inserts, removes or changes.
struct Person {
    int id = 0;
    QString name;
    bool operator==(const Person&) const = default;
};

QList<Person> people(const QString& list)
{
    // "7:Ada 3:Bo": id and name.
    QList<Person> out;
    // The id is what stands before the first colon and the name all that follows it, further
    // colons included.
    for (const QString& token : list.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append({token.section(QLatin1Char(':'), 0, 0).toInt(), token.section(QLatin1Char(':'), 1)});
    return out;
}

}  // namespace

// The macro specialises a Qt template, so it stands outside the unnamed namespace, and ahead of
// shown, which takes a Person out of a QVariant.
Q_DECLARE_METATYPE(Person)

class TestRecordListModel : public QObject {
    Q_OBJECT

    static QString shown(const RecordListModel<Person>& model)
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row) {
            const Person p = model.data(model.index(row), RecordListModel<Person>::RecordRole).value<Person>();
            out << QStringLiteral("%1:%2").arg(p.id).arg(p.name);
        }
        return out.join(QLatin1Char(' '));
    }

private slots:
    void repeatedEntriesKeepTheirRows_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        // The second 7:Ada has the same key and the same content as the first, yet must add a row.
        QTest::newRow("a repeat appears") << "7:Ada 3:Bo" << "7:Ada 3:Bo 7:Ada" << 1 << 0;
        QTest::newRow("the repeat goes, the first stays") << "7:Ada 3:Bo 7:Ada" << "7:Ada 3:Bo" << 0 << 1;
        QTest::newRow("the same list changes nothing") << "7:Ada 7:Ada" << "7:Ada 7:Ada" << 0 << 0;
        // Three equal entries make three rows, not one.
        QTest::newRow("from nothing") << "" << "1:A 1:A 1:A" << 3 << 0;
        QTest::newRow("to nothing") << "1:A 2:B 1:A" << "" << 0 << 3;
    }
    void repeatedEntriesKeepTheirRows()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        // Only the id makes the key, so a new name leaves a person on the same row.
        RecordListModel<Person> model([](const Person& p) { return QString::number(p.id); });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(people(first));
        QCOMPARE(shown(model), people(first).isEmpty() ? QString() : first);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setRecords(people(second));
        QCOMPARE(shown(model), second);
        int in = 0, out = 0;
        // Adds up rows, not signals: a range 0-2 counts 2 - 0 + 1 = 3, the same as three signals
        // of one row each. The test thus leaves open how the rows are grouped.
        for (const auto& args : inserts)
            in += args[2].toInt() - args[1].toInt() + 1;
        for (const auto& args : removals)
            out += args[2].toInt() - args[1].toInt() + 1;
        QCOMPARE(in, inserted);
        QCOMPARE(out, removed);
        QCOMPARE(resets.size(), 0);
    }

    // A record that changes under the same key changes its row in place.
    void aChangedRecordChangesItsRow()
    {
        RecordListModel<Person> model([](const Person& p) { return QString::number(p.id); });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(people("1:A 2:B"));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        model.setRecords(people("1:A 2:Bee"));
        QCOMPARE(shown(model), QStringLiteral("1:A 2:Bee"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 1);
        // Without this, a row taken out and put back under the new name could pass for a change.
        QCOMPARE(inserts.size(), 0);
        QCOMPARE(model.roleNames().value(RecordListModel<Person>::RecordRole), QByteArray("record"));
    }
};

VELTO_CORE_TEST_MAIN(TestRecordListModel)
#include "tst_record_list_model.moc"
