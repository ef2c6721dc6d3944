/*
 * Loads and changes the custom lists of the profile in use over HTTP. The providers read through
 * profileGet; the actions first get the profile and the client from scopeOf, send their requests,
 * then invalidate the providers whose data changed, so that pages listening to them load again.
 * The two actions that create a list also pass through tracked, whose counter drives the
 * notifier's one state, the "creating" flag. After a wait the actions work on values and a Ref
 * taken earlier, as the notifier itself may be gone.
 */
#include "features/library/CustomListsProvider.h"

#include "base/JsonReader.h"
#include "base/ReplyList.h"
#include "features/profiles/ProfileClient.h"
#include "features/profiles/ProfileProviders.h"
#include "l10n/Localization.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/JsonRequest.h"

#include <QPointer>

namespace velto {

namespace {

constexpr int kItemsLimit = 50;

// Query items are built outside the coroutines: g++ 12 miscompiles braced lists of literals there.
std::vector<std::pair<QString, QString>> firstPageQuery()
{
    return {{QStringLiteral("limit"), QString::number(kItemsLimit)}, {QStringLiteral("page"), QStringLiteral("1")}};
}

// The profile and client of one action, fixed for its whole run: both requests of createWithItem
// use the same scope, so a profile switch between them cannot send the title to another profile's
// path.
struct Scope {
    QString profileId;
    std::shared_ptr<HttpClient> client;
};

QCoro::Task<Scope> scopeOf(Ref ref)
{
    // The client is read after the wait, so it is the one in place when the profile is known, not
    // when the action was started.
    const Profile profile = co_await ref.readFuture(currentProfileProvider);
    co_return Scope{profile.id(), ref.read(dioProvider)};
}

CustomList listOf(const HttpResponse& reply)
{
    const JsonReader reader = JsonReader::of(reply.json, "CustomListReply");
    // The object is checked before it is dereferenced: a reply without one under "list" is
    // reported as a failure, not read as an empty list.
    const auto list = reader.object("list");
    if (!list)
        reader.fail("list", "an object");
    return CustomList::fromJson(*list);
}

// A list and the title the actions changed.
void invalidateMembership(const Ref& ref, const QString& listId, const QString& channelId)
{
    // One title added or removed shows in three places: the list's titles, the lists with their
    // item counts, and the lists that hold the title. To be called once the backend has accepted
    // the change.
    ref.invalidate(customListItemsProvider(listId));
    ref.invalidate(customListsProvider);
    ref.invalidate(listsForChannelProvider(channelId));
}

// Adding and removing share one path and differ by the method alone. The parameters are values
// because the coroutine outlives the expressions that start it.
QCoro::Task<> sendItem(Scope scope, QByteArray method, QString listId, QString channelId)
{
    co_await scope.client->fetch(jsonRequest(std::move(method), api::listItemPath(scope.profileId, listId, channelId)));
}

// create's request: the lists hold the new one as soon as the reply is in, whether or not it reads.
QCoro::Task<CustomList> postList(Ref ref, OrderedJsonObject body)
{
    const Scope scope = co_await scopeOf(ref);
    const HttpResponse reply = co_await scope.client->fetch(jsonRequest("POST", api::profilePath(scope.profileId, api::kLists), body));
    ref.invalidate(customListsProvider);
    co_return listOf(reply);
}

QCoro::Task<CustomList> createWithItem(Ref ref, QString name, QString channelId)
{
    const Scope scope = co_await scopeOf(ref);
    OrderedJsonObject body;
    body.insert(QStringLiteral("name"), name);
    const HttpResponse reply = co_await scope.client->fetch(jsonRequest("POST", api::profilePath(scope.profileId, api::kLists), body));
    // The second request needs the new list's id, so the reply is read before the try. A failure
    // up to here passes on as it is; only a failed add becomes ListCreatedItemNotAdded.
    const CustomList list = listOf(reply);
    try {
        co_await sendItem(scope, "POST", list.id(), channelId);
    } catch (...) {
        // The list exists: the views show it, and the failure says the title is not in it.
        ref.invalidate(customListsProvider);
        throw ListCreatedItemNotAdded(list, errorMessage(std::current_exception()));
    }
    invalidateMembership(ref, list.id(), channelId);
    co_return list;
}

}  // namespace

const FutureProvider<CustomListList> customListsProvider(
    QStringLiteral("customListsProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<CustomListList> {
        const HttpResponse reply = co_await profileGet(ref, api::kLists, {}, ContentCache::Off, ReplyDecoding::Json);
        co_return replyList<CustomList>(reply.json, QStringLiteral("lists"), "CustomList");
    });

// Keyed by the list id, so an action names the list whose titles must load again.
const FutureFamily<QList<Channel>, QString> customListItemsProvider(
    QStringLiteral("customListItemsProvider"), Tag::Account, [](Ref ref, QString listId) -> QCoro::Task<QList<Channel>> {
        const HttpResponse reply =
            co_await profileGet(ref, ProfilePath(api::listItemsPath, std::move(listId)), firstPageQuery(), ContentCache::Off, ReplyDecoding::Json);
        co_return replyList<Channel>(reply.json, QStringLiteral("channels"), "Channel");
    });

const FutureFamily<CustomListList, QString> listsForChannelProvider(
    QStringLiteral("listsForChannelProvider"), Tag::Account, [](Ref ref, QString channelId) -> QCoro::Task<CustomListList> {
        const HttpResponse reply =
            co_await profileGet(ref, ProfilePath(api::listsForChannelPath, std::move(channelId)), {}, ContentCache::Off, ReplyDecoding::Json);
        co_return replyList<CustomList>(reply.json, QStringLiteral("lists"), "CustomList");
    });

// The text is fixed when the exception is made, while list() lets the catcher go on with the list
// that does exist.
ListCreatedItemNotAdded::ListCreatedItemNotAdded(CustomList list, const QString& cause)
    : AppException(contextlessLocalizations().listCreatedTitleNotAdded(cause)), m_list(std::move(list))
{
}

OrderedJsonObject CustomListActions::listBody(const QString& name, const std::optional<QString>& description, const QString& icon)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("name"), name);
    // No description leaves the key out, while an empty one is sent as an empty string. Name
    // "Films" and icon "star" without a description give {"name": "Films", "icon": "star"}.
    if (description)
        body.insert(QStringLiteral("description"), *description);
    body.insert(QStringLiteral("icon"), icon);
    return body;
}

