/*
 * Turns one catalogue object into a read-only record and derives from it what is shown: titles,
 * descriptions, images, genres, runtime, programme progress and player badges. fromJson() fills a
 * Data, packs most of its texts into one indexed block and gives it to the Channel, whose methods
 * then only read it through d. The localised methods try the French text for "fr" and then fall
 * back to the general ones. The badge helpers search one upper-case text with ordered tables, so
 * both the spelling and the order of the rows matter.
 */
#include "records/Channel.h"

#include "base/JsonReader.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace velto {

namespace {

using GenreMap = QHash<qint64, QString>;

// Built on first use and then shared. It has the same ids as the French map, so changing the
// language changes the names but not the number of genres.
const GenreMap& englishGenres()
{
    static const GenreMap map{
        {28, QStringLiteral("Action")},
        {12, QStringLiteral("Adventure")},
        {16, QStringLiteral("Animation")},
        {35, QStringLiteral("Comedy")},
        {80, QStringLiteral("Crime")},
        {99, QStringLiteral("Documentary")},
        {18, QStringLiteral("Drama")},
        {10751, QStringLiteral("Family")},
        {14, QStringLiteral("Fantasy")},
        {36, QStringLiteral("History")},
        {27, QStringLiteral("Horror")},
        {10402, QStringLiteral("Music")},
        {9648, QStringLiteral("Mystery")},
        {10749, QStringLiteral("Romance")},
        {878, QStringLiteral("Science Fiction")},
        {10770, QStringLiteral("TV Movie")},
        {53, QStringLiteral("Thriller")},
        {10752, QStringLiteral("War")},
        {37, QStringLiteral("Western")},
        {10759, QStringLiteral("Action & Adventure")},
        {10762, QStringLiteral("Kids")},
        {10763, QStringLiteral("News")},
        {10764, QStringLiteral("Reality")},
        {10765, QStringLiteral("Sci-Fi & Fantasy")},
        {10766, QStringLiteral("Soap")},
        {10767, QStringLiteral("Talk")},
        {10768, QStringLiteral("War & Politics")},
    };
    return map;
}

// An id added here belongs in englishGenres() too, or the genre disappears in the other language.
const GenreMap& frenchGenres()
{
    static const GenreMap map{
        {28, QStringLiteral("Action")},
        {12, QStringLiteral("Aventure")},
        {16, QStringLiteral("Animation")},
        {35, QStringLiteral("Comédie")},
        {80, QStringLiteral("Crime")},
        {99, QStringLiteral("Documentaire")},
        {18, QStringLiteral("Drame")},
        {10751, QStringLiteral("Familial")},
        {14, QStringLiteral("Fantastique")},
        {36, QStringLiteral("Histoire")},
        {27, QStringLiteral("Horreur")},
        {10402, QStringLiteral("Musique")},
        {9648, QStringLiteral("Mystère")},
        {10749, QStringLiteral("Romance")},
        {878, QStringLiteral("Science-Fiction")},
        {10770, QStringLiteral("Téléfilm")},
        {53, QStringLiteral("Thriller")},
        {10752, QStringLiteral("Guerre")},
        {37, QStringLiteral("Western")},
        {10759, QStringLiteral("Action & Aventure")},
        {10762, QStringLiteral("Enfants")},
        {10763, QStringLiteral("Actualités")},
        {10764, QStringLiteral("Téléréalité")},
        {10765, QStringLiteral("SF & Fantastique")},
        {10766, QStringLiteral("Soap")},
        {10767, QStringLiteral("Talk-show")},
        {10768, QStringLiteral("Guerre & Politique")},
    };
    return map;
}

bool isFrench(const QString& languageCode)
{
    // An exact comparison: "fr-FR" and "FR" do not count as French and get the general texts.
    return languageCode == QLatin1String("fr");
}

// One table row. The search is case-sensitive and runs on upper-case text, so the text must be in
// capitals; the badge is shown as written.
struct Substring {
    const char* text;
    const char* badge;
};

// The first row whose substring occurs in the text gives the badge.
std::optional<QString> firstHit(const QString& text, std::initializer_list<Substring> table)
{
    for (const auto& row : table)
        if (text.contains(QLatin1String(row.text)))
            return QString::fromUtf8(row.badge);
    return std::nullopt;
}

// Gives streaming formats their usual names and puts the rest in capitals: " Mpd " becomes "DASH"
// and "mkv" becomes "MKV". A missing or blank extension gives no badge.
std::optional<QString> normalizedContainerExtension(const std::optional<QString>& extension)
{
    if (!extension)
        return std::nullopt;
    const QString ext = extension->trimmed().toLower();
    if (ext.isEmpty())
        return std::nullopt;
    if (ext == QLatin1String("m3u8"))
        return QStringLiteral("HLS");
    if (ext == QLatin1String("mpd"))
        return QStringLiteral("DASH");
    if (ext == QLatin1String("ts"))
        return QStringLiteral("TS");
    return ext.toUpper();
}

// Only trims, keeping the case as it came: " 4K " becomes "4K", and a blank label gives no badge.
std::optional<QString> normalizedLabel(const std::optional<QString>& label)
{
    if (!label)
        return std::nullopt;
    QString trimmed = label->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> extractVideoCodec(const QString& text)
{
    // The order of the rows decides, not the position in the text: "X264 HEVC" gives H.265 because
    // all the H.265 spellings come first.
    return firstHit(text, {{"H.265", "H.265"}, {"H265", "H.265"}, {"X265", "H.265"}, {"HEVC", "H.265"},
                           {"H.264", "H.264"}, {"H264", "H.264"}, {"X264", "H.264"}, {"AVC", "H.264"},
                           {"AV1", "AV1"}, {"VP9", "VP9"}, {"VP8", "VP8"}});
}

std::optional<QString> extractAudioLayout(const QString& text)
{
    // Atmos stands before the channel counts, so "ATMOS 7.1" gives only Atmos.
    return firstHit(text, {{"ATMOS", "Atmos"}, {"7.1", "7.1"}, {"5.1", "5.1"}, {"STEREO", "Stereo"}, {"2.0", "Stereo"},
                           {"MONO", "Mono"}, {"1.0", "Mono"}});
}

std::optional<QString> extractAudioCodec(const QString& text)
{
    // Longer names must come before the names they contain: "DTS-HD" would otherwise be found as
    // DTS, and "EAC3" as AC-3.
    return firstHit(text, {{"TRUEHD", "TrueHD"}, {"DTS-HD", "DTS-HD"}, {"EAC3", "E-AC3"}, {"E-AC3", "E-AC3"},
                           {"DDP", "E-AC3"}, {"AC3", "AC-3"}, {"AC-3", "AC-3"}, {"AAC", "AAC"}, {"DTS", "DTS"},
                           {"OPUS", "Opus"}, {"FLAC", "FLAC"}, {"MP3", "MP3"}, {"PCM", "PCM"}, {"LPCM", "PCM"}});
}

std::optional<QString> extractSampleRate(const QString& text)
{
    // Takes two or three digits directly before the unit, with at most one space between: "48 KHZ"
    // gives "48kHz". The pattern is in capitals because the text is.
    static const QRegularExpression rate(QStringLiteral("(\\d{2,3})\\s?KHZ"));
    const auto match = rate.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1) + QStringLiteral("kHz");
}

void appendUnique(QStringList& list, const std::optional<QString>& badge)
{
    // Different sources can yield the same badge: with the label "AV1" the codec search finds AV1
    // again, and it is listed once.
    if (badge && !badge->isEmpty() && !list.contains(*badge))
        list.append(*badge);
}

}  // namespace

