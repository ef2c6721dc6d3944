// The texts the pages write values as: byte counts in binary units.
#include "ui/format/Format.h"
#include "support/TestMain.h"

#include <QTest>

using namespace velto;

// Runs formatBytes over pairs of a byte count and the exact text expected, one run per row. The
// rows gather at the 1024-based unit limits, so they fix where the unit changes and how many
// decimals it carries.
class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void bytesAsTheViewsShowThem_data()
    {
        constexpr qint64 MiB = 1 << 20;
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("500") << qint64(500) << "500 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        QTest::newRow("1 MiB") << qint64(1048576) << "1.0 MB";
        QTest::newRow("700 MiB") << qint64(700) * MiB << "700.0 MB";
        // 1073741823 / 1048576 is just under 1024 and one decimal rounds it to 1024.0, yet the
        // unit stays MB.
        QTest::newRow("just under 1 GiB") << qint64(1073741823) << "1024.0 MB";
        QTest::newRow("1 GiB") << qint64(1073741824) << "1.00 GB";
        QTest::newRow("1.4 GiB") << qint64(1503238554) << "1.40 GB";
    }
    void bytesAsTheViewsShowThem()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatBytes(bytes), text);
    }
};

VELTO_CORE_TEST_MAIN(TestFormat)
#include "tst_format.moc"
