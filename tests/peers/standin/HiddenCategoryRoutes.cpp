// The categories a profile hides: GET /api/profiles/{p}/hidden-categories, POST and DELETE
// .../hidden-categories/{category}, and the batch routes that hide or show every category of a
// kind, of all the profile's sources or of one. Every reply that lists titles leaves hidden
// categories out (ProfileView).
#include "Catalogue.h"
#include "Profiles.h"
#include "Routes.h"
#include "Sources.h"

namespace standin {

namespace {

// True when the category belongs to a source linked to the profile through profile_sources. A
// category of a source the profile is not linked to looks the same as an unknown id, so hiding it
// answers 404.
bool categoryOfProfile(Server& server, const std::string& profileId, const std::string& categoryId)
{
    return server.db()
        .queryOne("SELECT 1 FROM categories WHERE id = ? AND source_id IN (SELECT source_id FROM profile_sources WHERE profile_id = ?)",
                  {categoryId, profileId})
        .has_value();
}

// Hides or shows every category of a kind of the profile's sources (or of one of them).
void batch(Server& server, const httplib::Request& req, httplib::Response& res, bool hide, bool oneSource)
{
    const std::string profile = req.matches[1];
    const std::string type = req.matches[2];
    // Only the two ".../source/{id}" patterns have a third capture, so it is read only when
    // oneSource is set.
    const std::string source = oneSource ? std::string(req.matches[3]) : std::string();
    if (oneSource ? !requireLinkedSource(server, req, res, profile, source) : !requireProfile(server, req, res, profile))
        return;
    if (!catalogueKind(type))
        return sendError(res, 400, "The type must be movie, series or live");
    // The subquery is pasted into both statements below and shares their numbered parameters: ?1
    // is the profile, ?2 the type and ?3 the source, present only for one source. The order of
    // params must follow these numbers.
    const std::string categories = std::string("SELECT id FROM categories WHERE type = ?2 AND source_id ") +
                                   (oneSource ? "= ?3" : "IN (SELECT source_id FROM profile_sources WHERE profile_id = ?1)");
    std::vector<DbValue> params{profile, type};
    if (oneSource)
        params.emplace_back(source);
    int changed = 0;
    if (hide) {
        // The time goes in last and before the SQL text is built, because params.size() is then
        // its number: ?3 for all sources, ?4 when a source was added.
        params.emplace_back(server.nowIso());
        // A row that conflicts with a key of hidden_categories is skipped, not updated, so it
        // keeps its earlier hidden_at.
        changed = server.db().run("INSERT OR IGNORE INTO hidden_categories (profile_id, category_id, hidden_at) SELECT ?1, id, ?" +
                                      std::to_string(params.size()) + " FROM (" + categories + ")",
                                  params);
    } else {
        changed = server.db().run("DELETE FROM hidden_categories WHERE profile_id = ?1 AND category_id IN (" + categories + ")", params);
    }
    sendJson(res, 200, Json{{"ok", true}, {"changed", changed}});
}

}  // namespace

void addHiddenCategoryRoutes(Server& server)
{
    server.read(R"(/api/profiles/([^/]+)/hidden-categories)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        Json hidden = Json::array();
        // The inner join leaves out a hidden id that has no row in categories. A batch gives all
        // its rows the same hidden_at, so rowid settles the order among them.
        for (const auto& row : server.db().query(
                 "SELECT c.id, c.name, c.type, c.source_id FROM hidden_categories h JOIN categories c ON c.id = h.category_id "
                 "WHERE h.profile_id = ? ORDER BY h.hidden_at, h.rowid",
                 {profile}))
            hidden.push_back(Json{{"category_id", row.text(0)}, {"name", row.text(1)}, {"type", row.text(2)}, {"source_id", row.text(3)}});
        sendJson(res, 200, Json{{"hidden", hidden}});
    });

    // The batch paths have more segments than the one-category path, and [^/]+ never crosses a
    // slash, so "batch/hide-all/movie" is not taken for a category id.
    server.post(R"(/api/profiles/([^/]+)/hidden-categories/batch/hide-all/([^/]+))",
                [&server](const httplib::Request& req, httplib::Response& res) { batch(server, req, res, true, false); });
    server.post(R"(/api/profiles/([^/]+)/hidden-categories/batch/unhide-all/([^/]+))",
                [&server](const httplib::Request& req, httplib::Response& res) { batch(server, req, res, false, false); });
    server.post(R"(/api/profiles/([^/]+)/hidden-categories/batch/hide-all/([^/]+)/source/([^/]+))",
                [&server](const httplib::Request& req, httplib::Response& res) { batch(server, req, res, true, true); });
    server.post(R"(/api/profiles/([^/]+)/hidden-categories/batch/unhide-all/([^/]+)/source/([^/]+))",
                [&server](const httplib::Request& req, httplib::Response& res) { batch(server, req, res, false, true); });

    server.post(R"(/api/profiles/([^/]+)/hidden-categories/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string category = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        // Needed because the INSERT itself does not check whose category it is.
        if (!categoryOfProfile(server, profile, category))
            return sendError(res, 404, "Category not found");
        server.db().run("INSERT OR IGNORE INTO hidden_categories (profile_id, category_id, hidden_at) VALUES (?, ?, ?)",
                        {profile, category, server.nowIso()});
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.del(R"(/api/profiles/([^/]+)/hidden-categories/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string category = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        // Unlike hiding, showing does not check that the category belongs to the profile: a
        // category that is not hidden still answers ok, and one whose source was unlinked since
        // can still be shown again.
        server.db().run("DELETE FROM hidden_categories WHERE profile_id = ? AND category_id = ?", {profile, category});
        sendJson(res, 200, Json{{"ok", true}});
    });
}

}  // namespace standin
