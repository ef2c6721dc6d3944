// One item of the catalogue: a live channel, a movie, a series or an episode, as the backend
// sends it, with the localised texts and pictures the views show and the badges that describe
// its stream before the player has seen it. Copies share one immutable body.
#pragma once

#include "records/ChannelEpg.h"
#include "records/PackedTexts.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <initializer_list>
#include <memory>
#include <optional>

namespace velto {

// The type of a live channel, as items and category pages name it.
inline const QString kLiveChannelType = QStringLiteral("live");

// A handle to one immutable Data body: copying a Channel copies a shared pointer, and nothing in
// the class can change a body once it is wrapped. The accessors follow that pointer without a null
// check, so each constructor has to supply a body; a moved-from Channel has none and must be
// assigned again before it is read. The properties are CONSTANT and have no change signal, so QML
// sees other values only when it is given another Channel.
class Channel {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString sourceId READ sourceId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString streamUrl READ streamUrl CONSTANT)
    Q_PROPERTY(QVariant logoUrl READ logoUrlValue CONSTANT)
    Q_PROPERTY(QVariant groupTitle READ groupTitleValue CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QVariant tmdbId READ tmdbIdValue CONSTANT)
    Q_PROPERTY(QVariant tmdbTitle READ tmdbTitleValue CONSTANT)
    Q_PROPERTY(QVariant tmdbTitleFr READ tmdbTitleFrValue CONSTANT)
    Q_PROPERTY(QVariant tmdbPosterUrl READ tmdbPosterUrlValue CONSTANT)
    Q_PROPERTY(QVariant tmdbPosterUrlFr READ tmdbPosterUrlFrValue CONSTANT)
    Q_PROPERTY(QVariant tmdbBackdropUrl READ tmdbBackdropUrlValue CONSTANT)
    Q_PROPERTY(QVariant tmdbBackdropUrlFr READ tmdbBackdropUrlFrValue CONSTANT)
    Q_PROPERTY(QVariant tmdbOverview READ tmdbOverviewValue CONSTANT)
    Q_PROPERTY(QVariant tmdbOverviewFr READ tmdbOverviewFrValue CONSTANT)
    Q_PROPERTY(QVariant tmdbRating READ tmdbRatingValue CONSTANT)
    Q_PROPERTY(QVariant tmdbGenres READ tmdbGenresValue CONSTANT)
    Q_PROPERTY(QVariant tmdbYear READ tmdbYearValue CONSTANT)
    Q_PROPERTY(QVariant tmdbCertification READ tmdbCertificationValue CONSTANT)
    Q_PROPERTY(QVariant seasonNumber READ seasonNumberValue CONSTANT)
    Q_PROPERTY(QVariant episodeNumber READ episodeNumberValue CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QVariant xtreamId READ xtreamIdValue CONSTANT)
    Q_PROPERTY(QVariant containerExtension READ containerExtensionValue CONSTANT)
    Q_PROPERTY(QVariant coverUrl READ coverUrlValue CONSTANT)
    Q_PROPERTY(QVariant plot READ plotValue CONSTANT)
    Q_PROPERTY(QVariant ratingValue READ ratingValueValue CONSTANT)
    Q_PROPERTY(QVariant quality READ qualityValue CONSTANT)
    Q_PROPERTY(QVariant tmdbRuntime READ tmdbRuntimeValue CONSTANT)
    Q_PROPERTY(bool tvArchive READ tvArchive CONSTANT)
    Q_PROPERTY(int tvArchiveDuration READ tvArchiveDurationValue CONSTANT)
    Q_PROPERTY(QVariant epg READ epgValue CONSTANT)
    Q_PROPERTY(QVariant formattedRuntime READ formattedRuntimeValue CONSTANT)
    Q_PROPERTY(QVariant currentProgramTitle READ currentProgramTitleValue CONSTANT)
    Q_PROPERTY(bool isLive READ isLive CONSTANT)
    Q_PROPERTY(bool isComingSoon READ isComingSoon CONSTANT)
    Q_PROPERTY(QStringList playerMediaInfo READ playerMediaInfo CONSTANT)

public:
    // Even an item without content needs a body, because id(), isLive() and the other accessors
    // dereference d unchecked.
    Channel();

    // Fails (FormatError) on a missing or mistyped required key, a mistyped optional one, or a
    // date-time that does not parse; "epg" is kept only when it is an object.
    static Channel fromJson(const QJsonObject& json);

