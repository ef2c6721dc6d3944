#include "app/AppRouter.h"

#include "features/auth/AuthProvider.h"
#include "features/auth/DisclaimerController.h"
#include "features/player/PlayerArguments.h"
#include "nav/RouteExtra.h"

#include <QDebug>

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

RouteArguments categoryArguments(const RouteRequest& request)
{
    RouteArguments out;
    out.values.insert(QStringLiteral("catId"), request.pathParameters.value(QStringLiteral("catId")));
    const auto values = extraValues(request.extra);
    if (!values && request.extra.isValid() && !request.extra.isNull()) {
        out.error = QStringLiteral("the category extra is not a map");
        return out;
    }
    const QVariantMap extra = values.value_or(QVariantMap());
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
        if (!it.value().isNull() && !isTextValue(it.value())) {
            out.error = QStringLiteral("\"%1\" is not a text").arg(it.key());
            return out;
        }
    }
    const QVariant name = extraEntry(extra, "name");
    out.values.insert(QStringLiteral("name"), name.isValid() ? name : QStringLiteral("Category"));
    out.values.insert(QStringLiteral("type"), extraEntry(extra, "type"));
    return out;
}

RouteArguments favoritesArguments(const RouteRequest& request)
{
    RouteArguments out;
    const auto extra = extraValues(request.extra);
    if (!extra) {
        out.error = QStringLiteral("the favourites page needs its map");
        return out;
    }
    const QVariant title = extraEntry(*extra, "title");
    const QVariant channels = extraEntry(*extra, "channels");
    if (!isTextValue(title)) {
        out.error = QStringLiteral("\"title\" is missing or not a text");
        return out;
    }
    if (!channels.canConvert<QVariantList>() || isTextValue(channels)) {
        out.error = QStringLiteral("\"channels\" is missing or not a list");
        return out;
    }
    out.values.insert(QStringLiteral("title"), title);
    out.values.insert(QStringLiteral("channels"), channels.toList());
    return out;
}

RouteArguments listArguments(const RouteRequest& request)
{
    RouteArguments out;
    out.values.insert(QStringLiteral("listId"), request.pathParameters.value(QStringLiteral("listId")));
    if (request.extra.isValid() && !request.extra.isNull() && !isTextValue(request.extra)) {
        out.error = QStringLiteral("the list title is not a text");
        return out;
    }
    out.values.insert(QStringLiteral("title"), isTextValue(request.extra) ? request.extra.toString() : QStringLiteral("List"));
    return out;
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
    return {
        {QStringLiteral("/disclaimer"), QStringLiteral("DisclaimerScreen"), T::Default, noArguments},
        {QStringLiteral("/login"), QStringLiteral("LoginScreen"), T::Default, noArguments},
        {QStringLiteral("/tv-login"), QStringLiteral("TVLoginScreen"), T::Default, noArguments},
        {QStringLiteral("/link-device"), QStringLiteral("DeviceLinkScreen"), T::Default,
         [](const RouteRequest& r) { return queryText(r, "code", "code"); }},
        {QStringLiteral("/profiles"), QStringLiteral("ProfileSelectionScreen"), T::Default,
         [](const RouteRequest& r) { return queryText(r, "manual", "manual"); }},
        {QStringLiteral("/onboarding"), QStringLiteral("OnboardingScreen"), T::Default, noArguments},
        {QStringLiteral("/onboarding/profile"), QStringLiteral("OnboardingProfileScreen"), T::Default,
         [](const RouteRequest& r) { return queryText(r, "source", "source"); }},
        {QStringLiteral("/home"), QStringLiteral("HomeScreen"), T::Default, noArguments},
        {QStringLiteral("/channel/:id"), QStringLiteral("ChannelDetailScreen"), T::Slide,
         [](const RouteRequest& r) {
             RouteArguments out;
             out.values.insert(QStringLiteral("id"), r.pathParameters.value(QStringLiteral("id")));
             out.values.insert(QStringLiteral("fromQuality"), r.query.hasQueryItem(QStringLiteral("fromQuality")));
             return out;
         }},
        {QStringLiteral("/actor/:personId"), QStringLiteral("ActorProfileScreen"), T::Slide,
         [](const RouteRequest& r) {
             RouteArguments out;
             bool ok = false;
             const QString text = r.pathParameters.value(QStringLiteral("personId")).toString();
             const qint64 id = text.toLongLong(&ok, 10);
             if (!ok)
                 out.error = QStringLiteral("\"%1\" is not a person id").arg(text);
             else
                 out.values.insert(QStringLiteral("personId"), id);
             return out;
         }},
        {QStringLiteral("/player"), QStringLiteral("PlayerScreen"), T::Fade, PlayerArguments::parseRoute},
        {QStringLiteral("/live-tv"), QStringLiteral("LiveTvPlayerScreen"), T::Fade, noArguments},
        {QStringLiteral("/category/:catId"), QStringLiteral("CategoryPageScreen"), T::Default, categoryArguments},
        {QStringLiteral("/favorites"), QStringLiteral("FavoritesPageScreen"), T::Slide, favoritesArguments},
        {QStringLiteral("/search"), QStringLiteral("SearchScreen"), T::Fade, noArguments},
        {QStringLiteral("/settings"), QStringLiteral("SettingsScreen"), T::Default, noArguments},
        {QStringLiteral("/stats"), QStringLiteral("StatsScreen"), T::Default, noArguments},
        {QStringLiteral("/downloads"), QStringLiteral("DownloadsScreen"), T::Default, noArguments},
        {QStringLiteral("/lists"), QStringLiteral("CustomListsScreen"), T::Default, noArguments},
        {QStringLiteral("/lists/:listId"), QStringLiteral("CustomListDetailScreen"), T::Slide, listArguments},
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
