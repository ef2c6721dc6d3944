#include "features/catalogue/CatalogueProviders.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileClient.h"
#include "net/ApiPaths.h"

#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <exception>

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

template <class T>
ParsedReply<T> parseReply(const QByteArray& body, const QString& key, const char* record)
{
    try {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError)
            throw FormatError(QStringLiteral("The reply is not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
        return {replyList<T>(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(), key, record), nullptr};
    } catch (...) {
        return {{}, std::current_exception()};
    }
}

// The steps every catalogue provider takes: a cached GET of the profile in use whose reply comes
// as bytes, decoded and read off the UI thread: a live catalogue with its programmes runs to
// megabytes.
template <class T>
QCoro::Task<QList<T>> fetchCatalogue(Ref ref, const char* rest, QueryItems query, QString key, const char* record)
{
    const HttpResponse reply = co_await profileGet(ref, rest, std::move(query), ContentCache::On, ReplyDecoding::BytesOffThread);
    ParsedReply<T> parsed = co_await QtConcurrent::run(parseReply<T>, reply.body, key, record);
    if (parsed.failure)
        std::rethrow_exception(parsed.failure);
    co_return std::move(parsed.records);
}

QCoro::Task<CategoryList> categories(Ref ref, const char* rest)
{
    return fetchCatalogue<CategoryWithChannels>(ref, rest, {}, QStringLiteral("categories"), "CategoryWithChannels");
}

QCoro::Task<ChannelList> recentlyAdded(Ref ref, const char* type)
{
    return fetchCatalogue<Channel>(ref, api::kBrowse, recentQuery(type), QStringLiteral("channels"), "Channel");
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
