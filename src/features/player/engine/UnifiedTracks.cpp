#include "features/player/engine/UnifiedTracks.h"

#include "features/player/engine/MpvProperties.h"

#include <QVariantMap>
#include <cmath>

namespace velto {

namespace {

std::optional<QString> optionalText(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<int> optionalInt(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return static_cast<int>(number);
}

}  // namespace

UnifiedTracks::UnifiedTracks()
    : m_audio{UnifiedAudioTrack::autoTrack(), UnifiedAudioTrack::noTrack()},
      m_subtitle{UnifiedSubtitleTrack::autoTrack(), UnifiedSubtitleTrack::noTrack()}
{
}

UnifiedTracks tracksFromTrackList(const QVariant& trackList)
{
    UnifiedTracks pseudo;
    QList<UnifiedAudioTrack> audio = pseudo.audio();
    QList<UnifiedSubtitleTrack> subtitle = pseudo.subtitle();
    const QVariantList entries = trackList.toList();
    for (const QVariant& entry : entries) {
        const QVariantMap track = entry.toMap();
        const auto id = optionalInt(track, mpv::kTrackId);
        if (!id)
            continue;
        const QString type = track.value(QString::fromLatin1(mpv::kTrackType)).toString();
        if (type == QLatin1String(mpv::kTrackTypeAudio))
            audio.append({QString::number(*id), optionalText(track, mpv::kTrackTitle), optionalText(track, mpv::kTrackLanguage)});
        else if (type == QLatin1String(mpv::kTrackTypeSubtitle))
            subtitle.append({QString::number(*id), optionalText(track, mpv::kTrackTitle), optionalText(track, mpv::kTrackLanguage)});
    }
    return {audio, subtitle};
}

UnifiedActiveTrack activeTrackFromTrackList(const QVariant& trackList)
{
    bool anyTrack = false;
    UnifiedAudioTrack audio = UnifiedAudioTrack::noTrack();
    UnifiedSubtitleTrack subtitle = UnifiedSubtitleTrack::noTrack();
    for (const QVariant& entry : trackList.toList()) {
        const QVariantMap track = entry.toMap();
        const auto id = optionalInt(track, mpv::kTrackId);
        if (!id)
            continue;
        anyTrack = true;
        if (!track.value(QString::fromLatin1(mpv::kTrackSelected)).toBool())
            continue;
        const QString type = track.value(QString::fromLatin1(mpv::kTrackType)).toString();
        if (type == QLatin1String(mpv::kTrackTypeAudio))
            audio = {QString::number(*id), optionalText(track, mpv::kTrackTitle), optionalText(track, mpv::kTrackLanguage)};
        else if (type == QLatin1String(mpv::kTrackTypeSubtitle))
            subtitle = {QString::number(*id), optionalText(track, mpv::kTrackTitle), optionalText(track, mpv::kTrackLanguage)};
    }
    if (!anyTrack)
        return {};
    return {UnifiedVideoTrack::autoTrack(), audio, subtitle};
}

UnifiedAudioParams audioParamsFromNode(const QVariant& audioParams)
{
    const QVariantMap params = audioParams.toMap();
    const auto count = optionalInt(params, mpv::kChannelCount);
    return {count ? std::optional<QString>(QString::number(*count)) : std::nullopt, count, optionalInt(params, mpv::kSampleRate)};
}

VideoSize videoSizeFromNode(const QVariant& videoParams)
{
    const QVariantMap params = videoParams.toMap();
    auto width = optionalInt(params, mpv::kDisplayWidth);
    auto height = optionalInt(params, mpv::kDisplayHeight);
    const int rotate = optionalInt(params, mpv::kRotate).value_or(0);
    if (rotate != 0 && rotate != 180)
        std::swap(width, height);
    return {width, height};
}

std::chrono::microseconds durationFromSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return std::chrono::microseconds(0);
    return std::chrono::microseconds(static_cast<long long>(std::trunc(seconds * 1e6)));
}

}  // namespace velto
