/*
 * Loads a category's titles page by page and joins them into one growing list. build() starts at
 * page 1 with no titles, fetchAfter() asks for the page after the one shown and passes on its
 * titles; both go through fetchPage(), and categoryPageFromReply() checks the reply and appends to
 * them. The paging state travels in CategoryPage, so the notifier itself adds only its key.
 */
#include "features/catalogue/CategoryPageProvider.h"

#include "base/JsonReader.h"
#include "base/ReplyList.h"
#include "features/profiles/ProfileClient.h"
#include "net/ApiPaths.h"

namespace velto {

namespace {

// Query items are built outside the coroutines: g++ 12 miscompiles braced lists there.
QueryItems pageQuery(const CategoryPageKey& key, int page)
{
    std::vector<std::pair<QString, QString>> query{{QStringLiteral("page"), QString::number(page)},
                                                    {QStringLiteral("limit"), QString::number(kCategoryPageSize)}};
    if (!key.channelType.isEmpty())
        query.emplace_back(QStringLiteral("type"), key.channelType);
    return query;
}

QString categoryPath(const QString& profileId, const QString& categoryId)
{
    return api::profilePath(profileId, api::kCatalogue) + QLatin1String(api::kCategories) + api::segment(categoryId);
}

// Page 1 depends on the profile and the client (another profile builds the entry anew); a
// further page only reads them.
QCoro::Task<CategoryPage> fetchPage(Ref ref, CategoryPageKey key, int page, QList<Channel> previous)
{
    // A live category's page carries its channels' programmes.
    const HttpResponse reply = co_await profileGet(ref, ProfilePath(categoryPath, key.categoryId), pageQuery(key, page), ContentCache::Off,
                                                   ReplyDecoding::JsonOffThread, page == 1 ? ProfileDependency::Watch : ProfileDependency::Read);
    co_return categoryPageFromReply(reply.json, page, previous);
}

}  // namespace

CategoryPage categoryPageFromReply(const QJsonValue& reply, int page, const QList<Channel>& previous)
{
    const JsonReader root = JsonReader::of(reply, "CategoryPage");
    const auto category = root.object("category");
    if (!category)
        root.fail("category", "an object");
    // The name is read only as a check and then dropped: a reply whose category has no text name
    // is refused as a whole.
    JsonReader(*category, "Category").requiredText("name");
    const QList<Channel> titles = replyList<Channel>(reply, QStringLiteral("channels"), "Channel");
    CategoryPage out;
    out.total = root.requiredInt("total");
    out.page = page;
    out.items = previous;
    out.items.append(titles);
    // With a total of 65, pages 1 and 2 leave 30 and 60 titles and more to come; page 3 brings 5
    // and ends it. A page without titles also ends it, even below the total, or the same end of
    // the list would be asked for again and again.
    out.hasMore = !titles.isEmpty() && out.items.size() < out.total;
    return out;
}

QCoro::Task<CategoryPage> CategoryPageNotifier::build()
{
    return fetchPage(ref(), m_key, 1, {});
}

QCoro::Task<CategoryPage> CategoryPageNotifier::fetchAfter(const CategoryPage& shown)
{
    // The number and the titles are copied into the coroutine's parameters, so `shown` need not
    // outlive this call.
    return fetchPage(ref(), m_key, shown.page + 1, shown.items);
}

const AsyncNotifierFamily<CategoryPageNotifier, CategoryPageKey> categoryPageProvider(
    QStringLiteral("categoryPageProvider"), Tag::Account | Tag::Catalogue,
    [](Ref, CategoryPageKey key) { return std::make_unique<CategoryPageNotifier>(std::move(key)); });

}  // namespace velto
