// The account's sources, which no profile scopes, beside the account's profiles: every one of
// them (what a new profile may start with) and whether there is any (an account without one
// is sent to the onboarding). The sources of the profile in use are the sources feature's.
#pragma once

#include "records/Source.h"
#include "state/Container.h"

namespace velto {

// GET "/users/me/sources": every source of the account.
extern const FutureProvider<SourceList> userSourcesProvider;
// GET "/users/me/sources": whether the account has any source.
extern const FutureProvider<bool> hasSourcesProvider;

}  // namespace velto
