// A picture's bytes made an image at the size a view asks for, within limits: its size is read
// from its header before anything is decoded, a picture of more pixels than the limit is refused,
// the decoder may allocate no more than its limit, and a bitmap is scaled while it is decoded
// (never enlarged); a vector picture (SVG) is rendered at the asked size. A pure function, so the
// fuzz target reads it as the workers do.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace velto {

struct PictureDecodeLimits {
    // The most pixels a picture may have: a bitmap's own, a vector picture's as rendered.
    qint64 pixels = qint64(4096) * 4096;
    // What the decoder may allocate (QImageReader::setAllocationLimit); a header that lies about
    // the size meets this one.
    int allocationMiB = 128;
};

struct DecodedPicture {
    QImage image;
    QString error;  // empty when the image is there
};

// `requested`: a width, a height or both (the picture keeps its proportions); neither, its own size.
DecodedPicture decodePicture(const QByteArray& bytes, QSize requested, const PictureDecodeLimits& limits);

}  // namespace velto
