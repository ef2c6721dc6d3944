// The application's notion of "now", which tests can move (token expiry, cache age).
#pragma once

#include <QDateTime>
#include <functional>

namespace velto::clock {

QDateTime now();
// Replaces the clock; an empty function restores the system clock.
void setForTesting(std::function<QDateTime()> clock);

}  // namespace velto::clock
