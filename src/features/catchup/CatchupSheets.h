// The entry into a live channel's catch-up programmes from the cards and tiles that offer them.
#pragma once

#include "records/Channel.h"

class QQuickItem;

namespace velto {

// Opens the channel's programme sheet over the window of `context` and returns at once with the
// sheet (null when it could not open); it deletes itself once closed.
QObject* showCatchupProgramsSheet(QQuickItem* context, const Channel& channel);

}  // namespace velto
