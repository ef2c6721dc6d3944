/*
 * Turns the path, query and extra of a navigation into what a page receives, and writes the same
 * keys the other way when a navigation is built. A parser fills `values` under the page's keys and
 * puts a typed struct in `parsed`. One that refuses its input returns with `error` set and
 * `parsed` unset, and Router::makeEntry then opens the error page. The ofRoute methods read the
 * struct back from the entry. Builders and parsers share the key constants, so a renamed key
 * changes on both sides at once.
 */
#include "nav/PageArguments.h"

#include "base/Variant.h"
#include "nav/RouteExtra.h"
#include "nav/Routes.h"
#include "net/Addresses.h"

namespace velto {

namespace {

// The keys of path parameters must equal the names in the route patterns: matchPattern stores a
// segment under the text after its colon, so ":id" is found under "id".
constexpr auto kIdKey = "id";
constexpr auto kFromQualityKey = "fromQuality";
constexpr auto kPersonIdKey = "personId";
constexpr auto kCategoryIdKey = "catId";
constexpr auto kNameKey = "name";
constexpr auto kTypeKey = "type";
constexpr auto kTitleKey = "title";
constexpr auto kChannelsKey = "channels";
constexpr auto kListIdKey = "listId";

QString key(const char* name) { return QString::fromLatin1(name); }

// A pattern whose last segment is its one parameter, with that parameter's value.
QString located(const char* pattern, const QString& value)
{
    const QString text = QString::fromLatin1(pattern);
    // Keeps the pattern up to and including its last slash: "/lists/:listId" with "42" gives
    // "/lists/42". The value is encoded because matchPattern splits at slashes before it decodes.
    return text.left(text.lastIndexOf(QLatin1Char('/')) + 1) + encodeUriComponent(value);
}

template <class T>
T parsedOr(const RouteEntry& route)
{
    // An entry that holds no T gives T's defaults instead of failing, so a category asked of
    // another page is titled "Category".
    const T* arguments = route.parsedAs<T>();
    return arguments ? *arguments : T{};
}

}  // namespace

RouteArguments ChannelArguments::parseRoute(const RouteRequest& request)
{
    ChannelArguments a;
    a.id = request.pathParameters.value(key(kIdKey)).toString();
    // Presence alone decides: "?fromQuality=false" also gives true.
    a.fromQuality = request.query.hasQueryItem(key(kFromQualityKey));
    RouteArguments out;
    out.values.insert(key(kIdKey), request.pathParameters.value(key(kIdKey)));
    out.values.insert(key(kFromQualityKey), a.fromQuality);
    out.parsed = a;
    return out;
}

ChannelArguments ChannelArguments::ofRoute(const RouteEntry& route)
{
    return parsedOr<ChannelArguments>(route);
}

RouteArguments ActorArguments::parseRoute(const RouteRequest& request)
{
    RouteArguments out;
    bool ok = false;
    const QString text = request.pathParameters.value(key(kPersonIdKey)).toString();
    // The whole text must be a decimal number that fits 64 bits; "12a" or an empty id leaves ok
    // false and ends at the error page.
    const qint64 id = text.toLongLong(&ok, 10);
    if (!ok) {
        out.error = QStringLiteral("\"%1\" is not a person id").arg(text);
        return out;
    }
    out.values.insert(key(kPersonIdKey), id);
    out.parsed = ActorArguments{id};
    return out;
}

ActorArguments ActorArguments::ofRoute(const RouteEntry& route)
{
    return parsedOr<ActorArguments>(route);
}

RouteArguments CategoryArguments::parseRoute(const RouteRequest& request)
{
    RouteArguments out;
    out.values.insert(key(kCategoryIdKey), request.pathParameters.value(key(kCategoryIdKey)));
    const auto values = extraValues(request.extra);
    // A missing or null extra passes and becomes an empty map below; a present one of another
    // type, such as a bare text, is refused.
    if (!values && request.extra.isValid() && !request.extra.isNull()) {
        out.error = QStringLiteral("the category extra is not a map");
        return out;
    }
    const QVariantMap extra = values.value_or(QVariantMap());
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
        // The check covers entries this page does not use as well, so a number under an unknown
        // key also refuses the navigation.
        if (!it.value().isNull() && !isTextValue(it.value())) {
            out.error = QStringLiteral("\"%1\" is not a text").arg(it.key());
            return out;
        }
    }
    const QVariant name = extraEntry(extra, kNameKey);
    const QVariant type = extraEntry(extra, kTypeKey);
    CategoryArguments a;
    a.categoryId = request.pathParameters.value(key(kCategoryIdKey)).toString();
    if (name.isValid())
        a.name = name.toString();
    a.type = type.toString();
    out.values.insert(key(kNameKey), a.name);
    // The page gets the entry as it came, so a missing type stays an invalid variant here while
    // the struct holds an empty text.
    out.values.insert(key(kTypeKey), type);
    out.parsed = std::move(a);
    return out;
}

