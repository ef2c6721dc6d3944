#include "ui/images/PictureDecoding.h"

#include <QBuffer>
#include <QImageReader>

namespace velto {

namespace {

bool isVector(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

// The size to deliver: the asked one in the picture's proportions, or its own.
QSize targetSize(QSize natural, QSize requested)
{
    if (!natural.isValid() || natural.isEmpty() || (requested.width() <= 0 && requested.height() <= 0))
        return natural;
    QSize target;
    if (requested.width() > 0 && requested.height() > 0)
        target = natural.scaled(requested, Qt::KeepAspectRatio);
    else if (requested.width() > 0)
        target = QSize(requested.width(), int(qint64(natural.height()) * requested.width() / natural.width()));
    else
        target = QSize(int(qint64(natural.width()) * requested.height() / natural.height()), requested.height());
    return target.expandedTo(QSize(1, 1));
}

// More pixels than the limit: the reason, and true.
bool tooMany(QSize size, const PictureDecodeLimits& limits, QString& error)
{
    if (qint64(size.width()) * size.height() <= limits.pixels)
        return false;
    error = QStringLiteral("the picture is %1 × %2 pixels, more than its limit of %3 million")
                .arg(size.width())
                .arg(size.height())
                .arg(double(limits.pixels) / 1e6, 0, 'g', 3);
    return true;
}

}  // namespace

DecodedPicture decodePicture(const QByteArray& bytes, QSize requested, const PictureDecodeLimits& limits)
{
    DecodedPicture out;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(limits.allocationMiB);
    // The header only: nothing is decoded yet.
    const QSize natural = reader.size();
    const bool vector = isVector(reader.format());
    // A photo turned by its EXIF orientation is shown turned: the asked size is the shown one's.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize shown = turned ? natural.transposed() : natural;
    QSize target = targetSize(shown, requested);
    // A bitmap is never enlarged.
    if (!vector && target.isValid() && shown.isValid() && (target.width() > shown.width() || target.height() > shown.height()))
        target = shown;
    if (turned)
        target.transpose();
    // What the decoder makes before any scaling: a bitmap at its own size, a vector at the target.
    const QSize decoded = vector ? target : natural;
    if (decoded.isValid() && tooMany(decoded, limits, out.error))
        return out;
    if (target.isValid() && target != natural)
        reader.setScaledSize(target);
    out.image = reader.read();
    if (out.image.isNull()) {
        out.error = reader.errorString();
        return out;
    }
    // A header may tell another size than its picture has (a GIF's first frame against its
    // screen): the picture's own counts, within the decoder's allocation limit already.
    const QSize expected = target.isValid() ? (turned ? target.transposed() : target) : QSize();
    if (const QSize real = out.image.size(); real != expected) {
        if (tooMany(real, limits, out.error)) {
            out.image = QImage();
            return out;
        }
        QSize fitted = targetSize(real, requested);
        if (!vector && (fitted.width() > real.width() || fitted.height() > real.height()))
            fitted = real;
        if (fitted != real)
            out.image = out.image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return out;
}

}  // namespace velto
