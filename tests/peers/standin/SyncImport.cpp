#include "SyncImport.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <regex>

#include <zlib.h>

namespace standin {

namespace {

using OJson = nlohmann::ordered_json;
using Json = nlohmann::json;

// An id as text: a text as it reads, a number in its JSON form; none for anything else.
std::optional<std::string> idText(const OJson& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer() || value.is_number_unsigned())
        return value.dump();
    return std::nullopt;
}

std::optional<std::string> text(const OJson& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::int64_t> looseInteger(const OJson& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_integer() || it->is_number_unsigned())
        return it->get<std::int64_t>();
    if (it->is_string()) {
        const std::string t = it->get<std::string>();
        if (!t.empty() && t.size() < 18 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::stoll(t);
    }
    return std::nullopt;
}

std::string trimmedHost(std::string host)
{
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

std::string streamUrl(const XtreamAccount& account, const char* kind, const std::string& id, const std::string& extension)
{
    return trimmedHost(account.host) + "/" + kind + "/" + encodeUriComponent(account.username) + "/" + encodeUriComponent(account.password) + "/" +
           id + "." + extension;
}

void putText(Json& item, const char* key, const std::optional<std::string>& value)
{
    if (value && !value->empty())
        item[key] = *value;
}

// One provider item in the catalogue's shape; none when it cannot be a title (no name, no id).
std::optional<ImportItem> xtreamItem(const std::string& type, const OJson& o, const std::string& categoryId, const XtreamAccount& account,
                                     bool hls)
{
    if (!o.is_object())
        return std::nullopt;
    const auto name = text(o, "name");
    const char* idKey = type == "series" ? "series_id" : "stream_id";
    const auto id = o.contains(idKey) ? idText(o[idKey]) : std::nullopt;
    if (!name || name->empty() || !id)
        return std::nullopt;
    ImportItem out;
    out.type = type;
    out.key = *id;
    out.categoryProviderId = categoryId;
    Json& item = out.item;
    item["name"] = *name;
    if (const auto xid = looseInteger(o, idKey))
        item["xtream_id"] = *xid;
    if (const auto tmdb = looseInteger(o, "tmdb"); tmdb && *tmdb > 0)
        item["tmdb_id"] = *tmdb;
    putText(item, "rating_value", text(o, "rating"));
    if (type == "movie") {
        const std::string extension = text(o, "container_extension").value_or("mp4");
        item["stream_url"] = streamUrl(account, "movie", *id, extension);
        item["container_extension"] = extension;
        putText(item, "logo_url", text(o, "stream_icon"));
    } else if (type == "series") {
        putText(item, "cover_url", text(o, "cover"));
        putText(item, "logo_url", text(o, "cover"));
        putText(item, "plot", text(o, "plot"));
    } else {
        item["stream_url"] = streamUrl(account, "live", *id, hls ? "m3u8" : "ts");
        putText(item, "logo_url", text(o, "stream_icon"));
        putText(item, "tvg_id", text(o, "epg_channel_id"));
        const auto archive = looseInteger(o, "tv_archive");
        item["tv_archive"] = archive && *archive != 0;
        if (const auto days = looseInteger(o, "tv_archive_duration"))
            item["tv_archive_duration"] = *days;
    }
    return out;
}

std::string xmlUnescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        static const std::pair<const char*, char> entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool matched = false;
        for (const auto& [entity, c] : entities) {
            const std::size_t n = std::char_traits<char>::length(entity);
            if (s.compare(i, n, entity) == 0) {
                out += c;
                i += n - 1;
                matched = true;
                break;
            }
        }
        if (!matched)
            out += '&';
    }
    return out;
}

std::optional<std::string> attributeOf(const std::string& tag, const std::string& name)
{
    const std::string needle = name + "=\"";
    std::size_t at = 0;
    while ((at = tag.find(needle, at)) != std::string::npos) {
        if (at == 0 || std::isspace(static_cast<unsigned char>(tag[at - 1]))) {
            const std::size_t begin = at + needle.size();
            const std::size_t end = tag.find('"', begin);
            if (end == std::string::npos)
                return std::nullopt;
            return tag.substr(begin, end - begin);
        }
        at += needle.size();
    }
    return std::nullopt;
}

// "20240101120000 +0100" as unix seconds.
std::optional<std::int64_t> xmltvTime(const std::string& t)
{
    if (t.size() < 14 || !std::all_of(t.begin(), t.begin() + 14, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = std::stoi(t.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(t.substr(4, 2)) - 1;
    tm.tm_mday = std::stoi(t.substr(6, 2));
    tm.tm_hour = std::stoi(t.substr(8, 2));
    tm.tm_min = std::stoi(t.substr(10, 2));
    tm.tm_sec = std::stoi(t.substr(12, 2));
    std::int64_t seconds = std::int64_t(timegm(&tm));
    const std::size_t sign = t.find_first_of("+-", 14);
    if (sign != std::string::npos && sign + 5 <= t.size()) {
        const int hours = std::stoi(t.substr(sign + 1, 2));
        const int minutes = std::stoi(t.substr(sign + 3, 2));
        const std::int64_t offset = (hours * 60 + minutes) * 60;
        seconds += t[sign] == '+' ? -offset : offset;
    }
    return seconds;
}

std::string elementText(const std::string& body, const std::string& name)
{
    const std::size_t open = body.find("<" + name);
    if (open == std::string::npos)
        return {};
    const std::size_t begin = body.find('>', open);
    const std::size_t end = body.find("</" + name + ">", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return {};
    return xmlUnescape(body.substr(begin + 1, end - begin - 1));
}

}  // namespace

bool isGzip(const std::string& bytes)
{
    return bytes.size() >= 18 && static_cast<unsigned char>(bytes[0]) == 0x1F && static_cast<unsigned char>(bytes[1]) == 0x8B;
}

std::optional<std::string> gunzip(const std::string& bytes)
{
    if (!isGzip(bytes))
        return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = uInt(bytes.size());
    std::string out;
    char buffer[1 << 16];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - zs.avail_out);
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            break;
    }
    const bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!whole)
        return std::nullopt;
    return out;
}

const std::vector<std::string>& xtreamMembers()
{
    static const std::vector<std::string> members{"vod_categories", "vod_streams", "series_categories", "series_list",
                                                  "live_categories", "live_streams", "supports_hls"};
    return members;
}

ImportBatch parseXtreamUpload(const std::string& document, const XtreamAccount& account)
{
    const OJson doc = OJson::parse(document, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw ImportError("the upload is not a JSON object");
    ImportBatch batch;
    for (const auto& [key, value] : doc.items())
        batch.members.push_back(key);
    if (batch.members != xtreamMembers()) {
        std::string got;
        for (const auto& m : batch.members)
            got += (got.empty() ? "" : ", ") + m;
        throw ImportError("the upload's members are not the expected ones in their order (got " + got + ")");
    }
    if (!doc["supports_hls"].is_boolean())
        throw ImportError("supports_hls must be a boolean");
    batch.supportsHls = doc["supports_hls"].get<bool>();
    const std::pair<const char*, const char*> lists[] = {{"vod_categories", "vod_streams"}, {"series_categories", "series_list"},
                                                         {"live_categories", "live_streams"}};
    const char* types[] = {"movie", "series", "live"};
    for (int k = 0; k < 3; ++k) {
        const OJson& categories = doc[lists[k].first];
        const OJson& grouped = doc[lists[k].second];
        if (!categories.is_array())
            throw ImportError(std::string(lists[k].first) + " must be a list");
        if (!grouped.is_object())
            throw ImportError(std::string(lists[k].second) + " must be an object of lists");
        for (const OJson& c : categories) {
            if (!c.is_object() || !c.contains("category_id"))
                continue;
            const auto id = idText(c["category_id"]);
            const auto name = text(c, "category_name");
            if (id && name)
                batch.categories.push_back({types[k], *id, *name});
        }
        for (const auto& [categoryId, items] : grouped.items()) {
            if (!items.is_array())
                throw ImportError(std::string(lists[k].second) + " must be an object of lists");
            for (const OJson& o : items) {
                ++batch.entries;
                if (auto item = xtreamItem(types[k], o, categoryId, account, batch.supportsHls))
                    batch.items.push_back(std::move(*item));
            }
        }
    }
    return batch;
}

ImportBatch parseM3u(const std::string& playlist)
{
    ImportBatch batch;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= playlist.size()) {
        std::size_t end = playlist.find('\n', start);
        if (end == std::string::npos)
            end = playlist.size();
        std::string line = playlist.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    std::size_t first = 0;
    while (first < lines.size() && lines[first].empty())
        ++first;
    if (first >= lines.size() || lines[first].rfind("#EXTM3U", 0) != 0)
        throw ImportError("the playlist does not begin with #EXTM3U");
    if (auto guide = attributeOf(lines[first], "url-tvg"))
        batch.guideUrl = guide;
    else if (auto other = attributeOf(lines[first], "x-tvg-url"))
        batch.guideUrl = other;

    std::map<std::pair<std::string, std::string>, bool> categories;
    std::map<std::string, std::size_t> seriesIndex;
    std::optional<std::string> pending;
    for (std::size_t i = first + 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("#EXTINF", 0) == 0) {
            pending = line;
            continue;
        }
        if (line.empty() || line[0] == '#' || !pending)
            continue;
        const std::string info = *pending;
        pending.reset();
        ++batch.entries;
        const std::size_t comma = info.rfind(',');
        std::string title = comma == std::string::npos ? std::string() : info.substr(comma + 1);
        if (title.empty())
            title = attributeOf(info, "tvg-name").value_or("");
        if (title.empty())
            continue;
        const std::string group = attributeOf(info, "group-title").value_or("");
        const std::string logo = attributeOf(info, "tvg-logo").value_or("");
        const std::string type = line.find("/movie/") != std::string::npos    ? "movie"
                                 : line.find("/series/") != std::string::npos ? "series"
                                                                              : "live";
        if (!group.empty() && !categories[{type, group}]) {
            categories[{type, group}] = true;
            batch.categories.push_back({type, group, group});
        }
        std::optional<std::string> category = group.empty() ? std::nullopt : std::optional<std::string>(group);
        if (type == "series") {
            // Episodes "Name S01 E02" make one series title each, which keeps them by season.
            std::string name = title;
            const std::size_t s = name.rfind(" S");
            if (s != std::string::npos && name.find(" E", s) != std::string::npos)
                name = name.substr(0, s);
            static const std::regex numbers(R"(S(\d+)\s*E(\d+))", std::regex::icase);
            std::smatch m;
            const bool numbered = std::regex_search(title, m, numbers);
            const std::int64_t seasonNumber = numbered ? std::stoll(m[1].str()) : 1;
            Json episode = Json::object();
            episode["name"] = title;
            episode["type"] = "series";
            episode["stream_url"] = line;
            putText(episode, "logo_url", logo);
            putText(episode, "group_title", group);
            episode["season_number"] = seasonNumber;
            if (numbered)
                episode["episode_number"] = std::stoll(m[2].str());
            const auto addEpisode = [&](Json& series) {
                Json& seasons = series["episodes"];
                if (!seasons.is_object())
                    seasons = Json::object();
                seasons[std::to_string(seasonNumber)].push_back(episode);
            };
            const auto found = seriesIndex.find(name + "\n" + group);
            if (found != seriesIndex.end()) {
                Json& series = batch.items[found->second].item;
                series["episode_count"] = series.value("episode_count", 0) + 1;
                addEpisode(series);
                continue;
            }
            ImportItem item{type, "series:" + group + "\n" + name, category, Json::object()};
            item.item["name"] = name;
            putText(item.item, "cover_url", logo);
            putText(item.item, "logo_url", logo);
            putText(item.item, "group_title", group);
            item.item["episode_count"] = 1;
            addEpisode(item.item);
            seriesIndex[name + "\n" + group] = batch.items.size();
            batch.items.push_back(std::move(item));
            continue;
        }
        ImportItem item{type, line, category, Json::object()};
        item.item["name"] = title;
        item.item["stream_url"] = line;
        putText(item.item, "logo_url", logo);
        putText(item.item, "group_title", group);
        if (type == "live") {
            putText(item.item, "tvg_id", attributeOf(info, "tvg-id"));
        } else {
            const std::size_t dot = line.rfind('.');
            const std::size_t slash = line.rfind('/');
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                item.item["container_extension"] = line.substr(dot + 1);
        }
        batch.items.push_back(std::move(item));
    }
    return batch;
}

std::vector<Json> parseXmltv(const std::string& xml)
{
    std::vector<Json> programmes;
    std::size_t at = 0;
    while ((at = xml.find("<programme", at)) != std::string::npos) {
        const std::size_t tagEnd = xml.find('>', at);
        const std::size_t close = xml.find("</programme>", at);
        if (tagEnd == std::string::npos || close == std::string::npos)
            break;
        const std::string tag = xml.substr(at, tagEnd - at);
        const std::string body = xml.substr(tagEnd + 1, close - tagEnd - 1);
        at = close + 12;
        const auto channel = attributeOf(tag, "channel");
        const auto start = xmltvTime(attributeOf(tag, "start").value_or(""));
        const auto stop = xmltvTime(attributeOf(tag, "stop").value_or(""));
        if (!channel || !start || !stop || *stop <= *start)
            continue;
        Json p = Json::object();
        p["tvg_id"] = xmlUnescape(*channel);
        p["title"] = elementText(body, "title");
        const std::string description = elementText(body, "desc");
        if (!description.empty())
            p["description"] = description;
        p["start"] = *start;
        p["end"] = *stop;
        programmes.push_back(std::move(p));
    }
    return programmes;
}

std::string encodeUriComponent(const std::string& value)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace standin