CategoryArguments CategoryArguments::ofRoute(const RouteEntry& route)
{
    return parsedOr<CategoryArguments>(route);
}

RouteArguments FavoritesArguments::parseRoute(const RouteRequest& request)
{
    RouteArguments out;
    const auto extra = extraValues(request.extra);
    if (!extra) {
        out.error = QStringLiteral("the favourites page needs its map");
        return out;
    }
    const QVariant title = extraEntry(*extra, kTitleKey);
    const QVariant channels = extraEntry(*extra, kChannelsKey);
    if (!isTextValue(title)) {
        out.error = QStringLiteral("\"%1\" is missing or not a text").arg(key(kTitleKey));
        return out;
    }
    // A text is ruled out explicitly, whatever canConvert says about turning it into a list.
    if (!channels.canConvert<QVariantList>() || isTextValue(channels)) {
        out.error = QStringLiteral("\"%1\" is missing or not a list").arg(key(kChannelsKey));
        return out;
    }
    FavoritesArguments a{title.toString(), {}};
    const QVariantList list = channels.toList();
    // Entries that are not channels are skipped in the struct, while the page's value keeps the
    // full list: of three entries with one foreign, the struct holds two and the page sees three.
    for (const QVariant& v : list)
        if (v.canConvert<Channel>())
            a.channels.append(v.value<Channel>());
    out.values.insert(key(kTitleKey), title);
    out.values.insert(key(kChannelsKey), list);
    out.parsed = std::move(a);
    return out;
}

FavoritesArguments FavoritesArguments::ofRoute(const RouteEntry& route)
{
    return parsedOr<FavoritesArguments>(route);
}

RouteArguments ListArguments::parseRoute(const RouteRequest& request)
{
    RouteArguments out;
    // Stored before the title is checked, so an entry that ends at the error page still carries
    // the id.
    out.values.insert(key(kListIdKey), request.pathParameters.value(key(kListIdKey)));
    if (request.extra.isValid() && !request.extra.isNull() && !isTextValue(request.extra)) {
        out.error = QStringLiteral("the list title is not a text");
        return out;
    }
    ListArguments a;
    a.listId = request.pathParameters.value(key(kListIdKey)).toString();
    if (isTextValue(request.extra))
        a.title = request.extra.toString();
    out.values.insert(key(kTitleKey), a.title);
    out.parsed = std::move(a);
    return out;
}

ListArguments ListArguments::ofRoute(const RouteEntry& route)
{
    return parsedOr<ListArguments>(route);
}

namespace routes {

RouteTarget channel(const QString& channelId)
{
    return {located(kChannel, channelId), {}, {}};
}

RouteTarget actor(qint64 personId)
{
    return {located(kActor, QString::number(personId)), {}, {}};
}

RouteTarget category(const CategoryArguments& arguments)
{
    return {located(kCategory, arguments.categoryId), QVariantMap{{key(kNameKey), arguments.name}, {key(kTypeKey), arguments.type}}, {}};
}

RouteTarget favorites(const FavoritesArguments& arguments)
{
    return {QString::fromLatin1(kFavorites), QVariantMap{{key(kTitleKey), arguments.title}, {key(kChannelsKey), toVariant(arguments.channels)}}, {}};
}

RouteTarget list(const ListArguments& arguments)
{
    // Without an extra, parseRoute leaves the struct's default title "List" in place; an empty
    // text sent along would replace it.
    return {located(kList, arguments.listId), arguments.title.isEmpty() ? QVariant() : QVariant(arguments.title), {}};
}

}  // namespace routes

}  // namespace velto
