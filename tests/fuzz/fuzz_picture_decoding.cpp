// A picture's bytes as a server may send them, decoded as the image cache's workers do. The first
// two bytes choose the width and the height asked for (0: the picture's own), the rest is the
// picture. Small limits, so that a header's size past them is refused before anything is decoded:
// whatever comes out has an image exactly when it has no failure, never more pixels than the limit,
// and never more than was asked.
//
// Bitmaps only: an SVG's text reaches Qt's font engines, whose caches this process cannot free
// before the leak check (they outlive even the application object); the vector path is the unit
// tests' (tst_picture_decoding, tst_picture_limits).

#include "FuzzSupport.h"

#include "ui/images/PictureDecoding.h"

#include <QBuffer>
#include <QImageReader>

using namespace velto;

namespace {

// A picture the fuzzer may make big still decodes in milliseconds, within its rss limit.
constexpr qint64 kPixels = 1024 * 1024;
constexpr int kAllocationMiB = 16;

bool isVector(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    return format == "svg" || format == "svgz";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QSize requested(data[0] * 4, data[1] * 4);
    const QByteArray bytes = fuzz::bytesOf(data + 2, size - 2);
    if (isVector(bytes))
        return 0;
    PictureDecodeLimits limits;
    limits.pixels = kPixels;
    limits.allocationMiB = kAllocationMiB;

    const DecodedPicture decoded = decodePicture(bytes, requested, limits);
    VELTO_FUZZ_CHECK(decoded.image.isNull() != decoded.error.isEmpty());
    if (decoded.image.isNull())
        return 0;
    const QSize got = decoded.image.size();
    VELTO_FUZZ_CHECK(qint64(got.width()) * got.height() <= kPixels);
    if (requested.width() > 0)
        VELTO_FUZZ_CHECK(got.width() <= requested.width());
    if (requested.height() > 0)
        VELTO_FUZZ_CHECK(got.height() <= requested.height());
    return 0;
}
