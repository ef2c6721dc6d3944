// Tags: what else a value hangs on besides the providers it watches, so that the event that
// changes it invalidates every provider (or family) of that kind, those of features added later
// included. Each tag below names the events that invalidate it.
#pragma once

#include <QFlags>

namespace velto {

enum class Tag {
    Account = 0x1,    // bound to the signed-in account: sign-out
    Catalogue = 0x2,  // the sources' catalogue: every synchronisation's end, onboarding's result
    Feed = 0x4,       // the home feeds drawn from the catalogue: with the catalogue
    Sources = 0x8,    // the account's list of sources: onboarding's result and failure
    Library = 0x10,   // the profile's lists a new source's content fills: onboarding's result
};
Q_DECLARE_FLAGS(Tags, Tag)
Q_DECLARE_OPERATORS_FOR_FLAGS(Tags)

}  // namespace velto
