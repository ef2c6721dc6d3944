// The one builder of every address that carries an Xtream account's user name and password:
// both always go in as URI components, so a password with "&", "#", "+" or a blank can neither
// break the address nor add parameters to it.
#pragma once

#include <QDateTime>
#include <QString>

namespace velto {

class XtreamUrls {
public:
    // The host as stored with the source: scheme, address and port; one trailing slash is dropped.
    XtreamUrls(const QString& host, const QString& username, const QString& password);

    const QString& base() const { return m_base; }

    // The login address of "player_api.php", and the same with an action.
    QString playerApi() const;
    QString playerApi(const QString& action) const;
    // The provider's M3U playlist.
    QString playlist() const;
    // An episode of a series (the episode id goes in as the provider gave it).
    QString seriesStream(const QString& episodeId, const QString& extension) const;
    // A replay in the path form: length in minutes, start in seconds since the epoch.
    QString timeshiftPath(const QString& streamId, qint64 durationMinutes, qint64 startSeconds) const;
    // A replay in the script form, its start in local time.
    QString timeshiftScript(const QString& streamId, qint64 durationMinutes, const QDateTime& start) const;

    // The start text of the script form ("2025-03-07:21-05", local time).
    static QString timeshiftStartText(const QDateTime& start);

private:
    QString credentialQuery() const;
    QString credentialPath() const;

    QString m_base;
    QString m_username;
    QString m_password;
};

}  // namespace velto
