// The arguments of the "/player" route, the only place that names their keys: read once from a
// navigation's extra (an ArgumentMap, the head of an episode chain built in C++, or a plain map
// from QML) with the router's rules and error texts, and written into the map of a navigation
// (routes::player).
#pragma once

#include "nav/ArgumentMap.h"
#include "nav/Router.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace velto {

struct PlayerArguments {
    QString streamUrl;
    QString title;
    // The content the registration and the progress reports are about.
    std::optional<QString> channelId;
    // An episode: the reports carry it, resume keeps to it, a switched source looks it up.
    std::optional<QString> episodeId;
    std::optional<qint64> episodeSeason;
    std::optional<qint64> episodeNumber;
    // The length the caller knows (a replay's programme, a catalogue's runtime).
    std::optional<qint64> expectedDurationSeconds;
    bool isLive = false;
    // The neighbours in a chain of episodes (maps of the chain's store).
    QPointer<ArgumentMap> previousEpisode;
    QPointer<ArgumentMap> nextEpisode;
    // The item starts at its beginning, whatever position was saved.
    bool skipResumeRestore = false;

    // The arguments in an extra's values (null counts as absent), or none with the router's
    // error text for the first one missing or mistyped.
    static std::optional<PlayerArguments> read(const QVariantMap& values, QString& error);
    // The "/player" route's parser. A plain map becomes an ArgumentMap of a store of its own
    // (its nested maps linked maps); the page's values are the arguments as written, with the
    // map itself under "arguments".
    static RouteArguments parseRoute(const RouteRequest& request);
    // The arguments of a "/player" page, as its parser read them.
    static PlayerArguments ofRoute(const RouteEntry& route);
    // Marks a map of the chain to start at its beginning when it is opened.
    static void setSkipResumeRestore(ArgumentMap& map);
    // Links the maps both ways, in their order: each one's next is the one after it.
    static void chain(const QList<ArgumentMap*>& maps);

    // The values as a navigation hands them over; a value left at its default is left out.
    QVariantMap toMap() const;
    // A new map of the store with these values, as a navigation's extra.
    QVariant toExtra(ArgumentStore& store) const;
};

}  // namespace velto
