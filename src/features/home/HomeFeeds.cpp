/*
 * Defines the providers of the home page's lists and the requests behind them. The channel lists
 * share channelFeed(), which differs by path and query; genres and videos have their own
 * coroutines because their replies or parameters differ. Recommendations of one type are filtered
 * from the common list, so the tabs share its request.
 */
#include "features/home/HomeFeeds.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileClient.h"
#include "net/ApiPaths.h"

namespace velto {

namespace {

constexpr int kPopularLimit = 10;
constexpr int kRecommendationsLimit = 40;
constexpr int kComingSoonLimit = 20;

// The query is taken by value so that it lives in the coroutine's frame until the request is made,
// after the caller's temporaries may be gone. A reply that replyList() rejects ends the task with
// an exception, not a shorter list.
QCoro::Task<ChannelList> channelFeed(Ref ref, const char* rest, QueryItems query)
{
    const HttpResponse reply = co_await profileGet(ref, rest, std::move(query), ContentCache::On, ReplyDecoding::Json);
    co_return replyList<Channel>(reply.json, QStringLiteral("channels"), "Channel");
}

// A plain function that hands on channelFeed()'s task, so its braced query is built outside any
// coroutine.
QCoro::Task<ChannelList> popular(Ref ref, const char* type)
{
    return channelFeed(ref, api::kPopular,
                       {{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("limit"), QString::number(kPopularLimit)}});
}

QCoro::Task<QStringList> genres(Ref ref, GenresKey key)
{
    // Not a braced list inside the coroutine: g++ 12 miscompiles those.
    QueryItems query;
    query.emplace_back(QStringLiteral("type"), key.channelType);
    query.emplace_back(QStringLiteral("lang"), key.lang);
    const HttpResponse reply = co_await profileGet(ref, api::kGenres, std::move(query), ContentCache::On, ReplyDecoding::Json);
    const QJsonValue items = reply.json.toObject().value(QStringLiteral("genres"));
    // A missing "genres" key, or a reply that is not an object, gives an undefined value and fails
    // here. An empty array passes and gives an empty list.
    if (!items.isArray())
        throw FormatError(QStringLiteral("The reply has no list \"genres\""));
    QStringList names;
    for (const QJsonValue& item : items.toArray()) {
        // One element of another kind fails the whole list; toString() alone would turn it into an
        // empty name.
        if (!item.isString())
            throw FormatError(QStringLiteral("A genre is not a text"));
        names.append(item.toString());
    }
    co_return names;
}

QCoro::Task<TmdbVideoList> videos(Ref ref, VideosParams params)
{
    QueryItems query;
    query.emplace_back(QStringLiteral("lang"), params.lang);
    // The only request here made with the response cache off.
    const HttpResponse reply =
        co_await profileGet(ref, ProfilePath(api::videosPath, params.channelId), std::move(query), ContentCache::Off, ReplyDecoding::Json);
    co_return replyList<TmdbVideo>(reply.json, QStringLiteral("videos"), "TmdbVideo");
}

QCoro::Task<ChannelList> ofType(Ref ref, QString type)
{
    // The limit of 40 applies before this filter: if 25 of 40 recommendations are movies, "series"
    // gets at most 15, and a type may get none.
    const ChannelList all = co_await ref.watchFuture(recommendationsProvider);
    ChannelList kept;
    for (const Channel& channel : all)
        if (channel.type() == type)
            kept.append(channel);
    co_return kept;
}

}  // namespace

const FutureProvider<ChannelList> popularMoviesProvider(QStringLiteral("popularMoviesProvider"), Tag::Account | Tag::Feed,
                                                        [](Ref ref) { return popular(ref, "movie"); });
const FutureProvider<ChannelList> popularSeriesProvider(QStringLiteral("popularSeriesProvider"), Tag::Account | Tag::Feed,
                                                        [](Ref ref) { return popular(ref, "series"); });
const FutureProvider<ChannelList> recommendationsProvider(
    QStringLiteral("recommendationsProvider"), Tag::Account | Tag::Feed,
    [](Ref ref) { return channelFeed(ref, api::kRecommendations, {{QStringLiteral("limit"), QString::number(kRecommendationsLimit)}}); });
// The key is the channel type itself, compared exactly with each channel's type, so an unknown
// type gives an empty list and not an error.
const FutureFamily<ChannelList, QString> recommendationsForTypeProvider(QStringLiteral("recommendationsForTypeProvider"), ofType);
const FutureProvider<ChannelList> comingSoonProvider(
    QStringLiteral("comingSoonProvider"), Tag::Account,
    [](Ref ref) { return channelFeed(ref, api::kComingSoon, {{QStringLiteral("limit"), QString::number(kComingSoonLimit)}}); });
// Each pair of type and language is an entry of its own, so a change of language asks for the
// names anew and does not reuse those of the other language.
const FutureFamily<QStringList, GenresKey> genresProvider(QStringLiteral("genresProvider"), Tag::Account, genres);
const FutureFamily<TmdbVideoList, VideosParams> videosProvider(QStringLiteral("videosProvider"), videos);

}  // namespace velto