Channel::Channel()
{
    // Default channels share one empty record, so creating one allocates nothing after the first
    // and d can be read without a null check.
    static const auto empty = std::make_shared<const Data>();
    d = empty;
}

namespace {

// The same text as the last one read on this thread, shared: a catalogue repeats its source's id
// and its few types on every title.
QString shared(QString text, QString& last)
{
    // Returns the earlier string, not the equal new one, so the records share one buffer and the
    // new copy is freed. Only direct repeats gain: in the sequence A, A, B, A the second A is
    // shared and the last one is not.
    if (text == last)
        return last;
    last = text;
    return text;
}

}  // namespace

Channel Channel::fromJson(const QJsonObject& json)
{
    // One slot for each key, because source ids and types alternate and would push each other out
    // of a common slot. Being thread_local, they need no lock when catalogues are read on several
    // threads.
    thread_local QString lastSource;
    thread_local QString lastType;
    const JsonReader r(json, "Channel");
    auto data = std::make_shared<Data>();
    // Collects the texts by index and packs them in one go at the end; a slot that is not assigned
    // stays without a value.
    std::array<std::optional<QString>, Text::Count> texts;
    data->id = r.requiredText("id");
    data->sourceId = shared(r.requiredText("source_id"), lastSource);
    data->name = r.requiredText("name");
    // Has a fallback of empty text, unlike the other entries in this block of texts, which may
    // stay without a value.
    texts[Text::StreamUrl] = r.text("stream_url", QString());
    texts[Text::LogoUrl] = r.text("logo_url");
    texts[Text::GroupTitle] = r.text("group_title");
    data->type = shared(r.requiredText("type"), lastType);
    // Read but not kept, like "tmdb_matched_at" and "series_name" below.
    r.text("tvg_id");
    data->tmdbId = r.integer("tmdb_id");
    texts[Text::TmdbTitle] = r.text("tmdb_title");
    texts[Text::TmdbTitleFr] = r.text("tmdb_title_fr");
    texts[Text::TmdbPosterUrl] = r.text("tmdb_poster_url");
    texts[Text::TmdbPosterUrlFr] = r.text("tmdb_poster_url_fr");
    texts[Text::TmdbBackdropUrl] = r.text("tmdb_backdrop_url");
    texts[Text::TmdbBackdropUrlFr] = r.text("tmdb_backdrop_url_fr");
    texts[Text::TmdbOverview] = r.text("tmdb_overview");
    texts[Text::TmdbOverviewFr] = r.text("tmdb_overview_fr");
    data->tmdbRating = r.number("tmdb_rating");
    data->tmdbGenres = r.integerList("tmdb_genres");
    data->tmdbYear = r.integer("tmdb_year");
    texts[Text::TmdbCertification] = r.text("tmdb_certification");
    r.text("tmdb_matched_at");
    r.text("series_name");
    data->seasonNumber = r.integer("season_number");
    data->episodeNumber = r.integer("episode_number");
    data->createdAt = r.requiredDateTime("created_at");
    data->xtreamId = r.integer("xtream_id");
    texts[Text::ContainerExtension] = r.text("container_extension");
    texts[Text::CoverUrl] = r.text("cover_url");
    texts[Text::Plot] = r.text("plot");
    texts[Text::RatingValue] = r.text("rating_value");
    texts[Text::Quality] = r.text("quality");
    data->tmdbRuntime = r.integer("tmdb_runtime");
    data->tvArchive = r.boolean("tv_archive", false);
    data->tvArchiveDuration = r.integer("tv_archive_duration", 0);
    // The guide is tolerated in any shape: only an object is read.
    const QJsonValue epg = json.value(QLatin1String("epg"));
    if (epg.isObject())
        data->epg = ChannelEpg::fromJson(epg.toObject());
    data->texts = PackedTexts<Text::Count>(texts);
    // From here on the data is reached through a pointer to const, so copies of the channel can
    // share it.
    return Channel(std::move(data));
}

