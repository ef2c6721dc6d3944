// The actor page's data, one load per person and language for the life of the container:
// GET "/profiles/{p}/actors/{personId}" with "lang", through the shared client.
#pragma once

#include "features/search/ActorProfile.h"
#include "state/Container.h"

#include <QMetaType>
#include <tuple>

namespace velto {

struct ActorProfileParams {
    qint64 personId = 0;
    QString languageCode;  // the page's language code
    friend bool operator==(const ActorProfileParams&, const ActorProfileParams&) = default;
    friend bool operator<(const ActorProfileParams& a, const ActorProfileParams& b)
    {
        return std::tie(a.personId, a.languageCode) < std::tie(b.personId, b.languageCode);
    }
};

extern const FutureFamily<ActorProfile, ActorProfileParams> actorProfileProvider;

}  // namespace velto

Q_DECLARE_METATYPE(velto::ActorProfileParams)
