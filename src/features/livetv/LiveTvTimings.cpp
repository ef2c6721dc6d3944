#include "features/livetv/LiveTvTimings.h"

namespace velto {

const Provider<LiveTvTimings> liveTvTimingsProvider(QStringLiteral("liveTvTimingsProvider"), [](Ref) { return LiveTvTimings{}; });

}  // namespace velto
