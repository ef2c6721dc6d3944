#include "base/JsonElements.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cstdio>
#include <simdjson.h>
#include <string>
#include <string_view>

namespace velto::json_elements {

namespace {

namespace od = simdjson::ondemand;

[[noreturn]] void notJson(const char* what)
{
    throw FormatError(QStringLiteral("The reply is not valid JSON (%1)").arg(QLatin1String(what)));
}

template <class T>
T take(simdjson::simdjson_result<T> result)
{
    T value;
    if (const auto error = std::move(result).get(value); error != simdjson::SUCCESS)
        notJson(simdjson::error_message(error));
    return value;
}

// One value's text read by Qt: an array around it, as a bare scalar is no document.
QJsonValue qtValue(std::string_view raw)
{
    std::string text;
    text.reserve(raw.size() + 2);
    text += '[';
    text += raw;
    text += ']';
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), qsizetype(text.size())), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("The reply is not valid JSON (%1)").arg(error.errorString()));
    return doc.array().at(0);
}

od::json_type typeOf(od::value& value)
{
    return take(value.type());
}

// A value's whole text: an object's or a list's from its brackets, a scalar's token.
std::string_view rawOf(od::value& value)
{
    switch (typeOf(value)) {
    case od::json_type::object:
        return take(take(value.get_object()).raw_json());
    case od::json_type::array:
        return take(take(value.get_array()).raw_json());
    default:
        return value.raw_json_token();
    }
}

// A key as JSON text again (the reader hands it over unescaped).
void appendKey(std::string& out, std::string_view key)
{
    out += '"';
    for (const char c : key) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += "\":";
}

QJsonObject objectOf(std::string_view raw, const char* record)
{
    return JsonReader::of(qtValue(raw), record).object();
}

// An element that holds the nested list: its other members gathered as one object's text, the
// nested list's elements handed over as they come.
QJsonObject withNestedList(od::value value, const char* record, const Nested& nested)
{
    od::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS)
        return objectOf(rawOf(value), record);
    std::string rest = "{";
    bool nestedList = false;
    for (auto field : object) {
        od::field f = take(std::move(field));
        const std::string_view key = take(f.unescaped_key());
        od::value member = f.value();
        if (key == nested.key && typeOf(member) == od::json_type::array) {
            nestedList = true;
            for (auto item : take(member.get_array())) {
                od::value element = take(std::move(item));
                nested.element(objectOf(rawOf(element), nested.record));
            }
            continue;
        }
        if (rest.size() > 1)
            rest += ',';
        appendKey(rest, key);
        rest += rawOf(member);
    }
    rest += '}';
    QJsonObject out = objectOf(rest, record);
    if (nestedList)
        out.insert(QLatin1String(nested.key), QJsonArray());
    return out;
}

}  // namespace

void forEachElement(QByteArray& body, const char* key, const char* record, const ElementFn& element, const Nested& nested)
{
    static_assert(kReadPadding >= qsizetype(simdjson::SIMDJSON_PADDING));
    const qsizetype size = body.size();
    // simdjson reads past the end (never what it finds there).
    if (body.capacity() - size < kReadPadding)
        body.reserve(size + kReadPadding);
    od::parser parser;
    od::document document = take(parser.iterate(simdjson::padded_string_view(body.constData(), size_t(size), size_t(body.capacity()))));
    const QString listName = key ? QString::fromLatin1(key) : QString();
    const auto noList = [&] { return FormatError(QStringLiteral("The reply has no list \"%1\"").arg(listName)); };
    const auto each = [&](od::array list) {
        for (auto item : list) {
            od::value value = take(std::move(item));
            element(nested.key ? withNestedList(value, record, nested) : objectOf(rawOf(value), record));
        }
    };
    // A reply of the wrong shape has no list; one that is not JSON says so.
    const auto shapeOrJson = [&](simdjson::error_code error) {
        od::json_type type;
        if (error == simdjson::INCORRECT_TYPE && document.type().get(type) == simdjson::SUCCESS)
            throw noList();
        notJson(simdjson::error_message(error));
    };
    if (key) {
        od::object root;
        if (const auto error = document.get_object().get(root); error != simdjson::SUCCESS)
            shapeOrJson(error);
        // In order, so that what follows the list is read (and checked) too.
        bool found = false;
        for (auto field : root) {
            od::field f = take(std::move(field));
            od::value member = f.value();
            if (!found && take(f.unescaped_key()) == key) {
                if (typeOf(member) != od::json_type::array)
                    throw noList();
                found = true;
                each(take(member.get_array()));
            } else {
                rawOf(member);
            }
        }
        if (!found)
            throw noList();
    } else {
        od::array list;
        if (const auto error = document.get_array().get(list); error != simdjson::SUCCESS) {
            od::json_type type;
            if (error == simdjson::INCORRECT_TYPE && document.type().get(type) == simdjson::SUCCESS)
                throw FormatError(QStringLiteral("The reply is not a list"));
            notJson(simdjson::error_message(error));
        }
        each(list);
    }
}

}  // namespace velto::json_elements
