/*
 * Builds a channel's guide excerpt from JSON: the current programme is read on its own, both
 * programme lists go through one helper, and only the current and future ones reach the record.
 */
#include "records/ChannelEpg.h"

#include "base/JsonReader.h"

namespace velto {

namespace {

QList<EpgProgram> programList(const JsonReader& r, const char* key)
{
    QList<EpgProgram> out;
    // When list() yields nothing the result is an empty list, not a failure.
    const auto items = r.list(key);
    if (!items)
        return out;
    out.reserve(items->size());
    for (const QJsonValue& item : *items)
        if (item.isObject())
            out.append(EpgProgram::fromJson(item.toObject()));
    return out;
}

}  // namespace

ChannelEpg ChannelEpg::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "ChannelEpg");
    std::optional<EpgProgram> current;
    const QJsonValue currentValue = json.value(QLatin1String("current_program"));
    if (currentValue.isObject())
        current = EpgProgram::fromJson(currentValue.toObject());
    // Past programmes are never kept, but a malformed one still fails the record.
    programList(r, "past_programs");
    return ChannelEpg(std::move(current), programList(r, "future_programs"));
}

}  // namespace velto
