/*
 * Turns decoded JSON values into typed ones in two layers. The free functions convert a single
 * value and answer nullopt when it does not fit. The reader's methods look a key up in the object
 * and turn a misfit into a FormatError through fail(). Optional getters test has() first, and
 * several then hand over to their required counterpart, so a present value of the wrong type fails
 * with the same message either way.
 */
#include "base/JsonReader.h"

#include <cmath>

namespace velto {

std::optional<qint64> jsonInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Beyond 2^53 a double no longer holds every whole number, so larger values are refused rather
    // than returned rounded. 5.0 gives 5, while 5.5 gives none.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return qint64(d);
}

std::optional<QDateTime> parseIsoDateTime(const QString& text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        // Six fraction digits ("...:05.123456Z") are common in backend replies.
        QString trimmed = text;
        const qsizetype dot = trimmed.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            qsizetype end = dot + 1;
            while (end < trimmed.size() && trimmed[end].isDigit())
                ++end;
            // For 2024-01-01T10:00:05.123456Z the dot is at 19 and end at 26; 26 - 19 = 7 exceeds
            // 4, so 3 characters go from index 23 and .123456 becomes .123. Further digits are
            // cut, not rounded, and a Z or offset behind them stays.
            if (end - dot > 4)
                trimmed.remove(dot + 4, end - dot - 4);
            dt = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        }
    }
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

std::optional<qint64> lenientInteger(const QJsonValue& value)
{
    if (const auto n = jsonInteger(value))
        return n;
    // Only texts can hold a decimal integer here: the text form of a real, a boolean, a list or
    // an object never reads as one.
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    // The text " 42 " gives 42; "4.0", an empty text or a number outside qint64 clears ok and
    // gives none. The 2^53 bound of jsonInteger() does not apply to texts.
    const qint64 n = value.toString().trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

std::optional<QDateTime> lenientUnixTime(const QJsonValue& value)
{
    const auto seconds = lenientInteger(value);
    if (!seconds || *seconds < 1)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*seconds);
}

JsonReader JsonReader::of(const QJsonValue& value, const char* record)
{
    if (!value.isObject())
        throw FormatError(QStringLiteral("%1: expected an object").arg(QLatin1String(record)));
    return JsonReader(value.toObject(), record);
}

bool JsonReader::has(const char* key) const
{
    // A missing key reads as Undefined and a JSON null as Null. Both count as absent here, which
    // is why the optional getters answer nullopt for them instead of failing.
    const QJsonValue v = value(key);
    return !v.isUndefined() && !v.isNull();
}

void JsonReader::fail(const char* key, const char* expected) const
{
    throw FormatError(QStringLiteral("%1.%2: expected %3").arg(QLatin1String(m_record), QLatin1String(key), QLatin1String(expected)));
}

QString JsonReader::requiredText(const char* key) const
{
    const QJsonValue v = value(key);
    if (!v.isString())
        fail(key, "a text");
    return v.toString();
}

qint64 JsonReader::requiredInt(const char* key) const
{
    const auto n = jsonInteger(value(key));
    // fail() always throws, so the dereference below is reached only with a value.
    if (!n)
        fail(key, "an integer");
    return *n;
}

QDateTime JsonReader::requiredDateTime(const char* key) const
{
    const QJsonValue v = value(key);
    if (!v.isString())
        fail(key, "a date-time text");
    const auto dt = parseIsoDateTime(v.toString());
    if (!dt)
        fail(key, "an ISO-8601 date-time");
    return *dt;
}

QJsonArray JsonReader::requiredList(const char* key) const
{
    const QJsonValue v = value(key);
    if (!v.isArray())
        fail(key, "a list");
    return v.toArray();
}

bool JsonReader::requiredBool(const char* key) const
{
    const QJsonValue v = value(key);
    if (!v.isBool())
        fail(key, "a boolean");
    return v.toBool();
}

std::optional<QString> JsonReader::text(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    return requiredText(key);
}

std::optional<qint64> JsonReader::integer(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    return requiredInt(key);
}

std::optional<double> JsonReader::number(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue v = value(key);
    if (!v.isDouble())
        fail(key, "a number");
    return v.toDouble();
}

std::optional<bool> JsonReader::boolean(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue v = value(key);
    if (!v.isBool())
        fail(key, "a boolean");
    return v.toBool();
}

std::optional<QDateTime> JsonReader::dateTime(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    return requiredDateTime(key);
}

std::optional<QJsonArray> JsonReader::list(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    return requiredList(key);
}

std::optional<QJsonObject> JsonReader::object(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue v = value(key);
    if (!v.isObject())
        fail(key, "an object");
    return v.toObject();
}

std::optional<QList<qint64>> JsonReader::integerList(const char* key) const
{
    // list() has already failed for a present value that is not an array. Below, one element that
    // is no whole number, null included, fails the entire list, and the error names the key but
    // not the position. An empty array gives an empty list, not nullopt.
    const auto items = list(key);
    if (!items)
        return std::nullopt;
    QList<qint64> out;
    out.reserve(items->size());
    for (const QJsonValue& item : *items) {
        const auto n = jsonInteger(item);
        if (!n)
            fail(key, "a list of integers");
        out.append(*n);
    }
    return out;
}

}  // namespace velto
