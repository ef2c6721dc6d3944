// The paths of the application's routes and its one router. The route table itself, with each
// route's page and argument rules and the redirect, is the application's (app/AppRouter), which
// also defines `routerProvider`; pages and services navigate through these names only.
#pragma once

#include "nav/Router.h"
#include "state/Container.h"

#include <memory>

namespace velto {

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

}  // namespace velto
