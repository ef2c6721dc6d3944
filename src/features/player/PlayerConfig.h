// libmpv's buffer settings by kind of device: constant presets per buffer level for on-demand
// playback and one per device for live playback, written into the engine before a stream opens.
// AdaptiveBufferMonitor counts the stalls of on-demand playback and asks for a smaller level
// after three within a minute; AdaptiveVideoMonitor follows its level.
#pragma once

#include "features/player/engine/UnifiedPlayer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

enum class DeviceType { tv, desktop, tablet, mobile };
// A buffer level, not a picture quality: `high` is the largest buffers. Lower levels have higher
// indexes.
enum class QualityLevel { high, medium, low };

// "DeviceType.desktop", "QualityLevel.medium".
QString textForm(DeviceType type);
QString textForm(QualityLevel level);
inline int levelIndex(QualityLevel level) { return static_cast<int>(level); }

struct PlayerPreset {
    QString demuxerMaxBytes;
    QString demuxerMaxBackBytes;
    QString demuxerReadaheadSecs;
    QString cacheSecs;
    QString cachePauseWait;
    bool cachePause = true;
    std::optional<QString> demuxerLavfAnalyzeduration;
    std::optional<QString> demuxerLavfProbesize;
    // Only the television presets name these codecs; the engine is not told.
    std::optional<QString> audioPassthroughCodecs;

    bool operator==(const PlayerPreset&) const = default;
};

class PlayerConfig {
public:
    PlayerConfig() = delete;

    static const PlayerPreset& livePreset(DeviceType type);
    static const PlayerPreset& preset(DeviceType type, QualityLevel level);
    static QualityLevel initialQualityLevel(DeviceType type);

    // The engine properties of a preset, in the order they are written.
    static PropertyMap presetProperties(const PlayerPreset& preset);
    static QCoro::Task<> applyPresetToPlayer(UnifiedPlayer& player, const PlayerPreset& preset);

    // Deeper probing for replays of past programmes, in the forms libmpv accepts: 50,000,000
    // bytes of probe and 50 seconds of analysis.
    static PropertyMap replayProbeProperties();
};

// Local time, injectable for tests.
using Clock = std::function<QDateTime()>;

class AdaptiveBufferMonitor {
public:
    using Callback = std::function<void(QualityLevel)>;

    explicit AdaptiveBufferMonitor(Callback onDowngrade, Clock clock = &QDateTime::currentDateTime);

    // Called each time on-demand playback goes from not buffering to buffering.
    void onBufferingStart();
    void reset(QualityLevel level);
    void syncToLevel(QualityLevel level);

    QualityLevel level() const { return m_level; }
    const QList<QDateTime>& bufferingStarts() const { return m_bufferingStarts; }
    const std::optional<QDateTime>& lastDowngradeAt() const { return m_lastDowngradeAt; }

    static constexpr int kWindowSeconds = 60;
    static constexpr int kStallsToDowngrade = 3;
    static constexpr int kQuietAfterDowngradeSeconds = 30;

private:
    Callback m_onDowngrade;
    QualityLevel m_level = QualityLevel::high;
    QList<QDateTime> m_bufferingStarts;
    std::optional<QDateTime> m_lastDowngradeAt;
    Clock m_clock;
};

// Same shape as AdaptiveBufferMonitor, kept at the player's level; nothing feeds it yet, so it
// never asks for a downgrade itself.
class AdaptiveVideoMonitor {
public:
    using Callback = AdaptiveBufferMonitor::Callback;

    explicit AdaptiveVideoMonitor(Callback onDowngrade, Clock clock = &QDateTime::currentDateTime);

    void reset(QualityLevel level);
    void syncToLevel(QualityLevel level);

    QualityLevel level() const { return m_level; }
    const std::optional<QDateTime>& lastDowngradeAt() const { return m_lastDowngradeAt; }

private:
    Callback m_onDowngrade;
    QualityLevel m_level = QualityLevel::high;
    std::optional<QDateTime> m_stallStartedAt;
    int m_stallCount = 0;
    std::optional<QDateTime> m_lastDowngradeAt;
    Clock m_clock;
};

}  // namespace velto
