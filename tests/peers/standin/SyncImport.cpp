/*
 * Turns what a provider delivers into catalogue data: an Xtream JSON upload or an M3U playlist
 * becomes an ImportBatch of categories and items, and an XMLTV guide becomes a list of programmes.
 * Each parser takes the whole document as one string and builds its result in local state, so
 * calls do not affect each other. Single entries that cannot be used are counted by reason in
 * leftOut while reading goes on. A document of the wrong form makes the two catalogue parsers
 * throw ImportError, whereas the guide parser returns what it read along with an error text.
 * Unpacking gzip is a separate step for the caller.
 */
#include "SyncImport.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <regex>
#include <string_view>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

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
    // A number with a fraction is not an id. 42 and "42" give the same text, so the two spellings
    // of an id compare equal.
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

// Accepts a number sent either as a JSON integer or as a text of digits, "12" as well as 12. A
// sign, a blank or a fraction inside a text gives none.
std::optional<std::int64_t> looseInteger(const OJson& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_integer() || it->is_number_unsigned())
        return it->get<std::int64_t>();
    if (it->is_string()) {
        const std::string t = it->get<std::string>();
        // At most 17 digits pass, which fits 64 bits, so stoll cannot overflow and throw here.
        if (!t.empty() && t.size() < 18 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::stoll(t);
    }
    return std::nullopt;
}

std::string trimmedHost(std::string host)
{
    // Without this a host entered with a closing slash would give a double slash before the kind.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

std::string streamUrl(const XtreamAccount& account, const char* kind, const std::string& id, const std::string& extension)
{
    // The credentials are percent-encoded so that a slash or question mark in them stays inside
    // its path segment: user "a b", password "p/q", movie 7 and extension "mkv" give the path
    // /movie/a%20b/p%2Fq/7.mkv.
    return trimmedHost(account.host) + "/" + kind + "/" + encodeUriComponent(account.username) + "/" + encodeUriComponent(account.password) + "/" +
           id + "." + extension;
}

void putText(Json& item, const char* key, const std::optional<std::string>& value)
{
    // Leaves the member out for a missing or empty value, so the catalogue item has no empty texts
    // from here.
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
    // The contains test is needed: operator[] on a const JSON object must not be given a key that
    // is absent.
    const auto id = o.contains(idKey) ? idText(o[idKey]) : std::nullopt;
    if (!name || name->empty() || !id)
        return std::nullopt;
    ImportItem out;
    out.type = type;
    // The key is the id as text and exists for each item, while xtream_id below is added only when
    // the id reads as an integer. An id such as "a7" therefore gives a key but no xtream_id.
    out.key = *id;
    out.categoryProviderId = categoryId;
    Json& item = out.item;
    item["name"] = *name;
    if (const auto xid = looseInteger(o, idKey))
        item["xtream_id"] = *xid;
    // Zero and negative numbers are treated as no id, so they do not reach the catalogue as a
    // match.
    if (const auto tmdb = looseInteger(o, "tmdb"); tmdb && *tmdb > 0)
        item["tmdb_id"] = *tmdb;
    putText(item, "rating_value", text(o, "rating"));
    if (type == "movie") {
        const std::string extension = text(o, "container_extension").value_or("mp4");
        item["stream_url"] = streamUrl(account, "movie", *id, extension);
        item["container_extension"] = extension;
        putText(item, "logo_url", text(o, "stream_icon"));
    } else if (type == "series") {
        // One picture serves as both cover and logo. A series gets no stream_url, since it is not
        // itself playable.
        putText(item, "cover_url", text(o, "cover"));
        putText(item, "logo_url", text(o, "cover"));
        putText(item, "plot", text(o, "plot"));
    } else {
        // The account-wide supports_hls flag picks the container for live channels; movies keep
        // the extension of their own entry.
        item["stream_url"] = streamUrl(account, "live", *id, hls ? "m3u8" : "ts");
        putText(item, "logo_url", text(o, "stream_icon"));
        putText(item, "tvg_id", text(o, "epg_channel_id"));
        const auto archive = looseInteger(o, "tv_archive");
        // Written for each live channel, false when the provider says nothing, unlike the
        // duration, which is left out when unknown.
        item["tv_archive"] = archive && *archive != 0;
        if (const auto days = looseInteger(o, "tv_archive_duration"))
            item["tv_archive_duration"] = *days;
    }
    return out;
}

// Returns a copy, so the result stays valid when the viewed text goes away.
std::string trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    std::size_t from = 0;
    std::size_t to = text.size();
    while (from < to && space(text[from]))
        ++from;
    while (to > from && space(text[to - 1]))
        --to;
    return std::string(text.substr(from, to - from));
}

