// The application's router: the 20 routes, their arguments, and the redirect that puts the
// disclaimer and the sign-in before every other page.
#pragma once

#include "app/Router.h"
#include "state/Container.h"

#include <memory>

namespace velto {

// True once the disclaimer has been accepted on this installation.
extern const FutureProvider<bool> disclaimerAcceptedProvider;
// The start location the system handed over ("/" when none); the router starts at "/profiles" then.
extern const Provider<QString> startLocationProvider;
// The one router of the application.
extern const Provider<std::shared_ptr<Router>> routerProvider;

namespace routes {
inline constexpr auto kDisclaimer = "/disclaimer";
inline constexpr auto kLogin = "/login";
inline constexpr auto kTvLogin = "/tv-login";
inline constexpr auto kLinkDevice = "/link-device";
inline constexpr auto kProfiles = "/profiles";
inline constexpr auto kOnboarding = "/onboarding";
inline constexpr auto kOnboardingProfile = "/onboarding/profile";
inline constexpr auto kHome = "/home";
inline constexpr auto kPlayer = "/player";
inline constexpr auto kLiveTv = "/live-tv";
inline constexpr auto kSearch = "/search";
inline constexpr auto kSettings = "/settings";
inline constexpr auto kStats = "/stats";
inline constexpr auto kDownloads = "/downloads";
inline constexpr auto kLists = "/lists";
inline constexpr auto kFavorites = "/favorites";
}  // namespace routes

// The route table, in order of creation.
std::vector<RouteDefinition> appRoutes();

// The redirect, given the disclaimer state (none while loading) and whether a user is signed in.
std::optional<QString> appRedirect(const QString& path, std::optional<bool> disclaimerAccepted, bool signedIn);

}  // namespace velto
