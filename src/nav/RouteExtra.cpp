/*
 * Reads extras by the exact stored type of a variant, without converting, so a number is not taken
 * for a text nor 1 for a boolean.
 */
#include "nav/RouteExtra.h"

#include "nav/ArgumentMap.h"

namespace velto {

std::optional<QVariantMap> extraValues(const QVariant& extra)
{
    if (const auto* map = ArgumentMap::of(extra))
        return map->values();
    if (extra.metaType() == QMetaType::fromType<QVariantMap>())
        return extra.toMap();
    return std::nullopt;
}

QVariant extraEntry(const QVariantMap& values, const char* key)
{
    const QVariant v = values.value(QString::fromLatin1(key));
    return v.isNull() ? QVariant() : v;
}

bool isTextValue(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

bool isBoolValue(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<bool>();
}

std::optional<qint64> wholeNumberValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double d = value.toDouble();
        // Casting there and back finds a fraction: 3.0 becomes 3 and compares equal, so the result
        // is 3; 3.5 also becomes 3, differs, and gives none.
        if (d == double(qint64(d)))
            return qint64(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace velto