QCoro::Task<CustomList> CustomListActions::tracked(std::function<QCoro::Task<CustomList>()> start)
{
    const QPointer<CustomListActions> self(this);
    // A counter and not a flag, because creations may overlap: the first takes it from 0 to 1 and
    // sets true, a second makes it 2, the first to end leaves 1 and changes nothing, and the last
    // brings 0 and sets false.
    if (m_creations++ == 0)
        setState(true);
    std::exception_ptr failure;
    std::optional<CustomList> list;
    try {
        list = co_await start();
    } catch (...) {
        // The failure is held back so that the counter falls after a failed creation as after a
        // good one; it is rethrown to the caller below.
        failure = std::current_exception();
    }
    // The notifier may have been destroyed during the wait, so its counter and state are touched
    // only through the guarded pointer.
    if (self && --self->m_creations == 0)
        self->setState(false);
    if (failure)
        std::rethrow_exception(failure);
    // Set whenever this line is reached, since a start that gave no list has thrown above.
    co_return *list;
}

QCoro::Task<CustomList> CustomListActions::create(QString name, std::optional<QString> description, QString icon)
{
    // The lambda is no coroutine itself: it copies its captures into postList's parameters, so the
    // request's coroutine owns what it uses.
    return tracked([r = ref(), body = listBody(name, description, icon)] { return postList(r, body); });
}

QCoro::Task<CustomList> CustomListActions::update(QString listId, QString name, std::optional<QString> description, QString icon)
{
    // Taken before the first wait, as in the actions below: after a co_await no member of the
    // notifier is used.
    const Ref r = ref();
    const Scope scope = co_await scopeOf(r);
    const HttpResponse reply = co_await scope.client->fetch(jsonRequest("PUT", api::listPath(scope.profileId, listId), listBody(name, description, icon)));
    // Invalidated before the reply is read, because listOf can fail on the reply to a change the
    // backend has already made.
    r.invalidate(customListsProvider);
    co_return listOf(reply);
}

QCoro::Task<> CustomListActions::deleteList(QString listId)
{
    const Ref r = ref();
    const Scope scope = co_await scopeOf(r);
    co_await scope.client->fetch(jsonRequest("DELETE", api::listPath(scope.profileId, listId)));
    r.invalidate(customListsProvider);
}

QCoro::Task<> CustomListActions::addItem(QString listId, QString channelId)
{
    const Ref r = ref();
    const Scope scope = co_await scopeOf(r);
    co_await sendItem(scope, "POST", listId, channelId);
    // A failed request leaves by its exception before this line, so the loaded data stays as it
    // was.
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
    // Counted as one creation over both requests: the state stays true until the title's add has
    // ended too.
    return tracked([r = ref(), name = std::move(name), channelId = std::move(channelId)] { return createWithItem(r, name, channelId); });
}

// The string is the name by which Watch finds the provider from QML, so the two must stay the
// same.
const NotifierProvider<CustomListActions> customListActionsProvider(QStringLiteral("customListActionsProvider"));

}  // namespace velto
