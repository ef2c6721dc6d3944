// The UTF-8 repair: each maximal ill-formed subpart becomes one U+FFFD and every other byte passes,
// at the edges of each lead byte's range and where a sequence meets the end of a 64 KiB block
// (well-formed blocks are checked and copied whole), and over long runs of stray bytes.
#include "features/sync/upload/Utf8Repair.h"
#include "support/TestMain.h"

#include <QTest>

using namespace velto;

class TestUtf8Repair : public QObject {
    Q_OBJECT

private slots:
    void repairUtf8_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("repaired");
        const QByteArray r = "\xEF\xBF\xBD";
        QTest::newRow("well-formed") << QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAD") << QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAD");
        QTest::newRow("stray continuation") << QByteArray("a\x80z") << "a" + r + "z";
        QTest::newRow("truncated three-byte sequence") << QByteArray("\xE2\x82z") << r + "z";
        QTest::newRow("truncated at the end") << QByteArray("z\xF0\x9F\x8E") << "z" + r;
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << r + r;
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << r + r + r;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << r + r + r + r;
        QTest::newRow("invalid bytes") << QByteArray("\xFE\xFF") << r + r;

        // Each lead byte's second byte just inside and just outside its range.
        const QByteArray edges = "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF";
        QTest::newRow("U+0080, U+07FF, U+0800, U+D7FF, U+E000, U+10000, U+10FFFF") << edges << edges;
        QTest::newRow("C1: overlong") << QByteArray("\xC1\xBF") << r + r;
        QTest::newRow("E0 below A0: overlong") << QByteArray("\xE0\x9F\x80") << r + r + r;
        QTest::newRow("F0 below 90: overlong") << QByteArray("\xF0\x8F\x80\x80") << r + r + r + r;
        QTest::newRow("F5: no lead byte") << QByteArray("\xF5\x80") << r + r;
        QTest::newRow("a lead byte ends a truncated sequence") << QByteArray("\xF0\x9F\xC3\xA9") << r + "\xC3\xA9";

        // The text is checked in blocks of 64 KiB, each ending before a continuation byte.
        const QByteArray a65534(65534, 'a');
        QTest::newRow("a three-byte character across a block's end") << a65534 + "a\xE2\x82\xACz" << a65534 + "a\xE2\x82\xACz";
        QTest::newRow("a four-byte character across a block's end") << a65534 + "\xF0\x9F\x8E\xAD" << a65534 + "\xF0\x9F\x8E\xAD";
        QTest::newRow("a truncated sequence at a block's end") << a65534 + "\xE2\x82z" << a65534 + r + "z";
        QTest::newRow("a fault in the second block only") << QByteArray(70000, 'a') + "\xFF" << QByteArray(70000, 'a') + r;
        // A block may end before a character, never walk back over a whole block of stray
        // continuation bytes (which made such a text take a block's length per byte).
        QTest::newRow("megabytes of continuation bytes") << QByteArray(4 << 20, '\x80') << r.repeated(4 << 20);
        QTest::newRow("continuation bytes after a lead at a block's end")
            << a65534 + "\xF0\x9F\x8E\xAD" + QByteArray(200000, '\xBF') << a65534 + "\xF0\x9F\x8E\xAD" + r.repeated(200000);
    }
    void repairUtf8()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, repaired);
        QCOMPARE(velto::repairUtf8(input), repaired);
        QCOMPARE(isValidUtf8(input), input == repaired);
    }
};

VELTO_CORE_TEST_MAIN(TestUtf8Repair)
#include "tst_utf8_repair.moc"
