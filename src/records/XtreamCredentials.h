// The provider credentials of an Xtream source, as the backend hands them out for one
// operation. Kept out of QML and out of every log line.
#pragma once

#include <QJsonObject>
#include <QString>

namespace velto {

class XtreamCredentials {
public:
    XtreamCredentials() = default;

    // Each text is empty when missing or null; a value of another type fails the reply.
    static XtreamCredentials fromJson(const QJsonObject& json);

    const QString& host() const { return m_host; }
    const QString& username() const { return m_username; }
    const QString& password() const { return m_password; }

private:
    QString m_host;
    QString m_username;
    QString m_password;
};

}  // namespace velto
