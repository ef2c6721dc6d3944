/*
 * Passes each call to one replaceable platform object, which at first is the one that does
 * nothing. None of the tasks waits for anything, so the platform's work runs inside the call
 * itself.
 */
#include "platform/WatchNextService.h"

namespace velto {

namespace {

// The desktop offers no row of titles to watch next.
class NoWatchNextRow final : public WatchNextPlatform {
public:
    void upsert(const WatchNextEntry&) override {}
    void remove(const QString&) override {}
    void synchronise() override {}
};

std::shared_ptr<WatchNextPlatform>& current()
{
    static std::shared_ptr<WatchNextPlatform> platform = std::make_shared<NoWatchNextRow>();
    return platform;
}

}  // namespace

void WatchNextService::setPlatform(std::shared_ptr<WatchNextPlatform> platform)
{
    // Null is replaced by a fresh empty platform, so platform() can dereference without a check.
    current() = platform ? std::move(platform) : std::make_shared<NoWatchNextRow>();
}

WatchNextPlatform& WatchNextService::platform()
{
    // The reference does not keep the object alive; a later setPlatform() may destroy it.
    return *current();
}

QCoro::Task<> WatchNextService::upsert(WatchNextEntry entry)
{
    platform().upsert(entry);
    co_return;
}

QCoro::Task<> WatchNextService::remove(QString id)
{
    platform().remove(id);
    co_return;
}

QCoro::Task<> WatchNextService::requestSync()
{
    platform().synchronise();
    co_return;
}

}  // namespace velto
