// Backend paths that carry ids: every id goes in as a URI component, so an id can never add a
// segment or a query to the path (an ordinary id passes unchanged).
#pragma once

#include "net/HttpClient.h"

#include <QString>

namespace velto::api {

// "/profiles/" + the profile id + rest ("/sources").
inline QString profilePath(const QString& profileId, const QString& rest = {})
{
    return QStringLiteral("/profiles/") + encodeUriComponent(profileId) + rest;
}

// "/" + the id, to append to a path.
inline QString segment(const QString& id)
{
    return QLatin1Char('/') + encodeUriComponent(id);
}

}  // namespace velto::api