std::string lowerAscii(std::string text)
{
    // The cast matters: tolower is undefined for negative values, which bytes above 0x7F would be
    // where char is signed.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// --- playlists ---

const char* const kUngroupedName = "Uncategorized";

using Attributes = std::map<std::string, std::string>;

// The attributes of a directive's line (name="value", name='value' or name=value, names in lower
// case, the first of a name kept) from `at`; with a title, reading stops at the first comma
// outside quotes and the rest of the line is the title.
void readAttributes(std::string_view line, std::size_t at, Attributes& attributes, std::string* title)
{
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    const std::size_t n = line.size();
    // Each round consumes at least one character: a bare word ends at a blank or comma that the
    // next round handles, and a stray "=" is stepped over before its value is read. A change here
    // must keep that, or the loop would not end.
    while (at < n) {
        while (at < n && space(line[at]))
            ++at;
        if (at >= n)
            break;
        // A comma ends the attributes only when a title is wanted. For the playlist's header line
        // title is null, and commas stay part of unquoted values, which may be lists of addresses.
        if (title && line[at] == ',') {
            *title = trimmed(line.substr(at + 1));
            return;
        }
        const std::size_t nameFrom = at;
        while (at < n && line[at] != '=' && !space(line[at]) && !(title && line[at] == ','))
            ++at;
        const std::string name = lowerAscii(std::string(line.substr(nameFrom, at - nameFrom)));
        if (at >= n || line[at] != '=')
            continue;  // a bare word
        ++at;
        std::string value;
        // Inside quotes commas and blanks belong to the value: group-title="News, UK",One gives
        // the group "News, UK" and the title "One". A quote that is not closed takes the rest of
        // the line, and the title stays empty.
        if (at < n && (line[at] == '"' || line[at] == '\'')) {
            const char quote = line[at++];
            const std::size_t end = line.find(quote, at);
            value = std::string(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
            at = end == std::string_view::npos ? n : end + 1;
        } else {
            const std::size_t valueFrom = at;
            while (at < n && !space(line[at]) && !(title && line[at] == ','))
                ++at;
            value = std::string(line.substr(valueFrom, at - valueFrom));
        }
        // emplace does not overwrite, which is what keeps the first of a repeated name.
        if (!name.empty())
            attributes.emplace(name, trimmed(value));
    }
}

struct Extinf {
    Attributes attributes;
    std::string title;
    std::string group;  // "group-title", else an "#EXTGRP" line's
};

// "#EXTINF:<duration> attributes...,title"
Extinf readExtinf(std::string_view line)
{
    Extinf entry;
    std::size_t at = line.find(':');
    // A line without a colon moves to its end, so the entry has neither attributes nor a title.
    at = at == std::string_view::npos ? line.size() : at + 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    // The duration is skipped, not kept. Stopping at the comma as well lets "#EXTINF:-1,One" work:
    // readAttributes then starts on the comma and takes "One" as the title.
    while (at < line.size() && line[at] != ',' && line[at] != ' ' && line[at] != '\t')
        ++at;  // the duration
    readAttributes(line, at, entry.attributes, &entry.title);
    if (const auto it = entry.attributes.find("group-title"); it != entry.attributes.end())
        entry.group = it->second;
    return entry;
}

std::string attribute(const Attributes& attributes, const char* name)
{
    const auto it = attributes.find(name);
    return it == attributes.end() ? std::string() : it->second;
}

// The lines of a text, whatever its line ends ("\r\n", "\n" or "\r").
std::vector<std::string_view> linesOf(std::string_view text)
{
    // The views point into the given text, so it must outlive them. Blank lines are kept as empty
    // views: "a\r\n\r\nb" gives "a", "" and "b". A line end at the very end adds no further line.
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(from, end - from));
        // Takes "\r\n" as one line end; otherwise each such pair would add an empty line.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        from = end + 1;
    }
    return lines;
}

// The address without its query and fragment, in lower case.
std::string addressPath(const std::string& address)
{
    const std::size_t scheme = address.find("://");
    // Cutting the query matters to entryType: a "/movie/" inside a parameter must not decide the
    // kind. Without a "?" or "#", end is npos and the whole address is kept.
    const std::size_t end = address.find_first_of("?#", scheme == std::string::npos ? 0 : scheme + 3);
    return lowerAscii(trimmed(std::string_view(address).substr(0, end)));
}

