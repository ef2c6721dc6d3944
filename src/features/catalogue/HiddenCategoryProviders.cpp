#include "features/catalogue/HiddenCategoryProviders.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"

namespace velto {

namespace {

const QString kHiddenCategories = QStringLiteral("/hidden-categories");

// The path below "/profiles/{p}/hidden-categories" of an operation; every part is an id.
QString batchPath(const char* verb, const QString& type, const QString& sourceId = {})
{
    QString path = QStringLiteral("/batch/") + QLatin1String(verb) + api::segment(type);
    if (!sourceId.isNull())
        path += QStringLiteral("/source") + api::segment(sourceId);
    return path;
}

QCoro::Task<> send(QPointer<Container> container, QByteArray method, QString rest)
{
    if (!container)
        throw ContainerDisposed();
    const Profile profile = co_await container->future(currentProfileProvider);
    if (!container)
        throw ContainerDisposed();
    const auto client = container->read(dioProvider);
    HttpRequest request;
    request.method = std::move(method);
    request.path = api::profilePath(profile.id(), kHiddenCategories + rest);
    co_await client->fetch(std::move(request));
    if (!container)
        co_return;
    container->invalidate(hiddenCategoriesProvider);
    container->invalidate(hiddenCategoryIdsProvider);
}

}  // namespace

QCoro::Task<> HiddenCategoryActions::hide(QString categoryId) const
{
    return send(m_container, "POST", api::segment(categoryId));
}

QCoro::Task<> HiddenCategoryActions::unhide(QString categoryId) const
{
    return send(m_container, "DELETE", api::segment(categoryId));
}

QCoro::Task<> HiddenCategoryActions::hideAllByType(QString type) const
{
    return send(m_container, "POST", batchPath("hide-all", type));
}

QCoro::Task<> HiddenCategoryActions::unhideAllByType(QString type) const
{
    return send(m_container, "POST", batchPath("unhide-all", type));
}

QCoro::Task<> HiddenCategoryActions::hideAllByTypeAndSource(QString type, QString sourceId) const
{
    return send(m_container, "POST", batchPath("hide-all", type, sourceId));
}

QCoro::Task<> HiddenCategoryActions::unhideAllByTypeAndSource(QString type, QString sourceId) const
{
    return send(m_container, "POST", batchPath("unhide-all", type, sourceId));
}

const FutureProvider<HiddenCategoryList> hiddenCategoriesProvider(
    QStringLiteral("hiddenCategoriesProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<HiddenCategoryList> {
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        const auto client = ref.watch(dioProvider);
        const HttpResponse reply = co_await client->get(api::profilePath(profile.id(), kHiddenCategories));
        co_return replyList<HiddenCategoryInfo>(reply.json, QStringLiteral("hidden"), "HiddenCategoryInfo");
    });

const FutureProvider<CategoryIdSet> hiddenCategoryIdsProvider(
    QStringLiteral("hiddenCategoryIdsProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<CategoryIdSet> {
        const HiddenCategoryList hidden = co_await ref.watchFuture(hiddenCategoriesProvider);
        CategoryIdSet ids;
        for (const HiddenCategoryInfo& h : hidden)
            ids.insert(h.categoryId());
        co_return ids;
    });

const FutureProvider<CategorySummaryList> allCategoriesProvider(
    QStringLiteral("allCategoriesProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<CategorySummaryList> {
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        const auto client = ref.watch(dioProvider);
        HttpRequest request;
        request.path = api::profilePath(profile.id(), QStringLiteral("/categories"));
        CacheService::contentCache().applyTo(request);
        const HttpResponse reply = co_await client->fetch(std::move(request));
        co_return replyList<CategorySummary>(reply.json, QStringLiteral("categories"), "CategorySummary");
    });

const Provider<HiddenCategoryActions> hiddenCategoryActionsProvider(QStringLiteral("hiddenCategoryActionsProvider"), [](Ref ref) {
    return HiddenCategoryActions(&ref.container());
});

}  // namespace velto
