// The search over a profile's titles and the people of their casts (TmdbFixture.h):
//   GET /api/profiles/{p}/search?q=&page=N&limit=N&type=movie|series|live
//       {"results", "actors", "total", "has_more"}: the titles whose name (or TMDB title, English
//       or French) holds the trimmed query, any case, in the catalogue's order, one page of them;
//       "actors" (first page, no type only, else empty) the people of the profile's matched
//       titles whose name holds it
//   GET /api/profiles/{p}/actors/{personId}?lang=en|fr
//       {"person", "filmography"}: the person's facts and the profile's matched titles they are
//       in, films and series in the catalogue's order
// Only the titles of the profile's linked, active sources count, without its hidden categories.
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

bool holds(const Json& title, const char* key, const std::string& needle)
{
    const auto it = title.find(key);
    return it != title.end() && it->is_string() && lowered(it->get<std::string>()).find(needle) != std::string::npos;
}

// The matched films and series of the profile with their kind's type, in the catalogue's order.
std::vector<std::pair<Json, std::string>> matchedTitles(Server& server, const std::string& profile)
{
    std::vector<std::pair<Json, std::string>> out;
    for (const auto& kind : catalogueKinds())
        if (kind.matched)
            for (auto& title : visibleTitles(server, profile, kind, true))
                out.emplace_back(std::move(title), kind.type);
    return out;
}

}  // namespace

void addSearchRoutes(Server& server)
{
    server.get(R"(/api/profiles/([^/]+)/search)", [&server](const httplib::Request& req, httplib::Response& res) {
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

        std::vector<Json> found;
        if (!needle.empty())
            for (const auto& kind : catalogueKinds())
                if (!only || only == &kind)
                    for (auto& title : visibleTitles(server, profile, kind, false))
                        if (holds(title, "name", needle) || holds(title, "tmdb_title", needle) || holds(title, "tmdb_title_fr", needle))
                            found.push_back(std::move(title));

        Json actors = Json::array();
        if (!needle.empty() && !only && *page == 1) {
            std::set<std::int64_t> cast;
            for (const auto& [title, kind] : matchedTitles(server, profile))
                for (const std::int64_t id : tmdb::castOf(title["id"].get<std::string>(), kind))
                    cast.insert(id);
            for (const auto& person : tmdb::people())
                if (cast.count(person.id) && lowered(person.name).find(needle) != std::string::npos)
                    actors.push_back(tmdb::personJson(person, server.settings().imagesUrl, false, "en"));
        }

        const std::size_t total = found.size();
        const std::size_t first = std::min(total, std::size_t(*page - 1) * *limit);
        const std::size_t end = std::min(total, first + *limit);
        Json results = Json::array();
        for (std::size_t i = first; i < end; ++i)
            results.push_back(std::move(found[i]));
        sendJson(res, 200, Json{{"results", std::move(results)}, {"actors", std::move(actors)}, {"total", total}, {"has_more", end < total}});
    });

    server.get(R"(/api/profiles/([^/]+)/actors/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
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
        Json filmography = Json::array();
        for (auto& [title, kind] : matchedTitles(server, profile)) {
            const auto cast = tmdb::castOf(title["id"].get<std::string>(), kind);
            if (std::find(cast.begin(), cast.end(), person->id) != cast.end())
                filmography.push_back(std::move(title));
        }
        sendJson(res, 200, Json{{"person", tmdb::personJson(*person, server.settings().imagesUrl, true, *lang)}, {"filmography", std::move(filmography)}});
    });
}

}  // namespace standin
