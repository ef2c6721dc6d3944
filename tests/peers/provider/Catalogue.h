// The catalogue of the stand-in Xtream provider, generated from a seed at any size: categories,
// films, series with their seasons and episodes, live channels with their programme tables, the
// M3U playlist and the guide file. Every value is a pure function of the seed and the item's
// position, so nothing is kept per item and a catalogue of 150,000 films costs no memory until
// a list is written out.
//
// Items are written in one canonical form: keys in a fixed order, serialised as
// nlohmann::ordered_json does (no blanks, UTF-8 unescaped).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto::standin {

using Json = nlohmann::ordered_json;

// The text of a value in the canonical form.
std::string canonicalJson(const Json& value);

struct CatalogueOptions {
    std::uint64_t seed = 1;
    int movies = 24;
    int series = 6;
    int live = 12;
    // 0: chosen from the list sizes.
    int vodCategories = 0;
    int seriesCategories = 0;
    int liveCategories = 0;
    // One item in this many is malformed (a stream id as text, a null name, no category, a list
    // element that is not an object...); 0 for none.
    int malformedEvery = 0;
    // Where the streams' media lives ("<base>/<kind>/<id>.<ext>", kind live, movie, series or
    // timeshift); empty: the provider serves generated media itself.
    std::string mediaBase;
    // Hours of the guide file after now (it starts two hours before now).
    int guideHours = 6;
};

class Catalogue {
public:
    enum class Kind { Movie, Series, Live };

    explicit Catalogue(CatalogueOptions options);

    const CatalogueOptions& options() const { return m_options; }
    int size(Kind kind) const;

    // The category lists ({"category_id", "category_name", "parent_id"}).
    Json categories(Kind kind) const;
    // The list element at a position (possibly malformed, possibly not an object).
    Json item(Kind kind, int index) const;
    // The whole list (or one category of it) in canonical form.
    std::string listJson(Kind kind, std::optional<std::string> categoryId = std::nullopt) const;

    // Stream ids and series ids of well-formed items at a position.
    int streamId(Kind kind, int index) const;
    // The position of a stream id (films and live channels) or series id; none when unknown.
    std::optional<int> indexOf(Kind kind, int id) const;
    // The file extension of a film's stream.
    std::string movieExtension(int index) const;
    bool hasArchive(int liveIndex) const;
    int archiveDays(int liveIndex) const;
    std::string epgChannelId(int liveIndex) const;

    // "get_series_info" for a series id: seasons, info, episodes; none when unknown.
    std::optional<Json> seriesInfo(int seriesId) const;
    // The episode of an episode id: its series position, season and number; none when unknown.
    struct Episode {
        int seriesIndex;
        int season;
        int number;
        std::string extension;
    };
    std::optional<Episode> episode(const std::string& episodeId) const;
    // "get_simple_data_table" for a stream id: {"epg_listings": [...]}, from the archive depth
    // before now to twelve hours after it.
    Json simpleDataTable(int streamId, std::int64_t now) const;

    // The M3U playlist of every channel, film and episode, with stream addresses under the
    // provider's own address and the credentials given (as URI components).
    std::string m3uPlaylist(const std::string& serverUrl, const std::string& username, const std::string& password,
                            const std::string& output) const;
    // The XMLTV guide of every live channel around now.
    std::string xmltv(std::int64_t now) const;

    // Where the media of a stream is served when a media base is set.
    std::string mediaUrl(const std::string& kind, const std::string& id, const std::string& extension) const;

private:
    struct Programme {
        std::int64_t start;
        std::int64_t stop;
        std::string title;
        std::string description;
        std::uint64_t key;
    };
    std::vector<Programme> programmes(int liveIndex, std::int64_t from, std::int64_t to) const;
    int categoryCount(Kind kind) const;
    bool isMalformed(Kind kind, int index) const;
    Json wellFormed(Kind kind, int index) const;
    std::string itemName(Kind kind, int index) const;
    int seasonCount(int seriesIndex) const;
    int episodeCount(int seriesIndex, int season) const;

    CatalogueOptions m_options;
};

// A value as a URI component, as clients encode credentials.
std::string encodeUriComponent(const std::string& value);
std::string decodeUriComponent(const std::string& value);
std::string base64(const std::string& bytes);

}  // namespace velto::standin
