/*
 * Keeps the buffer presets in tables, turns a chosen one into libmpv properties for the engine,
 * and steps the buffer level down when on-demand playback stalls. The tables are indexed by
 * enumeration value, so a change in the order of DeviceType or QualityLevel must be made in the
 * rows, the columns and the name lists too. The monitors write nothing to the engine: a new level
 * leaves through the callback, and the owner brings both monitors into line with syncToLevel.
 */
#include "features/player/PlayerConfig.h"

#include "features/player/engine/MpvProperties.h"

#include <QDebug>
#include <array>

namespace velto {

namespace {

// Playback pauses when the cache runs dry and waits for 2 seconds of data before it goes on. Both
// lavf fields stay empty, so presetProperties writes no probe settings for such a preset.
PlayerPreset onDemand(const char* maxBytes, const char* maxBackBytes, const char* readahead, const char* cacheSecs,
                      std::optional<QString> passthrough = std::nullopt)
{
    return {QString::fromLatin1(maxBytes), QString::fromLatin1(maxBackBytes), QString::fromLatin1(readahead),
            QString::fromLatin1(cacheSecs), QStringLiteral("2"), true, std::nullopt, std::nullopt, std::move(passthrough)};
}

// Unlike onDemand, playback does not pause to refill the cache, and the probe size and analysis
// time are set explicitly.
PlayerPreset live(const char* maxBytes, const char* maxBackBytes, const char* readahead, const char* cacheSecs,
                  std::optional<QString> passthrough = std::nullopt)
{
    return {QString::fromLatin1(maxBytes), QString::fromLatin1(maxBackBytes), QString::fromLatin1(readahead),
            QString::fromLatin1(cacheSecs), QStringLiteral("1"), false, QStringLiteral("0.5"), QStringLiteral("5000000"),
            std::move(passthrough)};
}

const QString kTvPassthrough = QStringLiteral("ac3,eac3,truehd,dts,dts-hd");

// By device type (in the enumeration's order), then level.
const std::array<std::array<PlayerPreset, 3>, 4>& onDemandPresets()
{
    // Rows are devices, columns are levels: tablet (2) at medium (1) gives 96MiB ahead, 40MiB
    // back, 30 and 16 seconds.
    static const std::array<std::array<PlayerPreset, 3>, 4> presets = {{
        {onDemand("96MiB", "32MiB", "20", "20", kTvPassthrough), onDemand("80MiB", "24MiB", "16", "16", kTvPassthrough),
         onDemand("64MiB", "16MiB", "12", "12", kTvPassthrough)},
        {onDemand("250MiB", "100MiB", "60", "30"), onDemand("160MiB", "64MiB", "45", "24"), onDemand("96MiB", "32MiB", "30", "16")},
        {onDemand("150MiB", "64MiB", "45", "24"), onDemand("96MiB", "40MiB", "30", "16"), onDemand("64MiB", "24MiB", "20", "12")},
        {onDemand("96MiB", "40MiB", "30", "16"), onDemand("64MiB", "24MiB", "20", "12"), onDemand("48MiB", "16MiB", "12", "8")},
    }};
    return presets;
}

const std::array<PlayerPreset, 4>& livePresets()
{
    static const std::array<PlayerPreset, 4> presets = {
        live("48MiB", "12MiB", "8", "8", kTvPassthrough),
        live("80MiB", "20MiB", "10", "10"),
        live("64MiB", "16MiB", "8", "8"),
        live("48MiB", "12MiB", "6", "6"),
    };
    return presets;
}

}  // namespace

QString textForm(DeviceType type)
{
    static const char* const names[] = {"tv", "desktop", "tablet", "mobile"};
    return QStringLiteral("DeviceType.") + QLatin1String(names[static_cast<int>(type)]);
}

QString textForm(QualityLevel level)
{
    static const char* const names[] = {"high", "medium", "low"};
    return QStringLiteral("QualityLevel.") + QLatin1String(names[static_cast<int>(level)]);
}

// The reference points into a static table, so callers may keep it across a co_await.
const PlayerPreset& PlayerConfig::livePreset(DeviceType type)
{
    return livePresets()[static_cast<size_t>(type)];
}

const PlayerPreset& PlayerConfig::preset(DeviceType type, QualityLevel level)
{
    return onDemandPresets()[static_cast<size_t>(type)][static_cast<size_t>(level)];
}

QualityLevel PlayerConfig::initialQualityLevel(DeviceType)
{
    return QualityLevel::high;
}

PropertyMap PlayerConfig::presetProperties(const PlayerPreset& preset)
{
    PropertyMap properties = {
        {QString::fromLatin1(mpv::kDemuxerMaxBytes), preset.demuxerMaxBytes},
        {QString::fromLatin1(mpv::kDemuxerMaxBackBytes), preset.demuxerMaxBackBytes},
        {QString::fromLatin1(mpv::kDemuxerReadaheadSecs), preset.demuxerReadaheadSecs},
        {QString::fromLatin1(mpv::kCache), QStringLiteral("yes")},
        {QString::fromLatin1(mpv::kCacheSecs), preset.cacheSecs},
        {QString::fromLatin1(mpv::kCachePause), preset.cachePause ? QStringLiteral("yes") : QStringLiteral("no")},
        {QString::fromLatin1(mpv::kCachePauseWait), preset.cachePauseWait},
    };
    // Written only when the preset has a value; an empty optional adds no entry at all.
    if (preset.demuxerLavfAnalyzeduration)
        properties.append({QString::fromLatin1(mpv::kDemuxerLavfAnalyzeduration), *preset.demuxerLavfAnalyzeduration});
    if (preset.demuxerLavfProbesize)
        properties.append({QString::fromLatin1(mpv::kDemuxerLavfProbesize), *preset.demuxerLavfProbesize});
    return properties;
}

QCoro::Task<> PlayerConfig::applyPresetToPlayer(UnifiedPlayer& player, const PlayerPreset& preset)
{
    co_await player.applyConfiguration(presetProperties(preset));
}

PropertyMap PlayerConfig::replayProbeProperties()
{
    return {
        {QString::fromLatin1(mpv::kDemuxerLavfProbesize), QStringLiteral("50000000")},
        {QString::fromLatin1(mpv::kDemuxerLavfAnalyzeduration), QStringLiteral("50")},
    };
}

AdaptiveBufferMonitor::AdaptiveBufferMonitor(Callback onDowngrade, Clock clock)
    : m_onDowngrade(std::move(onDowngrade)), m_clock(std::move(clock))
{
}

// Stalls at 0, 20 and 50 s lower the level at the third. At 0, 40 and 65 s they do not: the window
// then starts at 5 s, the first stall drops out and two remain.
void AdaptiveBufferMonitor::onBufferingStart()
{
    const QDateTime now = m_clock();
    // Nothing lies below low, so the stall is not even recorded and the list cannot grow.
    if (m_level == QualityLevel::low)
        return;
    // After a downgrade at 50 s a stall at 70 s is ignored (50 > 40), while one at 80 s counts
    // again (50 > 50 is false).
    if (m_lastDowngradeAt && *m_lastDowngradeAt > now.addSecs(-kQuietAfterDowngradeSeconds))
        return;
    m_bufferingStarts.append(now);
    const QDateTime windowStart = now.addSecs(-kWindowSeconds);
    m_bufferingStarts.removeIf([&](const QDateTime& start) { return start < windowStart; });
    if (m_bufferingStarts.size() < kStallsToDowngrade)
        return;
    // The list, time and level are settled before the callback runs, because its receiver may call
    // syncToLevel on this same monitor. The next step down needs three new stalls.
    m_bufferingStarts.clear();
    m_lastDowngradeAt = now;
    m_level = m_level == QualityLevel::high ? QualityLevel::medium : QualityLevel::low;
    qDebug().noquote() << "[AdaptiveBuffer] Downgrading to" << textForm(m_level);
    if (m_onDowngrade)
        m_onDowngrade(m_level);
}

// Forgets the last downgrade too, so stalls count at once; syncToLevel instead begins a new quiet
// period.
void AdaptiveBufferMonitor::reset(QualityLevel level)
{
    m_level = level;
    m_bufferingStarts.clear();
    m_lastDowngradeAt.reset();
}

void AdaptiveBufferMonitor::syncToLevel(QualityLevel level)
{
    m_level = level;
    m_bufferingStarts.clear();
    m_lastDowngradeAt = m_clock();
}

AdaptiveVideoMonitor::AdaptiveVideoMonitor(Callback onDowngrade, Clock clock)
    : m_onDowngrade(std::move(onDowngrade)), m_clock(std::move(clock))
{
}

void AdaptiveVideoMonitor::reset(QualityLevel level)
{
    m_level = level;
    m_stallStartedAt.reset();
    m_stallCount = 0;
    m_lastDowngradeAt.reset();
}

void AdaptiveVideoMonitor::syncToLevel(QualityLevel level)
{
    // The time is set after reset, which would otherwise clear it.
    reset(level);
    m_lastDowngradeAt = m_clock();
}

}  // namespace velto
