/*
 * Fetches a title's similar titles and its people, each as a provider family keyed by channel id
 * whose task sends one profile GET and turns the JSON reply into records. Similar titles may come
 * through the content cache, while credits bypass it and pass through readCredits, which merges
 * directors and actors into one list.
 */
#include "features/detail/DetailProviders.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileClient.h"
#include "net/ApiPaths.h"

#include <QSet>

namespace velto {

namespace {

constexpr int kSimilarLimit = 12;

}  // namespace

QList<CastMember> readCredits(const QJsonValue& reply)
{
    const JsonReader r = JsonReader::of(reply, "Credits");
    QList<CastMember> people;
    // Filled completely before the cast is read, since the check below depends on it. With
    // director 7 and cast 7, 9, the result is 7 as a director, then 9.
    QSet<qint64> directing;
    // A reply without this list counts as one with no directors.
    for (const QJsonValue& entry : r.list("directors").value_or(QJsonArray())) {
        people.append(CastMember::director(JsonReader::of(entry, "CastMember").object()));
        directing.insert(people.constLast().id());
    }
    for (const QJsonValue& entry : r.requiredList("cast")) {
        CastMember actor = CastMember::fromJson(JsonReader::of(entry, "CastMember").object());
        // Actor ids are not added to the set, so it filters against directors and not against
        // earlier actors.
        if (!directing.contains(actor.id()))
            people.append(std::move(actor));
    }
    return people;
}

const FutureFamily<QList<Channel>, QString> similarChannelsProvider(
    QStringLiteral("similarChannelsProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref, QString channelId) -> QCoro::Task<QList<Channel>> {
        QueryItems query;
        query.emplace_back(QString::fromLatin1("limit"), QString::number(kSimilarLimit));
        const HttpResponse reply = co_await profileGet(ref, ProfilePath(api::similarPath, std::move(channelId)), std::move(query),
                                                       ContentCache::IfOpen, ReplyDecoding::Json);
        co_return replyList<Channel>(reply.json, QStringLiteral("channels"), "Channel");
    });

const FutureFamily<QList<CastMember>, QString> creditsProvider(
    QStringLiteral("creditsProvider"), Tag::Account, [](Ref ref, QString channelId) -> QCoro::Task<QList<CastMember>> {
        const HttpResponse reply =
            co_await profileGet(ref, ProfilePath(api::creditsPath, std::move(channelId)), {}, ContentCache::Off, ReplyDecoding::Json);
        co_return readCredits(reply.json);
    });

}  // namespace velto
