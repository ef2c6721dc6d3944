/*
 * Builds the default playback periods anew, reading nothing from its Ref.
 */
#include "features/player/PlaybackTimings.h"

namespace velto {

const Provider<PlaybackTimings> playbackTimingsProvider(
    QStringLiteral("playbackTimingsProvider"), [](Ref) { return PlaybackTimings{}; });

}  // namespace velto
