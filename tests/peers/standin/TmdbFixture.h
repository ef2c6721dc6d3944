// The TMDB data of the stand-in: every matched film and series gets a TMDB id, English and French
// titles and synopses, a rating, a year, genres, a running time, a certification, a poster and a
// backdrop, trailers, each a pure function of its channel id (and kind) through one stable hash,
// so that a home signed in to the stand-in looks the same on every run. Later fixtures (credits,
// similar titles, people, platforms) derive from the same hash. Pictures are addresses on the
// stand-in image service, which draws them from the same id (tests/peers/images).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin::tmdb {

// A stable 64-bit hash of a text (FNV-1a): the same on every machine and every run.
std::uint64_t stableHash(const std::string& text);

struct Genre {
    std::int64_t id;
    const char* english;
    const char* french;
    bool movie;   // in TMDB's list of film genres
    bool series;  // in TMDB's list of television genres
};
// TMDB's 27 genres with their English and French names, in the order the genre lists use.
const std::vector<Genre>& genres();

struct Title {
    std::int64_t tmdbId = 0;
    std::string title;
    std::string titleFr;
    std::string overview;
    std::string overviewFr;
    double rating = 0;  // 0..10, one decimal
    std::int64_t year = 0;
    std::vector<std::int64_t> genres;
    std::int64_t runtime = 0;  // minutes (an episode's for a series)
    std::string certification;
};
// The TMDB title of a film ("movie") or a series ("series").
Title titleFor(const std::string& channelId, const std::string& type);

// The picture paths the image service draws: "<kPosterPath><id>.png?title=..." (2:3) and
// "<kBackdropPath><seed>.png" (16:9); "w" picks the width.
inline constexpr const char* kPosterPath = "/tmdb/poster/";
inline constexpr const char* kBackdropPath = "/tmdb/backdrop/";

// The TMDB keys of a channel as replies carry them ("tmdb_id" ... "tmdb_matched_at"), with
// pictures on the image service at imagesUrl.
nlohmann::json fieldsJson(const std::string& channelId, const std::string& type, const std::string& matchedAt,
                          const std::string& imagesUrl);

// The trailers of a title in a language ("en" or "fr"): one or two {"id", "name", "type", "site",
// "key", "url", "thumbnail_url", "official"}.
nlohmann::json videosJson(const std::string& channelId, const std::string& lang, const std::string& imagesUrl);

// The streaming platforms of the fixture in their display order: TMDB's provider id, the name,
// the logo's path under TMDB's image address ("" for none), whether it has a backdrop, the
// countries ("US", "FR") where it streams, and the colour of its logo.
struct Platform {
    std::int64_t id;
    const char* name;
    const char* logoPath;
    bool backdrop;
    bool us;
    bool fr;
    std::uint32_t colour;  // 0xRRGGBB
};
const std::vector<Platform>& platforms();
// The platform whose logo has that path ("/netflix.png"); null for none.
const Platform* platformWithLogo(const std::string& logoPath);
// Whether the platform streams in that country ("US" or "FR"; any other has none).
bool streamsIn(const Platform& platform, const std::string& country);
// The platforms a title streams on in a country: none to two ids of that country's platforms, a
// pure function of the id, the kind and the country.
std::vector<std::int64_t> platformsOf(const std::string& channelId, const std::string& type, const std::string& country);
// A platform as the backend's list of them carries it: {"id", "name", "logo_path", "backdrop_url"
// (a backdrop of the image service, or null), "count"}.
nlohmann::json platformJson(const Platform& platform, std::int64_t count, const std::string& imagesUrl);
// Where TMDB's image address serves logos: "/t/p/" + a size ("w92") + the logo's path.
inline constexpr const char* kLogoPath = "/t/p/";

// The titles announced but not out yet: ids that begin with "coming_soon_", a kind each.
struct Upcoming {
    std::string id;
    std::string type;
};
const std::vector<Upcoming>& comingSoon();
// An announced title as a catalogue channel: no stream, out the year after currentYear or the one
// after that, not rated yet.
nlohmann::json comingSoonJson(const Upcoming& title, std::int64_t currentYear, const std::string& createdAt,
                              const std::string& imagesUrl);

// Where a title stands in the recommendations: lower first.
std::uint64_t recommendationRank(const std::string& channelId);

// The people of the fixture: a fixed cast list. A few have no photo, some have no birthday or no
// place of birth, and some have died.
struct Person {
    std::int64_t id;
    const char* name;
    const char* knownFor;      // "" for none
    const char* birthday;      // "YYYY-MM-DD", "" for none
    const char* deathday;      // "" for none
    const char* placeOfBirth;  // "" for none
    bool photo;
};
const std::vector<Person>& people();
// The person of an id; null for none.
const Person* person(std::int64_t id);
// The cast of a film or series: four distinct people, a pure function of the id and kind.
std::vector<std::int64_t> castOf(const std::string& channelId, const std::string& type);
// The directors of a film or series: one person outside its cast and, in about half the titles,
// its second actor too, who then both directs and acts.
std::vector<std::int64_t> directorsOf(const std::string& channelId, const std::string& type);
// The credits reply of a title: {"directors": [{"id", "name", "profile_url"}], "cast": [{"id",
// "name", "character", "profile_url", "order"}]}, the cast in castOf's order; the last actor plays
// an unnamed part (a null "character") in about a third of the titles.
nlohmann::json creditsJson(const std::string& channelId, const std::string& type, const std::string& imagesUrl);
// A person as the backend replies carry one ({"id", "name", "profile_url", "known_for", and, with
// details, "birthday", "deathday", "place_of_birth", "biography" in the language}); absent facts
// are null. The photo is a portrait on the image service, 185 px wide.
nlohmann::json personJson(const Person& person, const std::string& imagesUrl, bool details, const std::string& lang);

}  // namespace standin::tmdb
