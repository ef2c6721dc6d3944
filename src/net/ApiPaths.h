// Every path of the backend, relative to its base address (which ends in "/api"), written here
// once. Paths that carry ids are built by the functions below: every id goes in as a URI
// component, so an id can never add a segment or a query to the path (an ordinary id passes
// unchanged).
#pragma once

#include "net/HttpClient.h"

#include <QString>

namespace velto::api {

// "/" + the id, to append to a path.
inline QString segment(const QString& id)
{
    return QLatin1Char('/') + encodeUriComponent(id);
}

// --- signing in ---

inline constexpr auto kLogin = "/auth/login";
inline constexpr auto kRegister = "/auth/register";
inline constexpr auto kRefresh = "/auth/refresh";
inline constexpr auto kLogoutAll = "/auth/logout-all";
inline constexpr auto kDeviceCode = "/auth/device/code";
// Followed by the code.
inline constexpr auto kDevicePoll = "/auth/device/poll/";
inline constexpr auto kDeviceConfirm = "/auth/device/confirm/";

inline QString devicePollPath(const QString& code)
{
    return QLatin1String(kDevicePoll) + encodeUriComponent(code);
}

inline QString deviceConfirmPath(const QString& code)
{
    return QLatin1String(kDeviceConfirm) + encodeUriComponent(code);
}

// --- profiles and what each holds ---

inline constexpr auto kProfiles = "/profiles";

// Below "/profiles/{p}".
inline constexpr auto kCatalogue = "/catalogue";
inline constexpr auto kMoviesCatalogue = "/catalogue/movies";
inline constexpr auto kSeriesCatalogue = "/catalogue/series";
inline constexpr auto kLiveCatalogue = "/catalogue/live";
inline constexpr auto kBrowse = "/browse";
inline constexpr auto kCategories = "/categories";
inline constexpr auto kHiddenCategories = "/hidden-categories";
inline constexpr auto kSources = "/sources";
inline constexpr auto kPopular = "/popular";
inline constexpr auto kRecommendations = "/recommendations";
inline constexpr auto kComingSoon = "/coming-soon";
inline constexpr auto kGenres = "/genres";
inline constexpr auto kStreamingPlatforms = "/providers";
inline constexpr auto kFavorites = "/favorites";
inline constexpr auto kFavoriteIds = "/favorites/ids";
inline constexpr auto kFavoritesReorder = "/favorites/reorder";
inline constexpr auto kSearch = "/search";
// The trailing "/" is part of the path.
inline constexpr auto kLists = "/lists/";

// "/profiles/{p}" + rest (one of the parts above, or none).
inline QString profilePath(const QString& profileId, const char* rest = "")
{
    return QLatin1String(kProfiles) + segment(profileId) + QLatin1String(rest);
}

// "/profiles/{p}/hidden-categories/{categoryId}".
inline QString hiddenCategoryPath(const QString& profileId, const QString& categoryId)
{
    return profilePath(profileId, kHiddenCategories) + segment(categoryId);
}

// "/profiles/{p}/hidden-categories/batch/hide-all/{type}" (or "unhide-all"), then
// "/source/{sourceId}" unless the source id is null.
inline QString hiddenCategoriesBatchPath(const QString& profileId, bool hide, const QString& type, const QString& sourceId = {})
{
    QString path = profilePath(profileId, kHiddenCategories) + (hide ? QStringLiteral("/batch/hide-all") : QStringLiteral("/batch/unhide-all")) +
                   segment(type);
    if (!sourceId.isNull())
        path += QStringLiteral("/source") + segment(sourceId);
    return path;
}

// "/profiles/{p}/channels/{channelId}": a title's detail.
inline QString channelPath(const QString& profileId, const QString& channelId)
{
    return profilePath(profileId, "/channels") + segment(channelId);
}

// "/profiles/{p}/channels/{channelId}/similar".
inline QString similarPath(const QString& profileId, const QString& channelId)
{
    return channelPath(profileId, channelId) + QStringLiteral("/similar");
}

// "/profiles/{p}/channels/{channelId}/videos".
inline QString videosPath(const QString& profileId, const QString& channelId)
{
    return channelPath(profileId, channelId) + QStringLiteral("/videos");
}

// "/profiles/{p}/channels/{channelId}/credits".
inline QString creditsPath(const QString& profileId, const QString& channelId)
{
    return channelPath(profileId, channelId) + QStringLiteral("/credits");
}

// "/profiles/{p}/channels/{channelId}/episodes".
inline QString episodesPath(const QString& profileId, const QString& channelId)
{
    return channelPath(profileId, channelId) + QStringLiteral("/episodes");
}

// "/profiles/{p}/history", or with a non-empty content id the history of one title
// ("/profiles/{p}/history/{contentId}").
inline QString historyPath(const QString& profileId, const QString& contentId = {})
{
    const QString history = profilePath(profileId, "/history");
    return contentId.isEmpty() ? history : history + segment(contentId);
}

// "/profiles/{p}/history/batch".
inline QString historyBatchPath(const QString& profileId)
{
    return historyPath(profileId) + QStringLiteral("/batch");
}

// "/profiles/{p}/history/{seriesId}/episodes/watched".
inline QString watchedEpisodesPath(const QString& profileId, const QString& seriesId)
{
    return historyPath(profileId, seriesId) + QStringLiteral("/episodes/watched");
}

// "/profiles/{p}/history/{contentId}/mark-watched".
inline QString historyMarkWatchedPath(const QString& profileId, const QString& contentId)
{
    return historyPath(profileId, contentId) + QStringLiteral("/mark-watched");
}

// "/profiles/{p}/history/{seriesId}/episodes/{episodeId}/mark-watched".
inline QString episodeMarkWatchedPath(const QString& profileId, const QString& seriesId, const QString& episodeId)
{
    return historyPath(profileId, seriesId) + QStringLiteral("/episodes") + segment(episodeId) + QStringLiteral("/mark-watched");
}

// "/profiles/{p}/history/{seriesId}/episodes/mark-watched-batch".
inline QString episodesMarkWatchedBatchPath(const QString& profileId, const QString& seriesId)
{
    return historyPath(profileId, seriesId) + QStringLiteral("/episodes/mark-watched-batch");
}

// "/profiles/{p}/favorites/{channelId}": toggles one title.
inline QString favoritePath(const QString& profileId, const QString& channelId)
{
    return profilePath(profileId, kFavorites) + segment(channelId);
}

// "/profiles/{p}/actors/{personId}".
inline QString actorPath(const QString& profileId, qint64 personId)
{
    return profilePath(profileId, "/actors/") + QString::number(personId);
}

// "/profiles/{p}/lists/{listId}": one list, to edit or delete.
inline QString listPath(const QString& profileId, const QString& listId)
{
    return profilePath(profileId, "/lists") + segment(listId);
}

// "/profiles/{p}/lists/{listId}/items".
inline QString listItemsPath(const QString& profileId, const QString& listId)
{
    return listPath(profileId, listId) + QStringLiteral("/items");
}

// "/profiles/{p}/lists/{listId}/items/{channelId}": one title of a list, to add or remove.
inline QString listItemPath(const QString& profileId, const QString& listId, const QString& channelId)
{
    return listItemsPath(profileId, listId) + segment(channelId);
}

// "/profiles/{p}/lists/channel/{channelId}": the lists that hold a title.
inline QString listsForChannelPath(const QString& profileId, const QString& channelId)
{
    return profilePath(profileId, "/lists/channel") + segment(channelId);
}

// --- catch-up ---

// Below "/profiles/{p}": the archived live channels.
inline constexpr auto kCatchupChannels = "/catchup/channels";

// "/profiles/{p}/catchup/channels/{channelId}".
inline QString catchupChannelPath(const QString& profileId, const QString& channelId)
{
    return profilePath(profileId, kCatchupChannels) + segment(channelId);
}

// "/profiles/{p}/catchup/channels/{channelId}/info".
inline QString catchupInfoPath(const QString& profileId, const QString& channelId)
{
    return catchupChannelPath(profileId, channelId) + QStringLiteral("/info");
}

// "/profiles/{p}/catchup/channels/{channelId}/programs".
inline QString catchupProgramsPath(const QString& profileId, const QString& channelId)
{
    return catchupChannelPath(profileId, channelId) + QStringLiteral("/programs");
}

// --- sources: of a profile, or of the account ---

inline constexpr auto kUserSources = "/users/me/sources";

// Below one source.
inline constexpr auto kSourceLink = "/link";
inline constexpr auto kSourceCredentials = "/credentials";
inline constexpr auto kSourceStats = "/stats";
inline constexpr auto kSyncXtream = "/sync/xtream";
inline constexpr auto kSyncM3u = "/sync/m3u";
inline constexpr auto kGuideUrl = "/epg/url";
inline constexpr auto kGuideUpload = "/epg/upload";

// "/profiles/{p}/sources/{sourceId}" + rest (one of the parts above, or none).
inline QString profileSourcePath(const QString& profileId, const QString& sourceId, const char* rest = "")
{
    return profilePath(profileId, kSources) + segment(sourceId) + QLatin1String(rest);
}

// "/users/me/sources/{sourceId}" + rest (one of the parts above, or none).
inline QString userSourcePath(const QString& sourceId, const char* rest = "")
{
    return QLatin1String(kUserSources) + segment(sourceId) + QLatin1String(rest);
}

// --- the stream registry ---

inline constexpr auto kStreamStart = "/streams/start";
inline constexpr auto kStreamHeartbeat = "/streams/heartbeat";
inline constexpr auto kStreamStop = "/streams/stop";

}  // namespace velto::api
