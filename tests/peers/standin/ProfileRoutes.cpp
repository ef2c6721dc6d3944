// GET/POST /api/profiles, PUT/DELETE /api/profiles/{id}, PUT /api/profiles/reorder and
// POST /api/profiles/{id}/unlock. PINs are kept as hashes; replies carry only "has_pin". A new
// profile may start with a source: "source_id" links one of the account's, "source" creates one.
#include <algorithm>

#include "Crypto.h"
#include "Profiles.h"
#include "Routes.h"
#include "Sessions.h"
#include "Sources.h"

namespace standin {

namespace {

// The limit is per account. The error text of the create route spells the number out, so the two
// have to change together.
constexpr int kMaxProfiles = 6;

// Exactly four ASCII digits: "0042" passes, "123" and "12a4" do not. The empty text fails as well,
// so readFields lets it through before asking.
bool validPin(const std::string& pin)
{
    return pin.size() == 4 && std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The profile fields of a create or edit body; an error reply set when they are unusable.
struct ProfileFields {
    std::string name;
    // A string or null, nothing else.
    Json avatar;
    bool kids = false;
    // An integer or null, and null whenever kids is false.
    Json kidsAge;
    std::optional<std::string> pin;  // "" removes the PIN
};

// Shared by create and edit, so an edit also has to send the name. The first unusable field ends
// the reading with its own 400 reply.
std::optional<ProfileFields> readFields(const Json& body, httplib::Response& res)
{
    ProfileFields f;
    const auto name = textMember(body, "name");
    if (!name || name->empty()) {
        sendError(res, 400, "A profile needs a name");
        return std::nullopt;
    }
    f.name = *name;
    // An avatar of another type counts as absent and gives null, with no error as for the name or
    // the PIN.
    f.avatar = body.contains("avatar_url") && body["avatar_url"].is_string() ? body["avatar_url"] : Json(nullptr);
    // Left out means false, so an edit without is_kids turns the flag off.
    f.kids = body.value("is_kids", false);
    // The age is kept only for a kids profile: is_kids false with kids_age 7 gives null, and so
    // does 7.5, which is not an integer.
    f.kidsAge = f.kids && body.contains("kids_age") && body["kids_age"].is_number_integer() ? body["kids_age"] : Json(nullptr);
    // Without a "pin" text f.pin stays none, which an edit reads as "leave the PIN alone". The
    // empty text skips the digit check because it asks for removal.
    if (const auto pin = textMember(body, "pin")) {
        if (!pin->empty() && !validPin(*pin)) {
            sendError(res, 400, "A PIN has 4 digits");
            return std::nullopt;
        }
        f.pin = *pin;
    }
    return f;
}

}  // namespace

void addProfileSchema(Database& db)
{
    // A NULL pin_hash means the profile has no PIN; has_pin and the unlock route both rest on
    // that. Deleting a user takes the profiles along through the cascade.
    db.migrate("profiles-1", R"(
        CREATE TABLE profiles (
            id TEXT PRIMARY KEY,
            user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
            name TEXT NOT NULL,
            avatar_url TEXT,
            is_kids INTEGER NOT NULL DEFAULT 0,
            kids_age INTEGER,
            pin_hash TEXT,
            sort_order INTEGER NOT NULL DEFAULT 0,
            created_at TEXT NOT NULL
        );
    )");
}

// Does not check the owner: callers have settled that before. An unknown id gives JSON null.
Json profileJson(Server& server, const std::string& profileId)
{
    const auto row = server.db().queryOne(
        "SELECT id, name, avatar_url, is_kids, kids_age, pin_hash, sort_order, created_at FROM profiles WHERE id = ?", {profileId});
    if (!row)
        return nullptr;
    // The indexes follow the SELECT above. Of pin_hash only whether it is set goes out, not the
    // hash.
    return Json{{"id", row->text(0)},
                {"name", row->text(1)},
                {"avatar_url", row->isNull(2) ? Json(nullptr) : Json(row->text(2))},
                {"is_kids", row->integer(3) != 0},
                {"kids_age", row->isNull(4) ? Json(nullptr) : Json(row->integer(4))},
                {"has_pin", !row->isNull(5)},
                {"sort_order", row->integer(6)},
                {"created_at", row->text(7)}};
}

std::optional<std::string> requireProfile(Server& server, const httplib::Request& request, httplib::Response& response,
                                          const std::string& profileId)
{
    // requireUser has set the reply when it gives none.
    const auto user = requireUser(server, request, response);
    if (!user)
        return std::nullopt;
    // Id and owner are tested in one query, so a profile of another account gets the same 404 as
    // one that does not exist.
    if (!server.db().queryOne("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {profileId, *user})) {
        sendError(response, 404, "Profile not found");
        return std::nullopt;
    }
    return user;
}

void addProfileRoutes(Server& server)
{
    addProfileSchema(server.db());

    server.get("/api/profiles", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        Json list = Json::array();
        // sort_order can hold equal values after a partial reorder; created_at and then rowid keep
        // the order stable.
        for (const auto& row : server.db().query("SELECT id FROM profiles WHERE user_id = ? ORDER BY sort_order, created_at, rowid", {*user}))
            list.push_back(profileJson(server, row.text(0)));
        sendJson(res, 200, Json{{"profiles", list}});
    });

    server.post("/api/profiles", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto fields = readFields(*body, res);
        if (!fields)
            return;
        // One query gives both the number of profiles and the highest sort_order. Without profiles
        // these are 0 and -1, so the first one is stored with order 0.
        const auto count = server.db().queryOne("SELECT COUNT(*), COALESCE(MAX(sort_order), -1) FROM profiles WHERE user_id = ?", {*user});
        // This and the field checks come before the source block, so a request refused here does
        // not leave a new source behind.
        if (count->integer(0) >= kMaxProfiles) {
            sendError(res, 400, "This account already has the maximum 6 profiles");
            return;
        }
        std::optional<std::string> source;
        // "source_id" wins when the body has both members; "source" is then not looked at.
        if (const auto sourceId = textMember(*body, "source_id")) {
            if (!ownsSource(server, *user, *sourceId))
                return sendError(res, 404, "Source not found");
            source = *sourceId;
        } else if (body->contains("source")) {
            if (!(*body)["source"].is_object())
                return sendError(res, 400, "source must be an object");
            // createSource is handed the response for its own error reply, so a none just ends the
            // request.
            source = createSource(server, *user, (*body)["source"], res);
            if (!source)
                return;
        }
        const std::string id = newUuid();
        // A missing PIN and an empty one both end up as NULL. The new profile goes last, one above
        // the highest sort_order read earlier: after 0, 1 and 2 it gets 3.
        server.db().run("INSERT INTO profiles (id, user_id, name, avatar_url, is_kids, kids_age, pin_hash, sort_order, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {id, *user, fields->name,
                         fields->avatar.is_string() ? DbValue(fields->avatar.get<std::string>()) : DbValue(nullptr),
                         std::int64_t(fields->kids),
                         fields->kidsAge.is_number_integer() ? DbValue(fields->kidsAge.get<std::int64_t>()) : DbValue(nullptr),
                         fields->pin && !fields->pin->empty() ? DbValue(hashPassword(*fields->pin)) : DbValue(nullptr),
                         count->integer(1) + 1, server.nowIso()});
        // Comes after the INSERT because the link needs the id of a profile that is already
        // stored.
        if (source)
            link(server, id, *source);
        sendJson(res, 201, Json{{"profile", profileJson(server, id)}});
    });

