// What the stand-in backend makes of a synchronisation upload, before anything is stored: the
// gzip Xtream document (its members checked in their order, the grouped lists read back into
// categories and titles), an M3U playlist (each entry with an address a title: a live channel, a
// film or an episode by its address and its name), and an XMLTV guide file (programmes). Titles
// come out in the shape the catalogue replies carry (Catalogue.h's storeItem).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

// An upload the stand-in cannot read; its text goes into the "error" event.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ImportCategory {
    std::string type;        // "movie", "series", "live"
    std::string providerId;  // the provider's category id (M3U: the group title)
    std::string name;
};

struct ImportItem {
    std::string type;
    // Stable across synchronisations of one source: the provider's stream or series id, or the
    // entry's address (M3U).
    std::string key;
    std::optional<std::string> categoryProviderId;
    nlohmann::json item;  // name, stream_url, logo_url, ...
};

// How many of each kind were left out, by why ("no_address", ...).
using LeftOut = std::map<std::string, std::int64_t>;

struct ImportBatch {
    std::vector<ImportCategory> categories;
    std::vector<ImportItem> items;
    // Entries read from the upload, those left out included.
    std::int64_t entries = 0;
    LeftOut leftOut;
    // The document's members in the order they came (Xtream).
    std::vector<std::string> members;
    bool supportsHls = false;
    // The guide addresses a playlist names in its header, in its order.
    std::vector<std::string> guideUrls;
};

// What a guide file gives: its programmes as storeProgramme takes them ({"tvg_id", "title",
// "description", "start", "end", "category", "icon_url"}), how many it held, and why the others
// were left out. A file that stops being XML keeps the programmes before that point; `error`
// says where.
struct GuideRead {
    std::vector<nlohmann::json> programmes;
    std::int64_t read = 0;
    LeftOut leftOut;
    std::optional<std::string> error;
};

struct XtreamAccount {
    std::string host;
    std::string username;
    std::string password;
};

// The bytes of a gzip member; none when they are not gzip.
std::optional<std::string> gunzip(const std::string& bytes);
bool isGzip(const std::string& bytes);

// The members the Xtream document must hold, in this order.
const std::vector<std::string>& xtreamMembers();

ImportBatch parseXtreamUpload(const std::string& document, const XtreamAccount& account);
ImportBatch parseM3u(const std::string& playlist);
// The guide addresses of a playlist's header ("url-tvg", "x-tvg-url", "tvg-url", each a list
// separated by commas), in order; none when the text does not begin as a playlist. The text may
// stop anywhere after the header's line.
std::optional<std::vector<std::string>> playlistGuideUrls(const std::string& playlist);
// Whether the text is a stream address ("scheme://host..."), not a placeholder.
bool isStreamAddress(const std::string& text);

GuideRead parseXmltv(const std::string& xml);
// An XMLTV time ("YYYYMMDDhhmmss" or a leading part of it down to the year, then an optional
// zone: "+hhmm", "-hh:mm", "+hh" or a name such as "BST" or "UTC"; none is UTC) as unix seconds.
std::optional<std::int64_t> xmltvTime(const std::string& text);
// The length given to a programme without a stop that no later programme of its channel ends.
inline constexpr std::int64_t kDefaultProgrammeSeconds = 3600;

// The text as one URI component (the way a browser's encodeURIComponent writes it).
std::string encodeUriComponent(const std::string& value);

}  // namespace standin
