// What the live-TV player's overlays say of a channel: its title in the interface language, its
// picture (the logo, else the cover, else the poster), the programme on now with its progress,
// and the next programme. Read once per redraw of the banner or of a row of the channel list.
#pragma once

#include "records/Channel.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace velto {

class LiveChannelFacts {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl CONSTANT)
    Q_PROPERTY(bool hasProgramme READ hasProgramme CONSTANT)
    Q_PROPERTY(QString programmeTitle READ programmeTitleText CONSTANT)
    Q_PROPERTY(QString trimmedProgrammeTitle READ trimmedProgrammeTitleText CONSTANT)
    Q_PROPERTY(bool hasProgress READ hasProgress CONSTANT)
    Q_PROPERTY(double progress READ progressValue CONSTANT)
    Q_PROPERTY(bool hasNext READ hasNext CONSTANT)
    Q_PROPERTY(QString nextTitle READ nextTitleText CONSTANT)

public:
    // The facts at `nowMs` (the programme's progress depends on it).
    static LiveChannelFacts of(const Channel& channel, const QString& languageCode, qint64 nowMs);
    // At clock::now().
    static LiveChannelFacts of(const Channel& channel, const QString& languageCode);

    QString title;
    // Empty when the channel has no picture: the view shows the live-TV icon.
    QString imageUrl;
    // The current programme's title as the guide gives it (empty titles stay empty); none
    // without a current programme.
    std::optional<QString> programmeTitle;
    // The same trimmed, none when empty (what the channel list shows).
    std::optional<QString> trimmedProgrammeTitle;
    // 0 ... 1; none without a programme whose end comes after its start.
    std::optional<double> progress;
    // The first future programme's title.
    std::optional<QString> nextTitle;

    bool hasProgramme() const { return programmeTitle.has_value(); }
    QString programmeTitleText() const { return programmeTitle.value_or(QString()); }
    QString trimmedProgrammeTitleText() const { return trimmedProgrammeTitle.value_or(QString()); }
    bool hasProgress() const { return progress.has_value(); }
    double progressValue() const { return progress.value_or(0); }
    bool hasNext() const { return nextTitle.has_value(); }
    QString nextTitleText() const { return nextTitle.value_or(QString()); }

    bool operator==(const LiveChannelFacts&) const = default;
};

// The picture of a channel: the first of logo, cover and TMDB poster that is given; empty when none.
QString liveChannelImage(const Channel& channel);

}  // namespace velto

Q_DECLARE_METATYPE(velto::LiveChannelFacts)
