// The stand-in backend (tests/peers) as a test sees it: started as its own process on a free port
// of 127.0.0.1 with a temporary state folder, stopped by its PID, and steered through its control
// endpoints (request log, fault switches, settings, clock, device codes). Control calls block.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

class QProcess;

namespace velto {
class TokenStorage;
}

namespace velto::test {

class StandinBackend {
public:
    struct Request {
        QString method;
        QString path;   // relative to "/api" ("/auth/login")
        QString query;  // raw, as sent
        QHash<QString, QString> headers;  // names in lower case
        QByteArray body;
        int status = 0;
        QString header(const QString& name) const { return headers.value(name.toLower()); }
        QJsonObject json() const;
    };
    struct Tokens {
        QString access;
        QString refresh;
    };
    struct Account {
        QString access;
        QString refresh;
        QString profileId;
    };

    StandinBackend();
    ~StandinBackend();
    StandinBackend(const StandinBackend&) = delete;
    StandinBackend& operator=(const StandinBackend&) = delete;

    // Starts it (again, on the same state folder after stop()), with more of its command-line
    // switches ("--trakt-client-id", ...); false when it did not come up.
    bool start(const QStringList& arguments = {});
    void stop();
    bool isRunning() const;
    int port() const { return m_port; }
    // The base address the application's client takes: "http://127.0.0.1:<port>/api".
    QString apiUrl() const;
    QString stateDir() const { return m_state.path(); }

    // A control call: the reply body as JSON (null when the call failed).
    QJsonValue control(const QByteArray& method, const QString& path, const QJsonObject& body = {});

    // Requests to "/api" since the last clear, oldest first; optionally only those to one path.
    std::vector<Request> requests(const QString& path = {});
    void clearRequests();

    // A fault switch: {"method", "path" (relative to /api; a trailing "*" matches a prefix),
    // "status", "body", "delay_ms", "drop", "times"}.
    void addFault(QJsonObject fault);
    void clearFaults();

    void setAccessTokenTtl(qint64 seconds);
    void setDeviceCodeTtl(qint64 seconds);
    // The image service that the TMDB pictures of the titles point at (StandinImages::url()).
    void setImagesUrl(const QString& url);
    // How many programmes after the current one each live channel's guide data carries (12 by
    // default).
    void setEpgFuturePrograms(int count);
    void advanceClock(qint64 seconds);

    // An account made through the registration endpoint (the log is cleared afterwards).
    Tokens registerUser(const QString& email, const QString& password);
    // A fresh pair for an existing account, without a request in the log.
    Tokens tokensFor(const QString& email);
    void revokeSessions();

    // An authenticated call to "/api" + path (not through the application's client): the reply
    // body as JSON, null when the call failed to get a reply.
    QJsonValue call(const QByteArray& method, const QString& path, const QString& accessToken, const QJsonObject& body = {});
    struct Reply {
        int status = 0;  // 0: no reply
        QJsonValue json;
    };
    // The same as call(), with the reply's status (0 when there was no reply); a DELETE carries
    // the body too.
    Reply send(const QByteArray& method, const QString& path, const QString& accessToken, const QJsonObject& body = {});
    // A new profile of the account; its id.
    QString createProfile(const QString& accessToken, const QString& name);
    // A new account (password "password1") with a profile "Main", signed in: its tokens are in
    // that storage. The profile id is empty when the backend refused it.
    Account signInNewAccount(const QString& email, TokenStorage& storage);
    // A source of the account (a playlist at an address that never answers); its id, empty when
    // the backend refused it. The profiles page sends an account without one on to onboarding.
    QString addAccountSource(const QString& accessToken, const QString& url = QStringLiteral("http://127.0.0.1:1/list.m3u"));
    // A source's catalogue as an import leaves it (POST /__control/catalogue): {"source_id",
    // "replace", "categories": [{"id", "type", "name", "display_order", "items": [...]}],
    // "items", "programmes"}. The reply: {"categories": [ids], "items": count}.
    QJsonValue seedCatalogue(const QJsonObject& catalogue);
    // A new source of the profile whose catalogue is one category of the films m1 .. m<count>;
    // returns the source's id.
    QString seedMovies(const QString& accessToken, const QString& profileId, int count);
    // The synchronisation flags, "last_synced_at", "catchup_url_mode" or "epg_url" of a source.
    void setSourceState(const QString& sourceId, const QJsonObject& state);

    // The reply of GET "/profiles/{p}/stats", as given.
    void setProfileStats(const QString& profileId, const QJsonObject& stats);
    // Whether the backend offers Trakt, and its Trakt application's client id.
    void setTrakt(bool configured, const QString& clientId = {});
    // A code as Trakt shows it to that Trakt user, good for one link.
    QString issueTraktCode(const QString& username);
    // What a user does with the address the application shows: opens it on the stand-in's Trakt
    // page (Trakt's host replaced by the stand-in's), confirms as that Trakt user and reads the
    // code the page then shows. Empty when the page refused.
    QString authorizeTrakt(const QString& address, const QString& username);

    QString latestDeviceCode();
    bool expireDeviceCode(const QString& code);
    bool confirmDeviceCode(const QString& code, const QString& email);

private:
    QTemporaryDir m_state;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

}  // namespace velto::test
