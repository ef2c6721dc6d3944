/*
 * Each reading goes through one stored function, and while that is empty the system's current UTC
 * time is given.
 */
#include "base/Clock.h"

namespace velto::clock {

namespace {
std::function<QDateTime()>& override()
{
    static std::function<QDateTime()> clock;
    return clock;
}
}  // namespace

QDateTime now()
{
    return override() ? override()() : QDateTime::currentDateTimeUtc();
}

void setForTesting(std::function<QDateTime()> clock)
{
    override() = std::move(clock);
}

}  // namespace velto::clock
