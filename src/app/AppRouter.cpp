#include "app/AppRouter.h"

#include "features/auth/AuthProvider.h"
#include "features/auth/DisclaimerController.h"

#include <QDebug>

namespace velto {

namespace {

bool isLoginRoute(const QString& path)
{
    return path == QLatin1String(routes::kLogin) || path == QLatin1String(routes::kTvLogin);
}

// --- argument readers ---

// A value of the extra map; a null value counts as absent.
QVariant entry(const QVariantMap& map, const char* key)
{
    const QVariant v = map.value(QString::fromLatin1(key));
    return v.isNull() ? QVariant() : v;
}

bool isText(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<QString>();
}

bool isBool(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<bool>();
}

// Integers come from C++ as ints and from QML as whole doubles.
std::optional<qint64> asInteger(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return qint64(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

ArgumentMap* asMap(const QVariant& v)
{
    return qobject_cast<ArgumentMap*>(v.value<QObject*>());
}

// The player's argument map: an ArgumentMap (a chain built in C++), or a plain map from QML that
// becomes one here.
RouteArguments playerArguments(const RouteRequest& request)
{
    RouteArguments out;
    ArgumentMap* map = asMap(request.extra);
    std::shared_ptr<ArgumentStore> store;
    if (!map && request.extra.metaType() == QMetaType::fromType<QVariantMap>()) {
        store = ArgumentStore::create();
        map = store->createMap(request.extra.toMap());
    }
    if (!map) {
        out.error = QStringLiteral("the player needs its argument map");
        return out;
    }
    QVariantMap values;
    for (const QString& key : map->keys())
        values.insert(key, map->value(key));

    const QVariant streamUrl = entry(values, "streamUrl");
    if (!isText(streamUrl)) {
        out.error = QStringLiteral("\"streamUrl\" is missing or not a text");
        return out;
    }
    auto& v = out.values;
    v.insert(QStringLiteral("streamUrl"), streamUrl);
    const auto text = [&](const char* key, QVariant fallback) -> bool {
        const QVariant x = entry(values, key);
        if (x.isValid() && !isText(x)) {
            out.error = QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key));
            return false;
        }
        v.insert(QString::fromLatin1(key), x.isValid() ? x : fallback);
        return true;
    };
    const auto integer = [&](const char* key) -> bool {
        const QVariant x = entry(values, key);
        if (!x.isValid()) {
            v.insert(QString::fromLatin1(key), QVariant());
            return true;
        }
        const auto n = asInteger(x);
        if (!n) {
            out.error = QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(key));
            return false;
        }
        v.insert(QString::fromLatin1(key), *n);
        return true;
    };
    const auto boolean = [&](const char* key) -> bool {
        const QVariant x = entry(values, key);
        if (x.isValid() && !isBool(x)) {
            out.error = QStringLiteral("\"%1\" is not a boolean").arg(QLatin1String(key));
            return false;
        }
        v.insert(QString::fromLatin1(key), x.isValid() ? x.toBool() : false);
        return true;
    };
    const auto linked = [&](const char* key, bool keep) -> bool {
        const QVariant x = entry(values, key);
        if (x.isValid() && !asMap(x)) {
            out.error = QStringLiteral("\"%1\" is not a map").arg(QLatin1String(key));
            return false;
        }
        if (keep)
            v.insert(QString::fromLatin1(key), x.isValid() ? QVariant::fromValue(static_cast<QObject*>(asMap(x))) : QVariant());
        return true;
    };
    if (!text("title", QString()) || !text("channelId", QVariant()) || !text("episodeId", QVariant()) ||
        !integer("episodeSeason") || !integer("episodeNumber") || !integer("expectedDurationSeconds") ||
        !boolean("isLive") || !linked("previousEpisode", false) || !linked("nextEpisode", true) ||
        !boolean("skipResumeRestore")) {
        out.values.clear();
        return out;
    }
    // The map itself, which the player writes to ("skipResumeRestore" of the next item).
    v.insert(QStringLiteral("arguments"), QVariant::fromValue(static_cast<QObject*>(map)));
    out.store = std::move(store);
    return out;
}

RouteArguments noArguments(const RouteRequest&)
{
    return {};
}

RouteArguments categoryArguments(const RouteRequest& request)
{
    RouteArguments out;
    out.values.insert(QStringLiteral("catId"), request.pathParameters.value(QStringLiteral("catId")));
    QVariantMap extra;
    if (auto* map = asMap(request.extra)) {
        for (const QString& key : map->keys())
            extra.insert(key, map->value(key));
    } else if (request.extra.metaType() == QMetaType::fromType<QVariantMap>()) {
        extra = request.extra.toMap();
    } else if (request.extra.isValid() && !request.extra.isNull()) {
        out.error = QStringLiteral("the category extra is not a map");
        return out;
    }
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
        if (!it.value().isNull() && !isText(it.value())) {
            out.error = QStringLiteral("\"%1\" is not a text").arg(it.key());
            return out;
        }
    }
    const QVariant name = entry(extra, "name");
    out.values.insert(QStringLiteral("name"), name.isValid() ? name : QStringLiteral("Category"));
    out.values.insert(QStringLiteral("type"), entry(extra, "type"));
    return out;
}

RouteArguments favoritesArguments(const RouteRequest& request)
{
    RouteArguments out;
    QVariantMap extra;
    if (auto* map = asMap(request.extra)) {
        for (const QString& key : map->keys())
            extra.insert(key, map->value(key));
    } else if (request.extra.metaType() == QMetaType::fromType<QVariantMap>()) {
        extra = request.extra.toMap();
    } else {
        out.error = QStringLiteral("the favourites page needs its map");
        return out;
    }
    const QVariant title = entry(extra, "title");
    const QVariant channels = entry(extra, "channels");
    if (!isText(title)) {
        out.error = QStringLiteral("\"title\" is missing or not a text");
        return out;
    }
    if (!channels.canConvert<QVariantList>() || isText(channels)) {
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
    if (request.extra.isValid() && !request.extra.isNull() && !isText(request.extra)) {
        out.error = QStringLiteral("the list title is not a text");
        return out;
    }
    out.values.insert(QStringLiteral("title"), isText(request.extra) ? request.extra.toString() : QStringLiteral("List"));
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
        {QStringLiteral("/profiles"), QStringLiteral("ProfileSelectionScreen"), T::Default, noArguments},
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
        {QStringLiteral("/player"), QStringLiteral("PlayerScreen"), T::Fade, playerArguments},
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

const Provider<QString> startLocationProvider(QStringLiteral("startLocationProvider"), [](Ref) { return QStringLiteral("/"); });

const Provider<std::shared_ptr<Router>> routerProvider(QStringLiteral("routerProvider"), [](Ref ref) {
    const QString handed = normaliseLocation(ref.read(startLocationProvider));
    auto router = std::make_shared<Router>(appRoutes(), handed == QLatin1String("/") ? QString::fromLatin1(routes::kProfiles) : handed);
    Container* container = &ref.container();
    router->setRedirect([container](const RouteRequest& request) -> std::optional<QString> {
        const auto disclaimer = container->read(disclaimerAcceptedProvider);
        std::optional<bool> accepted;
        if (disclaimer.hasError())
            accepted = false;  // a failed read counts as not accepted
        else if (!disclaimer.isLoading())
            accepted = disclaimer.value();
        const bool signedIn = container->read(authProvider).status() == AuthStatus::Authenticated;
        return appRedirect(request.path, accepted, signedIn);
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
