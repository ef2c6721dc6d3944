/*
 * Reads a platform from JSON and builds its logo address from the stored path and the image
 * service's base.
 */
#include "records/PlatformProvider.h"

#include "base/JsonReader.h"

#include "TmdbImageConfig.h"

namespace velto {

PlatformProvider PlatformProvider::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "PlatformProvider");
    PlatformProvider p;
    p.m_id = r.requiredInt("id");
    p.m_name = r.requiredText("name");
    p.m_logoPath = r.text("logo_path", QString());
    p.m_backdropUrl = r.text("backdrop_url");
    p.m_count = r.integer("count", 0);
    return p;
}

QString PlatformProvider::logoUrl() const
{
    if (m_logoPath.isEmpty())
        return QString();
    // Nothing is inserted before the path, so it must bring its own leading slash: "/a.png" gives
    // "/t/p/w92/a.png" after the base.
    return tmdbImageServiceUrl() + QStringLiteral("/t/p/w92") + m_logoPath;
}

QString tmdbImageServiceUrl()
{
    QString base = qEnvironmentVariable("VELTO_TMDB_IMAGE_URL");
    // A variable set to nothing counts as unset.
    if (base.isEmpty())
        base = QStringLiteral(VELTO_TMDB_IMAGE_URL);
    // Removes every trailing slash, as callers append a path starting with one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

}  // namespace velto
