// The short discovery lists of a profile's home, from the TMDB data of its matched films and
// series (TmdbFixture.h):
//   GET /api/profiles/{p}/popular?type=movie|series&limit=N     the best rated first
//   GET /api/profiles/{p}/recommendations?limit=N               films and series in a stable mixed order
//   GET /api/profiles/{p}/coming-soon?limit=N                   announced titles (ids "coming_soon_..."),
//                                                               the same for every profile
//   GET /api/profiles/{p}/genres?type=movie|series&lang=en|fr   the genre names of that kind's titles
//   GET /api/profiles/{p}/channels/{id}/videos?lang=en|fr       a title's trailers
// Only the titles of the profile's linked, active sources count, without its hidden categories.
#include "Catalogue.h"
#include "Profiles.h"
#include "Routes.h"
#include "TmdbFixture.h"

#include <algorithm>
#include <functional>
#include <set>

namespace standin {

namespace {

constexpr std::int64_t kFeedLimit = 20;

// "type", a kind that matching covers; null with a 400 reply set.
const CatalogueKind* matchedKindOf(const httplib::Request& req, httplib::Response& res)
{
    const CatalogueKind* kind = catalogueKind(req.get_param_value("type"));
    if (!kind || !kind->matched) {
        sendError(res, 400, "type must be movie or series");
        return nullptr;
    }
    return kind;
}

double ratingOf(const Json& title)
{
    const auto it = title.find("tmdb_rating");
    return it != title.end() && it->is_number() ? it->get<double>() : -1;
}

const tmdb::Upcoming* upcoming(const std::string& id)
{
    for (const auto& title : tmdb::comingSoon())
        if (title.id == id)
            return &title;
    return nullptr;
}

std::int64_t currentYear(Server& server)
{
    return std::stoll(server.nowIso().substr(0, 4));
}

std::string idOf(const Json& title)
{
    return title["id"].get<std::string>();
}

// The titles of a list, in its order; none with a 400 reply set.
using TitleList = std::function<std::optional<std::vector<Json>>(const std::string& profile, const httplib::Request&, httplib::Response&)>;

// GET /api/profiles/{p}/<name>?limit=N: {"channels": [...]}, the first N of the list.
void addList(Server& server, const std::string& name, TitleList list)
{
    server.get(R"(/api/profiles/([^/]+)/)" + name, [&server, list](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto limit = queryLimit(req, res, kFeedLimit);
        auto titles = limit ? list(profile, req, res) : std::nullopt;
        if (!titles)
            return;
        if (titles->size() > *limit)
            titles->resize(*limit);
        sendJson(res, 200, Json{{"channels", std::move(*titles)}});
    });
}

}  // namespace

void addFeedRoutes(Server& server)
{
    addList(server, "popular", [&server](const std::string& profile, const httplib::Request& req, httplib::Response& res) {
        const CatalogueKind* kind = matchedKindOf(req, res);
        if (!kind)
            return std::optional<std::vector<Json>>();
        auto titles = visibleTitles(server, profile, *kind, true);
        std::sort(titles.begin(), titles.end(), [](const Json& a, const Json& b) {
            const double ra = ratingOf(a), rb = ratingOf(b);
            return ra != rb ? ra > rb : idOf(a) < idOf(b);
        });
        return std::optional(std::move(titles));
    });

    addList(server, "recommendations", [&server](const std::string& profile, const httplib::Request&, httplib::Response&) {
        std::vector<Json> titles;
        for (const auto& kind : catalogueKinds())
            if (kind.matched)
                for (auto& title : visibleTitles(server, profile, kind, true))
                    titles.push_back(std::move(title));
        std::sort(titles.begin(), titles.end(), [](const Json& a, const Json& b) {
            const auto ra = tmdb::recommendationRank(idOf(a)), rb = tmdb::recommendationRank(idOf(b));
            return ra != rb ? ra < rb : idOf(a) < idOf(b);
        });
        return std::optional(std::move(titles));
    });

    addList(server, "coming-soon", [&server](const std::string&, const httplib::Request&, httplib::Response&) {
        std::vector<Json> titles;
        for (const auto& title : tmdb::comingSoon())
            titles.push_back(tmdb::comingSoonJson(title, currentYear(server), server.nowIso(), server.settings().imagesUrl));
        return std::optional(std::move(titles));
    });

    server.get(R"(/api/profiles/([^/]+)/genres)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const CatalogueKind* kind = matchedKindOf(req, res);
        const auto lang = kind ? queryLang(req, res) : std::nullopt;
        if (!lang)
            return;
        std::set<std::int64_t> used;
        for (const auto& title : visibleTitles(server, profile, *kind, true))
            if (const auto it = title.find("tmdb_genres"); it != title.end() && it->is_array())
                for (const auto& id : *it)
                    if (id.is_number_integer())
                        used.insert(id.get<std::int64_t>());
        Json names = Json::array();
        for (const auto& genre : tmdb::genres())
            if (used.count(genre.id))
                names.push_back(*lang == "fr" ? genre.french : genre.english);
        sendJson(res, 200, Json{{"genres", names}});
    });

    // A title without TMDB data (a live channel, an unmatched one) has no videos.
    server.get(R"(/api/profiles/([^/]+)/channels/([^/]+)/videos)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string id = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto lang = queryLang(req, res);
        if (!lang)
            return;
        const auto matched = upcoming(id) ? std::optional<bool>(true) : titleMatched(server, profile, id);
        if (!matched)
            return sendError(res, 404, "Channel not found");
        sendJson(res, 200, Json{{"videos", *matched ? tmdb::videosJson(id, *lang, server.settings().imagesUrl) : Json::array()}});
    });
}

}  // namespace standin
