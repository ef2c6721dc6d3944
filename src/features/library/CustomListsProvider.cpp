#include "features/library/CustomListsProvider.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"

namespace velto {

namespace {

constexpr int kItemsLimit = 50;

// Query items are built outside the coroutines: g++ 12 miscompiles braced lists of literals there.
std::vector<std::pair<QString, QString>> firstPageQuery()
{
    return {{QStringLiteral("limit"), QString::number(kItemsLimit)}, {QStringLiteral("page"), QStringLiteral("1")}};
}

}  // namespace

const FutureProvider<CustomListList> customListsProvider(
    QStringLiteral("customListsProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<CustomListList> {
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        const auto client = ref.watch(dioProvider);
        const HttpResponse reply = co_await client->get(api::profilePath(profile.id(), api::kLists));
        co_return replyList<CustomList>(reply.json, QStringLiteral("lists"), "CustomList");
    });

const FutureFamily<QList<Channel>, QString> customListItemsProvider(
    QStringLiteral("customListItemsProvider"), Tag::Account, [](Ref ref, QString listId) -> QCoro::Task<QList<Channel>> {
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        const auto client = ref.watch(dioProvider);
        const HttpResponse reply = co_await client->get(api::listItemsPath(profile.id(), listId), firstPageQuery());
        co_return replyList<Channel>(reply.json, QStringLiteral("channels"), "Channel");
    });

}  // namespace velto