// The extension of the address's last path segment, as written; empty for none.
std::string addressExtension(const std::string& address)
{
    const std::size_t scheme = address.find("://");
    const std::size_t end = address.find_first_of("?#", scheme == std::string::npos ? 0 : scheme + 3);
    const std::string path = address.substr(0, end);
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to the host or a folder: "h.tv/live/12" has no
    // extension. A dot at the very end gives none either, while "h.tv/a/b.MKV?x=1" gives "MKV".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return {};
    return path.substr(dot + 1);
}

bool isVideoFile(const std::string& address)
{
    // "ts" and "m3u8" are not in the list, so entryType takes entries with those endings as live
    // channels unless the path or an episode mark says otherwise.
    static const char* const kExtensions[] = {"mp4", "mkv", "avi", "mov", "wmv", "flv", "webm", "m4v", "mpg", "mpeg", "3gp", "ogv", "vob",
                                              "divx", "xvid", "m2ts", "mts", "asf", "rm", "rmvb", "f4v"};
    const std::string extension = lowerAscii(addressExtension(address));
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* e) { return extension == e; });
}

// A season and episode mark in a name ("S01E02", "S1 E2", "s01.e02", "1x02").
struct EpisodeMark {
    std::size_t at = 0;  // where the mark begins
    std::int64_t season = 0;
    std::int64_t episode = 0;
};

std::optional<EpisodeMark> episodeMark(const std::string& name)
{
    // Both patterns want a non-alphanumeric character or the start of the name before the mark, so
    // the "20x108" inside "1920x1080" is not taken for an episode. The limits on digits also keep
    // stoll below from overflowing. The expressions are static because building them for each
    // title would be slow.
    static const std::regex kMarks[] = {std::regex(R"((^|[^A-Za-z0-9])[Ss](\d{1,3})[ ._-]*[Ee](\d{1,4})(?![0-9]))"),
                                        std::regex(R"((^|[^A-Za-z0-9])(\d{1,2})[xX](\d{2,3})(?![0-9]))")};
    std::optional<EpisodeMark> first;
    for (const auto& mark : kMarks) {
        std::smatch m;
        if (!std::regex_search(name, m, mark))
            continue;
        // The match includes the separator in front, so its length is added: in "Show S01E02" the
        // match begins at 4 and the mark at 5. Of two marks the earlier one wins.
        const std::size_t at = std::size_t(m.position(0) + m.length(1));
        if (!first || at < first->at)
            first = EpisodeMark{at, std::stoll(m[2].str()), std::stoll(m[3].str())};
    }
    return first;
}

// The series an episode's name belongs to: the name before its mark.
std::string seriesName(const std::string& name, const EpisodeMark& mark, const std::string& group)
{
    std::string series = trimmed(std::string_view(name).substr(0, mark.at));
    // Removes the separators left between name and mark: "Show - S01E02" is cut to "Show -" and
    // then to "Show". Without it, episodes punctuated differently would end up as separate series.
    while (!series.empty() && std::string_view(" -_.:|([{").find(series.back()) != std::string_view::npos)
        series.pop_back();
    series = trimmed(series);
    if (!series.empty())
        return series;
    // A title that begins with its mark, like "S01E02 Pilot", names no series. Its group then
    // stands in, and without a group the full title does.
    return group.empty() ? name : group;
}

// An entry's kind: the address's Xtream path when it has one, then an episode's mark in the name,
// then a video file's extension; anything else is a live channel.
std::string entryType(const std::string& address, const std::optional<EpisodeMark>& mark)
{
    // The path outranks the title: an entry under /movie/ whose name holds "S01E02" remains a
    // movie. addressPath has already lowered the case, so "/Movie/" counts as well.
    const std::string path = addressPath(address);
    if (path.find("/series/") != std::string::npos)
        return "series";
    if (path.find("/movie/") != std::string::npos)
        return "movie";
    if (path.find("/live/") != std::string::npos)
        return "live";
    if (mark)
        return "series";
    return isVideoFile(address) ? "movie" : "live";
}

// --- guides ---

