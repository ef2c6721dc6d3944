#include "app/AppRouter.h"

#include "base/Memory.h"
#include "features/auth/AuthProvider.h"
#include "features/auth/DisclaimerController.h"
#include "nav/PageArguments.h"
#include "nav/PlayerArguments.h"

#include <QDebug>
#include <QThreadPool>
#include <QTimer>

namespace velto {

namespace {

bool isLoginRoute(const QString& path)
{
    return path == QLatin1String(routes::kLogin) || path == QLatin1String(routes::kTvLogin);
}

RouteArguments noArguments(const RouteRequest&)
{
    return {};
}

RouteArguments queryText(const RouteRequest& request, const char* query, const char* name)
{
    RouteArguments out;
    const QString key = QString::fromLatin1(query);
    out.values.insert(QString::fromLatin1(name),
                      request.query.hasQueryItem(key) ? QVariant(request.query.queryItemValue(key, QUrl::FullyDecoded)) : QVariant());
    return out;
}

}  // namespace

std::vector<RouteDefinition> appRoutes()
{
    using T = PageTransition;
    const auto route = [](const char* pattern, const char* page, T transition, std::function<RouteArguments(const RouteRequest&)> arguments) {
        return RouteDefinition{QString::fromLatin1(pattern), QString::fromLatin1(page), transition, std::move(arguments)};
    };
    return {
        route(routes::kDisclaimer, "DisclaimerScreen", T::Default, noArguments),
        route(routes::kLogin, "LoginScreen", T::Default, noArguments),
        route(routes::kTvLogin, "TVLoginScreen", T::Default, noArguments),
        route(routes::kLinkDevice, "DeviceLinkScreen", T::Default, [](const RouteRequest& r) { return queryText(r, "code", "code"); }),
        route(routes::kProfiles, "ProfileSelectionScreen", T::Default, [](const RouteRequest& r) { return queryText(r, "manual", "manual"); }),
        route(routes::kOnboarding, "OnboardingScreen", T::Default, noArguments),
        route(routes::kOnboardingProfile, "OnboardingProfileScreen", T::Default,
              [](const RouteRequest& r) { return queryText(r, "source", "source"); }),
        route(routes::kHome, "HomeScreen", T::Default, noArguments),
        route(routes::kChannel, "ChannelDetailScreen", T::Slide, ChannelArguments::parseRoute),
        route(routes::kActor, "ActorProfileScreen", T::Slide, ActorArguments::parseRoute),
        route(routes::kPlayer, "PlayerScreen", T::Fade, PlayerArguments::parseRoute),
        route(routes::kLiveTv, "LiveTvPlayerScreen", T::Fade, noArguments),
        route(routes::kCategory, "CategoryPageScreen", T::Default, CategoryArguments::parseRoute),
        route(routes::kFavorites, "FavoritesPageScreen", T::Slide, FavoritesArguments::parseRoute),
        route(routes::kSearch, "SearchScreen", T::Fade, noArguments),
        route(routes::kSettings, "SettingsScreen", T::Default, noArguments),
        route(routes::kStats, "StatsScreen", T::Default, noArguments),
        route(routes::kDownloads, "DownloadsScreen", T::Default, noArguments),
        route(routes::kLists, "CustomListsScreen", T::Default, noArguments),
        route(routes::kList, "CustomListDetailScreen", T::Slide, ListArguments::parseRoute),
    };
}

std::optional<QString> appRedirect(const QString& path, std::optional<bool> disclaimerAccepted, bool signedIn)
{
    if (!disclaimerAccepted)
        return std::nullopt;  // the flag is still loading
    const bool onDisclaimer = path == QLatin1String(routes::kDisclaimer);
    if (!*disclaimerAccepted && !onDisclaimer)
        return QString::fromLatin1(routes::kDisclaimer);
    if (*disclaimerAccepted && onDisclaimer)
        return QString::fromLatin1(routes::kLogin);
    if (!signedIn && !isLoginRoute(path) && !onDisclaimer)
        return QString::fromLatin1(routes::kLogin);
    if (signedIn && isLoginRoute(path))
        return QString::fromLatin1(routes::kProfiles);
    return std::nullopt;
}

const Provider<QString> startLocationProvider(
    QStringLiteral("startLocationProvider"), [](Ref) { return QStringLiteral("/"); });

const Provider<std::shared_ptr<Router>> routerProvider(QStringLiteral("routerProvider"), [](Ref ref) {
    const QString handed = normaliseLocation(ref.read(startLocationProvider));
    auto router = std::make_shared<Router>(appRoutes(), handed == QLatin1String("/") ? QString::fromLatin1(routes::kProfiles) : handed);
    Container* container = &ref.container();
    // Until the stored sign-in has been read once, an accepted user stays where they are: a
    // signed-in user's start location would otherwise go to the sign-in, then to "/profiles".
    auto signInRead = std::make_shared<bool>(false);
    router->setRedirect([container, signInRead](const RouteRequest& request) -> std::optional<QString> {
        const auto disclaimer = container->read(disclaimerAcceptedProvider);
        std::optional<bool> accepted;
        if (disclaimer.hasError())
            accepted = false;  // a failed read counts as not accepted
        else if (!disclaimer.isLoading())
            accepted = disclaimer.value();
        const AuthStatus auth = container->read(authProvider).status();
        if (auth != AuthStatus::Loading)
            *signInRead = true;
        if (!*signInRead && accepted.value_or(false))
            return std::nullopt;
        return appRedirect(request.path, accepted, auth == AuthStatus::Authenticated);
    });
    // A page that leaves (or Home rebuilt for another profile) frees its memory where the C
    // library keeps it from the system; once the stack has rested, the free pages go back, off
    // the UI thread.
    auto* trim = new QTimer(router.get());
    trim->setSingleShot(true);
    trim->setInterval(3000);
    QObject::connect(trim, &QTimer::timeout, [] { QThreadPool::globalInstance()->start(releaseFreedMemory); });
    QObject::connect(router.get(), &Router::stackChanged, trim, [trim](Router::StackOperation operation, RouteEntry*) {
        if (operation != Router::StackOperation::Push)
            trim->start();
    });
    std::weak_ptr<Router> weak = router;
    ref.listen(authProvider, [weak] {
        if (auto r = weak.lock())
            r->refresh();
    });
    ref.listen(disclaimerAcceptedProvider, [weak, container] {
        auto r = weak.lock();
        if (r && !container->read(disclaimerAcceptedProvider).isLoading())
            r->refresh();
    });
    // Links from outside the application would arrive here; the desktop build receives none.
    router->start();
    return router;
});

}  // namespace velto
