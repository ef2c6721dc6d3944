/*
 * Builds, from one seed, an M3U playlist and an XMLTV guide for part of its channels, and counts
 * while writing what went in and what was planted to be left out. makePlaylistCorpus takes its
 * random choices from a single Rng, so the order of draws shapes both texts. Live channels are
 * written first, then films, then series; live channels that qualify for the guide are collected
 * on the way, and the guide is written from them last. Text and counts are produced side by side
 * and must be changed together. describe sets the results of a read beside the corpus's own sizes.
 */
#include "PlaylistCorpus.h"

#include <QString>

#include <ctime>
#include <set>
#include <vector>

namespace velto::test {

namespace {

// SplitMix64: the whole state is one 64-bit word, so the seed alone fixes the sequence of numbers.
// Each helper takes exactly one number from next(), so adding, dropping or moving a call shifts
// every choice made after it.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        // The state only grows by a fixed odd step, wrapping at 64 bits, while the mixing works on
        // a copy. An odd step passes through all 2^64 states before one repeats, so a seed of 0
        // works too.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. The remainder is taken unsigned, so a large value cannot turn negative. n
    // must be above zero, since 0 would divide by zero.
    int below(int n) { return int(next() % std::uint64_t(n)); }
    // Compares in thousandths: chance(30) holds for draws 0 to 299 out of 1000.
    bool chance(int percent) { return below(1000) < percent * 10; }
    bool permille(int n) { return below(1000) < n; }
    // The reference points into the caller's list, which has to outlive it. The list may not be
    // empty, and a value listed several times is picked that much more often.
    template <class T>
    const T& pick(const std::vector<T>& list)
    {
        return list[std::size_t(below(int(list.size())))];
    }

private:
    std::uint64_t m_state;
};

struct Country {
    const char* code;
    const char* name;  // in its own language
    // An index into kWords, used without a range check. Japan's 6 is the seventh list, so
    // reordering kWords means renumbering here.
    int words;         // the word list its channels are named from
};

// Names of channels and titles, by script: Latin, Cyrillic, Greek, Arabic, Hebrew, Devanagari,
// CJK, Hangul, Thai.
const std::vector<std::vector<std::string>> kWords{
    {"Canal", "Televisión", "Télé", "Rete", "Kanal", "Nova", "Prima", "Sport", "Info", "Musique", "Kino", "Cinéma", "Novelas", "Família",
     "Notícias", "Życie", "Öffentlich", "Haber", "Şehir", "Dziecięcy", "Kultura", "Region", "Ciudad", "Été", "Ñandú"},
    {"Первый", "Россия", "Культура", "Новости", "Спорт", "Кино", "Дом", "Мир", "Україна", "Плюс", "Звезда", "Детский"},
    {"Ελληνική", "Τηλεόραση", "Ειδήσεις", "Αθλητικά", "Βουλή", "Κρήτη", "Μουσική"},
    {"الجزيرة", "العربية", "الرياضية", "الأخبار", "قناة", "دبي", "الثقافية", "السينما"},
    {"כאן", "ערוץ", "חדשות", "ספורט", "מוזיקה", "ילדים"},
    {"दूरदर्शन", "समाचार", "खेल", "संगीत", "भारत", "सिनेमा", "भक्ति"},
    {"日本", "放送", "ニュース", "スポーツ", "映画", "中央", "电视台", "新闻", "体育", "卫视"},
    {"한국", "방송", "뉴스", "스포츠", "드라마", "영화", "교육"},
    {"ไทย", "ข่าว", "กีฬา", "บันเทิง", "ช่อง", "เพลง"},
};

// Order matters: live channels are written and numbered in this order, and films and series take
// their country by index, so moving a row changes the corpus for the same seed.
const std::vector<Country> kCountries{
    {"fr", "France", 0},          {"de", "Deutschland", 0},   {"es", "España", 0},         {"it", "Italia", 0},
    {"pt", "Portugal", 0},        {"br", "Brasil", 0},        {"mx", "México", 0},         {"ar", "Argentina", 0},
    {"us", "United States", 0},   {"uk", "United Kingdom", 0}, {"ca", "Canada", 0},        {"nl", "Nederland", 0},
    {"be", "Belgique", 0},        {"ch", "Schweiz", 0},       {"at", "Österreich", 0},     {"pl", "Polska", 0},
    {"cz", "Česko", 0},           {"sk", "Slovensko", 0},     {"hu", "Magyarország", 0},   {"ro", "România", 0},
    {"tr", "Türkiye", 0},         {"se", "Sverige", 0},       {"no", "Norge", 0},          {"fi", "Suomi", 0},
    {"ru", "Россия", 1},          {"ua", "Україна", 1},       {"bg", "България", 1},       {"rs", "Србија", 1},
    {"gr", "Ελλάδα", 2},          {"cy", "Κύπρος", 2},        {"sa", "السعودية", 3},        {"ae", "الإمارات", 3},
    {"eg", "مصر", 3},             {"il", "ישראל", 4},          {"in", "भारत", 5},             {"jp", "日本", 6},
    {"cn", "中国", 6},            {"kr", "대한민국", 7},       {"th", "ประเทศไทย", 8},       {"vn", "Việt Nam", 0},
};

// Joined straight onto the name, so a suffix brings its own leading space.
const std::vector<std::string> kQualities{"", "", "", " HD", " FHD", " 4K", " +1", " (720p)", " (1080p) [Geo-blocked]", " [Not 24/7]"};
const std::vector<std::string> kThemes{"News", "Sport", "Kids", "Music", "Movies", "Religious", "Documentary"};
// Written where an address belongs. Two of them have a scheme but no host, so looking for a scheme
// alone would take them for addresses.
const std::vector<std::string> kPlaceholders{"Offline", "N/A", "—", "http://", "Coming soon", "rtmp://", "TBA"};
const std::vector<std::string> kFilmWords{"Night", "Harbour", "Silent", "Garden", "Été", "Íris", "Lumière", "Ödland", "Żuraw", "Река",
                                          "Κύμα", "Ciudad", "Mañana", "Storm", "Paper", "Golden", "Distant", "Echo", "Winter", "Ваза"};
const std::vector<std::string> kVideoExtensions{"mp4", "mkv", "avi", "mov", "m4v", "webm"};

// Drops double quotes, because the result is put between double quotes and one inside would end
// the value early. Everything else, commas included, passes unchanged.
std::string attribute(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '"')
            out += c;
    return out;
}

