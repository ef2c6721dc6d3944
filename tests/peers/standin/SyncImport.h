// What the stand-in backend makes of a synchronisation upload, before anything is stored: the
// gzip Xtream document (its members checked in their order, the grouped lists read back into
// categories and titles), an M3U playlist (entries sorted into live channels, films and series by
// their addresses), and an XMLTV guide file (programmes). Titles come out in the shape the
// catalogue replies carry (Catalogue.h's storeItem).
#pragma once

#include <cstdint>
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

struct ImportBatch {
    std::vector<ImportCategory> categories;
    std::vector<ImportItem> items;
    // Entries read from the upload, those left out included.
    std::int64_t entries = 0;
    // The document's members in the order they came (Xtream).
    std::vector<std::string> members;
    bool supportsHls = false;
    // The guide address a playlist names in its header ("url-tvg"), if any.
    std::optional<std::string> guideUrl;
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
// Programmes as storeProgramme takes them: {"tvg_id", "title", "description", "start", "end"}.
std::vector<nlohmann::json> parseXmltv(const std::string& xml);

// The text as one URI component (the way a browser's encodeURIComponent writes it).
std::string encodeUriComponent(const std::string& value);

}  // namespace standin
