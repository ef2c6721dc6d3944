/*
 * Turns a byte count into text, choosing the unit by range.
 */
#include "ui/format/Format.h"

namespace velto {

QString formatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::number(double(bytes) / 1024, 'f', 1) + QStringLiteral(" KB");
    if (bytes > 1073741823)
        return QString::number(double(bytes) / 1073741824.0, 'f', 2) + QStringLiteral(" GB");
    // Only 1048576 to 1073741823 bytes get here: 734003200 / 1048576 gives "700.0 MB".
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

}  // namespace velto