// toHtmlEscaped replaces angle brackets, ampersands and double quotes, so the result fits both
// element text and a double-quoted attribute.
std::string xmlEscape(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// An XMLTV time of the form's precision: the UTC time shifted into the zone.
std::string xmltvTime(std::int64_t utc, std::int64_t zoneSeconds, int digits)
{
    // Shifting first and then reading the sum as UTC gives the zone's wall clock without involving
    // the machine's own time zone. With utc 1709251200 and a zone of 19800 seconds the buffer
    // holds 20240301053000.
    const std::time_t local = std::time_t(utc + zoneSeconds);
    std::tm tm{};
    gmtime_r(&local, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &tm);
    // Cuts from the right without rounding: 12 digits keep the minutes, 10 the hour, 8 only the
    // date. digits may not exceed the 14 that were written.
    return std::string(buffer, std::size_t(digits));
}

// Both fields must say the same thing, as one is printed and the other moves the clock: " +05:30"
// goes with 5 * 3600 + 30 * 60 = 19800.
struct Zone {
    std::string text;  // as written after the time
    std::int64_t seconds;
};

// The time forms, one a channel in turn: the digits written, the zone, whether stops are given.
struct Form {
    int digits;
    std::vector<Zone> zones;
    bool stops;
    int step;  // seconds a programme lasts at least (so that the form's precision holds it)
};

// Taken in turn by the channel's place in the guide, so places 0 and 9 both use the first form.
// The 10 and 8 digit forms have no shift and steps of an hour and a day, so cutting their times
// removes only zeros.
const std::vector<Form> kForms{
    {14, {{" +0000", 0}}, true, 900},
    {14, {{" +0100", 3600}, {" +0200", 7200}, {" -0300", -10800}}, true, 900},
    {12, {{" BST", 3600}, {" CET", 3600}, {" CEST", 7200}, {" MSK", 10800}}, false, 900},
    {10, {{"", 0}}, true, 3600},
    {14, {{" -05:00", -18000}, {" +05:30", 19800}}, true, 900},
    {14, {{" EST", -18000}, {" PST", -28800}, {" MST", -25200}, {" JST", 32400}, {" AEST", 36000}, {" UTC", 0}, {" GMT", 0}}, true, 900},
    {8, {{"", 0}}, true, 86400},
    {14, {{"+0530", 19800}, {"+09", 32400}}, false, 900},
    {12, {{" utc", 0}, {" gmt", 0}}, true, 900},
};

}  // namespace

