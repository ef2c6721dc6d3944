// Bodies made plain on a worker: every encoding a server may answer with, bodies damaged or cut
// short, one that inflates past its limit (found without inflating it whole), and the JSON
// readings of a reply and of an error reply.
#include "net/BodyDecoding.h"
#include "support/Deflate.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>
#include <zlib.h>

using namespace velto;
using velto::http::JsonReading;
using velto::test::deflated;
using velto::test::Wrapping;

// Lets a QTest column hold a JsonReading. The macro specialises a Qt template, so it has to stand
// outside any namespace and ahead of the code that puts the type in a column.
Q_DECLARE_METATYPE(velto::http::JsonReading)

namespace {

// Appends numbered words until there are at least size bytes, then cuts to the exact length:
// text(20) grows to 12, then 24 bytes, and comes back as "programme 0;programm". The rows below
// rely on that exactness for their limits.
QByteArray text(int size)
{
    QByteArray out;
    for (int i = 0; out.size() < size; ++i)
        out += "programme " + QByteArray::number(i) + ";";
    out.truncate(size);
    return out;
}

}  // namespace

class TestBodyDecoding : public QObject {
    Q_OBJECT

private slots:
    // A row that expects an error also expects an empty plain: a failed decoding must not hand
    // over the part it had already inflated.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QString>("error");  // a part of it; empty: none
        const QByteArray plain = text(300000);
        const QByteArray gz = deflated(plain);
        // Also a marker: encodings() repeats the test a byte at a time only for rows that carry
        // this value, since the Inflater there is given no limit.
        constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();
        QTest::newRow("none") << plain << QByteArray() << kNoLimit << plain << QString();
        QTest::newRow("identity") << plain << QByteArray("identity") << kNoLimit << plain << QString();
        // The limit holds for bodies that need no inflating too: 300000 bytes against 299999.
        QTest::newRow("identity past the limit")
            << plain << QByteArray("identity") << qint64(plain.size() - 1) << QByteArray() << QStringLiteral("longer than its limit");
        QTest::newRow("gzip") << gz << QByteArray("gzip") << kNoLimit << plain << QString();
        QTest::newRow("x-gzip, spaced and capitalised") << gz << QByteArray(" X-Gzip ") << kNoLimit << plain << QString();
        // A gzip body may be several members in a row; their contents are joined, here to 300000 +
        // 8 bytes, instead of stopping after the first.
        QTest::newRow("two gzip members") << gz + deflated(QByteArray("and more")) << QByteArray("gzip") << kNoLimit << plain + "and more"
                                          << QString();
        // Stray bytes that start no new member are ignored, not reported as damage.
        QTest::newRow("bytes after the last member") << gz + "\n" << QByteArray("gzip") << kNoLimit << plain << QString();
        // The name "deflate" covers two formats, with zlib's header and without; this row and the
        // next demand that both are recognised under it.
        QTest::newRow("deflate in zlib's wrapping") << deflated(plain, Wrapping::Zlib) << QByteArray("deflate") << kNoLimit << plain << QString();
        QTest::newRow("raw deflate") << deflated(plain, Wrapping::Raw) << QByteArray("deflate") << kNoLimit << plain << QString();
        // Nothing at all counts as an empty reply, not as a compressed body that ends early.
        QTest::newRow("an empty gzip body") << QByteArray() << QByteArray("gzip") << kNoLimit << QByteArray() << QString();
        // The limit is inclusive: 300000 bytes pass at 300000, and the next row fails at 299999.
        QTest::newRow("exactly the limit") << gz << QByteArray("gzip") << qint64(plain.size()) << plain << QString();
        QTest::newRow("one byte past the limit")
            << gz << QByteArray("gzip") << qint64(plain.size() - 1) << QByteArray() << QStringLiteral("longer than its limit");
        QTest::newRow("cut short") << gz.left(gz.size() / 2) << QByteArray("gzip") << kNoLimit << QByteArray()
                                   << QStringLiteral("compressed body ends early");
        QByteArray damaged = gz;
        // Inverts bytes 100 to 199, which lie past the fixed ten-byte gzip header, so the fault is
        // met while inflating and not when the format is recognised.
        for (qsizetype i = 100; i < 200; ++i)
            damaged[i] = char(~damaged[i]);
        QTest::newRow("damaged") << damaged << QByteArray("gzip") << kNoLimit << QByteArray()
                                 << QStringLiteral("compressed body is damaged");
        QTest::newRow("not gzip at all") << plain << QByteArray("gzip") << kNoLimit << QByteArray()
                                         << QStringLiteral("compressed body is damaged");
        QTest::newRow("an encoding not asked for")
            << plain << QByteArray("br") << kNoLimit << QByteArray() << QStringLiteral("encoded as \"br\", which was not asked for");
    }
    void encodings()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, encoding);
        QFETCH(qint64, limit);
        QFETCH(QByteArray, plain);
        QFETCH(QString, error);
        const http::DecodedBody decoded = http::decodeBody(body, encoding, limit, JsonReading::None);
        if (error.isEmpty())
            QCOMPARE(decoded.error, QString());
        else
            QVERIFY2(decoded.error.contains(error), qPrintable(decoded.error));
        // The sizes go first, so that a wrong length shows as two numbers instead of two long byte
        // arrays.
        QCOMPARE(decoded.body.size(), plain.size());
        QCOMPARE(decoded.body, plain);

        // The same body as the network hands it over, a byte at a time, inflated as it comes.
        if (!http::Inflater::reads(encoding) || limit != std::numeric_limits<qint64>::max())
            return;
        // One Inflater has to carry its state over all the calls, as header, data and trailer
        // arrive split at each possible place.
        http::Inflater inflater(encoding);
        QByteArray pieces;
        const auto keep = [&](QByteArrayView bytes) {
            pieces.append(bytes);
            return true;
        };
        QString failure;
        for (qsizetype at = 0; at < body.size() && failure.isEmpty(); ++at)
            failure = inflater.feed(QByteArrayView(body).sliced(at, 1), keep);
        // A body cut short looks sound while it is being fed; only finish(), which says that no
        // more will come, can report it. After a failed feed() it is not called, so the first
        // error is kept.
        if (failure.isEmpty())
            failure = inflater.finish(keep);
        if (error.isEmpty()) {
            QCOMPARE(failure, QString());
            QCOMPARE(pieces, plain);
        } else {
            // The pieces are not compared here: bytes inflated before the fault may already have
            // reached keep.
            QVERIFY2(failure.contains(error), qPrintable(failure));
        }
    }

    // Some 64 kB that inflate to 64 MiB fail at a 4 MiB limit, never inflated whole.
    void aBombStopsAtTheLimit()
    {
        // Zeroed because deflateInit2 reads the allocator fields; null there selects zlib's own
        // allocator.
        z_stream z{};
        // A window of 15 bits, plus 16 to ask for a gzip wrapping instead of zlib's.
        deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        // One block of 1 MiB is fed 64 times, which makes 64 MiB without holding them in memory.
        QByteArray zeros(1 << 20, '\0');
        QByteArray packed;
        QByteArray out(1 << 16, '\0');
        for (int i = 0; i < 64; ++i) {
            z.next_in = reinterpret_cast<Bytef*>(zeros.data());
            z.avail_in = uInt(zeros.size());
            // Z_FINISH comes with the last block alone, so that all 64 form a single stream with
            // one trailer.
            const int flush = i == 63 ? Z_FINISH : Z_NO_FLUSH;
            // A full output buffer means deflate may hold more, so it is called again until it
            // leaves room; next_in is set outside the loop because zlib advances it itself.
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = uInt(out.size());
                deflate(&z, flush);
                packed.append(out.constData(), out.size() - z.avail_out);
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        // Keeps the premise true: the packed body is itself below the 4 MiB limit, so the error
        // must come from the inflated size.
        QVERIFY(packed.size() < (1 << 20));
        const http::DecodedBody decoded = http::decodeBody(packed, "gzip", 4 << 20, JsonReading::None);
        QCOMPARE(decoded.error, QStringLiteral("the reply is longer than its limit of 4 MiB"));
        QVERIFY(decoded.body.isEmpty());
    }

    void jsonReadings_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<JsonReading>("reading");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("name");  // the "name" of the object read; empty: none read
        QTest::newRow("an object") << QByteArray("{\"name\":\"News\"}") << JsonReading::Strict << QString() << "News";
        QTest::newRow("not JSON, strictly") << QByteArray("<html>") << JsonReading::Strict << "the reply is not valid JSON" << QString();
        QTest::newRow("not JSON, an error reply") << QByteArray("<html>") << JsonReading::Lenient << QString() << QString();
        // Even strictly read, an empty body is no error; it just gives no JSON.
        QTest::newRow("an empty body") << QByteArray() << JsonReading::Strict << QString() << QString();
        QTest::newRow("bytes wanted") << QByteArray("{\"name\":\"News\"}") << JsonReading::None << QString() << QString();
    }
    void jsonReadings()
    {
        QFETCH(QByteArray, plain);
        QFETCH(JsonReading, reading);
        QFETCH(QString, error);
        QFETCH(QString, name);
        // The body goes in compressed, so the JSON has to be read from the inflated bytes, not
        // from those received.
        const http::DecodedBody decoded = http::decodeBody(deflated(plain), "gzip", 1 << 20, reading);
        QVERIFY2(error.isEmpty() ? decoded.error.isEmpty() : decoded.error.startsWith(error), qPrintable(decoded.error));
        // The plain bytes are there in each row, also where reading them as JSON failed.
        QCOMPARE(decoded.body, plain);
        QCOMPARE(decoded.json.toObject().value("name").toString(), name);
        // Tells "no JSON was read" from "an object without a name", which the line above cannot,
        // as both give an empty string.
        QCOMPARE(decoded.json.isUndefined() || decoded.json.isNull(), name.isEmpty());
    }
};

VELTO_CORE_TEST_MAIN(TestBodyDecoding)
#include "tst_body_decoding.moc"
