// The player's own records for tracks and stream formats, and the pure conversions from what
// libmpv reports ("track-list", "audio-params", "video-params", seconds) into them. The
// conversions take libmpv's nodes as QVariants (maps, lists, texts, numbers) and keep nothing.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

namespace velto {

// A track id of libmpv written as text, or one of the two pseudo-ids.
inline constexpr auto kAutoTrackId = "auto";  // let libmpv choose
inline constexpr auto kNoTrackId = "no";      // no track of that kind

// What audio and subtitle tracks have alike: libmpv's id, and the title and language the
// stream gives them.
class NamedTrack {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QVariant title READ titleVariant CONSTANT)
    Q_PROPERTY(QVariant language READ languageVariant CONSTANT)

public:
    NamedTrack() : m_id(QString::fromLatin1(kAutoTrackId)) {}
    NamedTrack(QString id, std::optional<QString> title, std::optional<QString> language)
        : m_id(std::move(id)), m_title(std::move(title)), m_language(std::move(language)) {}

    const QString& id() const { return m_id; }
    const std::optional<QString>& title() const { return m_title; }
    const std::optional<QString>& language() const { return m_language; }
    bool operator==(const NamedTrack&) const = default;

private:
    QVariant titleVariant() const { return m_title ? QVariant(*m_title) : QVariant(); }
    QVariant languageVariant() const { return m_language ? QVariant(*m_language) : QVariant(); }

    QString m_id;
    std::optional<QString> m_title;
    std::optional<QString> m_language;
};

class UnifiedAudioTrack : public NamedTrack {
    Q_GADGET
    QML_ANONYMOUS

public:
    using NamedTrack::NamedTrack;
    static UnifiedAudioTrack autoTrack() { return {}; }
    static UnifiedAudioTrack noTrack() { return {QString::fromLatin1(kNoTrackId), std::nullopt, std::nullopt}; }
    bool operator==(const UnifiedAudioTrack&) const = default;
};

class UnifiedSubtitleTrack : public NamedTrack {
    Q_GADGET
    QML_ANONYMOUS

public:
    using NamedTrack::NamedTrack;
    static UnifiedSubtitleTrack autoTrack() { return {}; }
    static UnifiedSubtitleTrack noTrack() { return {QString::fromLatin1(kNoTrackId), std::nullopt, std::nullopt}; }
    // What the screens pass to switch subtitles off.
    static UnifiedSubtitleTrack off() { return {QString::fromLatin1(kNoTrackId), QStringLiteral("Off"), std::nullopt}; }
    bool operator==(const UnifiedSubtitleTrack&) const = default;
};

class UnifiedVideoTrack {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id READ id CONSTANT)

public:
    UnifiedVideoTrack() : m_id(QString::fromLatin1(kAutoTrackId)) {}
    explicit UnifiedVideoTrack(QString id) : m_id(std::move(id)) {}
    static UnifiedVideoTrack autoTrack() { return {}; }

    const QString& id() const { return m_id; }
    bool operator==(const UnifiedVideoTrack&) const = default;

private:
    QString m_id;
};

// The selection in force. The default value is "auto" for all three kinds.
class UnifiedActiveTrack {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(velto::UnifiedVideoTrack video READ video CONSTANT)
    Q_PROPERTY(velto::UnifiedAudioTrack audio READ audio CONSTANT)
    Q_PROPERTY(velto::UnifiedSubtitleTrack subtitle READ subtitle CONSTANT)

public:
    UnifiedActiveTrack() = default;
    UnifiedActiveTrack(UnifiedVideoTrack video, UnifiedAudioTrack audio, UnifiedSubtitleTrack subtitle)
        : m_video(std::move(video)), m_audio(std::move(audio)), m_subtitle(std::move(subtitle)) {}

    const UnifiedVideoTrack& video() const { return m_video; }
    const UnifiedAudioTrack& audio() const { return m_audio; }
    const UnifiedSubtitleTrack& subtitle() const { return m_subtitle; }
    bool operator==(const UnifiedActiveTrack&) const = default;

private:
    UnifiedVideoTrack m_video;
    UnifiedAudioTrack m_audio;
    UnifiedSubtitleTrack m_subtitle;
};

