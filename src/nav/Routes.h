// The paths of the application's routes, the builders of the routes with parameters, and the
// one router. The route table itself, with each route's page and the redirect, is the
// application's (app/AppRouter), which also defines `routerProvider`; pages and services
// navigate through these names and builders only, and each route's arguments are read by the
// struct that writes them (PageArguments.h, PlayerArguments.h).
#pragma once

#include "nav/Router.h"
#include "state/Container.h"

#include <memory>

namespace velto {

class ArgumentMap;
struct CategoryArguments;
struct FavoritesArguments;
struct ListArguments;
struct PlayerArguments;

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
inline constexpr auto kChannel = "/channel/:id";
inline constexpr auto kActor = "/actor/:personId";
inline constexpr auto kPlayer = "/player";
inline constexpr auto kLiveTv = "/live-tv";
inline constexpr auto kCategory = "/category/:catId";
inline constexpr auto kFavorites = "/favorites";
inline constexpr auto kSearch = "/search";
inline constexpr auto kSettings = "/settings";
inline constexpr auto kStats = "/stats";
inline constexpr auto kDownloads = "/downloads";
inline constexpr auto kLists = "/lists";
inline constexpr auto kList = "/lists/:listId";

// A title's detail page.
RouteTarget channel(const QString& channelId);
// A person's page.
RouteTarget actor(qint64 personId);
RouteTarget category(const CategoryArguments& arguments);
RouteTarget favorites(const FavoritesArguments& arguments);
RouteTarget list(const ListArguments& arguments);
// The player over a map of its own store.
RouteTarget player(const PlayerArguments& arguments);
// The player over a map of a chain (its store stays the chain's).
RouteTarget player(ArgumentMap& arguments);
}  // namespace routes

}  // namespace velto
