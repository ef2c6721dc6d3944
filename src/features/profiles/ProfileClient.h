// What a request of the profile in use starts from: the profile and the shared backend client,
// watched by the computation that asks (another profile or client computes it again), or only
// read (a further page of a list keeps the entry it belongs to).
#pragma once

#include "net/HttpClient.h"
#include "records/Profile.h"
#include "state/Container.h"

#include <memory>

namespace velto {

struct ProfileAndClient {
    Profile profile;
    std::shared_ptr<HttpClient> client;
};

enum class ProfileDependency { Watch, Read };

QCoro::Task<ProfileAndClient> profileAndClient(Ref ref, ProfileDependency dependency);

}  // namespace velto
