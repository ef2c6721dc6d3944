/*
 * Joins the server's base address, the encoded account and the caller's ids into request
 * addresses. The constructor prepares the base and credentials once, and the methods insert them
 * either as query parameters or as path segments.
 */
#include "net/xtream/XtreamUrls.h"

#include "net/Addresses.h"

namespace velto {

// The credentials are kept encoded, so the methods must not encode them again: a "%" would become
// "%25".
XtreamUrls::XtreamUrls(const QString& host, const QString& username, const QString& password)
    : m_base(host.endsWith(QLatin1Char('/')) ? host.chopped(1) : host),
      m_username(encodeUriComponent(username)), m_password(encodeUriComponent(password))
{
}

QString XtreamUrls::credentialQuery() const
{
    return QStringLiteral("username=") + m_username + QStringLiteral("&password=") + m_password;
}

QString XtreamUrls::credentialPath() const
{
    return m_username + QLatin1Char('/') + m_password;
}

QString XtreamUrls::playerApi() const
{
    return m_base + QStringLiteral("/player_api.php?") + credentialQuery();
}

QString XtreamUrls::playerApi(const QString& action) const
{
    return playerApi() + QStringLiteral("&action=") + action;
}

QString XtreamUrls::playlist() const
{
    return m_base + QStringLiteral("/get.php?") + credentialQuery() + QStringLiteral("&type=m3u_plus");
}

QString XtreamUrls::seriesStream(const QString& episodeId, const QString& extension) const
{
    return m_base + QStringLiteral("/series/") + credentialPath() + QLatin1Char('/') + episodeId + QLatin1Char('.') + extension;
}

QString XtreamUrls::timeshiftPath(const QString& streamId, qint64 durationMinutes, qint64 startSeconds) const
{
    // arg() works on the short literal alone, so a "%12" in the encoded credentials can't be taken
    // for a place marker. Stream 42 for 90 minutes ends in "/90/<start>/42.ts".
    return m_base + QStringLiteral("/timeshift/") + credentialPath() + QStringLiteral("/%1/%2/").arg(durationMinutes).arg(startSeconds) +
           streamId + QStringLiteral(".ts");
}

QString XtreamUrls::timeshiftScript(const QString& streamId, qint64 durationMinutes, const QDateTime& start) const
{
    return m_base + QStringLiteral("/streaming/timeshift.php?") + credentialQuery() + QStringLiteral("&stream=") +
           encodeUriComponent(streamId) + QStringLiteral("&start=") + encodeUriComponent(timeshiftStartText(start)) +
           QStringLiteral("&duration=%1").arg(durationMinutes);
}

QString XtreamUrls::timeshiftStartText(const QDateTime& start)
{
    // Seconds are dropped: 21:05:59 gives "21-05".
    return start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
}

}  // namespace velto
