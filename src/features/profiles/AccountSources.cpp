/*
 * Two providers fetch the same account address separately: one decodes the entries into sources,
 * the other only checks whether the list has entries.
 */
#include "features/profiles/AccountSources.h"

#include "base/ReplyList.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"

#include <QJsonArray>

namespace velto {

namespace {

QJsonArray accountSourceItems(const QJsonValue& reply)
{
    const QJsonValue items = reply.toObject().value(QStringLiteral("sources"));
    // A reply without the array is an error rather than an empty list, which would read as an
    // account that has no sources.
    if (!items.isArray())
        throw FormatError(QStringLiteral("The source list is missing from the reply"));
    return items.toArray();
}

}  // namespace

const FutureProvider<SourceList> userSourcesProvider(
    QStringLiteral("userSourcesProvider"), Tag::Account | Tag::Sources, [](Ref ref) -> QCoro::Task<SourceList> {
        const auto client = ref.watch(dioProvider);
        const HttpResponse reply = co_await client->get(QString::fromLatin1(api::kUserSources));
        co_return replyList<Source>(reply.json, QStringLiteral("sources"), "Source");
    });

const FutureProvider<bool> hasSourcesProvider(
    QStringLiteral("hasSourcesProvider"), Tag::Account | Tag::Sources, [](Ref ref) -> QCoro::Task<bool> {
        const auto client = ref.watch(dioProvider);
        const HttpResponse reply = co_await client->get(QString::fromLatin1(api::kUserSources));
        // No entry is decoded, so the answer depends only on the array's length.
        co_return !accountSourceItems(reply.json).isEmpty();
    });

}  // namespace velto
