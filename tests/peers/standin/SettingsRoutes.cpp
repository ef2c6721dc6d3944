// The account's settings: GET /api/settings answers {"allow_multi_screen"} (true until changed);
// with ?profile_id= a profile of the account it adds that profile's "auto_source_switch" (false
// until changed) and "active_source_count", the number of its linked sources that are active.
// PATCH /api/settings takes {"allow_multi_screen": bool} and/or {"auto_source_switch": bool,
// "profile_id": id} and answers the settings as they are then.
#include "Profiles.h"
#include "Routes.h"
#include "Sessions.h"

namespace standin {

namespace {

// A member that must be a bool when present; `bad` is set for another type.
std::optional<bool> optionalBool(const Json& body, const char* key, bool& bad)
{
    // An absent member and an explicit null both read as "not given" and leave `bad` alone, so a
    // client may send null for a setting it does not want to change.
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    // `bad` is set to true here and never reset to false, so one flag can gather the outcome of
    // several reads and be checked once after the last of them.
    if (!it->is_boolean()) {
        bad = true;
        return std::nullopt;
    }
    return it->get<bool>();
}

// Id and owner are matched in one query, so a profile of another account looks the same as one
// that does not exist; both end as a 404.
bool profileOfUser(Server& server, const std::string& user, const std::string& profile)
{
    return server.db().queryOne("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profile, user}).has_value();
}

// Defaults are worked out on reading instead of being stored: an account or profile that never
// changed a setting has no row. An empty `profile` leaves out the two profile members. Ownership
// is not checked here, so the caller has to do that first.
Json settingsJson(Server& server, const std::string& user, const std::string& profile)
{
    const auto account = server.db().queryOne("SELECT allow_multi_screen FROM account_settings WHERE user_id = ?", {user});
    // Without a row this is true; a stored 0 gives false and a stored 1 gives true.
    Json body{{"allow_multi_screen", !account || account->integer(0) != 0}};
    if (profile.empty())
        return body;
    const auto own = server.db().queryOne("SELECT auto_source_switch FROM profile_settings WHERE profile_id = ?", {profile});
    // The default is the opposite of the account setting: a missing row gives false.
    body["auto_source_switch"] = own && own->integer(0) != 0;
    // COUNT without GROUP BY yields one row even when nothing matches, so the result can be
    // dereferenced at once. A profile with three linked sources, one of them inactive, gets 2.
    body["active_source_count"] = server.db()
                                      .queryOne("SELECT COUNT(*) FROM profile_sources ps JOIN sources s ON s.id = ps.source_id "
                                                "WHERE ps.profile_id = ? AND s.is_active = 1",
                                                {profile})
                                      ->integer(0);
    return body;
}

}  // namespace

void addSettingsRoutes(Server& server)
{
    // A row appears in either table only with the first PATCH of that setting. settingsJson also
    // reads profile_sources and sources, so those tables must exist before a request names a
    // profile.
    server.db().migrate("settings-1", R"(
        CREATE TABLE account_settings (
            user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
            allow_multi_screen INTEGER NOT NULL
        );
        CREATE TABLE profile_settings (
            profile_id TEXT PRIMARY KEY REFERENCES profiles(id) ON DELETE CASCADE,
            auto_source_switch INTEGER NOT NULL
        );
    )");

    server.get("/api/settings", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const std::string profile = req.get_param_value("profile_id");
        // The test is on the presence of the parameter, not on its text: "?profile_id=" with an
        // empty value goes through the ownership check instead of passing as a request without a
        // profile.
        if (req.has_param("profile_id") && !profileOfUser(server, *user, profile))
            return sendError(res, 404, "Profile not found");
        sendJson(res, 200, settingsJson(server, *user, profile));
    });

    server.patch("/api/settings", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        bool bad = false;
        const auto multiScreen = optionalBool(*body, "allow_multi_screen", bad);
        const auto autoSwitch = optionalBool(*body, "auto_source_switch", bad);
        const auto profile = optionalText(*body, "profile_id", bad);
        if (bad)
            return sendError(res, 400, "allow_multi_screen and auto_source_switch are booleans, profile_id a text");
        // A profile_id alone changes nothing and is refused. All the checks come before the first
        // write, so a refused request leaves both settings as they were.
        if (!multiScreen && !autoSwitch)
            return sendError(res, 400, "Nothing to change");
        if (autoSwitch && !profile)
            return sendError(res, 400, "auto_source_switch needs a profile_id");
        // This applies even when only allow_multi_screen changes, because the reply below reports
        // the settings of the named profile too.
        if (profile && !profileOfUser(server, *user, *profile))
            return sendError(res, 404, "Profile not found");
        // The first change inserts the row and later ones overwrite it. The numbered placeholder
        // ?2 lets one bound value serve both the insert and the update.
        if (multiScreen)
            server.db().run("INSERT INTO account_settings (user_id, allow_multi_screen) VALUES (?1, ?2) "
                            "ON CONFLICT(user_id) DO UPDATE SET allow_multi_screen = ?2",
                            {*user, std::int64_t(*multiScreen)});
        // `profile` holds a value here, since a switch without a profile_id was refused above.
        if (autoSwitch)
            server.db().run("INSERT INTO profile_settings (profile_id, auto_source_switch) VALUES (?1, ?2) "
                            "ON CONFLICT(profile_id) DO UPDATE SET auto_source_switch = ?2",
                            {*profile, std::int64_t(*autoSwitch)});
        // The settings are read again after the writes, so a member that was not sent shows its
        // stored or default value.
        sendJson(res, 200, settingsJson(server, *user, profile.value_or(std::string())));
    });
}

}  // namespace standin
