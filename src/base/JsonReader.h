// Reading records out of decoded JSON objects, with the rules every record follows: a required
// value must be present with its type; an optional key that is missing or null gives its
// default, but a present value of another type fails the record; date-times are ISO-8601 texts;
// a key "read, not stored" is type-tested all the same. Any failure is a FormatError naming the
// record and the key, and fails the whole reply that holds the record.
#pragma once

#include "base/Errors.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace velto {

class FormatError : public AppException {
public:
    using AppException::AppException;
};

class JsonReader {
public:
    JsonReader(const QJsonObject& object, const char* record) : m_object(object), m_record(record) {}
    // The reader of a value that must be an object.
    static JsonReader of(const QJsonValue& value, const char* record);

    const QJsonObject& object() const { return m_object; }
    bool has(const char* key) const;  // present and not null

    QString requiredText(const char* key) const;
    qint64 requiredInt(const char* key) const;
    QDateTime requiredDateTime(const char* key) const;
    QJsonArray requiredList(const char* key) const;
    bool requiredBool(const char* key) const;

    std::optional<QString> text(const char* key) const;
    QString text(const char* key, const QString& fallback) const { return text(key).value_or(fallback); }
    std::optional<qint64> integer(const char* key) const;
    qint64 integer(const char* key, qint64 fallback) const { return integer(key).value_or(fallback); }
    // An integer or a real, as a real.
    std::optional<double> number(const char* key) const;
    std::optional<bool> boolean(const char* key) const;
    bool boolean(const char* key, bool fallback) const { return boolean(key).value_or(fallback); }
    std::optional<QDateTime> dateTime(const char* key) const;
    std::optional<QJsonArray> list(const char* key) const;
    std::optional<QJsonObject> object(const char* key) const;
    // A list whose every element must be an integer.
    std::optional<QList<qint64>> integerList(const char* key) const;

    [[noreturn]] void fail(const char* key, const char* expected) const;

private:
    QJsonValue value(const char* key) const { return m_object.value(QLatin1String(key)); }

    QJsonObject m_object;
    const char* m_record;
};

// Whole numbers only (JSON has one number type: 5 and 5.0 are the same value here).
std::optional<qint64> jsonInteger(const QJsonValue& value);
// ISO-8601 date-times with or without fractions and offsets; none when the text does not parse.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

// The Xtream provider's loose numbers: an integer is taken; any other value's text form, trimmed,
// is read as a decimal integer; none when that fails (missing and null give none too).
std::optional<qint64> lenientInteger(const QJsonValue& value);
// Unix seconds in the same loose form, as a local date-time; none below 1 or when unreadable.
std::optional<QDateTime> lenientUnixTime(const QJsonValue& value);

}  // namespace velto
