#include "features/profiles/ProfileClient.h"

#include "features/profiles/ProfileProviders.h"
#include "net/BackendClient.h"

namespace velto {

QCoro::Task<ProfileAndClient> profileAndClient(Ref ref, ProfileDependency dependency)
{
    // Filled member by member: g++ 12 miscompiles braced lists inside coroutines.
    ProfileAndClient out;
    if (dependency == ProfileDependency::Watch) {
        out.profile = co_await ref.watchFuture(currentProfileProvider);
        out.client = ref.watch(dioProvider);
    } else {
        out.profile = co_await ref.readFuture(currentProfileProvider);
        out.client = ref.read(dioProvider);
    }
    co_return out;
}

}  // namespace velto
