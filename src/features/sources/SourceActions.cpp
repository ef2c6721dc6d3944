/*
 * Builds the backend requests for a profile's sources and turns the replies into records. A public
 * operation assembles the path, and a body where one is needed, then hands them with the shared
 * client to one of the file's free coroutines. Create and update require a source in the reply,
 * link and unlink drop the reply, and the credential read takes the whole reply object.
 */
#include "features/sources/SourceActions.h"

#include "base/JsonReader.h"
#include "net/ApiPaths.h"
#include "net/JsonRequest.h"

namespace velto {

namespace {

Source sourceOf(const HttpResponse& reply)
{
    // toObject() gives an empty object for any other JSON type, so a reply without an object, a
    // missing key and a null "source" all end in the same FormatError.
    const QJsonValue source = reply.json.toObject().value(QStringLiteral("source"));
    if (!source.isObject())
        throw FormatError(QStringLiteral("The source is missing from the reply"));
    return Source::fromJson(source.toObject());
}

// Client and request are taken by value, so they live in the coroutine's frame and the
// SourceActions that started it may go away.
QCoro::Task<Source> sendSource(std::shared_ptr<HttpClient> client, HttpRequest request)
{
    const HttpResponse reply = co_await client->fetch(std::move(request));
    co_return sourceOf(reply);
}

QCoro::Task<> sendAndForget(std::shared_ptr<HttpClient> client, HttpRequest request)
{
    co_await client->fetch(std::move(request));
}

QCoro::Task<XtreamCredentials> fetchCredentials(std::shared_ptr<HttpClient> client, QString path)
{
    const HttpResponse reply = co_await client->get(std::move(path));
    // Tested explicitly, because toObject() would quietly turn another type into an empty object.
    if (!reply.json.isObject())
        throw FormatError(QStringLiteral("The credentials reply is not an object"));
    co_return XtreamCredentials::fromJson(reply.json.toObject());
}

}  // namespace

OrderedJsonObject SourceActions::createBody(const QString& name, const QString& url, const CreateOptions& options)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("url"), url);
    if (options.autoSyncEveryDays)
        body.insert(QStringLiteral("auto_sync_every_days"), *options.autoSyncEveryDays);
    // Presence counts, not content: a host and username without a password leave out all three,
    // while three empty strings are sent.
    if (options.host && options.username && options.password) {
        body.insert(QStringLiteral("xtream_host"), *options.host);
        body.insert(QStringLiteral("xtream_username"), *options.username);
        body.insert(QStringLiteral("xtream_password"), *options.password);
    }
    return body;
}

// The password comes before the username in the parameters but after it in the body. Both have the
// same type, so swapped arguments would still compile.
OrderedJsonObject SourceActions::updateBody(const QString& name, const QString& url, bool isActive, const std::optional<QString>& host,
                                            const std::optional<QString>& password, const std::optional<QString>& username,
                                            const UpdateOptions& options)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("url"), url);
    body.insert(QStringLiteral("is_active"), isActive);
    body.insert(QStringLiteral("xtream_host"), host.value_or(QString()));
    body.insert(QStringLiteral("xtream_username"), username.value_or(QString()));
    body.insert(QStringLiteral("xtream_password"), password.value_or(QString()));
    if (options.autoSyncEveryDays)
        body.insert(QStringLiteral("auto_sync_every_days"), *options.autoSyncEveryDays);
    return body;
}

QCoro::Task<Source> SourceActions::create(QString name, QString url, CreateOptions options) const
{
    // Not a coroutine itself: the members are read and the request is complete before the task is
    // returned.
    return sendSource(m_client, jsonRequest("POST", api::profilePath(m_profileId, api::kSources), createBody(name, url, options)));
}

QCoro::Task<Source> SourceActions::update(QString sourceId, QString name, QString url, bool isActive, std::optional<QString> host,
                                          std::optional<QString> password, std::optional<QString> username, UpdateOptions options) const
{
    return sendSource(m_client, jsonRequest("PUT", api::profileSourcePath(m_profileId, sourceId),
                                            updateBody(name, url, isActive, host, password, username, options)));
}

QCoro::Task<> SourceActions::link(QString sourceId) const
{
    // No body is needed, as the path names both the profile and the source.
    HttpRequest r;
    r.method = "POST";
    r.path = api::profileSourcePath(m_profileId, sourceId, api::kSourceLink);
    return sendAndForget(m_client, std::move(r));
}

QCoro::Task<> SourceActions::unlink(QString sourceId) const
{
    // The path is the one update() sends its PUT to; only the method makes this a removal from the
    // profile.
    HttpRequest r;
    r.method = "DELETE";
    r.path = api::profileSourcePath(m_profileId, sourceId);
    return sendAndForget(m_client, std::move(r));
}

QCoro::Task<XtreamCredentials> SourceActions::getXtreamCredentials(QString sourceId) const
{
    return fetchCredentials(m_client, api::profileSourcePath(m_profileId, sourceId, api::kSourceCredentials));
}

}  // namespace velto
