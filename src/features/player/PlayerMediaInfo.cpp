/*
 * Turns what the engine reports into short badge texts. Each formatter gives an empty string for a
 * value it cannot name and the shared append step drops it, so the builder needs no checks of its
 * own. The engine's values go in before the caller's, so a repeated text keeps the earlier place.
 */
#include "features/player/PlayerMediaInfo.h"

#include <cmath>

namespace velto {

namespace {

void appendUnique(QStringList& list, const QString& text)
{
    // Compared after trimming and with case: a fallback " 1080p " is dropped once 1080p is listed,
    // while 1080P would stay.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && !list.contains(trimmed))
        list.append(trimmed);
}

QString formatResolution(std::optional<int> height, std::optional<int> width)
{
    // A positive height wins, so 1920x800 reads 800p. The width only stands in for a missing
    // height: 1920 gives 1080p, 1000 gives nothing.
    if (height && *height > 0)
        return QString::number(*height) + QLatin1Char('p');
    const int w = width.value_or(0);
    if (w >= 3800)
        return QStringLiteral("2160p");
    if (w >= 1900)
        return QStringLiteral("1080p");
    if (w >= 1200)
        return QStringLiteral("720p");
    return {};
}

QString formatAudioLayout(const UnifiedAudioParams& params)
{
    const QString text = params.channels() && !params.channels()->trimmed().isEmpty() ? params.channels()->toUpper() : QString();
    // -1 stands for an unknown count and matches no layout. Atmos is tested first, so a text
    // naming both Atmos and 7.1 gives Atmos.
    const int count = params.channelCount().value_or(-1);
    if (text.contains(QLatin1String("ATMOS")))
        return QStringLiteral("Atmos");
    if (text.contains(QLatin1String("7.1")) || count == 8)
        return QStringLiteral("7.1");
    if (text.contains(QLatin1String("5.1")) || count == 6)
        return QStringLiteral("5.1");
    if (text.contains(QLatin1String("STEREO")))
        return QStringLiteral("Stereo");
    if (text.contains(QLatin1String("2.0")) || count == 2)
        return QStringLiteral("Stereo");
    if (text.contains(QLatin1String("MONO")) || text.contains(QLatin1String("1.0")) || count == 1)
        return QStringLiteral("Mono");
    return {};
}

QString formatSampleRate(std::optional<int> sampleRate)
{
    if (!sampleRate || *sampleRate <= 0)
        return {};
    const double khz = *sampleRate / 1000.0;
    // Whole kilohertz lose the decimal: 48000 gives 48kHz, 44100 gives 44.1kHz.
    const QString number = std::floor(khz) == khz ? QString::number(static_cast<long long>(khz)) : QString::number(khz, 'f', 1);
    return number + QStringLiteral("kHz");
}

}  // namespace

QStringList buildUnifiedPlayerMediaInfo(const UnifiedAudioParams& audioParams, const std::optional<UnifiedAudioTrack>&,
                                        std::optional<int> height, const std::optional<UnifiedVideoTrack>&,
                                        std::optional<int> width, const QStringList& fallback)
{
    QStringList info;
    appendUnique(info, formatResolution(height, width));
    appendUnique(info, formatAudioLayout(audioParams));
    appendUnique(info, formatSampleRate(audioParams.sampleRate()));
    for (const QString& text : fallback)
        appendUnique(info, text);
    return info;
}

}  // namespace velto
