/*
 * Keeps the favourite ids in two forms that must change together: the notifier's state, a set for
 * membership tests, and m_order, a list for the stored order. Requests suspend, so a toggle may be
 * answered while the set is still loading; such answers are noted and laid over the loaded ids
 * when they arrive. A toggle publishes the backend's answer rather than a guess made beforehand,
 * and a reorder changes m_order alone. The title list waits for the id set to settle and then
 * follows it.
 */
#include "features/library/FavoritesProvider.h"

#include "base/JsonReader.h"
#include "base/ReplyList.h"
#include "features/profiles/ProfileClient.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"

#include <QJsonArray>
#include <QPointer>

namespace velto {

namespace {

constexpr int kFavoritesLimit = 50;

// Query items are built outside the coroutines: g++ 12 miscompiles braced lists of literals there.
std::vector<std::pair<QString, QString>> favoritesQuery()
{
    return {{QStringLiteral("limit"), QString::number(kFavoritesLimit)}};
}

// In the backend's order, which is the stored one.
QCoro::Task<QStringList> fetchIds(Ref ref)
{
    const HttpResponse reply = co_await profileGet(ref, api::kFavoriteIds, {}, ContentCache::Off, ReplyDecoding::Json);
    QStringList ids;
    for (const QJsonValue& id : JsonReader::of(reply.json, "FavoriteIds").requiredList("ids")) {
        if (!id.isString())
            throw FormatError(QStringLiteral("A favourite id is not a text"));
        // A repeated id keeps its first position, so the stored order holds each id once.
        if (!ids.contains(id.toString()))
            ids << id.toString();
    }
    co_return ids;
}

}  // namespace

QCoro::Task<QSet<QString>> FavoriteIdsNotifier::build()
{
    // The notifier may be destroyed while the request is under way; members are touched after it
    // only through this pointer.
    const QPointer<FavoriteIdsNotifier> self(this);
    QStringList order;
    std::exception_ptr failure;
    try {
        order = co_await fetchIds(ref());
    } catch (...) {
        // The failure is held back so that the loading flag and the noted answers are cleared
        // first; it is thrown again below.
        failure = std::current_exception();
    }
    if (self) {
        self->m_loading = false;
        // The toggles' answers win over the loaded list. With a and b loaded, a answered false and
        // c answered true, the order becomes b, c.
        for (auto it = self->m_answeredWhileLoading.cbegin(); it != self->m_answeredWhileLoading.cend(); ++it) {
            if (!it.value())
                order.removeAll(it.key());
            else if (!order.contains(it.key()))
                order << it.key();
        }
        self->m_answeredWhileLoading.clear();
        // After a failed load the order keeps what it had, including what publish() changed
        // meanwhile.
        if (!failure)
            self->m_order = order;
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return QSet<QString>(order.cbegin(), order.cend());
}

QCoro::Task<bool> FavoriteIdsNotifier::toggle(QString channelId)
{
    // The notifier goes when the set is built anew (another profile); the answer still counts.
    const QPointer<FavoriteIdsNotifier> self(this);
    // The ref is copied before the first suspension, because the requests below may run on after
    // the notifier is gone.
    const Ref r = ref();
    const Profile profile = co_await r.readFuture(currentProfileProvider);
    const auto client = r.read(dioProvider);
    const HttpResponse reply = co_await client->post(api::favoritePath(profile.id(), channelId));
    const bool favorite = JsonReader::of(reply.json, "FavoriteToggle").requiredBool("is_favorited");
    // Reached only with an answer in hand: a failed request or a reply without the boolean throws
    // above and changes nothing.
    if (self)
        self->publish(channelId, favorite);
    co_return favorite;
}

void FavoriteIdsNotifier::publish(const QString& channelId, bool favorite)
{
    // The answer is noted for build() as well as shown now, since the result of the running load
    // replaces the state set below.
    if (m_loading)
        m_answeredWhileLoading.insert(channelId, favorite);
    QSet<QString> ids = state().valueOrNone().value_or(QSet<QString>());
    if (favorite) {
        ids.insert(channelId);
        // A new favourite goes last, and one already listed keeps its place.
        if (!m_order.contains(channelId))
            m_order << channelId;
    } else {
        ids.remove(channelId);
        m_order.removeAll(channelId);
    }
    setState(AsyncValue<QSet<QString>>::data(std::move(ids)));
}

QCoro::Task<> FavoriteIdsNotifier::reorder(QStringList channelIds)
{
    const QPointer<FavoriteIdsNotifier> self(this);
    const Ref r = ref();
    const Profile profile = co_await r.readFuture(currentProfileProvider);
    const auto client = r.read(dioProvider);
    QJsonObject body;
    body.insert(QStringLiteral("channel_ids"), QJsonArray::fromStringList(channelIds));
    co_await client->put(api::profilePath(profile.id(), api::kFavoritesReorder), body);
    if (!self)
        co_return;
    // The backend puts the favourites named first, in that order, and keeps the others after them.
    QStringList order;
    // The local order is rebuilt by the same rule instead of being fetched. With a, b, c, d stored
    // and c, a requested, it becomes c, a, b, d. Requested ids that are not favourites here, and
    // repeats, are skipped.
    for (const QString& id : std::as_const(channelIds))
        if (self->m_order.contains(id) && !order.contains(id))
            order << id;
    for (const QString& id : std::as_const(self->m_order))
        if (!order.contains(id))
            order << id;
    // The state is not set again: its set holds the same ids in any order, so its watchers have
    // nothing new to show.
    self->m_order = order;
}

const AsyncNotifierProvider<FavoriteIdsNotifier> favoriteIdsProvider(QStringLiteral("favoriteIdsProvider"), Tag::Account);

const FutureProvider<QList<Channel>> favoritesListProvider(
    QStringLiteral("favoritesListProvider"), Tag::Account | Tag::Library, [](Ref ref) -> QCoro::Task<QList<Channel>> {
        const ProfileAndClient scope = co_await profileAndClient(ref, ProfileDependency::Watch);
        // The set only tells when to load again, so its failure does not fail the list. It is
        // watched once settled: its own load ending would otherwise start the list anew.
        try {
            co_await ref.readFuture(favoriteIdsProvider);
        } catch (const std::exception&) {
        }
        ref.watch(favoriteIdsProvider);
        const HttpResponse reply =
            co_await backendGet(scope.client, scope.cache, api::profilePath(scope.profile.id(), api::kFavorites), favoritesQuery(), ContentCache::Off,
                                ReplyDecoding::Json);
        co_return replyList<Channel>(reply.json, QStringLiteral("channels"), "Channel");
    });

}  // namespace velto