// Named entities of HTML that guide files carry without declaring them: Latin-1's and a few
// marks of punctuation. Any other undeclared one is kept as written.
class HtmlEntities : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override
    {
        static const char* const kLatin1[] = {
            "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",   "laquo",
            "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
            "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
            "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
            "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
            "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
            "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute",
            "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
        static const std::pair<const char*, char16_t> kOthers[] = {
            {"OElig", 0x152}, {"oelig", 0x153}, {"Scaron", 0x160}, {"scaron", 0x161}, {"Yuml", 0x178},   {"ndash", 0x2013},
            {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"ldquo", 0x201C}, {"rdquo", 0x201D},
            {"bdquo", 0x201E}, {"bull", 0x2022}, {"hellip", 0x2026}, {"euro", 0x20AC},  {"trade", 0x2122}};
        // The position is the code: entry i stands for the character 0xA0 + i, so the table must
        // keep its order and have no gaps. "eacute" is entry 73, and 160 + 73 is 233, the code of
        // é.
        for (std::size_t i = 0; i < std::size(kLatin1); ++i)
            if (name == QLatin1String(kLatin1[i]))
                return QString(QChar(char16_t(0xA0 + i)));
        for (const auto& [entity, code] : kOthers)
            if (name == QLatin1String(entity))
                return QString(QChar(code));
        return QStringLiteral("&amp;") + name + QLatin1Char(';');  // read again as XML: the text "&name;"
    }
};

// UnknownZone is kept apart from Bad so that parseXmltv can report times that are fine except for
// a zone name missing from the table. zoneOffset makes the distinction through its named flag.
enum class TimeRead { Ok, Bad, UnknownZone };

// A zone's offset east of UTC in seconds: "+hhmm", "-hh:mm", "+hh", or a name.
std::optional<std::int64_t> zoneOffset(std::string_view zone, bool& named)
{
    // Tells the caller why none came back: false for a malformed numeric offset, true for a name
    // that is not known. No zone at all means UTC.
    named = false;
    if (zone.empty())
        return 0;
    if (zone[0] == '+' || zone[0] == '-') {
        std::string digits;
        for (std::size_t i = 1; i < zone.size(); ++i) {
            // A colon is skipped only after two digits. "+05:30" becomes 0530, and (5 * 60 + 30) *
            // 60 is 19800 seconds.
            if (zone[i] == ':' && digits.size() == 2)
                continue;
            if (zone[i] < '0' || zone[i] > '9')
                return std::nullopt;
            digits += zone[i];
        }
        if (digits.size() != 2 && digits.size() != 4)
            return std::nullopt;
        const int hours = std::stoi(digits.substr(0, 2));
        const int minutes = digits.size() == 4 ? std::stoi(digits.substr(2, 2)) : 0;
        if (hours > 14 || minutes > 59)
            return std::nullopt;
        const std::int64_t offset = (hours * 60 + minutes) * 60;
        return zone[0] == '+' ? offset : -offset;
    }
    named = true;
    // The names XMLTV's own tools write (hours and minutes east of UTC).
    static const std::pair<const char*, int> kZones[] = {
        {"UTC", 0},     {"UT", 0},      {"GMT", 0},     {"Z", 0},       {"WET", 0},     {"BST", 100},   {"WEST", 100},  {"CET", 100},
        {"MET", 100},   {"CEST", 200},  {"MEST", 200},  {"EET", 200},   {"SAST", 200},  {"EEST", 300},  {"MSK", 300},   {"AST", -400},
        {"ADT", -300},  {"NST", -330},  {"NDT", -230},  {"EST", -500},  {"EDT", -400},  {"CST", -600},  {"CDT", -500},  {"MST", -700},
        {"MDT", -600},  {"PST", -800},  {"PDT", -700},  {"AKST", -900}, {"AKDT", -800}, {"HST", -1000}, {"AWST", 800},  {"HKT", 800},
        {"SGT", 800},   {"JST", 900},   {"KST", 900},   {"ACST", 930},  {"ACDT", 1030}, {"AEST", 1000}, {"AEDT", 1100}, {"NZST", 1200},
        {"NZDT", 1300}};
    const std::string upper = [&] {
        std::string u(zone);
        for (char& c : u)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return u;
    }();
    // Division and remainder both keep the sign, so one formula serves both directions: 930 gives
    // 570 minutes, and -330 gives -180 - 30 = -210 minutes, or -12600 seconds.
    for (const auto& [name, hhmm] : kZones)
        if (upper == name)
            return std::int64_t(hhmm / 100 * 60 + hhmm % 100) * 60;
    return std::nullopt;
}