QString Channel::localizedTitle(const QString& languageCode) const
{
    // An empty French title does not win; the general title is next, and the required name is the
    // last resort.
    if (isFrench(languageCode) && d->texts.nonEmpty(Text::TmdbTitleFr))
        return d->texts.value(Text::TmdbTitleFr);
    return d->texts.has(Text::TmdbTitle) ? d->texts.value(Text::TmdbTitle) : d->name;
}

std::optional<QString> Channel::localizedDescription(const QString& languageCode) const
{
    if (isFrench(languageCode) && d->texts.nonEmpty(Text::TmdbOverviewFr))
        return d->texts.at(Text::TmdbOverviewFr);
    // Falls back to the plot, which may be missing too, so the result can be empty where a title
    // cannot.
    return d->texts.has(Text::TmdbOverview) ? d->texts.at(Text::TmdbOverview) : d->texts.at(Text::Plot);
}

std::optional<QString> Channel::firstImage(std::initializer_list<std::size_t> candidates) const
{
    // The first address given; an empty text counts as none, so the next image is tried.
    for (const std::size_t c : candidates)
        if (d->texts.nonEmpty(c))
            return d->texts.at(c);
    // With no usable image the caller gets no value instead of an empty address.
    return std::nullopt;
}

std::optional<QString> Channel::localizedPosterImage(const QString& languageCode) const
{
    if (isFrench(languageCode) && d->texts.nonEmpty(Text::TmdbPosterUrlFr))
        return d->texts.at(Text::TmdbPosterUrlFr);
    // The order is the preference: poster, cover, and the logo only when both are missing.
    return firstImage({Text::TmdbPosterUrl, Text::CoverUrl, Text::LogoUrl});
}

