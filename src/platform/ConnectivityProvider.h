// Whether the device has a network connection, as a stream of booleans.
#pragma once

#include "state/Container.h"

namespace velto {

// True while some connection exists. No value before the platform reports one.
extern const StreamProvider<bool> connectivityProvider;

}  // namespace velto