// Writes to seconds only when it returns Ok; otherwise the caller's value stays as it was.
TimeRead readXmltvTime(const std::string& text, std::int64_t& seconds)
{
    const std::string t = trimmed(text);
    std::size_t digits = 0;
    while (digits < t.size() && digits < 14 && t[digits] >= '0' && t[digits] <= '9')
        ++digits;
    // The digits are a year followed by complete two-digit parts, so an odd count is refused, and
    // so is a run longer than 14, where the count stopped with another digit following.
    if (digits < 4 || digits % 2 != 0 || (digits < t.size() && t[digits] >= '0' && t[digits] <= '9'))
        return TimeRead::Bad;
    // A shortened time is filled up with the first month, the first day and midnight: four digits
    // alone mean the start of that year.
    const auto part = [&](std::size_t at, int fallback) { return at + 2 <= digits ? std::stoi(t.substr(at, 2)) : fallback; };
    std::tm tm{};
    tm.tm_year = std::stoi(t.substr(0, 4)) - 1900;
    tm.tm_mon = part(4, 1) - 1;
    tm.tm_mday = part(6, 1);
    tm.tm_hour = part(8, 0);
    tm.tm_min = part(10, 0);
    tm.tm_sec = part(12, 0);
    if (tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
        return TimeRead::Bad;
    bool named = false;
    const auto offset = zoneOffset(trimmed(std::string_view(t).substr(digits)), named);
    if (!offset)
        return named ? TimeRead::UnknownZone : TimeRead::Bad;
    // timegm reads the fields as UTC regardless of the machine's zone. An offset east of UTC is
    // subtracted: 12:30 with +0100 is 11:30 UTC.
    seconds = std::int64_t(timegm(&tm)) - *offset;
    return TimeRead::Ok;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}
}  // namespace

bool isGzip(const std::string& bytes)
{
    // 18 bytes are the ten of a gzip header plus the eight of its trailer, so anything shorter
    // cannot be a whole file. The test looks at the two magic bytes and does not prove that the
    // rest unpacks.
    return bytes.size() >= 18 && static_cast<unsigned char>(bytes[0]) == 0x1F && static_cast<unsigned char>(bytes[1]) == 0x8B;
}

std::optional<std::string> gunzip(const std::string& bytes)
{
    if (!isGzip(bytes))
        return std::nullopt;
    z_stream zs{};
    // 15 is zlib's largest window, and adding 16 makes it expect a gzip header and trailer instead
    // of its own format.
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = uInt(bytes.size());
    std::string out;
    char buffer[1 << 16];
    int rc = Z_OK;
    // Unpacks in pieces of 64 KiB until zlib reports something other than Z_OK. On input that was
    // cut off, it makes no more progress and returns Z_BUF_ERROR, which also ends the loop.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - zs.avail_out);
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            break;
    }
    // Accepts exactly one complete gzip stream. Data that was cut short, or that has bytes after
    // the end, counts as a failure, and the part already unpacked is dropped.
    const bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
    // Must run before either return, since the stream's memory is zlib's until then.
    inflateEnd(&zs);
    if (!whole)
        return std::nullopt;
    return out;
}

// The order is part of the contract: parseXtreamUpload compares the upload's members with this
// list one by one, so a change here changes which uploads are accepted.
const std::vector<std::string>& xtreamMembers()
{
    static const std::vector<std::string> members{"vod_categories", "vod_streams", "series_categories", "series_list",
                                                  "live_categories", "live_streams", "supports_hls"};
    return members;
}

ImportBatch parseXtreamUpload(const std::string& document, const XtreamAccount& account)
{
    // The ordered JSON type keeps the members as they were written, which the comparison of their
    // order needs. With exceptions switched off, a syntax error gives a discarded value, handled
    // like any other document that is not an object.
    const OJson doc = OJson::parse(document, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw ImportError("the upload is not a JSON object");
    ImportBatch batch;
    for (const auto& [key, value] : doc.items())
        batch.members.push_back(key);
    // Passing this also guarantees that the members looked up below exist, which operator[] on a
    // const object requires.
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
    // lists and types run in parallel: index 1 pairs the two series members with the type
    // "series". Both must keep the same order.
    for (int k = 0; k < 3; ++k) {
        const OJson& categories = doc[lists[k].first];
        const OJson& grouped = doc[lists[k].second];
        if (!categories.is_array())
            throw ImportError(std::string(lists[k].first) + " must be a list");
        if (!grouped.is_object())
            throw ImportError(std::string(lists[k].second) + " must be an object of lists");
        // An unusable category is passed over without being counted, as leftOut concerns items.
        // Its items are still imported below, since their category id comes from the member name
        // of the grouped list.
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
                // Counted before the item is judged, so entries equals the items kept plus those
                // left out.
                ++batch.entries;
                if (auto item = xtreamItem(types[k], o, categoryId, account, batch.supportsHls))
                    batch.items.push_back(std::move(*item));
                else
                    ++batch.leftOut["no_name_or_id"];
            }
        }
    }
    return batch;
}