    // This reference, like the others returned here, points into the shared body and lasts only
    // while some Channel holds that body. Copy the QString when the Channel is a temporary.
    const QString& id() const { return d->id; }
    const QString& sourceId() const { return d->sourceId; }
    const QString& name() const { return d->name; }
    // Uses value() and returns a plain QString where the other packed texts use at() and return an
    // optional, so the return type has no separate state for a missing address.
    QString streamUrl() const { return d->texts.value(Text::StreamUrl); }
    // Packed texts come back by value, so unlike a reference from id() the result may outlive the
    // record.
    std::optional<QString> logoUrl() const { return d->texts.at(Text::LogoUrl); }
    std::optional<QString> groupTitle() const { return d->texts.at(Text::GroupTitle); }
    const QString& type() const { return d->type; }
    const std::optional<qint64>& tmdbId() const { return d->tmdbId; }
    std::optional<QString> tmdbTitle() const { return d->texts.at(Text::TmdbTitle); }
    std::optional<QString> tmdbTitleFr() const { return d->texts.at(Text::TmdbTitleFr); }
    std::optional<QString> tmdbPosterUrl() const { return d->texts.at(Text::TmdbPosterUrl); }
    std::optional<QString> tmdbPosterUrlFr() const { return d->texts.at(Text::TmdbPosterUrlFr); }
    std::optional<QString> tmdbBackdropUrl() const { return d->texts.at(Text::TmdbBackdropUrl); }
    std::optional<QString> tmdbBackdropUrlFr() const { return d->texts.at(Text::TmdbBackdropUrlFr); }
    std::optional<QString> tmdbOverview() const { return d->texts.at(Text::TmdbOverview); }
    std::optional<QString> tmdbOverviewFr() const { return d->texts.at(Text::TmdbOverviewFr); }
    const std::optional<double>& tmdbRating() const { return d->tmdbRating; }
    // No list and an empty list are two different values here, and operator== treats them as
    // unequal.
    const std::optional<QList<qint64>>& tmdbGenres() const { return d->tmdbGenres; }
    const std::optional<qint64>& tmdbYear() const { return d->tmdbYear; }
    std::optional<QString> tmdbCertification() const { return d->texts.at(Text::TmdbCertification); }
    const std::optional<qint64>& seasonNumber() const { return d->seasonNumber; }
    const std::optional<qint64>& episodeNumber() const { return d->episodeNumber; }
    const QDateTime& createdAt() const { return d->createdAt; }
    const std::optional<qint64>& xtreamId() const { return d->xtreamId; }
    std::optional<QString> containerExtension() const { return d->texts.at(Text::ContainerExtension); }
    std::optional<QString> coverUrl() const { return d->texts.at(Text::CoverUrl); }
    std::optional<QString> plot() const { return d->texts.at(Text::Plot); }
    std::optional<QString> ratingValue() const { return d->texts.at(Text::RatingValue); }
    std::optional<QString> quality() const { return d->texts.at(Text::Quality); }
    const std::optional<qint64>& tmdbRuntime() const { return d->tmdbRuntime; }
    bool tvArchive() const { return d->tvArchive; }
    qint64 tvArchiveDuration() const { return d->tvArchiveDuration; }
    const std::optional<ChannelEpg>& epg() const { return d->epg; }

    // Only the exact code "fr" selects French; every other code reads the English fields.
    Q_INVOKABLE QString localizedTitle(const QString& languageCode) const;
    std::optional<QString> localizedDescription(const QString& languageCode) const;
    std::optional<QString> localizedPosterImage(const QString& languageCode) const;
    std::optional<QString> localizedBackdropImage(const QString& languageCode) const;
    Q_INVOKABLE QStringList localizedGenreNames(const QString& languageCode) const;
    // "45min", "2h", "2h 15min"; none without a positive running time.
    std::optional<QString> formattedRuntime() const;
    std::optional<QString> currentProgramTitle() const;
    // How far the current programme is at that time (0 to 1); none without one or when it has
    // no length.
    std::optional<double> currentProgramProgress(qint64 nowMs) const;
    // The comparison is exact and case-sensitive, so "Live" does not count. The word repeats the
    // value of kLiveChannelType, and the two have to change together.
    bool isLive() const { return d->type == QLatin1String("live"); }
    // The mark is a prefix of the id and nothing else is looked at: "coming_soon_42" matches,
    // "coming_soon" without the last underscore does not. An item can match this and isLive() at
    // once, as that one reads the type.
    bool isComingSoon() const { return d->id.startsWith(QLatin1String("coming_soon_")); }
    // Container, quality, video codec, audio layout, audio codec and sample rate, as far as the
    // item's texts tell them.
    QStringList playerMediaInfo() const;

    // For QML, where none is null.
    Q_INVOKABLE QVariant localizedDescriptionValue(const QString& languageCode) const { return toVariant(localizedDescription(languageCode)); }
    Q_INVOKABLE QVariant localizedPosterImageValue(const QString& languageCode) const { return toVariant(localizedPosterImage(languageCode)); }
    Q_INVOKABLE QVariant localizedBackdropImageValue(const QString& languageCode) const { return toVariant(localizedBackdropImage(languageCode)); }

    // Two handles to one record (a copy of a title shares its record; nothing copies the texts).
    bool sharesRecordWith(const Channel& other) const { return d == other.d; }

