#include "features/catchup/CatchupProviders.h"

#include "base/JsonElements.h"
#include "base/JsonReader.h"
#include "base/ReplyList.h"
#include "features/profiles/ProfileClient.h"
#include "features/sources/SourceActions.h"
#include "net/ApiPaths.h"
#include "net/xtream/XtreamClient.h"

#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <exception>
#include <string_view>

#include <qcoro/qcorofuture.h>

#include <simdjson.h>

namespace velto {

namespace {

// QtConcurrent hands its arguments on as copies, and a shared body would be copied once more to
// be padded: it goes in moved into the call. Outside the coroutines: GCC 12 frees twice a
// coroutine's parameter moved into a lambda made inside a co_await.
QFuture<XtreamListings> readOnWorker(QByteArray body, qint64 nowSeconds)
{
    return QtConcurrent::run([body = std::move(body), nowSeconds]() mutable { return XtreamListings::fromReply(std::move(body), nowSeconds); });
}

// The posted body is the listings' text once more, tens of megabytes to copy: made on a worker.
QFuture<QByteArray> postedBodyOnWorker(XtreamListings listings, QString urlMode)
{
    return QtConcurrent::run(
        [listings = std::move(listings), urlMode = std::move(urlMode)]() { return catchupProgramsBody(listings, urlMode); });
}

// Runs on a worker: the programmes of a long listing are as many records; a failure is raised on
// the UI thread.
struct ReadPrograms {
    CatchupProgramsResult result;
    std::exception_ptr failure;
};

// Element by element from the bytes: as one Qt document the reply took five times its text.
ReadPrograms readPrograms(QByteArray body)
{
    try {
        CatchupProgramsResult result;
        json_elements::forEachElement(body, "programs", "CatchupProgram",
                                      [&](const QJsonObject& item) { result.programs.append(CatchupProgram::fromJson(item)); });
        return {std::move(result), nullptr};
    } catch (...) {
        return {{}, std::current_exception()};
    }
}

QCoro::Task<CatchupProgramsResult> loadPrograms(Ref ref, QString channelId)
{
    const ProfileAndClient scope = co_await profileAndClient(ref, ProfileDependency::Watch);

    const HttpResponse infoReply =
        co_await backendGet(scope.client, scope.cache, api::catchupInfoPath(scope.profile.id(), channelId), {}, ContentCache::Off, ReplyDecoding::Json);
    const CatchupChannelInfo info = CatchupChannelInfo::fromJson(infoReply.json);

    HttpRequest request;
    request.path = api::catchupProgramsPath(scope.profile.id(), channelId);
    // As long as the listings it is made of: read from its bytes on a worker.
    request.responseType = ResponseType::Bytes;
    if (info.followsXtream()) {
        const XtreamCredentials credentials = co_await SourceActions(scope.client, scope.profile.id()).getXtreamCredentials(*info.sourceId);
        // The credential read gives an absent member as an empty text; none of the three may be.
        if (credentials.host().isEmpty() || credentials.username().isEmpty() || credentials.password().isEmpty())
            throw FormatError(QStringLiteral("The credentials reply lacks the host, the user name or the password"));
        const XtreamClient xtream(credentials.host(), credentials.username(), credentials.password());
        // The listings go on as the provider wrote them, so they are read as bytes: the action
        // carries the stream id as its query goes.
        QByteArray body = co_await xtream.getListBody(QStringLiteral("get_simple_data_table&stream_id=") + encodeUriComponent(*info.xtreamId));
        XtreamListings listings = co_await XtreamListings::read(std::move(body), QDateTime::currentSecsSinceEpoch());
        const QString urlMode = co_await xtream.detectCatchupURLMode(*info.xtreamId, listings.probes);
        request.method = QByteArrayLiteral("POST");
        request.body = co_await postedBodyOnWorker(std::move(listings), urlMode);
        request.headers.insert(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    }
    HttpResponse reply = co_await scope.client->fetch(std::move(request));
    ReadPrograms read = co_await QtConcurrent::run(readPrograms, std::move(reply.body));
    if (read.failure)
        std::rethrow_exception(read.failure);
    co_return std::move(read.result);
}

QCoro::Task<QList<Channel>> loadChannels(Ref ref)
{
    const HttpResponse reply = co_await profileGet(ref, api::kCatchupChannels, {}, ContentCache::On, ReplyDecoding::Json);
    co_return replyList<Channel>(reply.json, QStringLiteral("channels"), "Channel");
}

}  // namespace

CatchupProgramsResult CatchupProgramsResult::fromJson(const QJsonValue& reply)
{
    return {replyList<CatchupProgram>(reply, QStringLiteral("programs"), "CatchupProgram")};
}

CatchupChannelInfo CatchupChannelInfo::fromJson(const QJsonValue& reply)
{
    const JsonReader r = JsonReader::of(reply, "CatchupChannelInfo");
    const QJsonValue channel = r.object().value(QLatin1String("channel"));
    if (!channel.isObject())
        throw FormatError(QStringLiteral("CatchupChannelInfo: \"channel\" is missing or not an object"));
    Channel::fromJson(channel.toObject());
    CatchupChannelInfo info;
    info.sourceId = r.text("source_id");
    info.xtreamId = r.text("xtream_id");
    info.isXtream = r.boolean("is_xtream");
    return info;
}

XtreamListings XtreamListings::fromReply(QByteArray body, qint64 nowSeconds)
{
    XtreamListings listings;
    const size_t size = size_t(body.size());
    size_t begin = 0;
    size_t length = 0;
    {
        // simdjson reads past the end: the padding goes into the body's own block, which grows in
        // place, where a padded copy would hold the body twice.
        body.append(qsizetype(simdjson::SIMDJSON_PADDING), '\0');
        simdjson::ondemand::parser parser;
        simdjson::ondemand::document document;
        simdjson::ondemand::object root;
        simdjson::ondemand::array list;
        std::string_view raw;
        if (parser.iterate(simdjson::padded_string_view(body.constData(), size, size_t(body.size()))).get(document) != simdjson::SUCCESS ||
            document.get_object().get(root) != simdjson::SUCCESS ||
            root.find_field_unordered("epg_listings").get_array().get(list) != simdjson::SUCCESS ||
            list.raw_json().get(raw) != simdjson::SUCCESS)
            return listings;
        begin = size_t(raw.data() - body.constData());
        length = raw.size();
    }
    // The list's text becomes the body itself, moved to its front; the parser's index is gone.
    // The padding stays behind it for the walk over its elements.
    static_assert(kCatchupListingPadding <= qsizetype(simdjson::SIMDJSON_PADDING));
    std::memmove(body.data(), body.constData() + begin, length);
    std::memset(body.data() + length, 0, size_t(kCatchupListingPadding));
    {
        // The text is taken only when it reads as a whole list; the on-demand walk above checks
        // less. The elements' texts are views into the body, gone before it shrinks.
        const std::optional<std::vector<QByteArrayView>> elements = catchupListingTexts(QByteArrayView(body.constData(), qsizetype(length)));
        if (!elements)
            return listings;
        listings.probes = planCatchupProbes(*elements, nowSeconds);
    }
    body.truncate(qsizetype(length));
    body.squeeze();
    listings.text = std::move(body);
    return listings;
}

QCoro::Task<XtreamListings> XtreamListings::read(QByteArray body, qint64 nowSeconds)
{
    co_return co_await readOnWorker(std::move(body), nowSeconds);
}

QByteArray catchupProgramsBody(const XtreamListings& listings, const QString& urlMode)
{
    // QJsonObject would sort the members and rewrite the listings; both stay as they are.
    const QByteArray mode = QJsonDocument(QJsonArray{urlMode}).toJson(QJsonDocument::Compact);
    const QByteArrayView head("{\"listings\":");
    const QByteArrayView middle(",\"url_mode\":");
    const QByteArrayView quoted = QByteArrayView(mode).sliced(1, mode.size() - 2);
    // Made in one block: the listings run to tens of megabytes.
    QByteArray body;
    body.reserve(head.size() + listings.text.size() + middle.size() + quoted.size() + 1);
    body.append(head).append(listings.text).append(middle).append(quoted).append('}');
    return body;
}

const FutureFamily<CatchupProgramsResult, QString> catchupProgramsProvider(QStringLiteral("catchupProgramsProvider"), Tag::Account,
                                                                           loadPrograms);
const FutureProvider<QList<Channel>> catchupChannelsProvider(QStringLiteral("catchupChannelsProvider"), Tag::Account, loadChannels);

}  // namespace velto
