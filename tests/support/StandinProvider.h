// Starts the stand-in Xtream provider (tests/peers/provider) as a process on a free port of
// 127.0.0.1, steers it through its control paths, and stops it by its PID. Its request lines
// (credentials masked) go to <test output>/standin-provider.log.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velto::test {

class StandinProvider {
public:
    struct Options {
        quint64 seed = 1;
        int movies = 12;
        int series = 4;
        int live = 8;
        int malformedEvery = 0;
        QString username = QStringLiteral("user");
        QString password = QStringLiteral("pass");
        QString mediaBase;
        // A transport-stream clip that live channels and replays play as a real, endless stream.
        QString liveClip;
        QStringList extraArguments;
    };

    StandinProvider() : StandinProvider(Options{}) {}
    explicit StandinProvider(Options options);
    ~StandinProvider();
    StandinProvider(const StandinProvider&) = delete;
    StandinProvider& operator=(const StandinProvider&) = delete;

    // Starts the process and waits until it serves; false (with a warning) when it cannot.
    bool start();
    void stop();
    bool isRunning() const;
    qint64 pid() const;
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString& path = {}) const;

    // A rule: "path" (exact, or a prefix ending in "*"), optional "action" ("" for none),
    // "status", "content_type" (null: an empty one; the server always sends the header), "body"
    // or "body_hex" (sent without a length, so no range applies), "delay_ms", "drop",
    // "ignore_range", "endless", "times". Returns its id.
    int addRule(const QJsonObject& rule);
    void clearRules();
    // The accepted credentials and values that replace or add to the login reply's "user_info".
    void setAccount(const QString& username, const QString& password, const QJsonObject& userInfo = {});
    // The replay forms the server answers ("xtream_path", "streaming_php").
    void setCatchupForms(const QStringList& forms);
    // Acts on the live connections open now: "close" (a clean end), "reset" (TCP reset) or
    // "stall" (kept open, no more data).
    void liveEvent(const QString& event);
    // New live requests are answered with this status until it is cleared.
    void setLiveFailure(std::optional<int> status);
    // How many live connections are open.
    int liveConnections() const;
    // Every request since the last clear: method, path, query (raw), headers (lower-case names),
    // status, time_ms (arrival, since the server started), seq.
    QJsonArray requestLog() const;
    // The requests whose path is this one (and, when given, whose query holds "action=<action>").
    QJsonArray requests(const QString& path, const QString& action = {}) const;
    void clearLog();
    void reset();

private:
    QByteArray control(const char* method, const QString& path, const QByteArray& body = {}) const;

    Options m_options;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

}  // namespace velto::test
