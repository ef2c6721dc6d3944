// The arguments of the pages with parameters other than the player's (PlayerArguments.h), the
// only place that names their keys: each route's parser for the route table (the page's values,
// and the struct its controller takes), and the builders of Routes.h that write them.
#pragma once

#include "nav/Router.h"
#include "records/Channel.h"

#include <QList>
#include <QString>

namespace velto {

// "/channel/:id": the title, and whether the page opens from a quality choice ("fromQuality"
// in the query, whatever its value).
struct ChannelArguments {
    QString id;
    bool fromQuality = false;

    static RouteArguments parseRoute(const RouteRequest& request);
    static ChannelArguments ofRoute(const RouteEntry& route);
};

// "/actor/:personId": the person's whole number.
struct ActorArguments {
    qint64 personId = 0;

    static RouteArguments parseRoute(const RouteRequest& request);
    static ActorArguments ofRoute(const RouteEntry& route);
};

// "/category/:catId", with the title the opening row gave and its content type. The extra is a
// map of texts (none counts as an empty map).
struct CategoryArguments {
    QString categoryId;
    // The page's title.
    QString name = QStringLiteral("Category");
    // The content type of the row it came from; empty when none was given.
    QString type;

    static RouteArguments parseRoute(const RouteRequest& request);
    // The arguments of a category page (empty ones for any other page).
    static CategoryArguments ofRoute(const RouteEntry& route);
};

// "/favorites": exactly the entries the opening page hands over, with its title.
struct FavoritesArguments {
    QString title;
    QList<Channel> channels;

    static RouteArguments parseRoute(const RouteRequest& request);
    static FavoritesArguments ofRoute(const RouteEntry& route);
};

// "/lists/:listId", titled with the name the opening page gave (the extra is that text).
struct ListArguments {
    QString listId;
    // The page's title (a builder given an empty one sends none).
    QString title = QStringLiteral("List");

    static RouteArguments parseRoute(const RouteRequest& request);
    static ListArguments ofRoute(const RouteEntry& route);
};

}  // namespace velto
