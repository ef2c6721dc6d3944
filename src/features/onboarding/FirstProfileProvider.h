// The first profile onboarding created in this run, with the form it was made from. The
// first-profile page takes it up again instead of creating another: a retry after a failed link,
// or the page shown anew once the user has added another source because the first one failed to
// import. It is kept after the profile is set up, since a first synchronisation that fails later
// brings the account back to onboarding; sign-out forgets it.
#pragma once

#include "features/profiles/ProfileForm.h"
#include "state/Container.h"

#include <QString>
#include <optional>

namespace velto {

struct FirstProfile {
    QString id;
    // The form its backend record was last written from.
    ProfileForm form;
};

class FirstProfileNotifier : public Notifier<std::optional<FirstProfile>> {
    Q_OBJECT
public:
    std::optional<FirstProfile> build() override { return std::nullopt; }
    void remember(FirstProfile profile) { setState(std::move(profile)); }
};
extern const NotifierProvider<FirstProfileNotifier> firstProfileProvider;

}  // namespace velto
