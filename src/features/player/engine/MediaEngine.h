// Start-up check of the media engine (libmpv): the application does not start without it.
#pragma once

#include "base/Errors.h"

namespace velto {

class MediaEngineError : public AppException {
public:
    using AppException::AppException;
};

// Throws MediaEngineError (after a diagnostic block on the console) when libmpv cannot be used.
void initializeMediaEngine();

}  // namespace velto
