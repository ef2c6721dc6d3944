// Reading the "extra" of a navigation, for the routes' argument parsers: its values (an
// ArgumentMap's, or a plain map's from QML) and the types the parsers accept for a value.
#pragma once

#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace velto {

// The values of an ArgumentMap, or a plain map as it is; nothing for any other extra.
std::optional<QVariantMap> extraValues(const QVariant& extra);

// A value of an extra's map; a null value counts as absent.
QVariant extraEntry(const QVariantMap& values, const char* key);

bool isTextValue(const QVariant& value);
bool isBoolValue(const QVariant& value);

// Integers come from C++ as ints and from QML as whole doubles; anything else is none.
std::optional<qint64> wholeNumberValue(const QVariant& value);

}  // namespace velto
