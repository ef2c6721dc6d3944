// A picture's bytes decoded as the image cache's workers do: at the asked size in its proportions,
// a bitmap never enlarged, a photo turned by its EXIF orientation sized as shown, a vector
// rendered at the asked size, and a picture past the pixel or allocation limit refused.
#include "support/TestSupport.h"
#include "ui/images/PictureDecoding.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTest>
#include <zlib.h>

using namespace velto;

namespace {

// Paints a plain picture and returns it as a file in `format`. `turn` does not rotate the pixels:
// for a JPEG the writer records it as the EXIF orientation, so `size` is the stored size and a
// quarter turn swaps the sides a viewer sees.
QByteArray encoded(QSize size, const char* format, QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 30, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(turn);
    writer.write(image);
    return bytes;
}

// The viewBox stays 10 x 10 whatever the declared size, so the green rectangle fills the whole
// picture at every scale.
QByteArray svg(int width, int height)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2' viewBox='0 0 10 10'>"
                          "<rect width='10' height='10' fill='#00ff00'/></svg>")
        .arg(width)
        .arg(height)
        .toUtf8();
}

// Appends one PNG chunk in the order the format demands: length, type, data, checksum. `type` must
// hold four characters.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    const auto be32 = [&](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.append(char((v >> shift) & 0xff));
    };
    // The length counts the data alone, while the checksum further down covers the type and the
    // data.
    be32(quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    png += typed;
    be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

// A PNG whose header says `width` x `height` (grey, 8 bits), with the data of a few rows only.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray header;
    for (const quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((v >> shift) & 0xff));
    // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
    header.append(QByteArray("\x08\x00\x00\x00\x00", 5));
    QByteArray png("\x89PNG\r\n\x1a\n");
    appendChunk(png, "IHDR", header);
    // A grey row is one filter byte plus `width` pixels, so this is four rows: 120,004 bytes for a
    // width of 30,000. qCompress puts a four-byte length before the zlib stream, which PNG does
    // not allow, hence mid(4).
    appendChunk(png, "IDAT", qCompress(QByteArray(4 * (width + 1), '\0')).mid(4));
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace

class TestPictureDecoding : public QObject {
    Q_OBJECT

private slots:
    // An invalid QSize() asks for the picture's own size, and a zero side is worked out from the
    // other. In a box the tighter side decides: 400 x 600 in 300 x 300 scales by 0.5 to 200 x 300.
    void picturesDecodeAtTheAskedSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("decoded");
        const QByteArray poster = encoded(QSize(400, 600), "png");
        QTest::newRow("its own size") << poster << QSize() << QSize(400, 600);
        QTest::newRow("a width") << poster << QSize(200, 0) << QSize(200, 300);
        QTest::newRow("a height") << poster << QSize(0, 150) << QSize(100, 150);
        QTest::newRow("a box, proportions kept") << poster << QSize(300, 300) << QSize(200, 300);
        QTest::newRow("a bitmap is never enlarged") << poster << QSize(800, 0) << QSize(400, 600);
        // Scaling by 10/1000 leaves a width of 0.01, which has to be raised to 1 or the picture
        // would be empty.
        QTest::newRow("a thin strip keeps a pixel") << encoded(QSize(1, 1000), "png") << QSize(0, 10) << QSize(1, 10);
        QTest::newRow("a JPEG") << encoded(QSize(400, 600), "jpeg") << QSize(100, 0) << QSize(100, 150);
        // Stored as 600 x 400 but shown as 400 x 600, so a width of 100 gives a height of 150;
        // sized before the turn it would be about 67.
        QTest::newRow("a photo turned by its orientation") << encoded(QSize(600, 400), "jpeg", QImageIOHandler::TransformationRotate90)
                                                           << QSize(100, 0) << QSize(100, 150);
        QTest::newRow("a vector at the asked size") << svg(10, 10) << QSize(256, 256) << QSize(256, 256);
        QTest::newRow("a vector at its own size") << svg(20, 30) << QSize() << QSize(20, 30);
        // Its own size is 900 million pixels, yet it passes under the default limits because a
        // vector counts by its rendered size, here 120 x 120.
        QTest::newRow("a huge vector asked small") << svg(30000, 30000) << QSize(120, 0) << QSize(120, 120);
        // Its header tells the first frame's 6 x 6; the picture is its screen's 24070 x 6.
        QTest::newRow("a GIF whose header tells another size") << QByteArray::fromBase64("R0lGODlhBl4GAPAAAACAAAAAACH5BAAAAAAALAAAAAAGAAYAAAIFhGZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmZmaPqcsFhISEhISEhISEhISEhISEhISEhISEhISEhISEhISEhAA7") << QSize(8, 0) << QSize(8, 1);
    }
    void picturesDecodeAtTheAskedSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, requested);
        QFETCH(QSize, decoded);
        const DecodedPicture picture = decodePicture(bytes, requested, PictureDecodeLimits());
        // Checked before the size, so that a failed decode reports its own reason.
        QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));
        QCOMPARE(picture.image.size(), decoded);
    }

    // A picture past a limit is refused with the reason, the pixel limit before anything is
    // decoded (the file holds a few rows of data for its 30,000 x 30,000 pixels).
    void picturesPastTheLimitsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<qint64>("pixels");
        QTest::addColumn<int>("allocationMiB");
        QTest::addColumn<QString>("error");  // empty: any reason
        const PictureDecodeLimits usual;
        const QString tooMany = QStringLiteral("the picture is 30000 × 30000 pixels, more than its limit of 16.8 million");
        QTest::newRow("a bitmap's pixels") << pngHeaderOnly(30000, 30000) << QSize() << usual.pixels << usual.allocationMiB << tooMany;
        // Asking small does not help a bitmap, whose full size is what counts, unlike a vector.
        QTest::newRow("a bitmap's pixels, asked small") << pngHeaderOnly(30000, 30000) << QSize(100, 0) << usual.pixels << usual.allocationMiB << tooMany;
        QTest::newRow("a vector's pixels as rendered") << svg(30000, 30000) << QSize() << usual.pixels << usual.allocationMiB << tooMany;
        // The limit is 59,999, one pixel below the picture's 60,000, so the asked width of 10
        // plays no part in the count.
        QTest::newRow("the limit is the picture's own") << encoded(QSize(300, 200), "png") << QSize(10, 0) << qint64(300 * 200 - 1)
                                                        << usual.allocationMiB << "the picture is 300 × 200 pixels, more than its limit of 0.06 million";
        // The pixel limit is raised to 2^40 so that it cannot refuse first. At a byte a pixel,
        // 6000 x 6000 takes about 34.3 MiB, over the 30 allowed.
        QTest::newRow("the decoder's allocation") << pngHeaderOnly(6000, 6000) << QSize() << (qint64(1) << 40) << 30 << QString();
    }
    void picturesPastTheLimitsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, requested);
        QFETCH(qint64, pixels);
        QFETCH(int, allocationMiB);
        QFETCH(QString, error);
        PictureDecodeLimits limits;
        limits.pixels = pixels;
        limits.allocationMiB = allocationMiB;
        const DecodedPicture picture = decodePicture(bytes, requested, limits);
        // A refusal must hand back no image at all, not a partial one, along with its error.
        QVERIFY(picture.image.isNull());
        if (error.isEmpty())
            QVERIFY(!picture.error.isEmpty());
        else
            QCOMPARE(picture.error, error);
    }
};

VELTO_TEST_MAIN(TestPictureDecoding)
#include "tst_picture_decoding.moc"
