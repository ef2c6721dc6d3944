// The search over a profile's titles and the people of their casts (TmdbFixture.h):
//   GET /api/profiles/{p}/search?q=&page=N&limit=N&type=movie|series|live
//       {"results", "actors", "total", "has_more"}: the titles whose name (or TMDB title, English
//       or French) holds the trimmed query, any case, in the catalogue's order, one page of them
//       (found through the trigram index, which takes three characters or more; shorter queries
//       scan it);
//       "actors" (first page, no type only, else empty) the people of the profile's matched
//       titles whose name holds it
//   GET /api/profiles/{p}/actors/{personId}?lang=en|fr
//       {"person", "filmography"}: the person's facts and the profile's matched titles they are
//       in, films and series in the catalogue's order
// Only the titles the profile's view lists count (ProfileView).
#include "Catalogue.h"
#include "Profiles.h"
#include "Routes.h"
#include "TmdbFixture.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace standin {

namespace {

constexpr std::int64_t kSearchLimit = 30;

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::size_t characters(const std::string& text)
{
    return std::size_t(std::count_if(text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// The index rows of the titles whose name or TMDB titles hold the text, any case.
std::vector<std::int64_t> searchRows(Server& server, const std::string& needle)
{
    if (characters(needle) >= 3) {
        std::string phrase = "\"";
        for (const char c : needle)
            phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
        return server.db().integers("SELECT rowid FROM title_search WHERE title_search MATCH ?", {phrase + "\""});
    }
    std::string pattern = "%";
    for (const char c : needle) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += "%";
    return server.db().integers("SELECT rowid FROM title_search WHERE name LIKE ?1 ESCAPE '\\' OR tmdb_title LIKE ?1 ESCAPE '\\' "
                                "OR tmdb_title_fr LIKE ?1 ESCAPE '\\'",
                                {pattern});
}

}  // namespace

void addSearchRoutes(Server& server)
{
    server.read(R"(/api/profiles/([^/]+)/search)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const std::string type = req.get_param_value("type");
        const CatalogueKind* only = type.empty() ? nullptr : catalogueKind(type);
        if (!type.empty() && !only)
            return sendError(res, 400, "type must be movie, series or live");
        const auto page = queryInteger(req, "page", 1);
        if (!page || *page < 1)
            return sendError(res, 400, "page must be a whole number from 1");
        const auto limit = queryLimit(req, res, kSearchLimit);
        if (!limit)
            return;
        const std::string needle = lowered(trimmed(req.get_param_value("q")));

        const auto view = profileView(server, profile);
        std::vector<const TitleFacts*> found;
        if (!needle.empty())
            for (const std::int64_t row : searchRows(server, needle))
                if (const TitleFacts* title = view->atSearchRow(row); title && !view->hidden(*title) && (!only || only == title->kind))
                    found.push_back(title);
        // The catalogue's order: kind by kind, as stored.
        std::sort(found.begin(), found.end(), [](const TitleFacts* a, const TitleFacts* b) {
            return a->kind != b->kind ? kindIndex(*a->kind) < kindIndex(*b->kind) : a->rowid < b->rowid;
        });

        Json actors = Json::array();
        if (!needle.empty() && !only && *page == 1) {
            const auto& cast = view->castIds();
            for (const auto& person : tmdb::people())
                if (cast.count(person.id) && lowered(person.name).find(needle) != std::string::npos)
                    actors.push_back(tmdb::personJson(person, server.settings().imagesUrl, false, "en"));
        }

        const std::size_t total = found.size();
        const std::size_t first = std::min(total, std::size_t(*page - 1) * *limit);
        const std::size_t end = std::min(total, first + *limit);
        const std::vector<const TitleFacts*> shown(found.begin() + std::ptrdiff_t(first), found.begin() + std::ptrdiff_t(end));
        sendJson(res, 200, Json{{"results", titlesJson(server, shown)}, {"actors", std::move(actors)}, {"total", total}, {"has_more", end < total}});
    });

    server.read(R"(/api/profiles/([^/]+)/actors/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto lang = queryLang(req, res);
        if (!lang)
            return;
        const std::string text = req.matches[2];
        const bool digits = !text.empty() && text.size() < 18 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
        const tmdb::Person* person = digits ? tmdb::person(std::stoll(text)) : nullptr;
        if (!person)
            return sendError(res, 404, "Person not found");
        std::vector<const TitleFacts*> in;
        const auto view = profileView(server, profile);
        for (const auto& kind : catalogueKinds())
            if (kind.matched)
                for (const TitleFacts* title : view->listed(kind, true)) {
                    const auto cast = tmdb::castOf(title->id, kind.type);
                    if (std::find(cast.begin(), cast.end(), person->id) != cast.end())
                        in.push_back(title);
                }
        Json filmography = titlesJson(server, in);
        sendJson(res, 200, Json{{"person", tmdb::personJson(*person, server.settings().imagesUrl, true, *lang)}, {"filmography", std::move(filmography)}});
    });
}

}  // namespace standin