    // Equal fields; two copies of one value compare without looking inside.
    friend bool operator==(const Channel& a, const Channel& b) { return a.d == b.d || *a.d == *b.d; }

private:
    // The texts kept packed, by their place.
    struct Text {
        // Each enumerator before Count is an index into Data::texts, running from StreamUrl = 0 to
        // Quality = 16. The enum is unscoped so that the names convert to std::size_t without a
        // cast, and the struct around it keeps them behind the Text:: prefix.
        enum : std::size_t {
        StreamUrl,
        LogoUrl,
        GroupTitle,
        TmdbTitle,
        TmdbTitleFr,
        TmdbPosterUrl,
        TmdbPosterUrlFr,
        TmdbBackdropUrl,
        TmdbBackdropUrlFr,
        TmdbOverview,
        TmdbOverviewFr,
        TmdbCertification,
        ContainerExtension,
        CoverUrl,
        Plot,
        RatingValue,
        Quality,
            // Has to stay last: its value, 17, is the number of texts and sizes PackedTexts. A
            // text added above it enlarges the store by itself; one added below it would fall
            // outside.
            Count
        };
    };
    // Has to be complete before it goes into a Channel, since the handle holds it as const. In a
    // default one the optionals are empty, the archive flag is off and its duration is 0.
    struct Data {
        QString id;
        QString sourceId;
        QString name;
        QString type;
        PackedTexts<Text::Count> texts;
        std::optional<qint64> tmdbId;
        std::optional<double> tmdbRating;
        std::optional<QList<qint64>> tmdbGenres;
        std::optional<qint64> tmdbYear;
        std::optional<qint64> seasonNumber;
        std::optional<qint64> episodeNumber;
        // QDateTime equality compares moments, so two records whose times read 12:00 UTC and 14:00
        // at +02:00 agree in this field.
        QDateTime createdAt;
        std::optional<qint64> xtreamId;
        std::optional<qint64> tmdbRuntime;
        bool tvArchive = false;
        qint64 tvArchiveDuration = 0;
        std::optional<ChannelEpg> epg;
        // Compares the members in the order they are declared, so records with different ids are
        // told apart at the first one. A new field joins the comparison by itself, provided its
        // type has an operator==.
        bool operator==(const Data&) const = default;
    };
    // Private and explicit, so only code of this class can wrap a body. The pointer must not be
    // null, and whoever built the Data must not change it afterwards, because copies of the
    // Channel read the same one.
    explicit Channel(std::shared_ptr<const Data> data) : d(std::move(data)) {}
    std::optional<QString> firstImage(std::initializer_list<std::size_t> candidates) const;

    // The getters from here to currentProgramTitleValue() serve the Q_PROPERTY lines, which need a
    // type the meta-object system can pass on, and std::optional is none. They can be private
    // because the code moc generates for reading properties is a member of the class.
    QVariant logoUrlValue() const { return toVariant(logoUrl()); }
    QVariant groupTitleValue() const { return toVariant(groupTitle()); }
    QVariant tmdbIdValue() const { return toVariant(d->tmdbId); }
    QVariant tmdbTitleValue() const { return toVariant(tmdbTitle()); }
    QVariant tmdbTitleFrValue() const { return toVariant(tmdbTitleFr()); }
    QVariant tmdbPosterUrlValue() const { return toVariant(tmdbPosterUrl()); }
    QVariant tmdbPosterUrlFrValue() const { return toVariant(tmdbPosterUrlFr()); }
    QVariant tmdbBackdropUrlValue() const { return toVariant(tmdbBackdropUrl()); }
    QVariant tmdbBackdropUrlFrValue() const { return toVariant(tmdbBackdropUrlFr()); }
    QVariant tmdbOverviewValue() const { return toVariant(tmdbOverview()); }
    QVariant tmdbOverviewFrValue() const { return toVariant(tmdbOverviewFr()); }
    QVariant tmdbRatingValue() const { return toVariant(d->tmdbRating); }
    QVariant tmdbGenresValue() const { return toVariant(d->tmdbGenres); }
    QVariant tmdbYearValue() const { return toVariant(d->tmdbYear); }
    QVariant tmdbCertificationValue() const { return toVariant(tmdbCertification()); }
    QVariant seasonNumberValue() const { return toVariant(d->seasonNumber); }
    QVariant episodeNumberValue() const { return toVariant(d->episodeNumber); }
    QVariant xtreamIdValue() const { return toVariant(d->xtreamId); }
    QVariant containerExtensionValue() const { return toVariant(containerExtension()); }
    QVariant coverUrlValue() const { return toVariant(coverUrl()); }
    QVariant plotValue() const { return toVariant(plot()); }
    QVariant ratingValueValue() const { return toVariant(ratingValue()); }
    QVariant qualityValue() const { return toVariant(quality()); }
    QVariant tmdbRuntimeValue() const { return toVariant(d->tmdbRuntime); }
    int tvArchiveDurationValue() const { return int(d->tvArchiveDuration); }
    QVariant epgValue() const { return toVariant(d->epg); }
    QVariant formattedRuntimeValue() const { return toVariant(formattedRuntime()); }
    QVariant currentProgramTitleValue() const { return toVariant(currentProgramTitle()); }

    // Const, so no handle can alter what its copies show; a changed item means a new Data. The
    // body is freed with the last handle.
    std::shared_ptr<const Data> d;
};

}  // namespace velto

// Lets a QVariant hold a Channel. The macro has to stand outside the namespace, after the class is
// complete, and with the full name velto::Channel.
Q_DECLARE_METATYPE(velto::Channel)
