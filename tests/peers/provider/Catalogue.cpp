/*
 * Builds a repeatable fake IPTV catalogue of movies, series, live channels and guide data out of a
 * seed and a few counts. Nothing generated is stored: a method takes an item's index, derives a
 * private random stream through rngFor and recomputes the same values, so calls need no order and
 * share just m_options. wellFormed makes a full entry, item damages some of them on a fixed
 * schedule, and listJson, m3uPlaylist and xmltv turn the results into text. Ids are plain
 * arithmetic on indexes, which lets indexOf and episode map a requested id back without a lookup
 * table.
 */
#include "Catalogue.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace velto::standin {

namespace {

// splitmix64: the same numbers on every platform for the same seed.
struct Rng {
    // Advanced by next() alone, so the order of draws is part of the output: adding or removing a
    // draw changes the values drawn after it from the same Rng.
    std::uint64_t state;
    std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Yields 0 to n-1. For n of zero or less it returns 0 without drawing, which avoids a modulo
    // by zero and leaves the state where it was.
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    template <class T, std::size_t N>
    const T& pick(const std::array<T, N>& pool) { return pool[std::size_t(below(int(N)))]; }
};

// Separates independent streams for the same item, so that adding a draw to one aspect, such as
// the name, does not shift the others. Values must stay below 64 because rngFor keeps the low six
// bits for them.
enum Salt : std::uint64_t { kName = 1, kFields = 2, kCategory = 3, kProgramme = 4, kSeasons = 5 };

// Packs the salt into the low six bits, the index from bit 6 and kind + 1 from bit 58, then mixes
// in the multiplied seed. Non-negative indexes below 2^52 cannot reach the kind bits, so different
// items get different starting states under one seed.
Rng rngFor(std::uint64_t seed, int kind, std::int64_t index, Salt salt)
{
    Rng r{seed * 0x100000001B3ull ^ (std::uint64_t(kind + 1) << 58) ^ (std::uint64_t(index) << 6) ^ std::uint64_t(salt)};
    // Drops the first output, so callers start from the second number of the stream.
    r.next();
    return r;
}

// Movie ids start here while live ids start at 1, so the two stay apart as long as there are fewer
// than a million channels.
constexpr int kMovieIdBase = 1'000'000;
constexpr int kEpisodeIdBase = 10'000'000;
// The episode id layout depends on these two limits: it has room for five seasons of 20 numbers in
// the 100 ids given to a series. Raising them past that makes ids of neighbouring series overlap.
constexpr int kMaxSeasons = 5;
constexpr int kMaxEpisodes = 12;
// Guide times are in seconds: a slot is half an hour (1800) and a block is four slots (7200). The
// patterns in programmes() must add up to four slots to fill a block.
constexpr std::int64_t kSlot = 30 * 60;
constexpr std::int64_t kBlock = 4 * kSlot;

using Pool = std::array<const char*, 12>;

// The pools have a fixed size of 12. Leaving an entry out still compiles but leaves a null pointer
// at the end, which would break the string building that uses it.
const Pool kAdjectives{"Silent", "Broken", "Golden", "Hidden", "Last", "Midnight", "Crimson", "Frozen", "Electric", "Lost",
                       "Savage", "Northern"};
const Pool kNouns{"River", "Empire", "Harbor", "Garden", "Protocol", "Horizon", "Kingdom", "Signal", "Orchard", "Frontier",
                  "Machine", "Winter"};
const Pool kFrenchTitles{"Le Dernier Été", "La Ville Lumière", "Les Enfants du Marais", "L’Été indien",
                         "Ça commence aujourd’hui", "Amélie et les Étoiles", "Cœur de Pierre", "Où est passé Noël ?",
                         "La Forêt d’Émeraude", "Déjà-vu à Montréal", "Noël à l’Hôtel", "Mémoires d’un Garçon"};
const Pool kWorldTitles{"千と千尋の夢", "東京の夜", "Кино о любви", "Ночной дозор", "Zürich Nächte", "Αθηναϊκό Φως",
                        "مدينة الأحلام", "Ñandú salvaje", "La Casa de Papel 🎭", "São Paulo Blues", "İstanbul Rüyası",
                        "서울의 밤"};
const Pool kMoviePrefixes{"", "", "", "FR - ", "EN - ", "|MULTI| ", "VOSTFR - ", "4K - ", "", "DE - ", "", "NF - "};
const Pool kMovieSuffixes{"", "", "", " FHD", " 4K HEVC", " HDR 5.1", " x264 AAC", "", " MULTI", "", " 1080p", ""};
const Pool kSeriesTitles{"Les Gardiens", "Chroniques de Paris", "Northern Lights", "The Harbor", "La Brigade",
                         "東京探偵", "Дом у моря", "Crimson Protocol", "Mémoire vive", "El Barrio", "Die Insel",
                         "Kingdom of Ash"};
const Pool kChannels{"TF1", "France 2", "Canal+", "M6", "Arte", "BBC One", "CNN International", "Eurosport 1",
                     "beIN Sports", "NHK World", "Al Jazeera", "Télé-Québec"};
const Pool kChannelPrefixes{"FR: ", "UK: ", "|DE| ", "US - ", "FR: ", "", "CA: ", "FR: ", "AR: ", "JP: ", "", "BE: "};
const Pool kChannelSuffixes{" HD", " FHD", " 4K", " SD", "", " HEVC", " HD", "", " FHD", " 50fps", "", " HD"};
const Pool kVodCategories{"FR | Films", "EN | Movies", "4K | Cinéma", "Animation | Enfants", "Documentaires",
                          "Action & Aventure", "Comédie", "Horreur | Épouvante", "Science-Fiction", "Drames",
                          "Asie | 映画", "Arabic | أفلام"};
const Pool kSeriesCategories{"FR | Séries", "EN | TV Shows", "Netflix", "Animés | アニメ", "Docu-séries", "Policier",
                             "Sitcoms", "Kids | Jeunesse", "Turkish | Diziler", "Drama coréen", "Mini-séries",
                             "Classiques"};
const Pool kLiveCategories{"FR | Généralistes", "FR | Sport", "UK | Entertainment", "DE | Nachrichten", "Kids | Enfants",
                           "Music | Musique", "News | Infos", "Documentaires", "Cinéma", "World | 国际", "Arabic | عربي",
                           "Radio"};
const Pool kPlots{"Un homme revient dans son village natal et découvre un secret enfoui depuis trente ans.",
                  "A retired pilot takes one last job across a frozen frontier.",
                  "Deux sœurs que tout oppose héritent d’un hôtel au bord de la mer.",
                  "In a city that never sleeps, a signal from the past changes everything.",
                  "Une enquête à Montréal mène une détective jusqu’au cœur d’un empire.",
                  "東京の夜、二人の探偵が消えた少女を追う。",
                  "Семья переезжает в дом у моря, где время течёт иначе.",
                  "A machine learns to dream, and its makers are not ready.",
                  "Le dernier été avant la guerre, dans un orchard de Provence.",
                  "Ein Journalist deckt auf einer Insel ein gefährliches Geheimnis auf.",
                  "Una familia de Madrid descubre que su barrio esconde un tesoro.",
                  "Ce documentaire suit des océanographes sur trois continents."};
const Pool kGenres{"Action, Aventure", "Drame", "Comédie", "Science-Fiction, Thriller", "Animation, Famille",
                   "Documentaire", "Horreur", "Crime, Drame", "Romance", "Fantastique", "Guerre, Histoire", "Western"};
const Pool kCast{"Léa Seydoux, Omar Sy", "Tom Hardy, Emily Blunt", "Marion Cotillard, Jean Dujardin",
                 "Ken Watanabe, Rinko Kikuchi", "Penélope Cruz, Javier Bardem", "Daniel Brühl, Diane Kruger",
                 "Audrey Tautou, Mathieu Kassovitz", "Idris Elba, Cynthia Erivo", "Isabelle Huppert",
                 "Vincent Cassel, Monica Bellucci", "Song Kang-ho, Choi Woo-shik", "Mads Mikkelsen"};
const Pool kDirectors{"Céline Sciamma", "Denis Villeneuve", "Agnès Varda", "Hirokazu Kore-eda", "Pedro Almodóvar",
                      "Bong Joon-ho", "Jacques Audiard", "Greta Gerwig", "Christopher Nolan", "Julia Ducournau",
                      "Wim Wenders", "Alfonso Cuarón"};
const Pool kProgrammes{"Journal de 20h", "Le Grand Débat", "Météo", "Les Experts", "Football : Ligue 1",
                       "Documentaire : Océans", "Cinéma : Le Dernier Été", "Dessins animés", "Questions pour un champion",
                       "The Evening News", "Late Night Show", "Концерт в Москве"};
// mkv is listed twice, so about half of the movies get it.
const std::array<const char*, 4> kMovieExtensions{"mkv", "mp4", "mkv", "avi"};

std::string formatUtc(std::int64_t seconds, const char* format)
{
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    // gmtime_r fills the local tm and works in UTC, so the result depends neither on the machine's
    // time zone nor on the static buffer that gmtime shares.
    gmtime_r(&t, &tm);
    // The formatted text must fit in 64 bytes with its terminator; the longest format used here
    // gives 19 characters.
    char buffer[64];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

std::string xmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Works byte by byte, which is fine for UTF-8: the bytes of a multi-byte character are all
    // above 0x7F and fall through to the default case unchanged.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string attribute(const std::string& text)
{
    std::string out = text;
    // A double quote would end the quoted M3U attribute early, so it becomes a single quote.
    std::replace(out.begin(), out.end(), '"', '\'');
    return out;
}

// Draws 40 to 94 tenths and prints them with integer arithmetic, giving "4.0" to "9.4" with
// exactly one decimal; 73 becomes "7.3".
std::string rating(Rng& r)
{
    const int tenths = 40 + r.below(55);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

double fiveBased(const std::string& rating)
{
    // Halves a ten-point score and rounds to two decimals: "7.3" times 50 is 365, plus 0.5 and
    // truncated is 365, divided by 100 is 3.65.
    return double(int(std::stod(rating) * 50.0 + 0.5)) / 100.0;
}

}  // namespace

std::string canonicalJson(const Json& value)
{
    // Compact output with non-ASCII text kept as UTF-8. The replace handler substitutes invalid
    // bytes, where the default handler would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string encodeUriComponent(const std::string& value)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because a negative char would be invalid for isalnum and
    // would give a negative index into hex. A two-byte character becomes two escapes: é turns into
    // %C3%A9.
    for (unsigned char c : value) {
        if (std::isalnum(c) || std::string_view("-_.!~*'()").find(char(c)) != std::string_view::npos) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string decodeUriComponent(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Both following characters must exist and be hex digits before stoi sees them, since stoi
        // throws on text such as "zz". A broken escape is copied as it stands, so "100%" comes
        // back unchanged. A plus sign is not turned into a space.
        if (value[i] == '%' && i + 2 < value.size() && std::isxdigit((unsigned char)value[i + 1]) &&
            std::isxdigit((unsigned char)value[i + 2])) {
            out += char(std::stoi(value.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string base64(const std::string& bytes)
{
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Takes full groups of three bytes, 24 bits, and writes them as four 6-bit characters: "Man"
    // becomes "TWFu". It stops with zero, one or two bytes left over, which the branches below
    // handle.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
        out += table[v & 63];
    }
    // One byte left fills two characters and two pads, so "M" becomes "TQ==".
    if (i + 1 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        // Two bytes left fill three characters and one pad, so "Ma" becomes "TWE=". The low bits
        // of the third character are zero.
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
        out += '=';
    }
    return out;
}

Catalogue::Catalogue(CatalogueOptions options) : m_options(std::move(options))
{
    // Negative counts become zero, so the loops and range checks built on size() can treat it as a
    // plain upper bound.
    m_options.movies = std::max(0, m_options.movies);
    m_options.series = std::max(0, m_options.series);
    m_options.live = std::max(0, m_options.live);
}

int Catalogue::size(Kind kind) const
{
    switch (kind) {
    case Kind::Movie: return m_options.movies;
    case Kind::Series: return m_options.series;
    case Kind::Live: return m_options.live;
    }
    return 0;
}

int Catalogue::categoryCount(Kind kind) const
{
    const int given = kind == Kind::Movie ? m_options.vodCategories : kind == Kind::Series ? m_options.seriesCategories : m_options.liveCategories;
    // A zero or negative option means the count is derived from the catalogue size below: 20000
    // items give 50 categories, 500 items are raised to 3 and 200000 are cut to 300.
    if (given > 0)
        return given;
    // Large providers have a few hundred categories; small ones a handful.
    return std::clamp(size(kind) / 400, 3, 300);
}

// First category id of a kind. The bases are 1000 apart, so ids remain distinct between kinds
// while no kind has more than 1000 categories; derived counts stop at 300.
static int categoryIdBase(Catalogue::Kind kind)
{
    return kind == Catalogue::Kind::Movie ? 1 : kind == Catalogue::Kind::Series ? 1001 : 2001;
}

static const Pool& categoryPool(Catalogue::Kind kind)
{
    return kind == Catalogue::Kind::Movie ? kVodCategories : kind == Catalogue::Kind::Series ? kSeriesCategories : kLiveCategories;
}

static std::string categoryName(Catalogue::Kind kind, int index)
{
    const Pool& pool = categoryPool(kind);
    std::string name = pool[std::size_t(index) % pool.size()];
    // Once the pool is used up the names repeat with a round number, which keeps them distinct.
    // With 12 entries, index 14 is entry 2 followed by " 2", and index 26 is the same entry
    // followed by " 3".
    if (index >= int(pool.size()))
        name += " " + std::to_string(index / int(pool.size()) + 1);
    return name;
}

Json Catalogue::categories(Kind kind) const
{
    Json list = Json::array();
    for (int i = 0; i < categoryCount(kind); ++i) {
        Json c = Json::object();
        // Ids go out as strings, the same form that items carry in category_id, which is what
        // listJson compares.
        c["category_id"] = std::to_string(categoryIdBase(kind) + i);
        c["category_name"] = categoryName(kind, i);
        c["parent_id"] = 0;
        list.push_back(std::move(c));
    }
    return list;
}

// Series and live channels both count from 1, so an id has meaning only together with its kind.
// indexOf is the inverse and must change with it.
int Catalogue::streamId(Kind kind, int index) const
{
    return kind == Kind::Movie ? kMovieIdBase + index : index + 1;
}

std::optional<int> Catalogue::indexOf(Kind kind, int id) const
{
    const int index = kind == Kind::Movie ? id - kMovieIdBase : id - 1;
    // Ids outside the catalogue, including those below the kind's base, give an empty result, so a
    // returned index can be used directly.
    if (index < 0 || index >= size(kind))
        return std::nullopt;
    return index;
}

bool Catalogue::isMalformed(Kind, int index) const
{
    // Marks the last index of each run of malformedEvery: with 10 these are 9, 19, 29 and so on.
    // The first test turns the feature off for zero or less and also guards the modulo. The kind
    // plays no part.
    return m_options.malformedEvery > 0 && index % m_options.malformedEvery == m_options.malformedEvery - 1;
}

std::string Catalogue::movieExtension(int index) const
{
    // Starts a fresh stream on each call, so the entry built by wellFormed and the URL written by
    // m3uPlaylist agree on the extension.
    Rng r = rngFor(m_options.seed, int(Kind::Movie), index, kFields);
    return kMovieExtensions[std::size_t(r.below(int(kMovieExtensions.size())))];
}

bool Catalogue::hasArchive(int liveIndex) const
{
    return archiveDays(liveIndex) > 0;
}

int Catalogue::archiveDays(int liveIndex) const
{
    Rng r = rngFor(m_options.seed, int(Kind::Live), liveIndex, kFields);
    // One channel in three keeps an archive of one to seven days; the first always does.
    if (liveIndex != 0 && r.below(3) != 0)
        return 0;
    return 1 + r.below(7);
}

std::string Catalogue::epgChannelId(int liveIndex) const
{
    std::string base = kChannels[std::size_t(liveIndex) % kChannels.size()];
    std::string id;
    // Keeps letters and digits in lower case and drops the rest, so "BBC One" becomes "bbcone.tv"
    // and "Canal+" becomes "canal.tv". The base comes from the index, not from the item's name, so
    // a damaged name does not affect it.
    for (char c : base)
        if (std::isalnum((unsigned char)c))
            id += char(std::tolower((unsigned char)c));
    // Later rounds through the pool add their number to stay distinct: index 14 is "Canal+" again
    // and gives "canal2.tv".
    if (liveIndex >= int(kChannels.size()))
        id += std::to_string(liveIndex / int(kChannels.size()) + 1);
    return id + ".tv";
}

std::string Catalogue::itemName(Kind kind, int index) const
{
    Rng r = rngFor(m_options.seed, int(kind), index, kName);
    if (kind == Kind::Live) {
        // The channel is chosen by index with the same modulo and round number as in epgChannelId,
        // so the name and the guide id refer to the same channel. Just the prefix and suffix are
        // random.
        std::string name = std::string(r.pick(kChannelPrefixes)) + kChannels[std::size_t(index) % kChannels.size()];
        if (index >= int(kChannels.size()))
            name += " " + std::to_string(index / int(kChannels.size()) + 1);
        return name + r.pick(kChannelSuffixes);
    }
    std::string title;
    // Picks one of four title styles evenly: "The" with adjective and noun, a title from the
    // kind's own pool, a world title, or adjective and noun with a sequel number from 2 to 5.
    switch (r.below(4)) {
    case 0: title = std::string("The ") + r.pick(kAdjectives) + " " + r.pick(kNouns); break;
    case 1: title = kind == Kind::Series ? r.pick(kSeriesTitles) : r.pick(kFrenchTitles); break;
    case 2: title = r.pick(kWorldTitles); break;
    default: title = std::string(r.pick(kAdjectives)) + " " + r.pick(kNouns) + " " + std::to_string(2 + r.below(4)); break;
    }
    // Gives 1970 to 2025.
    const int year = 1970 + r.below(56);
    if (kind == Kind::Series)
        return std::string(r.pick(kMoviePrefixes)) + title + " (" + std::to_string(year) + ")";
    return std::string(r.pick(kMoviePrefixes)) + title + " (" + std::to_string(year) + ")" + r.pick(kMovieSuffixes);
}

std::string Catalogue::mediaUrl(const std::string& kind, const std::string& id, const std::string& extension) const
{
    // Without a media base there is no direct link, and the field is sent as an empty string.
    if (m_options.mediaBase.empty())
        return "";
    return m_options.mediaBase + "/" + kind + "/" + id + "." + extension;
}

Json Catalogue::wellFormed(Kind kind, int index) const
{
    // The fields below are drawn from r in sequence, so moving or inserting a draw changes the
    // later fields of the entry. The category has its own stream and is not affected.
    Rng r = rngFor(m_options.seed, int(kind), index, kFields);
    Rng c = rngFor(m_options.seed, int(kind), index, kCategory);
    const int categoryId = categoryIdBase(kind) + c.below(categoryCount(kind));
    // A Unix time in seconds, from September 2020 to June 2025, sent as a string.
    const std::string added = std::to_string(1'600'000'000 + r.below(150'000'000));
    const std::string name = itemName(kind, index);
    const std::string images = m_options.mediaBase.empty() ? std::string() : m_options.mediaBase + "/images";
    Json o = Json::object();
    o["num"] = index + 1;
    o["name"] = name;
    switch (kind) {
    case Kind::Movie: {
        const std::string ext = movieExtension(index);
        const std::string score = rating(r);
        const int id = streamId(kind, index);
        o["stream_type"] = "movie";
        o["stream_id"] = id;
        o["stream_icon"] = images.empty() ? std::string() : images + "/movie/" + std::to_string(id) + ".jpg";
        o["rating"] = score;
        o["rating_5based"] = fiveBased(score);
        // One movie in four has no id here, so clients meet the empty case too.
        o["tmdb"] = r.below(4) == 0 ? std::string() : std::to_string(10'000 + r.below(900'000));
        o["trailer"] = "";
        o["added"] = added;
        o["is_adult"] = "0";
        o["category_id"] = std::to_string(categoryId);
        // The same category appears as a string in category_id and as a number inside this array.
        // Code that damages or filters an entry has to consider both.
        o["category_ids"] = Json::array({categoryId});
        o["container_extension"] = ext;
        o["custom_sid"] = "";
        o["direct_source"] = mediaUrl("movie", std::to_string(id), ext);
        break;
    }
    case Kind::Series: {
        const std::string score = rating(r);
        const int id = streamId(kind, index);
        o["series_id"] = id;
        o["cover"] = images.empty() ? std::string() : images + "/series/" + std::to_string(id) + ".jpg";
        o["plot"] = r.pick(kPlots);
        o["cast"] = r.pick(kCast);
        o["director"] = r.pick(kDirectors);
        o["genre"] = r.pick(kGenres);
        // The fixed "-0" and "-1" keep the date at two digits per part: months 01 to 09 and days
        // 10 to 19, which exist in every month.
        o["releaseDate"] = std::to_string(1990 + r.below(35)) + "-0" + std::to_string(1 + r.below(9)) + "-1" + std::to_string(r.below(10));
        o["last_modified"] = added;
        o["rating"] = score;
        o["rating_5based"] = fiveBased(score);
        o["backdrop_path"] = images.empty() ? Json::array() : Json::array({images + "/series/" + std::to_string(id) + "-backdrop.jpg"});
        o["youtube_trailer"] = "";
        o["episode_run_time"] = std::to_string(20 + 5 * r.below(9));
        o["category_id"] = std::to_string(categoryId);
        o["category_ids"] = Json::array({categoryId});
        break;
    }
    case Kind::Live: {
        const int id = streamId(kind, index);
        // Runs on its own stream, so it does not advance r. The value feeds both tv_archive and
        // tv_archive_duration, which therefore agree.
        const int days = archiveDays(index);
        o["stream_type"] = "live";
        o["stream_id"] = id;
        o["stream_icon"] = images.empty() ? std::string() : images + "/live/" + std::to_string(id) + ".png";
        o["epg_channel_id"] = epgChannelId(index);
        o["added"] = added;
        o["is_adult"] = "0";
        o["category_id"] = std::to_string(categoryId);
        o["category_ids"] = Json::array({categoryId});
        o["custom_sid"] = "";
        o["tv_archive"] = days > 0 ? 1 : 0;
        o["direct_source"] = mediaUrl("live", std::to_string(id), "ts");
        o["tv_archive_duration"] = days;
        break;
    }
    }
    return o;
}

// Returns the entry as a client would receive it, damaged if isMalformed says so. The result may
// be a plain string instead of an object, so callers check is_object() before reading keys.
Json Catalogue::item(Kind kind, int index) const
{
    Json o = wellFormed(kind, index);
    if (!isMalformed(kind, index))
        return o;
    const char* idKey = kind == Kind::Series ? "series_id" : "stream_id";
    // Rotates through five kinds of damage. With malformedEvery at 10, index 9 gives case 0, 19
    // gives case 1, 49 the default, and 59 starts again. The division is safe from zero because
    // isMalformed was true.
    switch ((index / m_options.malformedEvery) % 5) {
    case 0:
        // The id keeps its value but changes type from number to string.
        o[idKey] = std::to_string(o[idKey].get<int>());
        break;
    case 1:
        o["name"] = nullptr;
        break;
    case 2:
        o["category_id"] = nullptr;
        o["category_ids"] = Json::array();
        break;
    case 3:
        return Json("corrupt entry #" + std::to_string(index + 1));
    default: {
        // A reduced entry: number, name and id survive, the numeric fields hold text, and the
        // remaining keys, the category among them, are absent.
        Json bare = Json::object();
        bare["num"] = o["num"];
        bare["name"] = o["name"];
        bare[idKey] = o[idKey];
        bare["added"] = "N/A";
        bare["rating"] = "N/A";
        bare["rating_5based"] = "N/A";
        return bare;
    }
    }
    return o;
}

// Without a category the array holds every entry, damaged ones included. With one, entries lacking
// a string category_id drop out, which covers null categories, bare entries and plain strings.
std::string Catalogue::listJson(Kind kind, std::optional<std::string> categoryId) const
{
    std::string out = "[";
    bool first = true;
    for (int i = 0; i < size(kind); ++i) {
        const Json o = item(kind, i);
        if (categoryId) {
            // The order of these tests matters: a key may be looked up on a const object only once
            // it is known to be there, and get would throw on a value that is not a string.
            if (!o.is_object() || !o.contains("category_id") || !o["category_id"].is_string() || o["category_id"].get<std::string>() != *categoryId)
                continue;
        }
        // Tracks whether something has been written instead of testing i, because the filter may
        // skip the first items.
        if (!first)
            out += ',';
        first = false;
        out += canonicalJson(o);
    }
    out += ']';
    return out;
}

int Catalogue::seasonCount(int seriesIndex) const
{
    Rng r = rngFor(m_options.seed, int(Kind::Series), seriesIndex, kSeasons);
    return 1 + r.below(kMaxSeasons);
}

int Catalogue::episodeCount(int seriesIndex, int season) const
{
    // Multiplying by 16 leaves room for season numbers 1 to 5, so two seasons of different series
    // do not land on the same index.
    Rng r = rngFor(m_options.seed, int(Kind::Series), seriesIndex * 16 + season, kSeasons);
    // Gives 3 to 12 episodes, the upper end being kMaxEpisodes.
    return 3 + r.below(kMaxEpisodes - 2);
}

static std::string episodeId(int seriesIndex, int season, int number)
{
    // Series index 3, season 2, episode 4 gives 10000000 + 300 + 20 + 4 = 10000324. episode()
    // undoes this arithmetic and has to match it.
    return std::to_string(kEpisodeIdBase + seriesIndex * 100 + (season - 1) * 20 + number);
}

// Takes the numbers back out of an id and checks them against the generated counts, so an id that
// no series owns gives an empty result.
std::optional<Catalogue::Episode> Catalogue::episode(const std::string& id) const
{
    int value = 0;
    try {
        std::size_t used = 0;
        value = std::stoi(id, &used);
        // stoi stops quietly at the first non-digit, so this rejects an id with trailing text such
        // as "10000324x". Empty and too large input throws and ends in the catch.
        if (used != id.size())
            return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    const int rest = value - kEpisodeIdBase;
    if (rest < 0)
        return std::nullopt;
    // For 10000324 the rest is 324: series index 3, then 24 / 20 + 1 = season 2 and 24 % 20 =
    // episode 4.
    const int seriesIndex = rest / 100;
    const int season = (rest % 100) / 20 + 1;
    const int number = rest % 20;
    // The series range is tested first, before the season and episode counts are worked out for
    // that index. Number 0 can come out of the modulo but is not a real episode.
    if (seriesIndex >= size(Kind::Series) || season > seasonCount(seriesIndex) || number < 1 || number > episodeCount(seriesIndex, season))
        return std::nullopt;
    Rng r = rngFor(m_options.seed, int(Kind::Series), value, kFields);
    return Episode{seriesIndex, season, number, r.below(3) == 0 ? "mp4" : "mkv"};
}

std::optional<Json> Catalogue::seriesInfo(int seriesId) const
{
    const auto index = indexOf(Kind::Series, seriesId);
    if (!index)
        return std::nullopt;
    const Json item = this->item(Kind::Series, *index);
    // A series whose list entry is a plain string has no details either and is reported as not
    // found.
    if (!item.is_object())
        return std::nullopt;
    // The details come from the undamaged entry, so a series with, say, a null name in the list
    // still has a complete detail reply.
    const Json series = wellFormed(Kind::Series, *index);
    Json info = Json::object();
    for (const char* key : {"name", "cover", "plot", "cast", "director", "genre", "releaseDate", "last_modified", "rating",
                            "rating_5based", "backdrop_path", "youtube_trailer", "episode_run_time", "category_id", "category_ids"})
        info[key] = series[key];
    Json seasons = Json::array();
    Json episodes = Json::object();
    const std::string name = series["name"].get<std::string>();
    for (int season = 1; season <= seasonCount(*index); ++season) {
        const int count = episodeCount(*index, season);
        Json s = Json::object();
        s["air_date"] = std::to_string(2000 + season) + "-09-01";
        s["episode_count"] = count;
        // Unique across series because the season stays below 10.
        s["id"] = seriesId * 10 + season;
        s["name"] = "Saison " + std::to_string(season);
        s["overview"] = "";
        s["season_number"] = season;
        s["vote_average"] = 7.5;
        s["cover"] = series["cover"];
        s["cover_big"] = series["cover"];
        seasons.push_back(std::move(s));
        Json list = Json::array();
        for (int number = 1; number <= count; ++number) {
            const std::string id = episodeId(*index, season, number);
            const auto ep = episode(id);
            // Seeded by the episode id, so an episode's details do not depend on the other
            // episodes. The draws below run in sequence: length, title, id, plot, rating.
            Rng r = rngFor(m_options.seed, int(Kind::Series), std::stoll(id), kName);
            // From 20 to 60 minutes in steps of five, so the seconds part of the duration is zero:
            // 2700 gives "00:45:00" and 3600 gives "01:00:00".
            const int seconds = 60 * (20 + 5 * r.below(9));
            char code[16];
            std::snprintf(code, sizeof code, "S%02dE%02d", season, number);
            char duration[16];
            std::snprintf(duration, sizeof duration, "%02d:%02d:00", seconds / 3600, seconds / 60 % 60);
            Json e = Json::object();
            e["id"] = id;
            e["episode_num"] = number;
            e["title"] = name + " - " + code + " - " + r.pick(kProgrammes);
            // The id was built inside the same season and episode limits that episode() checks, so
            // the optional holds a value here.
            e["container_extension"] = ep->extension;
            Json details = Json::object();
            details["tmdb_id"] = 100'000 + r.below(900'000);
            // Episode numbers 1 to 12 become days 11 to 22, which keeps two digits and a valid
            // date.
            details["releasedate"] = std::to_string(2000 + season) + "-09-" + std::to_string(10 + number);
            details["plot"] = r.pick(kPlots);
            details["duration_secs"] = seconds;
            details["duration"] = duration;
            details["movie_image"] = series["cover"];
            details["bitrate"] = 0;
            details["rating"] = 6.0 + r.below(40) / 10.0;
            details["season"] = season;
            e["info"] = std::move(details);
            e["custom_sid"] = "";
            e["added"] = series["last_modified"];
            e["season"] = season;
            e["direct_source"] = mediaUrl("series", id, ep->extension);
            list.push_back(std::move(e));
        }
        // Episodes are an object keyed by the season number as a string, while seasons is an
        // array.
        episodes[std::to_string(season)] = std::move(list);
    }
    Json reply = Json::object();
    reply["seasons"] = std::move(seasons);
    reply["info"] = std::move(info);
    reply["episodes"] = std::move(episodes);
    return reply;
}

std::vector<Catalogue::Programme> Catalogue::programmes(int liveIndex, std::int64_t from, std::int64_t to) const
{
    // Each two-hour block of a channel is cut the same way whatever window is asked for.
    static const std::array<std::vector<int>, 5> patterns{
        std::vector<int>{1, 1, 2}, std::vector<int>{2, 2}, std::vector<int>{4}, std::vector<int>{1, 3}, std::vector<int>{1, 1, 1, 1}};
    std::vector<Programme> out;
    // Rounds the start down to a block boundary: a window from 10000 begins with the block at
    // 7200. Starting at the window itself would move the programme times with each request.
    for (std::int64_t block = (from / kBlock) * kBlock; block < to; block += kBlock) {
        // The factor keeps channels apart while the block number is below it; present-day times
        // give block numbers of roughly 240000. The index is widened first because the product
        // would overflow an int beyond channel 2147.
        Rng r = rngFor(m_options.seed, int(Kind::Live), std::int64_t(liveIndex) * 1'000'003 + block / kBlock, kProgramme);
        std::int64_t start = block;
        // The pattern is the first draw of the block's stream, so programme boundaries do not
        // depend on the window.
        for (int slots : patterns[std::size_t(r.below(int(patterns.size())))]) {
            const std::int64_t stop = start + slots * kSlot;
            // Keeps programmes that overlap the window, including ones that began before it or end
            // after it. One that stops exactly at from, or starts exactly at to, is left out.
            if (stop > from && start < to)
                out.push_back({start, stop, r.pick(kProgrammes), r.pick(kPlots), r.next()});
            start = stop;
        }
    }
    return out;
}

Json Catalogue::simpleDataTable(int streamId, std::int64_t now) const
{
    Json listings = Json::array();
    const auto index = indexOf(Kind::Live, streamId);
    // An unknown channel still gets a reply, with an empty list.
    if (index) {
        const int days = archiveDays(*index);
        // Goes back over the whole archive where there is one, otherwise two hours, so the listing
        // covers what can be replayed.
        const std::int64_t from = now - (days > 0 ? days * 86'400 : 2 * 3'600);
        const std::string channel = epgChannelId(*index);
        for (const Programme& p : programmes(*index, from, now + 12 * 3'600)) {
            Json l = Json::object();
            l["id"] = std::to_string(p.key % 100'000'000);
            l["epg_id"] = std::to_string(*index + 1);
            // Title and description are sent in base64; the other fields stay plain.
            l["title"] = base64(p.title);
            l["lang"] = "fr";
            l["start"] = formatUtc(p.start, "%Y-%m-%d %H:%M:%S");
            l["end"] = formatUtc(p.stop, "%Y-%m-%d %H:%M:%S");
            l["description"] = base64(p.description);
            l["channel_id"] = channel;
            l["start_timestamp"] = std::to_string(p.start);
            l["stop_timestamp"] = std::to_string(p.stop);
            // The start counts and the stop does not, so at a boundary just the new programme is
            // marked as playing.
            l["now_playing"] = p.start <= now && now < p.stop ? 1 : 0;
            // Replay is offered for finished programmes on channels with an archive.
            l["has_archive"] = days > 0 && p.stop <= now ? 1 : 0;
            listings.push_back(std::move(l));
        }
    }
    Json reply = Json::object();
    reply["epg_listings"] = std::move(listings);
    return reply;
}

std::string Catalogue::m3uPlaylist(const std::string& serverUrl, const std::string& username, const std::string& password,
                                   const std::string& output) const
{
    // Encoding keeps a slash or space in the name or password from breaking the URL path: "a/b"
    // becomes "a%2Fb".
    const std::string credentials = encodeUriComponent(username) + "/" + encodeUriComponent(password);
    const std::string liveExt = output == "m3u8" || output == "hls" ? "m3u8" : "ts";
    // Category names are collected once per kind, so group() can look them up by position instead
    // of rebuilding the list for each entry. The array is indexed by the numeric value of Kind.
    std::vector<std::string> names[3];
    for (Kind kind : {Kind::Movie, Kind::Series, Kind::Live})
        for (const Json& c : categories(kind))
            names[int(kind)].push_back(c["category_name"].get<std::string>());
    const auto group = [&](Kind kind, const Json& item) -> std::string {
        if (!item.contains("category_id") || !item["category_id"].is_string())
            return "";
        // Turns the id back into a position: live category "2003" minus 2001 is position 2.
        // Entries without a string category get an empty group.
        const int i = std::stoi(item["category_id"].get<std::string>()) - categoryIdBase(kind);
        return i >= 0 && i < int(names[int(kind)].size()) ? names[int(kind)][std::size_t(i)] : "";
    };
    // A null name becomes an empty string here, where get would throw.
    const auto text = [](const Json& v) { return v.is_string() ? v.get<std::string>() : std::string(); };
    std::string out = "#EXTM3U\n";
    for (int i = 0; i < size(Kind::Live); ++i) {
        const Json o = item(Kind::Live, i);
        if (!o.is_object())
            continue;
        const std::string name = text(o["name"]);
        out += "#EXTINF:-1 tvg-id=\"" + epgChannelId(i) + "\" tvg-name=\"" + attribute(name) + "\" tvg-logo=\"" +
               text(o["stream_icon"]) + "\" group-title=\"" + attribute(group(Kind::Live, o)) + "\"," + name + "\n";
        // The id comes from the index, not from the entry, so an entry whose id was damaged still
        // gets a normal URL.
        out += serverUrl + "/live/" + credentials + "/" + std::to_string(streamId(Kind::Live, i)) + "." + liveExt + "\n";
    }
    for (int i = 0; i < size(Kind::Movie); ++i) {
        const Json o = item(Kind::Movie, i);
        if (!o.is_object())
            continue;
        const std::string name = text(o["name"]);
        out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + attribute(name) + "\" tvg-logo=\"" + text(o["stream_icon"]) +
               "\" group-title=\"" + attribute(group(Kind::Movie, o)) + "\"," + name + "\n";
        out += serverUrl + "/movie/" + credentials + "/" + std::to_string(streamId(Kind::Movie, i)) + "." + movieExtension(i) + "\n";
    }
    for (int i = 0; i < size(Kind::Series); ++i) {
        const Json o = item(Kind::Series, i);
        if (!o.is_object())
            continue;
        const std::string name = text(o["name"]);
        // A series has no line of its own; it is written as one line per episode, with the season
        // and episode added to the name.
        for (int season = 1; season <= seasonCount(i); ++season) {
            for (int number = 1; number <= episodeCount(i, season); ++number) {
                char code[16];
                std::snprintf(code, sizeof code, " S%02d E%02d", season, number);
                const std::string id = episodeId(i, season, number);
                out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + attribute(name + code) + "\" tvg-logo=\"" + text(o["cover"]) +
                       "\" group-title=\"" + attribute(group(Kind::Series, o)) + "\"," + name + code + "\n";
                // The loops stay within the counts that episode() checks, so the optional can be
                // read directly.
                out += serverUrl + "/series/" + credentials + "/" + id + "." + episode(id)->extension + "\n";
            }
        }
    }
    return out;
}

std::string Catalogue::xmltv(std::int64_t now) const
{
    const std::int64_t from = now - 2 * 3'600;
    // The guide runs at least one hour ahead, even if guideHours is zero or negative.
    const std::int64_t to = now + std::int64_t(std::max(1, m_options.guideHours)) * 3'600;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv generator-info-name=\"velto-standin-provider\">\n";
    for (int i = 0; i < size(Kind::Live); ++i) {
        const Json o = item(Kind::Live, i);
        // A channel entry needs a display name, so plain string entries and null names are left
        // out.
        if (!o.is_object() || !o["name"].is_string())
            continue;
        out += "  <channel id=\"" + xmlEscape(epgChannelId(i)) + "\"><display-name>" + xmlEscape(o["name"].get<std::string>()) +
               "</display-name></channel>\n";
    }
    // A second pass, because the XMLTV format expects the channel elements before the first
    // programme.
    for (int i = 0; i < size(Kind::Live); ++i) {
        const std::string channel = xmlEscape(epgChannelId(i));
        for (const Programme& p : programmes(i, from, to)) {
            // formatUtc produces UTC, which is why the offset is fixed at +0000.
            out += "  <programme start=\"" + formatUtc(p.start, "%Y%m%d%H%M%S") + " +0000\" stop=\"" +
                   formatUtc(p.stop, "%Y%m%d%H%M%S") + " +0000\" channel=\"" + channel + "\"><title lang=\"fr\">" +
                   xmlEscape(p.title) + "</title><desc lang=\"fr\">" + xmlEscape(p.description) + "</desc></programme>\n";
        }
    }
    out += "</tv>\n";
    return out;
}

}  // namespace velto::standin