    // Stays ahead of the PUT for {id}, whose pattern matches "reorder" too and would take it for a
    // profile id.
    server.put("/api/profiles/reorder", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        if (!body->contains("profile_ids") || !(*body)["profile_ids"].is_array()) {
            sendError(res, 400, "profile_ids is required");
            return;
        }
        // Entries that are not strings are skipped without using a number: ["b", 3, "a"] gives b 0
        // and a 1. An id of another account changes nothing because of the user_id filter, but
        // does use up a number. Profiles that are not named keep their old sort_order.
        std::int64_t order = 0;
        for (const auto& id : (*body)["profile_ids"]) {
            if (id.is_string())
                server.db().run("UPDATE profiles SET sort_order = ? WHERE id = ? AND user_id = ?", {order++, id.get<std::string>(), *user});
        }
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.put(R"(/api/profiles/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1];
        if (!requireProfile(server, req, res, id))
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto fields = readFields(*body, res);
        if (!fields)
            return;
        // Replaces these four columns as a whole, so an avatar left out is cleared. Filtering on
        // the id is enough because requireProfile has tied it to the user.
        server.db().run("UPDATE profiles SET name = ?, avatar_url = ?, is_kids = ?, kids_age = ? WHERE id = ?",
                        {fields->name, fields->avatar.is_string() ? DbValue(fields->avatar.get<std::string>()) : DbValue(nullptr),
                         std::int64_t(fields->kids),
                         fields->kidsAge.is_number_integer() ? DbValue(fields->kidsAge.get<std::int64_t>()) : DbValue(nullptr), id});
        // Three cases: no "pin" keeps the stored hash, "" sets it to NULL, and four digits store a
        // new hash.
        if (fields->pin)
            server.db().run("UPDATE profiles SET pin_hash = ? WHERE id = ?",
                            {fields->pin->empty() ? DbValue(nullptr) : DbValue(hashPassword(*fields->pin)), id});
        sendJson(res, 200, Json{{"profile", profileJson(server, id)}});
    });

    server.del(R"(/api/profiles/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1];
        if (!requireProfile(server, req, res, id))
            return;
        // Rows that refer to the profile with ON DELETE CASCADE, such as its custom lists, go with
        // it when foreign keys are switched on.
        server.db().run("DELETE FROM profiles WHERE id = ?", {id});
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.post(R"(/api/profiles/([^/]+)/unlock)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1];
        if (!requireProfile(server, req, res, id))
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto pin = textMember(*body, "pin");
        // requireProfile has just found this profile, so the row is used without a check.
        const auto row = server.db().queryOne("SELECT pin_hash FROM profiles WHERE id = ?", {id});
        // Without a stored hash the test stops at once and any JSON object unlocks. With one, a
        // missing pin counts as wrong, and testing it first keeps *pin from being read when it is
        // none.
        if (!row->isNull(0) && (!pin || !verifyPassword(*pin, row->text(0)))) {
            sendError(res, 401, "Wrong PIN");
            return;
        }
        // Nothing is stored on the server by this handler: the reply only tells the client that
        // the PIN matched or was not needed.
        sendJson(res, 200, Json{{"ok", true}});
    });
}

}  // namespace standin
