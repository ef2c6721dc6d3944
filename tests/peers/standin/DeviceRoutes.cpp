// Television sign-in by code: the waiting device asks for a code and polls; a signed-in device
// confirms it; the next poll hands the waiting device its own pair of tokens.
#include "Crypto.h"
#include "Routes.h"
#include "Sessions.h"

namespace standin {

namespace {

// No 0/O or 1/I: the code is read off a screen.
constexpr const char* kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::size_t kCodeLength = 6;

}  // namespace

void addDeviceRoutes(Server& server)
{
    server.db().migrate("devices-1", R"(
        CREATE TABLE device_codes (
            code TEXT PRIMARY KEY,
            created_at INTEGER NOT NULL,
            expires_at INTEGER NOT NULL,
            user_id TEXT REFERENCES users(id) ON DELETE CASCADE,
            delivered INTEGER NOT NULL DEFAULT 0
        );
    )");

    server.post("/api/auth/device/code", [&server](const httplib::Request&, httplib::Response& res) {
        const std::int64_t now = server.now();
        const std::int64_t ttl = server.settings().deviceCodeTtl.load();
        std::string code;
        do {
            code = randomText(kCodeLength, kCodeAlphabet);
        } while (server.db().queryOne("SELECT 1 FROM device_codes WHERE code = ?", {code}));
        server.db().run("INSERT INTO device_codes (code, created_at, expires_at) VALUES (?, ?, ?)", {code, now, now + ttl});
        sendJson(res, 200, Json{{"code", code}, {"expires_in", ttl}});
    });

    server.get(R"(/api/auth/device/poll/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string code = req.matches[1];
        const auto row = server.db().queryOne("SELECT expires_at, user_id, delivered FROM device_codes WHERE code = ?", {code});
        if (!row || row->integer(2) != 0)
            return sendError(res, 404, "Code not found");
        if (!row->isNull(1)) {
            // The tokens go out once; the code is spent.
            server.db().run("UPDATE device_codes SET delivered = 1 WHERE code = ?", {code});
            return sendJson(res, 200, Json{{"status", "confirmed"}, {"tokens", issueTokens(server, row->text(1))}});
        }
        if (row->integer(0) <= server.now())
            return sendJson(res, 200, Json{{"status", "expired"}});
        sendJson(res, 200, Json{{"status", "pending"}});
    });

    server.post(R"(/api/auth/device/confirm/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const std::string code = req.matches[1];
        const int changed = server.db().run(
            "UPDATE device_codes SET user_id = ? WHERE code = ? AND user_id IS NULL AND delivered = 0 AND expires_at > ?",
            {*user, code, server.now()});
        if (changed == 0)
            return sendError(res, 404, "Code not found or expired");
        sendJson(res, 200, Json{{"message", "Device linked"}});
    });
}

}  // namespace standin
