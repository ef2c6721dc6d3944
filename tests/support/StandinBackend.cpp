#include "support/StandinBackend.h"

#include "storage/TokenStorage.h"
#include "support/TestSupport.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <thread>

#include <httplib.h>

namespace velto::test {

namespace {

QJsonObject tokensOf(const QJsonValue& reply)
{
    return reply.toObject().value(QStringLiteral("tokens")).toObject();
}

}  // namespace

QJsonObject StandinBackend::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

StandinBackend::StandinBackend() = default;

StandinBackend::~StandinBackend()
{
    stop();
}

bool StandinBackend::start(const QStringList& arguments)
{
    stop();
    const QString portFile = m_state.filePath(QStringLiteral("port"));
    QFile::remove(portFile);
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList switches{QStringLiteral("--state"),     m_state.path(), QStringLiteral("--port"),
                               QStringLiteral("0"),           QStringLiteral("--port-file"), portFile,
                               QStringLiteral("--exit-with-parent")};
    m_process->start(QStringLiteral(VELTO_STANDIN_BACKEND), switches + arguments);
    if (!m_process->waitForStarted(5000)) {
        qWarning() << "the stand-in backend did not start:" << m_process->errorString();
        return false;
    }
    for (int i = 0; i < 500 && m_port == 0; ++i) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly))
            m_port = file.readAll().trimmed().toInt();
        else if (m_process->state() != QProcess::Running)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_port == 0)
        qWarning() << "the stand-in backend did not tell its port";
    return m_port != 0;
}

void StandinBackend::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();  // SIGTERM to its PID
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
    m_port = 0;
}

bool StandinBackend::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString StandinBackend::apiUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port);
}

QJsonValue StandinBackend::control(const QByteArray& method, const QString& path, const QJsonObject& body)
{
    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const std::string target = path.toStdString();
    const std::string payload = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    httplib::Result result = method == "GET"      ? client.Get(target)
                             : method == "DELETE" ? client.Delete(target)
                                                  : client.Post(target, payload, "application/json");
    if (!result) {
        qWarning().noquote() << "control call" << method << path << "failed";
        return QJsonValue();
    }
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

StandinBackend::Reply StandinBackend::send(const QByteArray& method, const QString& path, const QString& accessToken,
                                           const QJsonObject& body)
{
    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const httplib::Headers headers{{"Authorization", "Bearer " + accessToken.toStdString()}};
    const std::string target = "/api" + path.toStdString();
    const std::string payload = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    httplib::Result result = method == "GET"      ? client.Get(target, headers)
                             : method == "DELETE" ? client.Delete(target, headers, payload, "application/json")
                             : method == "PUT"    ? client.Put(target, headers, payload, "application/json")
                             : method == "PATCH"  ? client.Patch(target, headers, payload, "application/json")
                                                  : client.Post(target, headers, payload, "application/json");
    Reply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
    reply.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    return reply;
}

std::vector<StandinBackend::Request> StandinBackend::requests(const QString& path)
{
    std::vector<Request> out;
    const QJsonArray list = control("GET", QStringLiteral("/__control/requests")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        Request r;
        r.method = o.value(QStringLiteral("method")).toString();
        r.path = o.value(QStringLiteral("path")).toString();
        if (r.path.startsWith(QLatin1String("/api")))
            r.path = r.path.mid(4);
        r.query = o.value(QStringLiteral("query")).toString();
        const QJsonObject headers = o.value(QStringLiteral("headers")).toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            r.headers.insert(it.key(), it.value().toString());
        r.body = o.contains(QStringLiteral("body_base64"))
                     ? QByteArray::fromBase64(o.value(QStringLiteral("body_base64")).toString().toLatin1(), QByteArray::Base64UrlEncoding)
                     : o.value(QStringLiteral("body")).toString().toUtf8();
        r.status = o.value(QStringLiteral("status")).toInt();
        if (path.isEmpty() || r.path == path)
            out.push_back(std::move(r));
    }
    return out;
}

void StandinBackend::clearRequests()
{
    control("DELETE", QStringLiteral("/__control/requests"));
}

void StandinBackend::addFault(QJsonObject fault)
{
    const QString path = fault.value(QStringLiteral("path")).toString();
    if (!path.isEmpty())
        fault.insert(QStringLiteral("path"), QStringLiteral("/api") + path);
    control("POST", QStringLiteral("/__control/faults"), fault);
}

void StandinBackend::clearFaults()
{
    control("DELETE", QStringLiteral("/__control/faults"));
}

void StandinBackend::setAccessTokenTtl(qint64 seconds)
{
    control("POST", QStringLiteral("/__control/config"), {{QStringLiteral("access_token_ttl"), seconds}});
}

void StandinBackend::setDeviceCodeTtl(qint64 seconds)
{
    control("POST", QStringLiteral("/__control/config"), {{QStringLiteral("device_code_ttl"), seconds}});
}

void StandinBackend::setEpgFuturePrograms(int count)
{
    control("POST", QStringLiteral("/__control/config"), {{QStringLiteral("epg_future_programs"), count}});
}

void StandinBackend::setImagesUrl(const QString& url)
{
    control("POST", QStringLiteral("/__control/config"), {{QStringLiteral("images_url"), url}});
}

void StandinBackend::advanceClock(qint64 seconds)
{
    control("POST", QStringLiteral("/__control/clock"), {{QStringLiteral("advance_seconds"), seconds}});
}

StandinBackend::Tokens StandinBackend::registerUser(const QString& email, const QString& password)
{
    httplib::Client client("127.0.0.1", m_port);
    const std::string body =
        QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}).toJson().toStdString();
    auto result = client.Post("/api/auth/register", body, "application/json");
    Tokens out;
    if (result) {
        const QJsonObject t = tokensOf(QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object());
        out = {t.value(QStringLiteral("access_token")).toString(), t.value(QStringLiteral("refresh_token")).toString()};
    }
    clearRequests();
    return out;
}

