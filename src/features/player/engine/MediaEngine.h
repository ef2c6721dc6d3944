// The media engine's library, libmpv, loaded on first use rather than with the application (its
// libraries take longer to load than everything else before the first frame), and the start-up
// check that it works: the application does not start without it.
//
// Every libmpv function the application calls is defined in MediaEngine.cpp and passes the call
// on to the library, loading it on the first call; a function used for the first time is added
// there (the link fails until it is).
#pragma once

#include "base/Errors.h"

namespace velto {

class MediaEngineError : public AppException {
public:
    using AppException::AppException;
};

// Loads libmpv (once per process) and checks that it creates a player; throws MediaEngineError
// (after a diagnostic block on the console) when it cannot. Any thread: the start runs it on a
// worker.
void initializeMediaEngine();

}  // namespace velto
