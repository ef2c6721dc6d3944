// What kind of device this is. The desktop build is never a television and never needs the most
// conservative playback settings; no detection runs.
#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

struct PlaybackDeviceProfile {
    bool isTV = false;
    bool useUltraSafePlayback = false;
};

class PlatformUtils {
public:
    PlatformUtils() = delete;
    static QCoro::Task<PlaybackDeviceProfile> playbackProfile();
    static QCoro::Task<bool> isTV();
    // The cached profile's flag; false while no profile is cached.
    static bool useUltraSafePlaybackCached();

private:
    static inline std::optional<PlaybackDeviceProfile> s_profile;
};

// The device's display name, sent when a stream is registered: empty on the desktop.
QCoro::Task<QString> getDeviceName();

}  // namespace velto
