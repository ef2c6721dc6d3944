/*
 * Invents film and series metadata, credits, videos and streaming platforms, with no network or
 * stored data. A text key, usually a prefix plus a channel id, is hashed by stableHash and seeds a
 * Draws, whose numbers then index the fixed tables here. The same key therefore gives the same
 * picks in every run, so separate answers about one title agree without shared state. The builders
 * of plain values (titleFor, castOf, platformsOf) feed the JSON builders. Changing a seed text,
 * the order of draws, or the order or length of a table changes what existing ids produce.
 */
#include "TmdbFixture.h"

#include "SyncImport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace standin::tmdb {

namespace {

using Json = nlohmann::json;

// Values drawn one after another from a seed (splitmix64), so each field has its own.
class Draws {
public:
    explicit Draws(const std::string& seed) : m_state(stableHash(seed)) {}
    std::uint64_t next()
    {
        // The state moves on by a fixed odd step, and the shifts and multiplications only scramble
        // a copy of it. Unsigned overflow wraps, which the algorithm relies on.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must not be zero, since the remainder would then divide by zero.
    std::size_t below(std::size_t n) { return std::size_t(next() % n); }
    template <class T>
    const T& pick(const std::vector<T>& list)
    {
        // The list must not be empty. The result refers into the list itself, so it lasts only as
        // long as the list does; makeTitle also relies on this to compare nouns by address.
        return list[below(list.size())];
    }

private:
    // Each draw advances this, so helpers take Draws by reference. Passing a copy would make the
    // caller repeat the numbers the helper had already used.
    std::uint64_t m_state;
};

// The two flags are independent: elided decides the article first, while feminine still chooses
// the adjective. "île" has both, giving "L'Île cachée".
struct Noun {
    const char* english;
    const char* french;  // lower case
    bool feminine;
    bool elided;  // "l'" rather than "le" or "la"
};

// Nouns are picked by position, so inserting or reordering rows renames titles that already exist.
const std::vector<Noun> kNouns{
    {"River", "rivière", true, false},     {"Mountain", "montagne", true, false}, {"Night", "nuit", true, false},
    {"Storm", "tempête", true, false},     {"Garden", "jardin", false, false},    {"Harbour", "port", false, false},
    {"Winter", "hiver", false, true},      {"Island", "île", true, true},         {"Kingdom", "royaume", false, false},
    {"Shadow", "ombre", true, true},       {"Lighthouse", "phare", false, false}, {"Forest", "forêt", true, false},
    {"Letter", "lettre", true, false},     {"Promise", "promesse", true, false},  {"Journey", "voyage", false, false},
    {"Secret", "secret", false, false},    {"Summer", "été", false, true},        {"Orchard", "verger", false, false},
    {"Frontier", "frontière", true, false}, {"Silence", "silence", false, false}, {"Mirror", "miroir", false, false},
    {"Station", "gare", true, false},      {"Empire", "empire", false, true},     {"Horizon", "horizon", false, true},
    {"Tide", "marée", true, false},        {"Echo", "écho", false, true},         {"Desert", "désert", false, false},
    {"Bridge", "pont", false, false},      {"Compass", "boussole", true, false},  {"Valley", "vallée", true, false},
};

// Both French forms are lower case because the adjective follows the noun in the French title.
// Words with one form for both genders repeat it.
struct Adjective {
    const char* english;
    const char* masculine;
    const char* feminine;
};

const std::vector<Adjective> kAdjectives{
    {"Silent", "silencieux", "silencieuse"}, {"Hidden", "caché", "cachée"},      {"Golden", "doré", "dorée"},
    {"Frozen", "gelé", "gelée"},             {"Lost", "perdu", "perdue"},        {"Broken", "brisé", "brisée"},
    {"Distant", "lointain", "lointaine"},    {"Forgotten", "oublié", "oubliée"}, {"Wild", "sauvage", "sauvage"},
    {"Burning", "ardent", "ardente"},        {"Blue", "bleu", "bleue"},          {"Dark", "sombre", "sombre"},
    {"Quiet", "paisible", "paisible"},       {"Endless", "infini", "infinie"},   {"Crimson", "pourpre", "pourpre"},
    {"Northern", "boréal", "boréale"},       {"Sleeping", "endormi", "endormie"}, {"Eternal", "éternel", "éternelle"},
};

// Both languages sit in one row so that a single draw selects matching text for each.
struct Phrase {
    const char* english;
    const char* french;
};

// Places open the overview, so they start with a capital and carry no comma; makeOverview adds it.
const std::vector<Phrase> kPlaces{
    {"In a remote fishing village", "Dans un village de pêcheurs isolé"},
    {"On the outskirts of Lisbon", "Dans la banlieue de Lisbonne"},
    {"High in the Alps", "Au cœur des Alpes"},
    {"In a city that never sleeps", "Dans une ville qui ne dort jamais"},
    {"Aboard a night train to Vienna", "À bord d'un train de nuit pour Vienne"},
    {"On a windswept island", "Sur une île balayée par les vents"},
    {"In post-war Marseille", "Dans le Marseille de l'après-guerre"},
    {"At the edge of the desert", "Aux portes du désert"},
};

const std::vector<Phrase> kPeople{
    {"a retired detective", "un détective à la retraite"},
    {"a young cartographer", "une jeune cartographe"},
    {"a disgraced surgeon", "une chirurgienne déchue"},
    {"a reluctant heir", "un héritier malgré lui"},
    {"a stubborn schoolteacher", "une institutrice obstinée"},
    {"an ageing jazz pianist", "un pianiste de jazz vieillissant"},
    {"a former smuggler", "un ancien contrebandier"},
    {"a gifted young chef", "une jeune cheffe talentueuse"},
};

// Events complete a sentence begun by a person, so they start with a verb and leave out the full
// stop, which makeOverview adds.
const std::vector<Phrase> kEvents{
    {"finds a letter that should never have been sent", "trouve une lettre qui n'aurait jamais dû être envoyée"},
    {"inherits a house full of secrets", "hérite d'une maison pleine de secrets"},
    {"witnesses a crime no one else believes happened", "est témoin d'un crime auquel personne ne croit"},
    {"receives a visit from a long-lost brother", "reçoit la visite d'un frère perdu de vue"},
    {"is asked to guide a stranger across the border", "doit guider un inconnu de l'autre côté de la frontière"},
    {"discovers an old map with a name circled in red", "découvre une vieille carte où un nom est entouré de rouge"},
};

// Endings are whole sentences with their own punctuation, placed after the full stop that closes
// the event.
const std::vector<Phrase> kEndings{
    {"Soon, every choice comes at a price.", "Bientôt, chaque choix a un prix."},
    {"What begins as a favour turns into a race against time.", "Ce qui commence comme un service devient une course contre la montre."},
    {"The truth will change everything they thought they knew.", "La vérité va bouleverser tout ce qu'ils croyaient savoir."},
    {"A story of courage, loss and second chances.", "Une histoire de courage, de deuil et de secondes chances."},
    {"Old loyalties are tested as the past comes back.", "Les vieilles loyautés sont mises à l'épreuve quand le passé refait surface."},
    {"Nothing will ever be quite the same again.", "Plus rien ne sera jamais tout à fait comme avant."},
};

const std::vector<std::string> kCharacters{"Inspector Hale",  "Marguerite Dufresne", "The Ferryman",  "Captain Ives",
                                           "Léa Marchal",     "Old Tomas",           "Dr. Anselm Roy", "Nadia",
                                           "The Cartographer", "Sister Agnes",       "Viktor Sandor",  "June Calloway"};

const std::vector<std::string> kMovieCertifications{"G", "PG", "PG-13", "R"};
const std::vector<std::string> kSeriesCertifications{"TV-G", "TV-PG", "TV-14", "TV-MA"};

constexpr int kComingSoonCount = 16;
constexpr const char* kVideoSite = "https://www.youtube.com/watch?v=";
// Exactly 64 characters (26 + 26 + 10 + 2), matching the below(64) in videosJson. A shorter
// alphabet would let that index run past the letters.
constexpr const char* kKeyAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The first letter in capitals; the French nouns that begin with an accent begin with é or î.
std::string capitalised(std::string text)
{
    // Searching backwards from position 0 is a "starts with" test. Accented letters take several
    // bytes in UTF-8, so they are replaced whole; toupper would see only the first byte.
    if (text.rfind("é", 0) == 0)
        return "É" + text.substr(std::string("é").size());
    if (text.rfind("î", 0) == 0)
        return "Î" + text.substr(std::string("î").size());
    // The cast matters because toupper is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    if (!text.empty())
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string article(const Noun& noun)
{
    // The elided form has no trailing space because it joins the noun directly; the other two
    // include theirs.
    return noun.elided ? "l'" : noun.feminine ? "la " : "le ";
}

// "de" with the noun's article: "du", "de la", "de l'".
std::string ofArticle(const Noun& noun)
{
    return noun.elided ? "de l'" : noun.feminine ? "de la " : "du ";
}

void makeTitle(Draws& d, Title& t)
{
    const Noun& noun = d.pick(kNouns);
    // Article and noun are both capitalised here: "La Rivière", "L'Île". Nouns later in a title
    // stay lower case.
    const std::string opening = capitalised(article(noun)) + capitalised(noun.french);
    // The first two patterns use one further draw and the others none, so the values titleFor
    // draws afterwards depend on the pattern chosen.
    switch (d.below(4)) {
    case 0: {
        const Adjective& adjective = d.pick(kAdjectives);
        t.title = std::string("The ") + adjective.english + " " + noun.english;
        t.titleFr = opening + " " + (noun.feminine ? adjective.feminine : adjective.masculine);
        break;
    }
    case 1: {
        const Noun* other = &d.pick(kNouns);
        // A repeated noun is replaced by the next in the table rather than drawn again, avoiding
        // "River of the River". The remainder wraps the last entry, index 29 of 30, back to index
        // 0.
        if (other == &noun)
            other = &kNouns[(std::size_t(other - kNouns.data()) + 1) % kNouns.size()];
        t.title = std::string(noun.english) + " of the " + other->english;
        // River with Valley gives "River of the Valley" and "La Rivière de la vallée".
        t.titleFr = opening + " " + ofArticle(*other) + other->french;
        break;
    }
    case 2:
        t.title = std::string("The ") + noun.english;
        t.titleFr = opening;
        break;
    default:
        t.title = std::string("Beyond the ") + noun.english;
        // ofArticle supplies the contraction: "Au-delà du jardin", but "Au-delà de l'île".
        t.titleFr = "Au-delà " + ofArticle(noun) + noun.french;
        break;
    }
}

void makeOverview(Draws& d, Title& t)
{
    // Separate statements fix the order of the four draws. Drawing inside one long expression
    // could leave that order to the compiler.
    const Phrase& place = d.pick(kPlaces);
    const Phrase& person = d.pick(kPeople);
    const Phrase& event = d.pick(kEvents);
    const Phrase& ending = d.pick(kEndings);
    t.overview = std::string(place.english) + ", " + person.english + " " + event.english + ". " + ending.english;
    t.overviewFr = std::string(place.french) + ", " + person.french + " " + event.french + ". " + ending.french;
}

// Adds one to three distinct genres allowed for the type. Any type other than "series" is treated
// as a movie.
void makeGenres(Draws& d, const std::string& type, Title& t)
{
    std::vector<std::int64_t> fitting;
    for (const Genre& g : genres())
        if (type == "series" ? g.series : g.movie)
            fitting.push_back(g.id);
    const std::size_t count = 1 + d.below(3);
    // Duplicates are drawn again, so the loop ends only if the fitting list holds at least as many
    // genres as requested. Both types have well over three.
    while (t.genres.size() < count) {
        const std::int64_t id = d.pick(fitting);
        if (std::find(t.genres.begin(), t.genres.end(), id) == t.genres.end())
            t.genres.push_back(id);
    }
}

// Takes the URL by value so it can shorten its own copy. Every trailing slash goes, so "base" and
// "base//" lead to the same image URL; a string of slashes alone becomes empty.
std::string trimmedBase(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// The title travels in the query, so each language has its own poster URL even before the language
// mark is added.
std::string posterUrl(const std::string& imagesUrl, const std::string& channelId, const std::string& title, bool french)
{
    return trimmedBase(imagesUrl) + kPosterPath + encodeUriComponent(channelId) + ".png?title=" + encodeUriComponent(title) +
           (french ? "&lang=fr" : "");
}

std::string backdropUrl(const std::string& imagesUrl, const std::string& seed, bool french)
{
    // No query precedes the language here, hence "?" where posterUrl needs "&". The seed is the
    // same for both languages.
    return trimmedBase(imagesUrl) + kBackdropPath + encodeUriComponent(seed) + ".png" + (french ? "?lang=fr" : "");
}

}  // namespace

std::uint64_t stableHash(const std::string& text)
{
    std::uint64_t h = 1469598103934665603ULL;
    // Reading bytes as unsigned keeps accented text from being sign-extended into the upper bits,
    // which would make the result depend on the platform's char type.
    for (unsigned char c : text) {
        h ^= c;
        // The multiplication wraps modulo 2^64 and spreads each byte before the next arrives, so
        // the order of characters matters. Empty text returns the starting value unchanged.
        h *= 1099511628211ULL;
    }
    return h;
}

const std::vector<Genre>& genres()
{
    // Built on the first call and kept until the program ends, so returned references stay valid.
    // Some genres serve one type only: 28 is for movies, while 10759 is its series counterpart.
    static const std::vector<Genre> list{
        {28, "Action", "Action", true, false},
        {12, "Adventure", "Aventure", true, false},
        {16, "Animation", "Animation", true, true},
        {35, "Comedy", "Comédie", true, true},
        {80, "Crime", "Crime", true, true},
        {99, "Documentary", "Documentaire", true, true},
        {18, "Drama", "Drame", true, true},
        {10751, "Family", "Familial", true, true},
        {14, "Fantasy", "Fantastique", true, false},
        {36, "History", "Histoire", true, false},
        {27, "Horror", "Horreur", true, false},
        {10402, "Music", "Musique", true, false},
        {9648, "Mystery", "Mystère", true, true},
        {10749, "Romance", "Romance", true, false},
        {878, "Science Fiction", "Science-Fiction", true, false},
        {10770, "TV Movie", "Téléfilm", true, false},
        {53, "Thriller", "Thriller", true, false},
        {10752, "War", "Guerre", true, false},
        {37, "Western", "Western", true, true},
        {10759, "Action & Adventure", "Action & Aventure", false, true},
        {10762, "Kids", "Enfants", false, true},
        {10763, "News", "Actualités", false, true},
        {10764, "Reality", "Téléréalité", false, true},
        {10765, "Sci-Fi & Fantasy", "SF & Fantastique", false, true},
        {10766, "Soap", "Soap", false, true},
        {10767, "Talk", "Talk-show", false, true},
        {10768, "War & Politics", "Guerre & Politique", false, true},
    };
    return list;
}

Title titleFor(const std::string& channelId, const std::string& type)
{
    // The type is part of the seed, so one channel id gives unrelated titles as a movie and as a
    // series.
    Draws d(type + ":" + channelId);
    Title t;
    // Ranges from 1000 to 999999. Nothing checks for repeats, so two channels can share an id.
    t.tmdbId = 1000 + std::int64_t(d.below(999000));
    makeTitle(d, t);
    makeOverview(d, t);
    // Drawing whole tenths keeps one decimal: a draw of 33 gives 73, then 7.3. The range is 4.0 to
    // 8.9.
    t.rating = double(40 + d.below(50)) / 10.0;
    t.year = 1975 + std::int64_t(d.below(50));
    makeGenres(d, type, t);
    const bool series = type == "series";
    // Only the chosen branch draws, so both types use one number here. Series run 22 to 61 and
    // movies 84 to 163.
    t.runtime = series ? 22 + std::int64_t(d.below(40)) : 84 + std::int64_t(d.below(80));
    t.certification = d.pick(series ? kSeriesCertifications : kMovieCertifications);
    return t;
}

// Recomputes the title on each call instead of caching it. matchedAt is copied through untouched,
// so the caller controls the one time value in the result.
Json fieldsJson(const std::string& channelId, const std::string& type, const std::string& matchedAt, const std::string& imagesUrl)
{
    const Title t = titleFor(channelId, type);
    return Json{{"tmdb_id", t.tmdbId},
                {"tmdb_title", t.title},
                {"tmdb_title_fr", t.titleFr},
                {"tmdb_overview", t.overview},
                {"tmdb_overview_fr", t.overviewFr},
                {"tmdb_rating", t.rating},
                {"tmdb_year", t.year},
                {"tmdb_genres", t.genres},
                {"tmdb_runtime", t.runtime},
                {"tmdb_certification", t.certification},
                {"tmdb_poster_url", posterUrl(imagesUrl, channelId, t.title, false)},
                {"tmdb_poster_url_fr", posterUrl(imagesUrl, channelId, t.titleFr, true)},
                {"tmdb_backdrop_url", backdropUrl(imagesUrl, channelId, false)},
                {"tmdb_backdrop_url_fr", backdropUrl(imagesUrl, channelId, true)},
                {"tmdb_matched_at", matchedAt}};
}

Json videosJson(const std::string& channelId, const std::string& lang, const std::string& imagesUrl)
{
    const bool french = lang == "fr";
    // The language is left out of this seed, so French and English lists have the same length, one
    // or two. The per-video seed below includes it, so their keys differ.
    const std::size_t count = 1 + Draws("videos:" + channelId).below(2);
    Json videos = Json::array();
    for (std::size_t n = 0; n < count; ++n) {
        Draws d("video:" + channelId + ":" + lang + ":" + std::to_string(n));
        std::string key;
        for (int i = 0; i < 11; ++i)
            key += kKeyAlphabet[d.below(64)];
        // Room for 16 + 8 hexadecimal digits and the terminating null.
        char id[25];
        std::snprintf(id, sizeof id, "%016llx%08llx", static_cast<unsigned long long>(d.next()),
                      static_cast<unsigned long long>(d.next() & 0xffffffffULL));
        const bool trailer = n == 0;
        videos.push_back(Json{{"id", id},
                              {"name", trailer ? (french ? "Bande-annonce officielle" : "Official Trailer") : (french ? "Teaser officiel" : "Official Teaser")},
                              {"type", trailer ? "Trailer" : "Teaser"},
                              {"site", "YouTube"},
                              {"key", key},
                              {"url", kVideoSite + key},
                              {"thumbnail_url", backdropUrl(imagesUrl, key, false)},
                              {"official", true}});
    }
    return videos;
}

const std::vector<Upcoming>& comingSoon()
{
    // The lambda runs once, on first use. Ids run from coming_soon_1 to coming_soon_16, and a draw
    // of 0 out of three makes a series.
    static const std::vector<Upcoming> list = [] {
        std::vector<Upcoming> out;
        for (int n = 1; n <= kComingSoonCount; ++n) {
            const std::string id = "coming_soon_" + std::to_string(n);
            out.push_back({id, Draws(id).below(3) == 0 ? "series" : "movie"});
        }
        return out;
    }();
    return list;
}

Json comingSoonJson(const Upcoming& title, std::int64_t currentYear, const std::string& createdAt, const std::string& imagesUrl)
{
    // Starts from the full set of fields, then overrides some, so the changes below must come
    // after this call.
    Json channel = fieldsJson(title.id, title.type, createdAt, imagesUrl);
    // Moves the year into the future: with currentYear 2030 the result is 2031 or 2032. Its
    // separate seed leaves the draws in titleFor undisturbed.
    channel["tmdb_year"] = currentYear + 1 + std::int64_t(Draws("year:" + title.id).below(2));
    channel.erase("tmdb_rating");
    channel["id"] = title.id;
    channel["source_id"] = "tmdb";
    channel["name"] = channel["tmdb_title"];
    channel["stream_url"] = "";
    channel["type"] = title.type;
    channel["created_at"] = createdAt;
    return channel;
}

const std::vector<Person>& people()
{
    // Empty strings mean unknown and become null in personJson. The table must stay larger than a
    // cast of four, or the loops in castOf and directorsOf could never finish.
    static const std::vector<Person> list{
        {1001, "Ada Marlowe", "Acting", "1975-03-14", "", "Bristol, England", true},
        {1002, "Bruno Castellane", "Acting", "1968-11-02", "", "Lyon, France", true},
        {1003, "Clara Voss", "Acting", "1982-07-21", "", "", true},
        {1004, "Dmitri Orlov", "Directing", "1959-01-30", "2021-06-05", "Saint Petersburg, Russia", true},
        {1005, "Elena Ruiz", "Acting", "", "", "Seville, Spain", false},
        {1006, "Felix Hartmann", "Acting", "1990-09-09", "", "Hamburg, Germany", true},
        {1007, "Grace Okafor", "Acting", "1986-04-18", "", "Lagos, Nigeria", true},
        {1008, "Hugo Lindqvist", "", "", "", "", false},
        {1009, "Iris Nakamura", "Acting", "1979-12-01", "", "Kyoto, Japan", true},
        {1010, "Jonas Pereira", "Writing", "1971-05-27", "", "Porto, Portugal", true},
        {1011, "Katya Morel", "Acting", "1993-02-11", "", "Marseille, France", true},
        {1012, "Liam Ashford", "Acting", "1964-08-08", "2019-10-22", "Dublin, Ireland", true},
        {1013, "Maya Fontaine", "Acting", "1988-06-30", "", "Montréal, Canada", true},
        {1014, "Nikolai Berg", "Acting", "1977-10-15", "", "Oslo, Norway", false},
        {1015, "Olivia Grant", "Acting", "1995-01-05", "", "Sydney, Australia", true},
        {1016, "Pablo Serrano", "Acting", "1983-03-03", "", "Buenos Aires, Argentina", true},
    };
    return list;
}

// Returns null for an unknown id. Otherwise the pointer refers to the static table, so callers
// must not free it.
const Person* person(std::int64_t id)
{
    for (const Person& p : people())
        if (p.id == id)
            return &p;
    return nullptr;
}

// Gives four different people. Their order counts: creditsJson publishes it as "order", and
// directorsOf reads the second entry.
std::vector<std::int64_t> castOf(const std::string& channelId, const std::string& type)
{
    constexpr std::size_t kCastSize = 4;
    Draws d("cast:" + type + ":" + channelId);
    std::vector<std::int64_t> cast;
    while (cast.size() < kCastSize) {
        const std::int64_t id = d.pick(people()).id;
        if (std::find(cast.begin(), cast.end(), id) == cast.end())
            cast.push_back(id);
    }
    return cast;
}

std::vector<std::int64_t> directorsOf(const std::string& channelId, const std::string& type)
{
    const std::vector<std::int64_t> cast = castOf(channelId, type);
    Draws d("directors:" + type + ":" + channelId);
    std::vector<std::int64_t> directors;
    // The first director is always someone outside the cast, found by drawing until one fits.
    while (directors.empty()) {
        const std::int64_t id = d.pick(people()).id;
        if (std::find(cast.begin(), cast.end(), id) == cast.end())
            directors.push_back(id);
    }
    // About half of all titles also have a cast member directing, so one person can appear in both
    // credit lists.
    if (d.below(2) == 0)
        directors.push_back(cast[1]);
    return directors;
}

Json creditsJson(const std::string& channelId, const std::string& type, const std::string& imagesUrl)
{
    const auto entry = [&](std::int64_t id) {
        // The dereference relies on ids coming from castOf and directorsOf, which draw them from
        // people(), so the lookup finds a match. The language has no effect while details is
        // false.
        Json json = personJson(*person(id), imagesUrl, false, "en");
        json.erase("known_for");
        return json;
    };
    Json directors = Json::array();
    for (const std::int64_t id : directorsOf(channelId, type))
        directors.push_back(entry(id));
    const std::vector<std::int64_t> castIds = castOf(channelId, type);
    Draws d("characters:" + type + ":" + channelId);
    // About one title in three leaves its last cast member without a character name, giving
    // consumers a null to handle.
    const bool unnamedLast = d.below(3) == 0;
    Json cast = Json::array();
    for (std::size_t n = 0; n < castIds.size(); ++n) {
        Json json = entry(castIds[n]);
        // Names are not checked for repeats, so two cast members may play the same character.
        const std::string& character = d.pick(kCharacters);
        json["character"] = unnamedLast && n + 1 == castIds.size() ? Json(nullptr) : Json(character);
        json["order"] = n;
        cast.push_back(std::move(json));
    }
    return Json{{"directors", std::move(directors)}, {"cast", std::move(cast)}};
}

Json personJson(const Person& p, const std::string& imagesUrl, bool details, const std::string& lang)
{
    // Turns an empty table string into JSON null. The pointer itself must not be null, as its
    // first character is read.
    const auto text = [](const char* value) { return *value ? Json(value) : Json(nullptr); };
    const std::string id = "person_" + std::to_string(p.id);
    Json out{{"id", p.id},
             {"name", p.name},
             {"profile_url", p.photo ? Json(trimmedBase(imagesUrl) + kPosterPath + id + ".png?w=185&title=" + encodeUriComponent(p.name))
                                     : Json(nullptr)},
             {"known_for", text(p.knownFor)}};
    // The short form omits these keys altogether, whereas the detailed form keeps them and uses
    // null for unknown values. Any language but "fr" gets the English biography.
    if (details) {
        out["birthday"] = text(p.birthday);
        out["deathday"] = text(p.deathday);
        out["place_of_birth"] = text(p.placeOfBirth);
        out["biography"] = lang == "fr" ? std::string(p.name) + " est une personnalité du cinéma et de la télévision."
                                        : std::string(p.name) + " works in film and television.";
    }
    return out;
}

const std::vector<Platform>& platforms()
{
    static const std::vector<Platform> list{
        {8, "Netflix", "/netflix.png", true, true, true, 0xe50914},
        {119, "Amazon Prime Video", "/prime-video.png", true, true, true, 0x00a8e1},
        {337, "Disney Plus", "/disney-plus.png", true, true, true, 0x113ccf},
        {1899, "Max", "/max.png", true, true, false, 0x002be7},
        {381, "Canal+", "/canal-plus.png", true, false, true, 0x111111},
        {350, "Apple TV Plus", "/apple-tv-plus.png", true, true, true, 0x3a3a3c},
        {15, "Hulu", "/hulu.png", true, true, false, 0x1ce783},
        {531, "Paramount Plus", "/paramount-plus.png", true, true, true, 0x0064ff},
        {234, "Arte", "/arte.png", false, false, true, 0xfa481c},
        {11, "MUBI", "", false, true, true, 0x001489},
    };
    return list;
}

const Platform* platformWithLogo(const std::string& logoPath)
{
    for (const Platform& p : platforms())
        if (*p.logoPath && logoPath == p.logoPath)
            return &p;
    return nullptr;
}

bool streamsIn(const Platform& platform, const std::string& country)
{
    // Codes are compared exactly: "us" or any other country streams nowhere, which makes
    // platformsOf return an empty list.
    return country == "US" ? platform.us : country == "FR" ? platform.fr : false;
}

std::vector<std::int64_t> platformsOf(const std::string& channelId, const std::string& type, const std::string& country)
{
    std::vector<std::int64_t> offered;
    for (const Platform& p : platforms())
        if (streamsIn(p, country))
            offered.push_back(p.id);
    std::vector<std::int64_t> out;
    // Must come before any pick, which cannot draw from an empty list.
    if (offered.empty())
        return out;
    Draws d("platforms:" + type + ":" + channelId + ":" + country);
    // Zero, one or two platforms, so a title may be offered nowhere. The loop needs at least that
    // many entries in offered to end.
    const std::size_t count = d.below(3);
    while (out.size() < count) {
        const std::int64_t id = d.pick(offered);
        if (std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    }
    return out;
}

Json platformJson(const Platform& platform, std::int64_t count, const std::string& imagesUrl)
{
    // A missing logo stays an empty string, while a missing backdrop becomes null. The count is
    // supplied by the caller and passed through.
    return Json{{"id", platform.id},
                {"name", platform.name},
                {"logo_path", platform.logoPath},
                {"backdrop_url", platform.backdrop ? Json(backdropUrl(imagesUrl, "platform-" + std::to_string(platform.id), false)) : Json(nullptr)},
                {"count", count}};
}

std::uint64_t recommendationRank(const std::string& channelId)
{
    // Uses the full 64-bit draw, so ties are very unlikely. The type is not in the seed, so the
    // rank depends on the channel id alone.
    return Draws("recommended:" + channelId).next();
}

}  // namespace standin::tmdb
