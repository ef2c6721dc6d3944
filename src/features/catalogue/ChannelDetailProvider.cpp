/*
 * Fetches one title's detail for the profile in use and parses it; an exception from the request
 * or the parser fails the future instead of giving a partial value.
 */
#include "features/catalogue/ChannelDetailProvider.h"

#include "base/JsonReader.h"
#include "features/profiles/ProfileClient.h"
#include "net/ApiPaths.h"

namespace velto {

const FutureFamily<ChannelDetail, QString> channelDetailProvider(
    QStringLiteral("channelDetailProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref, QString channelId) -> QCoro::Task<ChannelDetail> {
        const HttpResponse reply =
            co_await profileGet(ref, ProfilePath(api::channelPath, std::move(channelId)), {}, ContentCache::IfOpen, ReplyDecoding::Json);
        co_return ChannelDetail::fromJson(JsonReader::of(reply.json, "ChannelDetail").object());
    });

}  // namespace velto
