#include "features/catalogue/CatalogueProviders.h"

#include "base/JsonElements.h"
#include "base/Memory.h"
#include "features/profiles/ProfileClient.h"
#include "net/ApiPaths.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <exception>
#include <utility>

namespace velto {

namespace {

constexpr int kRecentlyAddedLimit = 20;

QueryItems recentQuery(const char* type)
{
    return {{QStringLiteral("sort"), QStringLiteral("recent")},
            {QStringLiteral("type"), QString::fromLatin1(type)},
            {QStringLiteral("limit"), QString::number(kRecentlyAddedLimit)}};
}

// Runs on a worker: the reply decoded and read into records, or what went wrong, to be raised on
// the UI thread.
template <class T>
struct ParsedReply {
    QList<T> records;
    std::exception_ptr failure;
};

// Read element by element from the bytes, so that the reply is never held as one Qt document
// (several times its text for a catalogue of a hundred thousand titles).
ParsedReply<Channel> channelsOf(QByteArray body)
{
    try {
        QList<Channel> channels;
        json_elements::forEachElement(body, "channels", "Channel", [&](const QJsonObject& item) { channels.append(Channel::fromJson(item)); });
        return {std::move(channels), nullptr};
    } catch (...) {
        return {{}, std::current_exception()};
    }
}

ParsedReply<CategoryWithChannels> categoriesOf(QByteArray body)
{
    try {
        CategoryList categories;
        QList<Channel> items;
        json_elements::forEachElement(
            body, "categories", "CategoryWithChannels",
            [&](const QJsonObject& category) { categories.append(CategoryWithChannels::fromJson(category, std::exchange(items, {}))); },
            {"channels", "Channel", [&](const QJsonObject& item) { items.append(Channel::fromJson(item)); }});
        body = QByteArray();
        releaseFreedMemory();
        return {std::move(categories), nullptr};
    } catch (...) {
        return {{}, std::current_exception()};
    }
}

// The steps every catalogue provider takes: a cached GET of the profile in use whose reply comes
// as bytes, decoded and read off the UI thread: a live catalogue with its programmes runs to
// megabytes.
template <class T>
QCoro::Task<QList<T>> fetchCatalogue(Ref ref, const char* rest, QueryItems query, ParsedReply<T> (*read)(QByteArray))
{
    HttpResponse reply = co_await profileGet(ref, rest, std::move(query), ContentCache::On, ReplyDecoding::BytesOffThread);
    ParsedReply<T> parsed = co_await QtConcurrent::run(read, std::move(reply.body));
    if (parsed.failure)
        std::rethrow_exception(parsed.failure);
    co_return std::move(parsed.records);
}

QCoro::Task<CategoryList> categories(Ref ref, const char* rest)
{
    return fetchCatalogue<CategoryWithChannels>(ref, rest, {}, categoriesOf);
}

QCoro::Task<ChannelList> recentlyAdded(Ref ref, const char* type)
{
    return fetchCatalogue<Channel>(ref, api::kBrowse, recentQuery(type), channelsOf);
}

}  // namespace

const FutureProvider<CategoryList> catalogueProvider(
    QStringLiteral("catalogueProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref) { return categories(ref, api::kCatalogue); });
const FutureProvider<CategoryList> moviesCatalogueProvider(
    QStringLiteral("moviesCatalogueProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref) { return categories(ref, api::kMoviesCatalogue); });
const FutureProvider<CategoryList> seriesCatalogueProvider(
    QStringLiteral("seriesCatalogueProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref) { return categories(ref, api::kSeriesCatalogue); });
const FutureProvider<CategoryList> liveCatalogueProvider(
    QStringLiteral("liveCatalogueProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref) { return categories(ref, api::kLiveCatalogue); });
const FutureProvider<ChannelList> recentlyAddedMoviesProvider(
    QStringLiteral("recentlyAddedMoviesProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref) { return recentlyAdded(ref, "movie"); });
const FutureProvider<ChannelList> recentlyAddedSeriesProvider(
    QStringLiteral("recentlyAddedSeriesProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref) { return recentlyAdded(ref, "series"); });

void reloadCatalogueAndFeeds(Container& container)
{
    container.invalidate(Tag::Catalogue | Tag::Feed);
}

}  // namespace velto