bool isStreamAddress(const std::string& text)
{
    const std::size_t scheme = text.find("://");
    if (scheme == std::string::npos || scheme == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::size_t i = 1; i < scheme; ++i) {
        const char c = text[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    const std::size_t host = scheme + 3;
    if (host >= text.size() || text[host] == '/' || std::isspace(static_cast<unsigned char>(text[host])))
        return false;
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// None means the text is no playlist, while an empty list means a playlist that names no guide.
std::optional<std::vector<std::string>> playlistGuideUrls(const std::string& playlist)
{
    std::string_view text(playlist);
    // A byte order mark would otherwise sit in front of "#EXTM3U" and make the header test fail.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    for (const std::string_view line : linesOf(text)) {
        const std::string header = trimmed(line);
        if (header.empty())
            continue;
        // The first line that is not blank decides, and the loop ends with it in either case.
        if (!startsWithNoCase(header, "#EXTM3U"))
            return std::nullopt;
        std::vector<std::string> urls;
        Attributes attributes;
        // 7 is the length of "#EXTM3U". The null title keeps commas in the values, so an unquoted
        // list of addresses stays whole for the split below.
        readAttributes(header, 7, attributes, nullptr);
        for (const char* name : {"url-tvg", "x-tvg-url", "tvg-url"}) {
            const std::string list = attribute(attributes, name);
            std::size_t from = 0;
            // Running up to and including the size handles the last part after a comma. An absent
            // attribute gives one empty part, which isStreamAddress turns away. Addresses named
            // twice are listed once, at their first place.
            while (from <= list.size()) {
                std::size_t comma = list.find(',', from);
                if (comma == std::string::npos)
                    comma = list.size();
                const std::string url = trimmed(std::string_view(list).substr(from, comma - from));
                if (isStreamAddress(url) && std::find(urls.begin(), urls.end(), url) == urls.end())
                    urls.push_back(url);
                from = comma + 1;
            }
        }
        return urls;
    }
    return std::nullopt;
}

ImportBatch parseM3u(const std::string& playlist)
{
    ImportBatch batch;
    std::string_view text(playlist);
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const std::vector<std::string_view> lines = linesOf(text);
    std::size_t first = 0;
    while (first < lines.size() && trimmed(lines[first]).empty())
        ++first;
    if (first >= lines.size() || !startsWithNoCase(trimmed(lines[first]), "#EXTM3U"))
        throw ImportError("the playlist does not begin with #EXTM3U");
    // Only the header line is handed over, so the whole playlist is not split a second time.
    batch.guideUrls = playlistGuideUrls(std::string(lines[first])).value_or(std::vector<std::string>());

    std::map<std::pair<std::string, std::string>, bool> categories;
    // Holds positions in batch.items, not pointers, because the vector moves its items when it
    // grows.
    std::map<std::string, std::size_t> seriesIndex;
    std::map<std::string, int> keys;  // how many entries took each key
    // Each entry its own title: the first on an address is known by it, as it always was; a
    // later one by its group and name too.
    const auto keyFor = [&](const std::string& address, const std::string& group, const std::string& name) {
        // Gives keys that differ within one playlist. Three entries with address A, group G and
        // name N get "A", then "A\nG\nN", then "A\nG\nN\n2". The line breaks cannot clash with
        // real text, since each part comes from a single line.
        if (keys[address]++ == 0)
            return address;
        std::string key = address + "\n" + group + "\n" + name;
        const int n = keys[key]++;
        return n == 0 ? key : key + "\n" + std::to_string(n + 1);
    };
    // Holds the last #EXTINF until its address arrives. Other directives in between leave it
    // waiting; an address, a line that is no address, or another #EXTINF ends the wait.
    std::optional<Extinf> pending;
    for (std::size_t i = first + 1; i < lines.size(); ++i) {
        const std::string line = trimmed(lines[i]);
        if (line.empty())
            continue;
        if (startsWithNoCase(line, "#EXTINF")) {
            if (pending)
                ++batch.leftOut["no_address"];
            pending = readExtinf(line);
            ++batch.entries;
            continue;
        }
        if (startsWithNoCase(line, "#EXTGRP:")) {
            // Applies to the waiting entry and does not replace a group-title. An #EXTGRP standing
            // before its #EXTINF has no effect.
            if (pending && pending->group.empty())
                pending->group = trimmed(std::string_view(line).substr(8));
            continue;
        }
        if (line[0] == '#')
            continue;
        if (!pending) {
            // An address without an #EXTINF counts as an entry that was left out. Other stray text
            // is passed over and not counted.
            if (isStreamAddress(line)) {
                ++batch.entries;
                ++batch.leftOut["no_extinf"];
            }
            continue;
        }
        const Extinf info = std::move(*pending);
        // Cleared before the line is checked, so a bad address uses up its #EXTINF and the next
        // address cannot inherit that title.
        pending.reset();
        if (!isStreamAddress(line)) {
            ++batch.leftOut["no_address"];
            continue;
        }
        std::string title = info.title.empty() ? attribute(info.attributes, "tvg-name") : info.title;
        if (title.empty()) {
            ++batch.leftOut["no_name"];
            continue;
        }
        const std::string& group = info.group;
        const std::string logo = attribute(info.attributes, "tvg-logo");
        const auto mark = episodeMark(title);
        const std::string type = entryType(line, mark);
        // Entries without a group are listed too, under a category of their own.
        if (!categories[{type, group}]) {
            categories[{type, group}] = true;
            batch.categories.push_back({type, group, group.empty() ? kUngroupedName : group});
        }
        // Set even when the group is empty: the empty text is the id of the ungrouped category
        // listed above.
        const std::optional<std::string> category = group;
        if (type == "series") {
            // The episodes of one series in one group make one title, by season.
            const std::string name = mark ? seriesName(title, *mark, group) : title;
            // An entry that is a series by its path but has no mark goes into season 1 under its
            // full title, and no episode number is made up for it.
            const std::int64_t seasonNumber = mark ? mark->season : 1;
            Json episode = Json::object();
            episode["name"] = title;
            episode["type"] = "series";
            episode["stream_url"] = line;
            putText(episode, "logo_url", logo);
            putText(episode, "group_title", group);
            putText(episode, "container_extension", addressExtension(line));
            episode["season_number"] = seasonNumber;
            if (mark)
                episode["episode_number"] = mark->episode;
            const auto addEpisode = [&](Json& series) {
                // A missing member is created as null, hence the switch to an object. push_back
                // likewise turns a new season's null into a list, so the result has the form {"1":
                // [...], "2": [...]}.
                Json& seasons = series["episodes"];
                if (!seasons.is_object())
                    seasons = Json::object();
                seasons[std::to_string(seasonNumber)].push_back(episode);
            };
            const auto found = seriesIndex.find(name + "\n" + group);
            if (found != seriesIndex.end()) {
                // A later episode adds to the count and the list only; name, cover and logo stay
                // those of the first episode.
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
            // Must be noted before the push_back, while the size is still the position the new
            // item will take.
            seriesIndex[name + "\n" + group] = batch.items.size();
            batch.items.push_back(std::move(item));
            continue;
        }
        ImportItem item{type, keyFor(line, group, title), category, Json::object()};
        item.item["name"] = title;
        item.item["stream_url"] = line;
        putText(item.item, "logo_url", logo);
        putText(item.item, "group_title", group);
        if (type == "live")
            putText(item.item, "tvg_id", attribute(info.attributes, "tvg-id"));
        else
            putText(item.item, "container_extension", addressExtension(line));
        batch.items.push_back(std::move(item));
    }
    // An #EXTINF at the end of the playlist has no following line to settle it, so it is counted
    // here.
    if (pending)
        ++batch.leftOut["no_address"];
    return batch;
}

// Folds an unknown zone name and a malformed time into none, for callers that need no reason.
std::optional<std::int64_t> xmltvTime(const std::string& text)
{
    std::int64_t seconds = 0;
    if (readXmltvTime(text, seconds) != TimeRead::Ok)
        return std::nullopt;
    return seconds;
}

GuideRead parseXmltv(const std::string& xml)
{
    // A programme is held in this form until the whole guide has been read, because a missing stop
    // can depend on a programme that comes later.
    struct Read {
        std::string channel;
        std::int64_t start = 0;
        std::optional<std::int64_t> stop;
        Json programme;
    };
    GuideRead out;
    std::vector<Read> kept;
    // fromRawData wraps the bytes without copying them, which works because xml outlives the
    // reader.
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), qsizetype(xml.size())));
    HtmlEntities entities;
    // The reader keeps the pointer without owning it, so entities must live as long as reading
    // goes on.
    reader.setEntityResolver(&entities);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("programme"))
            continue;
        ++out.read;
        const QXmlStreamAttributes attributes = reader.attributes();
        const std::string channel = trimmed(utf8(attributes.value(QLatin1String("channel")).toString()));
        const std::string startText = utf8(attributes.value(QLatin1String("start")).toString());
        const std::string stopText = utf8(attributes.value(QLatin1String("stop")).toString());
        QString title;
        QString description;
        QString category;
        QString icon;
        // Walks the direct children of the programme. Each branch has to consume its element
        // completely, by skipping or reading its text; otherwise the next call would step into it
        // and take a nested element for a child.
        while (reader.readNextStartElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("icon")) {
                if (icon.isEmpty())
                    icon = reader.attributes().value(QLatin1String("src")).toString().trimmed();
                reader.skipCurrentElement();
                continue;
            }
            QString* into = name == QLatin1String("title")      ? &title
                            : name == QLatin1String("desc")     ? &description
                            : name == QLatin1String("category") ? &category
                                                                : nullptr;
            if (!into) {
                reader.skipCurrentElement();
                continue;
            }
            // Of the language variants, the first that says something.
            const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            // Descriptions keep their inner line breaks and lose only blanks at the ends; in
            // titles and categories runs of white space become one blank. An empty first variant
            // does not block a later one.
            if (into->isEmpty())
                *into = into == &description ? value.trimmed() : value.simplified();
        }
        // The document broke off or turned invalid inside this programme, so its fields may be
        // incomplete and it is dropped. Those kept before it are still returned.
        if (reader.hasError()) {
            ++out.leftOut["cut"];
            break;
        }
        Read r;
        r.channel = channel;
        const TimeRead start = readXmltvTime(startText, r.start);
        std::int64_t stop = 0;
        // A stop that cannot be read counts as none: the next programme ends it.
        if (!stopText.empty() && readXmltvTime(stopText, stop) == TimeRead::Ok)
            r.stop = stop;
        // The first reason that fits is the one counted, so a programme without a channel and with
        // a bad start appears once, as no_channel.
        const char* leftOut = channel.empty()                     ? "no_channel"
                              : start == TimeRead::UnknownZone    ? "unknown_zone"
                              : start == TimeRead::Bad            ? "bad_start"
                              : title.isEmpty()                   ? "no_title"
                              : r.stop && *r.stop <= r.start      ? "ends_before_start"
                                                                  : nullptr;
        if (leftOut) {
            ++out.leftOut[leftOut];
            continue;
        }
        r.programme = Json{{"tvg_id", channel}, {"title", utf8(title)}};
        if (!description.isEmpty())
            r.programme["description"] = utf8(description);
        if (!category.isEmpty())
            r.programme["category"] = utf8(category);
        if (!icon.isEmpty())
            r.programme["icon_url"] = utf8(icon);
        kept.push_back(std::move(r));
    }
    // Filled for an error between programmes too, not only for one that cut a programme short.
    if (reader.hasError())
        out.error = "line " + std::to_string(reader.lineNumber()) + ", column " + std::to_string(reader.columnNumber()) + ": " +
                    utf8(reader.errorString());

    // A programme without a stop ends where the next one of its channel begins.
    std::map<std::string, std::vector<std::size_t>> byChannel;
    // Groups positions instead of the programmes themselves, so sorting by time leaves the output
    // in the order of the guide.
    for (std::size_t i = 0; i < kept.size(); ++i)
        byChannel[kept[i].channel].push_back(i);
    for (auto& [channel, order] : byChannel) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return kept[a].start < kept[b].start; });
        for (std::size_t k = 0; k < order.size(); ++k) {
            Read& r = kept[order[k]];
            if (r.stop)
                continue;
            std::size_t next = k + 1;
            // Skips programmes with the same start, which would give a length of zero. With starts
            // 100, 100 and 400 and no stops, the first two end at 400, and the last gets
            // kDefaultProgrammeSeconds. A stop that was read is not altered, even where it
            // overlaps the next programme.
            while (next < order.size() && kept[order[next]].start <= r.start)
                ++next;
            r.stop = next < order.size() ? kept[order[next]].start : r.start + kDefaultProgrammeSeconds;
        }
    }
    out.programmes.reserve(kept.size());
    for (Read& r : kept) {
        r.programme["start"] = r.start;
        // Each programme has a stop by now, read or filled in above, so the dereference holds.
        r.programme["end"] = *r.stop;
        out.programmes.push_back(std::move(r.programme));
    }
    return out;
}

std::string encodeUriComponent(const std::string& value)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Going through unsigned bytes keeps c >> 4 between 0 and 15 as an index into hex. Text in
    // UTF-8 is encoded byte by byte: é, the bytes C3 A9, becomes %C3%A9, and a blank becomes %20.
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
