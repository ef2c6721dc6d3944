// The short discovery lists of a profile's home, from the TMDB data of its matched films and
// series (TmdbFixture.h):
//   GET /api/profiles/{p}/popular?type=movie|series&limit=N     the best rated first
//   GET /api/profiles/{p}/recommendations?limit=N               films and series in a stable mixed order
//   GET /api/profiles/{p}/coming-soon?limit=N                   announced titles (ids "coming_soon_..."),
//                                                               the same for every profile
//   GET /api/profiles/{p}/genres?type=movie|series&lang=en|fr   the genre names of that kind's titles
//   GET /api/profiles/{p}/channels/{id}/videos?lang=en|fr       a title's trailers
// Only the titles the profile's view lists count (ProfileView: its linked, active sources, what
// suits a kids profile, without its hidden categories).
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

double ratingOf(const TitleFacts* title)
{
    return title->rating.value_or(-1);
}

// The first `limit` titles in an order.
template <typename Before>
std::vector<const TitleFacts*> firstOf(std::vector<const TitleFacts*> titles, std::size_t limit, Before before)
{
    const auto end = titles.begin() + std::ptrdiff_t(std::min(limit, titles.size()));
    std::partial_sort(titles.begin(), end, titles.end(), before);
    titles.erase(end, titles.end());
    return titles;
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

// The first titles of a list, in its order; none with a 400 reply set.
using TitleList =
    std::function<std::optional<std::vector<Json>>(const std::string& profile, std::size_t limit, const httplib::Request&, httplib::Response&)>;

// GET /api/profiles/{p}/<name>?limit=N: {"channels": [...]}, the first N of the list.
void addList(Server& server, const std::string& name, TitleList list)
{
    server.read(R"(/api/profiles/([^/]+)/)" + name, [&server, list](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto limit = queryLimit(req, res, kFeedLimit);
        auto titles = limit ? list(profile, *limit, req, res) : std::nullopt;
        if (!titles)
            return;
        sendJson(res, 200, Json{{"channels", std::move(*titles)}});
    });
}

}  // namespace

void addFeedRoutes(Server& server)
{
    addList(server, "popular", [&server](const std::string& profile, std::size_t limit, const httplib::Request& req, httplib::Response& res) {
        const CatalogueKind* kind = matchedKindOf(req, res);
        if (!kind)
            return std::optional<std::vector<Json>>();
        const auto best = firstOf(profileView(server, profile)->listed(*kind, true), limit, [](const TitleFacts* a, const TitleFacts* b) {
            const double ra = ratingOf(a), rb = ratingOf(b);
            return ra != rb ? ra > rb : a->id < b->id;
        });
        return std::optional(titlesJson(server, best));
    });

    addList(server, "recommendations", [&server](const std::string& profile, std::size_t limit, const httplib::Request&, httplib::Response&) {
        const auto view = profileView(server, profile);
        std::vector<std::pair<std::uint64_t, const TitleFacts*>> ranked;
        for (const auto& kind : catalogueKinds())
            if (kind.matched)
                for (const TitleFacts* title : view->listed(kind, true))
                    ranked.emplace_back(tmdb::recommendationRank(title->id), title);
        const auto end = ranked.begin() + std::ptrdiff_t(std::min(limit, ranked.size()));
        std::partial_sort(ranked.begin(), end, ranked.end(),
                          [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second->id < b.second->id; });
        std::vector<const TitleFacts*> first;
        for (auto it = ranked.begin(); it != end; ++it)
            first.push_back(it->second);
        return std::optional(titlesJson(server, first));
    });

    addList(server, "coming-soon", [&server](const std::string&, std::size_t limit, const httplib::Request&, httplib::Response&) {
        std::vector<Json> titles;
        for (const auto& title : tmdb::comingSoon())
            if (titles.size() < limit)
                titles.push_back(tmdb::comingSoonJson(title, currentYear(server), server.nowIso(), server.settings().imagesUrl));
        return std::optional(std::move(titles));
    });

    server.read(R"(/api/profiles/([^/]+)/genres)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const CatalogueKind* kind = matchedKindOf(req, res);
        const auto lang = kind ? queryLang(req, res) : std::nullopt;
        if (!lang)
            return;
        std::set<std::int64_t> used;
        for (const TitleFacts* title : profileView(server, profile)->listed(*kind, true))
            used.insert(title->genres.begin(), title->genres.end());
        Json names = Json::array();
        for (const auto& genre : tmdb::genres())
            if (used.count(genre.id))
                names.push_back(*lang == "fr" ? genre.french : genre.english);
        sendJson(res, 200, Json{{"genres", names}});
    });

    // A title without TMDB data (a live channel, an unmatched one) has no videos.
    server.read(R"(/api/profiles/([^/]+)/channels/([^/]+)/videos)", [&server](const httplib::Request& req, httplib::Response& res) {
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
