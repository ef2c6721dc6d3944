#include "features/library/CustomListsProvider.h"

#include "base/JsonReader.h"
#include "base/ReplyList.h"
#include "features/profiles/ProfileProviders.h"
#include "l10n/Localization.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"

#include <QPointer>

namespace velto {

namespace {

constexpr int kItemsLimit = 50;

// Query items are built outside the coroutines: g++ 12 miscompiles braced lists of literals there.
std::vector<std::pair<QString, QString>> firstPageQuery()
{
    return {{QStringLiteral("limit"), QString::number(kItemsLimit)}, {QStringLiteral("page"), QStringLiteral("1")}};
}

HttpRequest listRequest(QByteArray method, QString path, const std::optional<OrderedJsonObject>& body = std::nullopt)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    if (body) {
        request.body = body->toJson();
        request.headers.insert("Content-Type", "application/json");
    }
    return request;
}

struct Scope {
    QString profileId;
    std::shared_ptr<HttpClient> client;
};

QCoro::Task<Scope> scopeOf(Ref ref)
{
    const Profile profile = co_await ref.readFuture(currentProfileProvider);
    co_return Scope{profile.id(), ref.read(dioProvider)};
}

CustomList listOf(const HttpResponse& reply)
{
    const JsonReader reader = JsonReader::of(reply.json, "CustomListReply");
    const auto list = reader.object("list");
    if (!list)
        reader.fail("list", "an object");
    return CustomList::fromJson(*list);
}

// A list and the title the actions changed.
void invalidateMembership(const Ref& ref, const QString& listId, const QString& channelId)
{
    ref.invalidate(customListItemsProvider(listId));
    ref.invalidate(customListsProvider);
    ref.invalidate(listsForChannelProvider(channelId));
}

QCoro::Task<> sendItem(Scope scope, QByteArray method, QString listId, QString channelId)
{
    co_await scope.client->fetch(listRequest(std::move(method), api::listItemPath(scope.profileId, listId, channelId)));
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

const FutureFamily<CustomListList, QString> listsForChannelProvider(
    QStringLiteral("listsForChannelProvider"), Tag::Account, [](Ref ref, QString channelId) -> QCoro::Task<CustomListList> {
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        const auto client = ref.watch(dioProvider);
        const HttpResponse reply = co_await client->get(api::listsForChannelPath(profile.id(), channelId));
        co_return replyList<CustomList>(reply.json, QStringLiteral("lists"), "CustomList");
    });

ListCreatedItemNotAdded::ListCreatedItemNotAdded(CustomList list, const QString& cause)
    : AppException(contextlessLocalizations().listCreatedTitleNotAdded(cause)), m_list(std::move(list))
{
}

OrderedJsonObject CustomListActions::listBody(const QString& name, const std::optional<QString>& description, const QString& icon)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("name"), name);
    if (description)
        body.insert(QStringLiteral("description"), *description);
    body.insert(QStringLiteral("icon"), icon);
    return body;
}

void CustomListActions::creationStarted()
{
    if (m_creations++ == 0)
        setState(true);
}

void CustomListActions::creationEnded()
{
    if (--m_creations == 0)
        setState(false);
}

QCoro::Task<CustomList> CustomListActions::create(QString name, std::optional<QString> description, QString icon)
{
    const QPointer<CustomListActions> self(this);
    const Ref r = ref();
    creationStarted();
    std::exception_ptr failure;
    std::optional<CustomList> list;
    try {
        const Scope scope = co_await scopeOf(r);
        const HttpResponse reply =
            co_await scope.client->fetch(listRequest("POST", api::profilePath(scope.profileId, api::kLists), listBody(name, description, icon)));
        // The lists hold it now, whether or not the reply reads.
        r.invalidate(customListsProvider);
        list = listOf(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->creationEnded();
    if (failure)
        std::rethrow_exception(failure);
    co_return *list;
}

QCoro::Task<CustomList> CustomListActions::update(QString listId, QString name, std::optional<QString> description, QString icon)
{
    const Ref r = ref();
    const Scope scope = co_await scopeOf(r);
    const HttpResponse reply = co_await scope.client->fetch(listRequest("PUT", api::listPath(scope.profileId, listId), listBody(name, description, icon)));
    r.invalidate(customListsProvider);
    co_return listOf(reply);
}

QCoro::Task<> CustomListActions::deleteList(QString listId)
{
    const Ref r = ref();
    const Scope scope = co_await scopeOf(r);
    co_await scope.client->fetch(listRequest("DELETE", api::listPath(scope.profileId, listId)));
    r.invalidate(customListsProvider);
}

QCoro::Task<> CustomListActions::addItem(QString listId, QString channelId)
{
    const Ref r = ref();
    const Scope scope = co_await scopeOf(r);
    co_await sendItem(scope, "POST", listId, channelId);
    invalidateMembership(r, listId, channelId);
}

QCoro::Task<> CustomListActions::removeItem(QString listId, QString channelId)
{
    const Ref r = ref();
    const Scope scope = co_await scopeOf(r);
    co_await sendItem(scope, "DELETE", listId, channelId);
    invalidateMembership(r, listId, channelId);
}

QCoro::Task<CustomList> CustomListActions::createAndAddItem(QString name, QString channelId)
{
    const QPointer<CustomListActions> self(this);
    const Ref r = ref();
    creationStarted();
    std::exception_ptr failure;
    std::optional<CustomList> list;
    try {
        const Scope scope = co_await scopeOf(r);
        OrderedJsonObject body;
        body.insert(QStringLiteral("name"), name);
        const HttpResponse reply = co_await scope.client->fetch(listRequest("POST", api::profilePath(scope.profileId, api::kLists), body));
        list = listOf(reply);
        try {
            co_await sendItem(scope, "POST", list->id(), channelId);
        } catch (...) {
            // The list exists: the views show it, and the failure says the title is not in it.
            r.invalidate(customListsProvider);
            throw ListCreatedItemNotAdded(*list, errorMessage(std::current_exception()));
        }
        invalidateMembership(r, list->id(), channelId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->creationEnded();
    if (failure)
        std::rethrow_exception(failure);
    co_return *list;
}

const NotifierProvider<CustomListActions> customListActionsProvider(QStringLiteral("customListActionsProvider"));

}  // namespace velto
