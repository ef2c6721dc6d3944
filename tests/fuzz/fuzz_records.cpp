// Every record read from a backend or provider reply, on any JSON document and on any bytes read
// element by element: each reader either makes its record or throws FormatError, and the
// record's getters work on what it made. The
// records that are written back (the download manifest's items, profiles) read again as written.

#include "FuzzSupport.h"

#include "base/JsonElements.h"
#include "base/JsonReader.h"
#include "features/catalogue/ChannelDetail.h"
#include "features/search/ActorProfile.h"
#include "features/search/ActorSearchResult.h"
#include "records/CastMember.h"
#include "records/CatchupProgram.h"
#include "records/CategorySummary.h"
#include "records/CategoryWithChannels.h"
#include "records/Channel.h"
#include "records/ChannelEpg.h"
#include "records/CustomList.h"
#include "records/DownloadItem.h"
#include "records/EpgProgram.h"
#include "records/EpisodeSeason.h"
#include "records/HiddenCategoryInfo.h"
#include "records/PlatformProvider.h"
#include "records/Profile.h"
#include "records/QualityVariant.h"
#include "records/Source.h"
#include "records/SourceStats.h"
#include "records/SyncResult.h"
#include "records/TmdbVideo.h"
#include "records/User.h"
#include "records/WatchHistoryItem.h"
#include "records/XtreamAccountInfo.h"
#include "records/XtreamCredentials.h"

#include <QJsonDocument>
#include <optional>
#include <utility>

using namespace velto;
using velto::fuzz::readGadget;

namespace {

// The record, or none when the reader refused the object as it should.
template <class T, class Json>
std::optional<T> tryRead(const Json& json)
{
    try {
        return T::fromJson(json);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

template <class T>
void readGadgetRecord(const QJsonObject& object)
{
    if (const auto record = tryRead<T>(object))
        readGadget(*record);
}

void readChannel(const Channel& channel)
{
    readGadget(channel);
    // The clock's times, from 1970 to the end of the years the programmes' dates can name.
    for (const qint64 nowMs : {qint64(0), qint64(1'700'000'000'000), qint64(253'402'300'799'000)})
        (void)channel.currentProgramProgress(nowMs);
    if (channel.epg())
        readGadget(*channel.epg());
}

void readAll(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    if (value.isObject()) {
        readGadgetRecord<CastMember>(object);
        readGadgetRecord<CatchupProgram>(object);
        readGadgetRecord<CategorySummary>(object);
        readGadgetRecord<CategoryWithChannels>(object);
        readGadgetRecord<ChannelEpg>(object);
        readGadgetRecord<CustomList>(object);
        readGadgetRecord<EpgProgram>(object);
        readGadgetRecord<EpisodeDetail>(object);
        readGadgetRecord<EpisodeSeason>(object);
        readGadgetRecord<HiddenCategoryInfo>(object);
        readGadgetRecord<PlatformProvider>(object);
        readGadgetRecord<QualityVariant>(object);
        readGadgetRecord<Source>(object);
        readGadgetRecord<SourceStats>(object);
        readGadgetRecord<SyncResult>(object);
        readGadgetRecord<TmdbVideo>(object);
        readGadgetRecord<WatchHistoryItem>(object);
        readGadgetRecord<ChannelProgress>(object);
        readGadgetRecord<XtreamAccountInfo>(object);
        readGadgetRecord<ActorSearchResult>(object);
        (void)tryRead<BatchProgressEntry>(object);
        (void)tryRead<User>(object);
        (void)tryRead<XtreamCredentials>(object);

        if (const auto channel = tryRead<Channel>(object))
            readChannel(*channel);
        if (const auto detail = tryRead<ChannelDetail>(object)) {
            readChannel(detail->channel());
            if (detail->episodes())
                for (const ChannelSeason& season : *detail->episodes())
                    for (const Channel& episode : season.episodes)
                        readChannel(episode);
        }
        if (const auto profile = tryRead<Profile>(object)) {
            readGadget(*profile);
            const QJsonObject written = profile->toJson();
            const auto again = tryRead<Profile>(written);
            VELTO_FUZZ_CHECK(again && again->toJson() == written);
        }
    }
    if (const auto actor = tryRead<ActorProfile>(value))
        for (const Channel& title : actor->filmography())
            readChannel(title);
    if (const auto item = tryRead<DownloadItem>(value)) {
        readGadget(*item);
        const auto again = tryRead<DownloadItem>(QJsonDocument::fromJson(item->toJson()).object());
        VELTO_FUZZ_CHECK(again && *again == *item);
    }
}

}  // namespace

// A large reply read element by element from its bytes: its records, or a FormatError.
void readElementByElement(QByteArray body)
{
    try {
        QList<Channel> items;
        json_elements::forEachElement(
            body, "categories", "CategoryWithChannels",
            [&](const QJsonObject& category) { readGadget(CategoryWithChannels::fromJson(category, std::exchange(items, {}))); },
            {"channels", "Channel", [&](const QJsonObject& item) { items.append(Channel::fromJson(item)); }});
    } catch (const FormatError&) {
    }
    try {
        json_elements::forEachElement(body, nullptr, "Channel", [](const QJsonObject& item) { readChannel(Channel::fromJson(item)); });
    } catch (const FormatError&) {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readElementByElement(velto::fuzz::bytesOf(data, size));
    const QJsonDocument document = QJsonDocument::fromJson(velto::fuzz::bytesOf(data, size));
    if (document.isObject()) {
        readAll(document.object());
        // A reply's records are often one level down ("channel", "items", ...).
        for (const QJsonValue member : document.object())
            if (member.isObject())
                readAll(member);
    } else if (document.isArray()) {
        for (const QJsonValue element : document.array())
            readAll(element);
    }
    return 0;
}
