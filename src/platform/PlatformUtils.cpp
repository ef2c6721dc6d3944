/*
 * Stores a default profile on the first request and answers later ones from it; the cached query
 * reads false until playbackProfile() has run once.
 */
#include "platform/PlatformUtils.h"

namespace velto {

QCoro::Task<PlaybackDeviceProfile> PlatformUtils::playbackProfile()
{
    if (!s_profile)
        s_profile = PlaybackDeviceProfile{};
    co_return *s_profile;
}

QCoro::Task<bool> PlatformUtils::isTV()
{
    const auto profile = co_await playbackProfile();
    co_return profile.isTV;
}

bool PlatformUtils::useUltraSafePlaybackCached()
{
    return s_profile && s_profile->useUltraSafePlayback;
}

QCoro::Task<QString> getDeviceName()
{
    co_return QString();
}

}  // namespace velto
