// The Trakt link of a profile as the backend reports it: whether the backend offers Trakt at
// all, whether this profile is linked (to which Trakt user, synchronising by itself or not), and
// the Trakt application id that the authorisation address needs.
#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

class TraktStatus {
public:
    TraktStatus() = default;
    // Every key is optional (false or none when absent or null); a value of another JSON type
    // throws FormatError.
    static TraktStatus fromJson(const QJsonObject& json);

    bool configured() const { return m_configured; }
    bool connected() const { return m_connected; }
    const std::optional<QString>& username() const { return m_username; }
    bool autoSync() const { return m_autoSync; }
    const std::optional<QString>& clientId() const { return m_clientId; }

private:
    bool m_configured = false;
    bool m_connected = false;
    std::optional<QString> m_username;
    bool m_autoSync = false;
    std::optional<QString> m_clientId;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::TraktStatus)