// Sums over the reasons. A programme is given at most one reason, so none is counted twice.
std::int64_t PlaylistCorpus::programmesLeftOutCount() const
{
    std::int64_t n = 0;
    for (const auto& [why, count] : programmesLeftOut)
        n += count;
    return n;
}

// Invariant of the counts: entries equals the live and film titles, plus the episodes, plus all
// the leftOut counts. Whatever writes a further entry has to keep that sum.
PlaylistCorpus makePlaylistCorpus(std::uint64_t seed)
{
    Rng r(seed);
    PlaylistCorpus c;
    std::string& out = c.playlist;
    // The playlist ends its lines with CR LF, while the guide uses a plain LF.
    const char* const eol = "\r\n";
    out += "#EXTM3U x-tvg-url=\"http://epg.example/all.xml.gz,http://epg.example/backup.xml\" refresh=\"3600\"";
    out += eol;

    // Holds pairs of type and group, so a group name used by two types makes two categories and a
    // repeated pair makes one.
    std::set<std::pair<std::string, std::string>> categories;
    // The pool that shared entries pick from. Only fresh addresses are added, so none is in it
    // twice.
    std::vector<std::string> liveAddresses;
    // Addresses of the kept live entries, to tell the first kept entry on an address from later
    // ones.
    std::set<std::string> addresses;
    struct GuideChannel {
        std::string id;
        std::string name;
    };
    std::vector<GuideChannel> guideChannels;
    // Called once per title, not per entry: a whole series is one call. An empty group is inserted
    // too and forms a category of its own.
    const auto kept = [&](const std::string& type, const std::string& group) {
        ++c.titles;
        ++c.kinds[type];
        categories.insert({type, group});
    };
    const auto leftOut = [&](const char* why) { ++c.leftOut[why]; };

    // --- live channels ---
    int channel = 0;
    for (const Country& country : kCountries) {
        const int count = 200 + r.below(150);
        // channel runs on across countries, which keeps ids and fresh addresses distinct. It
        // advances in the loop header, so an entry that ends in continue still uses up its number.
        for (int i = 0; i < count; ++i, ++channel) {
            const auto& words = kWords[std::size_t(country.words)];
            std::string name = r.pick(words) + " " + r.pick(words);
            if (r.chance(30))
                name += " " + std::to_string(1 + r.below(9));
            if (r.chance(2))  // a long name, as some lists carry
                name += " — " + r.pick(words) + " " + r.pick(words) + " " + r.pick(words) + " " + r.pick(words) + " " + r.pick(words) +
                        " " + r.pick(words) + " " + r.pick(words) + " " + r.pick(words) + " " + r.pick(words) + " " + r.pick(words);
            if (r.chance(2))
                name += ", " + std::string(country.name);  // a comma in the name
            name += r.pick(kQualities);

            std::string group = country.name;
            // One draw decides the group's shape: below 20 a theme is added, 90 to 94 moves the
            // group to an EXTGRP line, 95 and above gives no group, and the rest is the plain
            // country name. A draw of 92 thus writes no group-title attribute.
            const int groupStyle = r.below(100);
            if (groupStyle < 20)
                group += " | " + r.pick(kThemes);
            const bool noGroup = groupStyle >= 95;
            const bool groupLine = groupStyle >= 90 && groupStyle < 95;
            if (noGroup)
                group.clear();

            const std::string tvgId = r.chance(10) ? std::string() : "ch" + std::to_string(channel) + "." + country.code;
            std::string address;
            // The emptiness test comes first because pick cannot draw from an empty pool, as it
            // would be for the very first entry.
            const bool shared = !liveAddresses.empty() && r.permille(12);
            if (shared) {
                address = r.pick(liveAddresses);  // another edition, or a local channel, on one address
            } else {
                // Each shape contains the channel number, so a fresh address never repeats an
                // earlier one and repeats come only from the shared branch.
                switch (r.below(4)) {
                case 0: address = "http://cdn" + std::to_string(r.below(20)) + ".example/" + country.code + "/" + std::to_string(channel) + "/index.m3u8"; break;
                case 1: address = "https://live.example/" + std::string(country.code) + "/" + std::to_string(channel) + ".m3u8?token=" + std::to_string(r.next() % 100000); break;
                case 2: address = "http://iptv.example:8080/" + std::to_string(channel) + ".ts"; break;
                default: address = "rtmp://stream.example/live/" + std::string(country.code) + std::to_string(channel); break;
                }
            }

            std::string info = "#EXTINF:-1";
            const std::string id = " tvg-id=\"" + tvgId + "\"";
            // Some logo addresses contain a comma inside the quotes, ahead of the comma that
            // introduces the name.
            const std::string logo = r.chance(70) ? " tvg-logo=\"https://logos.example/" + std::to_string(channel) + (r.chance(5) ? ",v2" : "") + ".png\"" : "";
            const std::string groupAttribute = noGroup || groupLine ? "" : " group-title=\"" + attribute(group) + "\"";
            // The attributes change order from channel to channel, and only the first shape
            // carries tvg-name, only the last tvg-chno.
            switch (channel % 3) {
            case 0: info += id + " tvg-name=\"" + attribute(name) + "\"" + logo + groupAttribute; break;
            case 1: info += groupAttribute + logo + id; break;
            default: info += logo + groupAttribute + id + " tvg-chno=\"" + std::to_string(channel) + "\""; break;
            }
            const bool nameless = r.permille(3);
            info += "," + (nameless ? std::string() : name);
            // The first shape would still give the name in tvg-name, so the line is rebuilt
            // without it. The other two shapes never carry that attribute, and an empty text after
            // the comma is enough.
            if (nameless && channel % 3 == 0)
                info = "#EXTINF:-1" + groupAttribute + ",";  // no tvg-name either
            out += info + eol;
            ++c.entries;
            if (groupLine)
                out += "#EXTGRP:" + group + eol;
            if (r.chance(5))
                out += "#EXTVLCOPT:http-user-agent=Mozilla/5.0" + std::string(eol);
            // The address is checked before the name, so a nameless entry that also lacks an
            // address counts once, as no_address. The unused address stays out of the pool.
            if (r.permille(6)) {
                out += r.pick(kPlaceholders) + eol;
                leftOut("no_address");
                continue;
            }
            if (r.permille(2)) {  // the address line is missing: the next entry follows at once
                leftOut("no_address");
                continue;
            }
            out += address + eol;
            if (shared)
                ++c.sharedAddresses;
            else
                liveAddresses.push_back(address);
            // The address is already written and in the pool, so a later entry may share it
            // although this one is dropped.
            if (nameless) {
                leftOut("no_name");
                continue;
            }
            kept("live", group);
            // The insert has to come first in this condition: it records the address even when the
            // entry has no id or the 2500 places are taken. Otherwise a later entry on the same
            // address would pass for the first.
            if (addresses.insert(address).second && !tvgId.empty() && guideChannels.size() < 2500)
                guideChannels.push_back({tvgId, name});
            // The repeat counts as an entry, a shared address and a title, but adds no second
            // guide channel.
            if (r.permille(2)) {  // the same entry twice
                out += info + eol + (groupLine ? "#EXTGRP:" + group + eol : std::string()) + address + eol;
                ++c.entries;
                ++c.sharedAddresses;
                kept("live", group);
            }
        }
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        if (country.code == std::string("it")) {  // addresses without an entry line
            for (int k = 0; k < 5; ++k) {
                out += "http://stray.example/" + std::to_string(k) + ".ts" + eol;
                ++c.entries;
                leftOut("no_extinf");
            }
        }
    }

    // --- films ---
    for (int i = 0; i < 1500; ++i) {
        const Country& country = kCountries[std::size_t(r.below(int(kCountries.size())))];
        std::string name = r.pick(kFilmWords) + " " + r.pick(kFilmWords);
        if (r.chance(20))
            name = "The " + name + " of " + r.pick(kFilmWords) + " " + r.pick(kFilmWords) + ": " + r.pick(kFilmWords);
        name += " (" + std::to_string(1950 + r.below(75)) + ")";
        const std::string group = r.chance(50) ? "VOD | " + std::string(country.name) : "Films";
        std::string address = "http://vod.example/films/" + std::to_string(100000 + i) + "." + r.pick(kVideoExtensions);
        // After the token the address ends in ".sig", so the video extension is no longer at its
        // end.
        if (r.chance(30))
            address += "?token=" + std::to_string(r.next() % 1000000) + ".sig";
        out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + attribute(name) + "\" tvg-logo=\"https://posters.example/" + std::to_string(i) +
               ".jpg\" group-title=\"" + attribute(group) + "\"," + name + eol + address + eol;
        ++c.entries;
        kept("movie", group);
    }

    // --- series, their episodes on file addresses ---
    std::set<std::string> seriesNames;
    for (int i = 0; i < 120; ++i) {
        std::string name;
        // Redraws until the name is new, since each round is counted as one series. With 20 * 20 *
        // 35 = 14000 possible names for 120 series, a free one is soon found.
        do {
            name = r.pick(kFilmWords) + " " + r.pick(kFilmWords) + " (" + std::to_string(1990 + r.below(35)) + ")";
        } while (!seriesNames.insert(name).second);
        const std::string group = i % 2 == 0 ? "Séries" : "Series | " + std::string(kCountries[std::size_t(i % kCountries.size())].name);
        const int seasons = 1 + r.below(3);
        for (int s = 1; s <= seasons; ++s) {
            const int count = 2 + r.below(6);
            for (int e = 1; e <= count; ++e) {
                char mark[32];
                // The mark changes with every episode, so one series mixes the styles. For i = 0
                // in season 1, episodes 1 to 4 end in " - S1 E1", " 1x02", " s01.e03 - Part 3" and
                // " S01E04".
                switch ((i + e) % 4) {
                case 0: std::snprintf(mark, sizeof mark, " S%02dE%02d", s, e); break;
                case 1: std::snprintf(mark, sizeof mark, " - S%d E%d", s, e); break;
                case 2: std::snprintf(mark, sizeof mark, " %dx%02d", s, e); break;
                default: std::snprintf(mark, sizeof mark, " s%02d.e%02d - Part %d", s, e, e); break;
                }
                const std::string episode = name + mark;
                // Every third series has a bare number as its file name: i = 3, season 2, episode
                // 5 gives 3205. Seasons stop at 3 and episodes at 7, so the numbers cannot
                // collide.
                const std::string address = i % 3 == 0 ? "http://vod.example/series/u/p/" + std::to_string(i * 1000 + s * 100 + e) + ".mkv"
                                                       : "http://vod.example/shows/" + std::to_string(i) + "/" + std::to_string(s) + "/" +
                                                             std::to_string(e) + "." + r.pick(kVideoExtensions);
                out += "#EXTINF:-1 tvg-logo=\"https://covers.example/" + std::to_string(i) + ".jpg\" group-title=\"" + attribute(group) + "\"," +
                       episode + eol + address + eol;
                ++c.entries;
                ++c.episodes;
            }
        }
        // Outside the episode loops, so a series adds one title however many entries it wrote.
        kept("series", group);
    }
    out += "#EXTINF:-1 group-title=\"Films\",The last entry has no address";
    out += eol;
    ++c.entries;
    leftOut("no_address");
    c.categories = std::int64_t(categories.size());

    // --- the guide ---
    std::string& g = c.guide;
    g += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
         "<tv source-info-name=\"a public guide\" generator-info-name=\"generated\">\n";
    for (const auto& ch : guideChannels)
        g += "  <channel id=\"" + xmlEscape(ch.id) + "\">\n    <display-name lang=\"xx\">" + xmlEscape(ch.name) +
             "</display-name>\n    <display-name>" + xmlEscape(ch.id) + "</display-name>\n  </channel>\n";
    // Starting at midnight UTC lets the date-only form stay exact, as whole-day steps lead from
    // midnight to midnight.
    const std::int64_t from = 1709251200;  // 2024-03-01 00:00 UTC
    c.channels = std::int64_t(guideChannels.size());
    for (std::size_t k = 0; k < guideChannels.size(); ++k) {
        const Form& form = kForms[k % kForms.size()];
        // Drawn once per channel, so all its programmes keep one zone, apart from times replaced
        // below.
        const Zone& zone = form.zones[std::size_t(r.below(int(form.zones.size())))];
        const std::string channelAttribute = "channel=\"" + xmlEscape(guideChannels[k].id) + "\"";
        const int count = form.digits == 8 ? 5 : 18 + r.below(8);
        std::int64_t start = from;
        for (int p = 0; p < count; ++p) {
            // A whole multiple of the step: 15 minutes to 2 hours for a step of 900, otherwise one
            // or two hours or days.
            const std::int64_t length = form.step * (1 + r.below(form.step >= 3600 ? 2 : 8));
            const std::int64_t stop = start + length;
            std::string startText = xmltvTime(start, zone.seconds, form.digits) + zone.text;
            std::string stopText = xmltvTime(stop, zone.seconds, form.digits) + zone.text;
            std::string title = r.pick(kFilmWords) + " " + r.pick(kFilmWords);
            std::string titleXml = xmlEscape(title);
            std::string plant;  // why the programme cannot be placed, if it cannot
            // A single roll picks at most one reason, 24 chances in 10000 altogether: 15, for
            // example, falls in 14 to 17 and gives ends_before_start.
            const int roll = r.below(10000);
            if (roll < 8) {
                startText = xmltvTime(start, 0, 14) + " ABC";
                plant = "unknown_zone";
            } else if (roll < 14) {
                titleXml = "  \n  ";
                plant = "no_title";
            } else if (roll < 18) {
                // Written in full and in UTC whatever the form, so the ten minutes survive: for a
                // start at 2024-03-01 00:00 UTC it reads 20240229235000 +0000.
                stopText = xmltvTime(start - 600, 0, 14) + " +0000";
                plant = "ends_before_start";
            } else if (roll < 21) {
                startText = "2024-03-01 10:00";
                plant = "bad_start";
            }
            const bool noChannel = roll >= 21 && roll < 24;
            if (noChannel)
                plant = "no_channel";
            if (!plant.empty())
                ++c.programmesLeftOut[plant];
            ++c.programmes;

            // Forms without stops must still write one here, or the planted programme would look
            // like an ordinary one.
            const bool giveStop = form.stops || plant == "ends_before_start";
            const std::string times = "start=\"" + startText + "\"" + (giveStop ? " stop=\"" + stopText + "\"" : "");
            const std::string where = noChannel ? "" : channelAttribute;
            switch (p % 3) {
            case 0: g += "  <programme " + times + " " + where + ">\n"; break;
            case 1: g += "  <programme " + where + " " + times + ">\n"; break;
            default: g += "  <programme\n      " + where + "\n      " + times + "\n  >\n"; break;
            }
            // Both titles are blank, one with white space and one with nothing, so falling back to
            // the second language finds no title either.
            if (plant == "no_title")
                g += "    <title lang=\"fr\">  \n  </title>\n    <title lang=\"en\"></title>\n";
            else switch (p % 5) {
            case 0: g += "    <title lang=\"fr\">" + titleXml + " &amp; fils</title>\n    <title lang=\"en\">" + titleXml + " and sons</title>\n"; break;
            case 1: g += "    <title>\n      " + titleXml + "\n    </title>\n"; break;
            // Mixes a numeric reference with eacute and nbsp, two entities that XML itself does
            // not predefine.
            case 2: g += "    <title lang=\"es\">" + titleXml + " &#8211; &eacute;dition&nbsp;spéciale</title>\n"; break;
            // Uses the unescaped title, because references are not resolved inside CDATA and would
            // show up as text.
            case 3: g += "    <title><![CDATA[" + title + " <live>]]></title>\n"; break;
            default: g += "    <title lang=\"de\">" + titleXml + "</title>\n"; break;
            }
            if (p % 2 == 0)
                g += "    <desc lang=\"en\"><![CDATA[An episode of <" + xmlEscape(title) + "> & more.]]></desc>\n    <desc lang=\"fr\">Un épisode.</desc>\n";
            if (p % 4 == 1)
                g += "    <category lang=\"en\">" + r.pick(kThemes) + "</category>\n    <icon src=\"https://icons.example/" + std::to_string(p) +
                     ".png\" />\n    <rating system=\"VCHIP\"><value>TV-PG</value></rating>\n";
            g += "  </programme>\n";
            // Continues from the true stop, not the printed one, so a planted time does not
            // disturb the programmes after it.
            start = stop;
        }
    }
    g += "</tv>\n";
    return c;
}

