/*
 * Reads the categories a profile hides and changes them on the backend. The hide and unhide
 * actions differ just in method and path and share send(), which finds the profile, makes the
 * request and then invalidates the hidden list and the id set, so that the next read shows the
 * change. The id set is derived from the list, without a request of its own.
 */
#include "features/catalogue/HiddenCategoryProviders.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileClient.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"

#include <functional>

namespace velto {

namespace {

// The path of an operation on the hidden categories of the profile in use.
using OperationPath = std::function<QString(const QString& profileId)>;

// The path is a function because the profile id is known only after the first wait. The container
// is a guarded pointer and is tested again after each wait, since it can be destroyed meanwhile.
QCoro::Task<> send(QPointer<Container> container, QByteArray method, OperationPath path)
{
    if (!container)
        throw ContainerDisposed();
    const Profile profile = co_await container->future(currentProfileProvider);
    if (!container)
        throw ContainerDisposed();
    const auto client = container->read(dioProvider);
    HttpRequest request;
    request.method = std::move(method);
    request.path = path(profile.id());
    co_await client->fetch(std::move(request));
    // The request has gone through by now, so a vanished container is no error: there are just no
    // providers left to reload. A fetch that throws does not get here, and the lists stay as they
    // were.
    if (!container)
        co_return;
    container->invalidate(hiddenCategoriesProvider);
    container->invalidate(hiddenCategoryIdsProvider);
}

}  // namespace

QCoro::Task<> HiddenCategoryActions::hide(QString categoryId) const
{
    // The id is captured by value: the path is built after a wait, when this method may have
    // returned.
    return send(m_container, "POST", [categoryId](const QString& p) { return api::hiddenCategoryPath(p, categoryId); });
}

QCoro::Task<> HiddenCategoryActions::unhide(QString categoryId) const
{
    return send(m_container, "DELETE", [categoryId](const QString& p) { return api::hiddenCategoryPath(p, categoryId); });
}

QCoro::Task<> HiddenCategoryActions::hideAllByType(QString type) const
{
    return send(m_container, "POST", [type](const QString& p) { return api::hiddenCategoriesBatchPath(p, true, type); });
}

QCoro::Task<> HiddenCategoryActions::unhideAllByType(QString type) const
{
    // Bulk unhiding is a POST as well; the false among the path's arguments sets it apart from
    // hiding.
    return send(m_container, "POST", [type](const QString& p) { return api::hiddenCategoriesBatchPath(p, false, type); });
}

QCoro::Task<> HiddenCategoryActions::hideAllByTypeAndSource(QString type, QString sourceId) const
{
    return send(m_container, "POST", [type, sourceId](const QString& p) { return api::hiddenCategoriesBatchPath(p, true, type, sourceId); });
}

QCoro::Task<> HiddenCategoryActions::unhideAllByTypeAndSource(QString type, QString sourceId) const
{
    return send(m_container, "POST", [type, sourceId](const QString& p) { return api::hiddenCategoriesBatchPath(p, false, type, sourceId); });
}

const FutureProvider<HiddenCategoryList> hiddenCategoriesProvider(
    QStringLiteral("hiddenCategoriesProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<HiddenCategoryList> {
        const HttpResponse reply = co_await profileGet(ref, api::kHiddenCategories, {}, ContentCache::Off, ReplyDecoding::Json);
        co_return replyList<HiddenCategoryInfo>(reply.json, QStringLiteral("hidden"), "HiddenCategoryInfo");
    });

const FutureProvider<CategoryIdSet> hiddenCategoryIdsProvider(
    QStringLiteral("hiddenCategoryIdsProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<CategoryIdSet> {
        // Watched, so a reload of the list rebuilds the set, and a failure of the list fails the
        // set too.
        const HiddenCategoryList hidden = co_await ref.watchFuture(hiddenCategoriesProvider);
        CategoryIdSet ids;
        for (const HiddenCategoryInfo& h : hidden)
            ids.insert(h.categoryId());
        co_return ids;
    });

const FutureProvider<CategorySummaryList> allCategoriesProvider(
    QStringLiteral("allCategoriesProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<CategorySummaryList> {
        const HttpResponse reply = co_await profileGet(ref, api::kCategories, {}, ContentCache::On, ReplyDecoding::Json);
        co_return replyList<CategorySummary>(reply.json, QStringLiteral("categories"), "CategorySummary");
    });

const Provider<HiddenCategoryActions> hiddenCategoryActionsProvider(
    QStringLiteral("hiddenCategoryActionsProvider"), [](Ref ref) {
        // Only the container is kept and the profile is looked up on each call, so the actions
        // follow a change of profile without being rebuilt.
        return HiddenCategoryActions(&ref.container());
    });

}  // namespace velto