// The tracks that can be chosen. Each list starts with the "auto" and "no" entries.
class UnifiedTracks {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QList<velto::UnifiedAudioTrack> audio READ audio CONSTANT)
    Q_PROPERTY(QList<velto::UnifiedSubtitleTrack> subtitle READ subtitle CONSTANT)

public:
    // Only the "auto" and "no" entries.
    UnifiedTracks();
    UnifiedTracks(QList<UnifiedAudioTrack> audio, QList<UnifiedSubtitleTrack> subtitle)
        : m_audio(std::move(audio)), m_subtitle(std::move(subtitle)) {}

    const QList<UnifiedAudioTrack>& audio() const { return m_audio; }
    const QList<UnifiedSubtitleTrack>& subtitle() const { return m_subtitle; }
    bool operator==(const UnifiedTracks&) const = default;

private:
    QList<UnifiedAudioTrack> m_audio;
    QList<UnifiedSubtitleTrack> m_subtitle;
};

class UnifiedAudioParams {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QVariant channels READ channelsVariant CONSTANT)
    Q_PROPERTY(QVariant channelCount READ channelCountVariant CONSTANT)
    Q_PROPERTY(QVariant sampleRate READ sampleRateVariant CONSTANT)

public:
    // The empty value: all three unknown.
    UnifiedAudioParams() = default;
    UnifiedAudioParams(std::optional<QString> channels, std::optional<int> channelCount, std::optional<int> sampleRate)
        : m_channels(std::move(channels)), m_channelCount(channelCount), m_sampleRate(sampleRate) {}

    const std::optional<QString>& channels() const { return m_channels; }
    const std::optional<int>& channelCount() const { return m_channelCount; }
    // In Hz.
    const std::optional<int>& sampleRate() const { return m_sampleRate; }
    bool operator==(const UnifiedAudioParams&) const = default;

private:
    QVariant channelsVariant() const { return m_channels ? QVariant(*m_channels) : QVariant(); }
    QVariant channelCountVariant() const { return m_channelCount ? QVariant(*m_channelCount) : QVariant(); }
    QVariant sampleRateVariant() const { return m_sampleRate ? QVariant(*m_sampleRate) : QVariant(); }

    std::optional<QString> m_channels;
    std::optional<int> m_channelCount;
    std::optional<int> m_sampleRate;
};

// The displayed picture size; both unknown when there is no picture.
struct VideoSize {
    std::optional<int> width;
    std::optional<int> height;
    bool operator==(const VideoSize&) const = default;
};

// libmpv's "track-list" (a list of maps) into the tracks that can be chosen; video entries are
// left out. Anything that is not such a list gives the "auto" and "no" entries only.
UnifiedTracks tracksFromTrackList(const QVariant& trackList);
// The selection in force in libmpv's "track-list": its selected audio and subtitle entries, "no"
// for a kind none of whose entries is selected. A list without tracks gives the "auto" selection.
UnifiedActiveTrack activeTrackFromTrackList(const QVariant& trackList);
// libmpv's "audio-params" (a map, or nothing while no audio is decoded).
UnifiedAudioParams audioParamsFromNode(const QVariant& audioParams);
// libmpv's "video-params": "dw" and "dh", exchanged when "rotate" is neither 0 nor 180.
VideoSize videoSizeFromNode(const QVariant& videoParams);
// Seconds as libmpv reports them into a duration, truncated to the microsecond.
std::chrono::microseconds durationFromSeconds(double seconds);

}  // namespace velto

Q_DECLARE_METATYPE(velto::NamedTrack)
Q_DECLARE_METATYPE(velto::UnifiedAudioTrack)
Q_DECLARE_METATYPE(velto::UnifiedSubtitleTrack)
Q_DECLARE_METATYPE(velto::UnifiedVideoTrack)
Q_DECLARE_METATYPE(velto::UnifiedActiveTrack)
Q_DECLARE_METATYPE(velto::UnifiedTracks)
Q_DECLARE_METATYPE(velto::UnifiedAudioParams)