std::string PlaylistCorpus::describe(const ::standin::ImportBatch& batch, const ::standin::GuideRead& guide) const
{
    // Gives text such as "no_address 3, no_name 1", or "none" when there are no reasons.
    const auto list = [](const ::standin::LeftOut& leftOut) {
        std::string out;
        for (const auto& [why, count] : leftOut)
            out += (out.empty() ? "" : ", ") + why + " " + std::to_string(count);
        return out.empty() ? std::string("none") : out;
    };
    // Counted afresh from the batch and separate from the corpus's own kinds. A type that does not
    // occur prints as 0, since operator[] creates a missing count as zero.
    std::map<std::string, std::int64_t> kinds;
    std::int64_t episodesKept = 0;
    for (const auto& item : batch.items) {
        ++kinds[item.type];
        if (item.type == "series")
            episodesKept += item.item.value("episode_count", 0);
    }
    std::string out = "playlist: " + std::to_string(playlist.size()) + " bytes, " + std::to_string(batch.entries) + " entries (" +
                      std::to_string(sharedAddresses) + " on an address an earlier entry has); kept " + std::to_string(batch.items.size()) +
                      " titles: " + std::to_string(kinds["live"]) + " live, " + std::to_string(kinds["movie"]) + " films, " +
                      std::to_string(kinds["series"]) + " series of " + std::to_string(episodesKept) + " episodes, in " +
                      std::to_string(batch.categories.size()) + " categories; left out: " + list(batch.leftOut) + "; guides named: " +
                      std::to_string(batch.guideUrls.size()) + "\n";
    // this-> is needed because the parameter guide hides the member: the size is that of the
    // generated text, while the programme counts come from the read.
    out += "guide: " + std::to_string(this->guide.size()) + " bytes, " + std::to_string(channels) + " channels, " + std::to_string(guide.read) +
           " programmes; kept " + std::to_string(guide.programmes.size()) + "; left out: " + list(guide.leftOut) +
           (guide.error ? "; error: " + *guide.error : std::string());
    return out;
}

}  // namespace velto::test
