// The application's router: the 20 routes with their pages and transitions (the arguments of a
// route with parameters are read by its struct in nav/), and the redirect that puts the
// disclaimer and the sign-in before every other page.
#pragma once

#include "nav/Routes.h"

namespace velto {

// The start location the system handed over ("/" when none); the router starts at "/profiles" then.
extern const Provider<QString> startLocationProvider;

// The route table, in order of creation.
std::vector<RouteDefinition> appRoutes();

// The redirect, given the disclaimer state (none while loading) and whether a user is signed in.
std::optional<QString> appRedirect(const QString& path, std::optional<bool> disclaimerAccepted, bool signedIn);

}  // namespace velto