StandinBackend::Tokens StandinBackend::tokensFor(const QString& email)
{
    const QJsonObject t = tokensOf(control("POST", QStringLiteral("/__control/tokens"), {{QStringLiteral("email"), email}}));
    return {t.value(QStringLiteral("access_token")).toString(), t.value(QStringLiteral("refresh_token")).toString()};
}

void StandinBackend::revokeSessions()
{
    control("POST", QStringLiteral("/__control/sessions/revoke"));
}

QJsonValue StandinBackend::call(const QByteArray& method, const QString& path, const QString& accessToken, const QJsonObject& body)
{
    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const httplib::Headers headers{{"Authorization", "Bearer " + accessToken.toStdString()}};
    const std::string target = "/api" + path.toStdString();
    const std::string payload = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    httplib::Result result = method == "GET"      ? client.Get(target, headers)
                             : method == "DELETE" ? client.Delete(target, headers)
                             : method == "PUT"    ? client.Put(target, headers, payload, "application/json")
                             : method == "PATCH"  ? client.Patch(target, headers, payload, "application/json")
                                                  : client.Post(target, headers, payload, "application/json");
    if (!result) {
        qWarning().noquote() << "call" << method << path << "failed";
        return QJsonValue();
    }
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

QString StandinBackend::createProfile(const QString& accessToken, const QString& name)
{
    return call("POST", QStringLiteral("/profiles"), accessToken, {{QStringLiteral("name"), name}})
        .toObject()
        .value(QStringLiteral("profile"))
        .toObject()
        .value(QStringLiteral("id"))
        .toString();
}

StandinBackend::Account StandinBackend::signInNewAccount(const QString& email, TokenStorage& storage)
{
    const Tokens tokens = registerUser(email, QStringLiteral("password1"));
    await(storage.saveTokens(tokens.access, tokens.refresh));
    return {tokens.access, tokens.refresh, createProfile(tokens.access, QStringLiteral("Main"))};
}

QString StandinBackend::addAccountSource(const QString& accessToken, const QString& url)
{
    return call("POST", QStringLiteral("/users/me/sources"), accessToken, {{QStringLiteral("name"), QStringLiteral("Demo")}, {QStringLiteral("url"), url}})
        .toObject()
        .value(QStringLiteral("source"))
        .toObject()
        .value(QStringLiteral("id"))
        .toString();
}

QJsonValue StandinBackend::seedCatalogue(const QJsonObject& catalogue)
{
    return control("POST", QStringLiteral("/__control/catalogue"), catalogue);
}

QString StandinBackend::seedMovies(const QString& accessToken, const QString& profileId, int count)
{
    const QString source = call("POST", QStringLiteral("/profiles/%1/sources").arg(profileId), accessToken,
                                {{"name", "Den"}, {"url", "http://m3u.example/l.m3u"}})
                               .toObject().value("source").toObject().value("id").toString();
    QJsonArray movies;
    for (int i = 1; i <= count; ++i)
        movies.append(QJsonObject{{"id", QStringLiteral("m%1").arg(i)}, {"name", QStringLiteral("Movie %1").arg(i)},
                                  {"stream_url", QStringLiteral("http://media.example/m%1").arg(i)}});
    seedCatalogue(QJsonObject{
        {"source_id", source}, {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", movies}}}}});
    return source;
}

void StandinBackend::setSourceState(const QString& sourceId, const QJsonObject& state)
{
    control("POST", QStringLiteral("/__control/sources/%1").arg(sourceId), state);
}

void StandinBackend::setProfileStats(const QString& profileId, const QJsonObject& stats)
{
    control("POST", QStringLiteral("/__control/profiles/%1/stats").arg(profileId), stats);
}

void StandinBackend::setTrakt(bool configured, const QString& clientId)
{
    control("POST", QStringLiteral("/__control/trakt"), QJsonObject{{"configured", configured}, {"client_id", clientId}});
}

QString StandinBackend::issueTraktCode(const QString& username)
{
    return control("POST", QStringLiteral("/__control/trakt/codes"), QJsonObject{{"username", username}})
        .toObject()
        .value(QStringLiteral("code"))
        .toString();
}

QString StandinBackend::authorizeTrakt(const QString& address, const QString& username)
{
    const QUrl url(address);
    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const httplib::Result page = client.Get(url.path(QUrl::FullyEncoded).toStdString() + "?" + url.query(QUrl::FullyEncoded).toStdString());
    if (!page || page->status != 200 || page->body.find("<form") == std::string::npos)
        return {};
    httplib::Params form{{"username", username.toStdString()}};
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        form.emplace(name.toStdString(), value.toStdString());
    const httplib::Result confirmed = client.Post("/oauth/authorize", form);
    if (!confirmed || confirmed->status != 200)
        return {};
    const QRegularExpression pin(QStringLiteral("<code id=\"pin\">([A-Z0-9]+)</code>"));
    return pin.match(QString::fromStdString(confirmed->body)).captured(1);
}

QString StandinBackend::latestDeviceCode()
{
    const QJsonArray codes = control("GET", QStringLiteral("/__control/device-codes")).toArray();
    return codes.isEmpty() ? QString() : codes.last().toObject().value(QStringLiteral("code")).toString();
}

bool StandinBackend::expireDeviceCode(const QString& code)
{
    return control("POST", QStringLiteral("/__control/device-codes/%1/expire").arg(code)).toObject().value(QStringLiteral("ok")).toBool();
}

bool StandinBackend::confirmDeviceCode(const QString& code, const QString& email)
{
    return control("POST", QStringLiteral("/__control/device-codes/%1/confirm").arg(code), {{QStringLiteral("email"), email}})
        .toObject()
        .value(QStringLiteral("ok"))
        .toBool();
}

}  // namespace velto::test
