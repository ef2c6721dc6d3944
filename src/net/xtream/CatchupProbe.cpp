#include "net/xtream/CatchupProbe.h"

#include "base/JsonReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <string_view>

#include <simdjson.h>

namespace velto {

namespace {

static_assert(kCatchupListingPadding >= qsizetype(simdjson::SIMDJSON_PADDING));

qint64 listingSeconds(const QJsonObject& item, const char* key)
{
    return lenientInteger(item.value(QLatin1String(key))).value_or(0);
}

// The rules of the walk, over `count` listings of which `objectAt(i)` gives the i-th when it is
// an object.
template <typename ObjectAt>
CatchupProbePlan planOver(qsizetype count, const ObjectAt& objectAt, qint64 nowSeconds)
{
    CatchupProbePlan plan;
    for (qsizetype i = count - 1; i >= 0 && qsizetype(plan.targets.size()) < kMaxProbedListings; --i) {
        const std::optional<QJsonObject> item = objectAt(i);
        if (!item) {
            plan.fault = QStringLiteral("catch-up listing %1: expected an object").arg(i);
            break;
        }
        const qint64 start = listingSeconds(*item, "start_timestamp");
        const qint64 stop = listingSeconds(*item, "stop_timestamp");
        // A time before 1970 names no programme a server archived: as unusable as a missing one.
        // Both past it, the length cannot overflow.
        if (start <= 0 || stop <= 0 || start >= stop || start > nowSeconds + kCatchupFutureToleranceSeconds)
            continue;
        const qint64 length = stop - start;
        qint64 minutes = qint64(std::round(double(length) / 60.0));
        if (minutes < 1)
            minutes = 60;
        plan.targets.push_back({start, minutes});
    }
    return plan;
}

// The element's whole text; what it holds is QJsonDocument's to judge, so a scalar is taken by
// its token whatever simdjson would make of it.
std::string_view rawElement(simdjson::ondemand::value& value)
{
    std::string_view raw = value.raw_json_token();
    if (raw.empty())
        return {};
    if (raw.front() == '{') {
        simdjson::ondemand::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS || object.raw_json().get(raw) != simdjson::SUCCESS)
            return {};
    } else if (raw.front() == '[') {
        simdjson::ondemand::array array;
        if (value.get_array().get(array) != simdjson::SUCCESS || array.raw_json().get(raw) != simdjson::SUCCESS)
            return {};
    }
    return raw;
}

}  // namespace

CatchupProbePlan planCatchupProbes(const QJsonArray& listings, qint64 nowSeconds)
{
    return planOver(
        listings.size(),
        [&listings](qsizetype i) -> std::optional<QJsonObject> {
            const QJsonValue value = listings.at(i);
            return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
        },
        nowSeconds);
}

CatchupProbePlan planCatchupProbes(const std::vector<QByteArrayView>& listings, qint64 nowSeconds)
{
    return planOver(
        qsizetype(listings.size()),
        [&listings](qsizetype i) -> std::optional<QJsonObject> {
            const QByteArrayView text = listings[size_t(i)];
            const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()));
            return document.isObject() ? std::optional(document.object()) : std::nullopt;
        },
        nowSeconds);
}

std::optional<std::vector<QByteArrayView>> catchupListingTexts(QByteArrayView text)
{
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::array list;
    const size_t length = size_t(text.size());
    if (parser.iterate(simdjson::padded_string_view(text.data(), length, length + size_t(kCatchupListingPadding))).get(document) !=
            simdjson::SUCCESS ||
        document.get_array().get(list) != simdjson::SUCCESS)
        return std::nullopt;
    std::vector<QByteArrayView> elements;
    // Each element is read inside a list of its own, as deep as the whole list's parse reads it
    // (QJsonDocument's depth limit), and let go.
    QByteArray alone;
    for (auto element : list) {
        simdjson::ondemand::value value;
        if (element.get(value) != simdjson::SUCCESS)
            return std::nullopt;
        const std::string_view raw = rawElement(value);
        if (raw.empty())
            return std::nullopt;
        alone.clear();
        alone.append('[').append(raw.data(), qsizetype(raw.size())).append(']');
        QJsonParseError error{};
        (void)QJsonDocument::fromJson(alone, &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        elements.emplace_back(raw.data(), qsizetype(raw.size()));
    }
    // Nothing may follow the list.
    const char* rest = nullptr;
    if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
        return std::nullopt;
    return elements;
}

bool probeAnswersWithMedia(int status, const QByteArray& contentType, const QByteArray& body)
{
    if (status != 200 && status != 206)
        return false;
    if (contentType.contains("text/html"))
        return false;
    if (contentType.contains("video/") || contentType.contains("application/octet-stream"))
        return true;
    if (body.isEmpty())
        return false;
    // 0x47 starts every MPEG transport-stream packet.
    if (quint8(body.at(0)) == 0x47)
        return true;
    return body.size() > 64 && contentType.isEmpty();
}

}  // namespace velto
