// The technical badges shown next to a playing title: resolution, audio layout and sample rate,
// from what the engine reports, followed by the caller's own badges. The view joins them with
// " • ".
#pragma once

#include "features/player/engine/UnifiedTracks.h"

#include <QStringList>
#include <optional>

namespace velto {

// The two track arguments are part of the signature and not used by the rules. Texts are trimmed;
// empty texts and repeats are left out.
QStringList buildUnifiedPlayerMediaInfo(const UnifiedAudioParams& audioParams, const std::optional<UnifiedAudioTrack>& audioTrack,
                                        std::optional<int> height, const std::optional<UnifiedVideoTrack>& videoTrack,
                                        std::optional<int> width, const QStringList& fallback = {});

}  // namespace velto
