// The stand-in Xtream provider: a real HTTP server on 127.0.0.1 that answers "player_api.php"
// (login and the list, series and programme-table actions), "get.php" playlists, "xmltv.php"
// guide files, the stream forms (/live/, /movie/, /series/) and both replay forms from a
// generated catalogue, and logs every request (a replay's entry carries its form, start and
// length). Given a transport-stream clip, live channels and replays play it as a real stream.
//
// Tests steer it through "/__control/..." on the same port: rules that give a path (and action)
// another status, body, content type or delay, drop the connection or ignore "Range"; the
// account's credentials and "user_info"; the replay forms it answers; the live connections
// (ended cleanly, reset, stalled, or new ones failing); and the request log.
#pragma once

#include "Catalogue.h"
#include "LiveStream.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velto::standin {

struct ServerOptions {
    CatalogueOptions catalogue;
    std::string host = "127.0.0.1";
    int port = 0;
    std::string username = "user";
    std::string password = "pass";
    // Request lines (credentials masked) go to standard error unless quiet.
    bool quiet = false;
    // A transport-stream clip that live channels and replays play in a loop; empty: generated
    // null packets.
    std::string liveClip;
};

class ProviderServer {
public:
    explicit ProviderServer(ServerOptions options);
    ~ProviderServer();

    // False when a live clip was named but cannot be read.
    bool ready() const { return m_options.liveClip.empty() || m_clip; }
    // Binds (a free port when the port is 0) and returns the port, or -1.
    int bind();
    // Serves until stop().
    void run();
    void stop();

private:
    struct Rule {
        int id = 0;
        std::string path;
        bool prefix = false;
        std::optional<std::string> action;
        std::optional<int> status;
        bool hasContentType = false;
        std::optional<std::string> contentType;  // none: an empty one
        std::optional<std::string> body;
        int delayMs = 0;
        bool drop = false;
        bool ignoreRange = false;
        bool endless = false;
        int remaining = -1;
    };
    struct Account {
        std::string username;
        std::string password;
        Json userInfo = Json::object();
    };
    struct Effects {
        bool ignoreRange = false;
        bool endless = false;
    };

    void routes();
    void dispatch(const httplib::Request& req, httplib::Response& res);
    void control(const httplib::Request& req, httplib::Response& res);
    void serve(const httplib::Request& req, httplib::Response& res, const Effects& effects);
    void playerApi(const httplib::Request& req, httplib::Response& res);
    void media(const httplib::Request& req, httplib::Response& res, const Effects& effects, const std::string& kind,
               const std::string& id, const std::string& extension, std::optional<int> replayMinutes = std::nullopt);
    void liveControl(const Json& body, httplib::Response& res);
    bool signedIn(const std::string& username, const std::string& password) const;
    Json loginReply(const httplib::Request& req) const;
    std::optional<Rule> takeRule(const std::string& path, const httplib::Request& req);
    Json logJson() const;
    void reset();
    std::string serverUrl(const httplib::Request& req) const;

    ServerOptions m_options;
    Catalogue m_catalogue;
    httplib::Server m_server;
    const std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();

    mutable std::mutex m_mutex;
    std::vector<Rule> m_rules;
    int m_nextRuleId = 1;
    Account m_account;
    std::vector<std::string> m_catchupForms;
    Json m_log = Json::array();

    std::shared_ptr<const TransportClip> m_clip;
    std::shared_ptr<LiveControl> m_live = std::make_shared<LiveControl>();
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    int m_port = 0;

    // The three large lists, written once.
    std::once_flag m_listsOnce[3];
    std::shared_ptr<const std::string> m_lists[3];
};

// The address as it may be logged: credential parameters and path segments masked.
std::string redactTarget(const std::string& target);

// What a replay address asks for: its form ("xtream_path" or "streaming_php"), start (as
// written) and length in minutes (as written); none for other addresses.
std::optional<Json> replayRequest(const httplib::Request& req);

}  // namespace velto::standin