std::optional<QString> Channel::localizedBackdropImage(const QString& languageCode) const
{
    if (isFrench(languageCode) && d->texts.nonEmpty(Text::TmdbBackdropUrlFr))
        return d->texts.at(Text::TmdbBackdropUrlFr);
    // A missing backdrop is replaced by the poster before the cover and the logo are tried. The
    // French poster is not among the candidates, even for "fr".
    return firstImage({Text::TmdbBackdropUrl, Text::TmdbPosterUrl, Text::CoverUrl, Text::LogoUrl});
}

QStringList Channel::localizedGenreNames(const QString& languageCode) const
{
    QStringList names;
    if (!d->tmdbGenres || d->tmdbGenres->isEmpty())
        return names;
    const GenreMap& map = isFrench(languageCode) ? frenchGenres() : englishGenres();
    for (qint64 id : *d->tmdbGenres) {
        const auto it = map.constFind(id);
        // Ids that the map does not know are skipped and the order of the rest is kept: 28, 1, 35
        // gives "Action", "Comedy" in English.
        if (it != map.constEnd())
            names.append(*it);
    }
    return names;
}

std::optional<QString> Channel::formattedRuntime() const
{
    // Zero and negative runtimes count as unknown, so the division below sees only positive
    // minutes.
    if (!d->tmdbRuntime || *d->tmdbRuntime <= 0)
        return std::nullopt;
    // Leaves out a part that is zero: 45 gives "45min", 120 gives "2h" and 125 gives "2h 5min".
    const qint64 hours = *d->tmdbRuntime / 60;
    const qint64 minutes = *d->tmdbRuntime % 60;
    if (hours == 0)
        return QStringLiteral("%1min").arg(minutes);
    if (minutes == 0)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2min").arg(hours).arg(minutes);
}

std::optional<QString> Channel::currentProgramTitle() const
{
    if (!d->epg || !d->epg->currentProgram())
        return std::nullopt;
    // A title made only of spaces counts as none, so callers need not test for blank text.
    QString title = d->epg->currentProgram()->title().trimmed();
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

std::optional<double> Channel::currentProgramProgress(qint64 nowMs) const
{
    if (!d->epg || !d->epg->currentProgram())
        return std::nullopt;
    const qint64 start = d->epg->currentProgram()->startTime().toMSecsSinceEpoch();
    const qint64 end = d->epg->currentProgram()->endTime().toMSecsSinceEpoch();
    // Without a positive length there is no progress to give, and the division below would be by
    // zero or by a negative span.
    if (start >= end)
        return std::nullopt;
    // With a start of 1000, an end of 5000 and a time of 2000 this gives 0.25. A time before the
    // start gives 0 and one after the end gives 1, so a guide that lags behind still yields a
    // usable fraction.
    return std::clamp(double(nowMs - start) / double(end - start), 0.0, 1.0);
}

QStringList Channel::playerMediaInfo() const
{
    // Taken into local variables because the loop below keeps pointers to them.
    const std::optional<QString> group = groupTitle();
    const std::optional<QString> label = quality();
    const std::optional<QString> extension = containerExtension();
    QStringList badges;
    // The order of these calls is the order of the badges: container, label, then what the search
    // finds.
    appendUnique(badges, normalizedContainerExtension(extension));
    appendUnique(badges, normalizedLabel(label));

    // With the name "Film x265 48kHz", the label "5.1", the extension "mkv" and no group, the
    // search text is "FILM X265 48KHZ 5.1 MKV". The badges are then MKV, 5.1, H.265 and 48kHz; the
    // layout search finds 5.1 a second time and it is not repeated.
    QStringList parts{d->name};
    for (const auto* part : {&group, &label, &extension})
        if (*part)
            parts.append(**part);
    // The tables and the sample rate pattern are written in capitals, so a lower-case "x265" would
    // not be found without this conversion.
    const QString text = parts.join(QLatin1Char(' ')).toUpper();

    appendUnique(badges, extractVideoCodec(text));
    appendUnique(badges, extractAudioLayout(text));
    appendUnique(badges, extractAudioCodec(text));
    appendUnique(badges, extractSampleRate(text));
    return badges;
}

}  // namespace velto
