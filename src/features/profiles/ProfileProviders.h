// The account's viewer profiles, the one chosen in this run, and the profile in use, whose id
// scopes nearly every backend request.
#pragma once

#include "records/Profile.h"
#include "state/Container.h"

#include <optional>

namespace velto {

// GET "/profiles": the profiles in the backend's order; any failure fails the whole list.
extern const FutureProvider<ProfileList> profilesProvider;

// The profile chosen in this run (memory only; none at start).
class SelectedProfileNotifier : public Notifier<std::optional<QString>> {
    Q_OBJECT
public:
    std::optional<QString> build() override { return std::nullopt; }
    // Another profile starts a new scope: nothing computed for the one before shows for it, not
    // even while its own values load. The same one again only recomputes.
    Q_INVOKABLE void select(const QString& profileId)
    {
        if (state() == profileId)
            setState(profileId);
        else
            setScope(profileId);
    }
};
extern const NotifierProvider<SelectedProfileNotifier> selectedProfileIdProvider;

// The selected profile, else the stored default when it has no PIN, else the only profile when
// it has no PIN. Fails with "No profile available" (empty account) or "No profile selected".
extern const FutureProvider<Profile> currentProfileProvider;

// The resolution itself, given the list, the selection and the stored default.
Profile resolveCurrentProfile(const ProfileList& profiles, const std::optional<QString>& selected,
                              const std::optional<QString>& storedDefault);

}  // namespace velto
