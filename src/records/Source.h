// A registered IPTV source of the account: an Xtream account or an M3U playlist, with the
// backend's synchronisation flags.
#pragma once

#include "base/Variant.h"
#include "records/XtreamCredentials.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

// A value type holding one source as the backend described it at the time of the reply. The
// synchronisation flags are a snapshot: nothing here updates them, so newer states come with a
// newly read Source.
class Source {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QVariant autoSyncEveryDays READ autoSyncEveryDaysValue CONSTANT)
    Q_PROPERTY(QVariant lastSyncedAt READ lastSyncedAtValue CONSTANT)
    Q_PROPERTY(bool contentSyncInProgress READ contentSyncInProgress CONSTANT)
    Q_PROPERTY(bool liveSyncInProgress READ liveSyncInProgress CONSTANT)
    Q_PROPERTY(bool tmdbSyncInProgress READ tmdbSyncInProgress CONSTANT)
    Q_PROPERTY(bool tmdbInitialMatchDone READ tmdbInitialMatchDone CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QVariant xtreamHost READ xtreamHostValue CONSTANT)
    Q_PROPERTY(QVariant xtreamUsername READ xtreamUsernameValue CONSTANT)
    Q_PROPERTY(QString sourceType READ sourceType CONSTANT)
    Q_PROPERTY(QVariant catchupUrlMode READ catchupUrlModeValue CONSTANT)
    Q_PROPERTY(int profileCount READ profileCountValue CONSTANT)
    Q_PROPERTY(bool isXtream READ isXtream CONSTANT)

public:
    // Leaves the source type empty rather than "m3u", which is the default of fromJson alone. The
    // source is also inactive and its times are unset.
    Source() = default;

    // Throws FormatError when "id", "user_id", "name", "url", "is_active" or "created_at" is
    // missing, or when a key has another type.
    static Source fromJson(const QJsonObject& json);
    // The same source with the stored credentials read from the backend (the list never
    // carries the password).
    Source withCredentials(const XtreamCredentials& credentials) const;

    // Like the other getters that return a reference, this one is valid only while the Source
    // lives; copy the value before replacing the list that holds it.
    const QString& id() const { return m_id; }
    const QString& userId() const { return m_userId; }
    const QString& name() const { return m_name; }
    // The name in double quotes, as messages about the source write it.
    QString quotedName() const { return QLatin1Char('"') + m_name + QLatin1Char('"'); }
    const QString& url() const { return m_url; }
    // Absent when the reply gives no interval, which is distinct from an interval of 0.
    const std::optional<qint64>& autoSyncEveryDays() const { return m_autoSyncEveryDays; }
    const std::optional<QDateTime>& lastSyncedAt() const { return m_lastSyncedAt; }
    bool contentSyncInProgress() const { return m_contentSyncInProgress; }
    bool liveSyncInProgress() const { return m_liveSyncInProgress; }
    bool tmdbSyncInProgress() const { return m_tmdbSyncInProgress; }
    bool tmdbInitialMatchDone() const { return m_tmdbInitialMatchDone; }
    bool isActive() const { return m_isActive; }
    const QDateTime& createdAt() const { return m_createdAt; }
    const std::optional<QString>& xtreamHost() const { return m_xtreamHost; }
    const std::optional<QString>& xtreamUsername() const { return m_xtreamUsername; }
    // For C++ callers only: the class declares no property for the password, unlike the host and
    // the username.
    const std::optional<QString>& xtreamPassword() const { return m_xtreamPassword; }
    const QString& sourceType() const { return m_sourceType; }
    const std::optional<QString>& catchupUrlMode() const { return m_catchupUrlMode; }
    qint64 profileCount() const { return m_profileCount; }
    // An exact, case-sensitive match on the type, whatever the login fields hold: "Xtream" with a
    // capital answers false.
    bool isXtream() const { return m_sourceType == QLatin1String("xtream"); }

    // Covers every field, including the progress flags and the password, so a source read from the
    // list differs from its withCredentials copy once a password is added, even though the id is
    // the same.
    bool operator==(const Source&) const = default;

private:
    // These private readers serve the properties, whose types cannot be std::optional; C++ callers
    // use the typed getters above.
    QVariant autoSyncEveryDaysValue() const { return toVariant(m_autoSyncEveryDays); }
    QVariant lastSyncedAtValue() const { return toVariant(m_lastSyncedAt); }
    QVariant xtreamHostValue() const { return toVariant(m_xtreamHost); }
    QVariant xtreamUsernameValue() const { return toVariant(m_xtreamUsername); }
    QVariant catchupUrlModeValue() const { return toVariant(m_catchupUrlMode); }
    // The property is an int, so the 64-bit count is narrowed; values up to 2147483647 pass
    // unchanged.
    int profileCountValue() const { return int(m_profileCount); }

    QString m_id;
    QString m_userId;
    QString m_name;
    QString m_url;
    std::optional<qint64> m_autoSyncEveryDays;
    std::optional<QDateTime> m_lastSyncedAt;
    bool m_contentSyncInProgress = false;
    bool m_liveSyncInProgress = false;
    bool m_tmdbSyncInProgress = false;
    bool m_tmdbInitialMatchDone = false;
    bool m_isActive = false;
    QDateTime m_createdAt;
    // Three separate optionals, since a reply may carry some of the login and not the rest.
    std::optional<QString> m_xtreamHost;
    std::optional<QString> m_xtreamUsername;
    std::optional<QString> m_xtreamPassword;
    QString m_sourceType;
    std::optional<QString> m_catchupUrlMode;
    qint64 m_profileCount = 0;
};

using SourceList = QList<Source>;

}  // namespace velto

Q_DECLARE_METATYPE(velto::Source)
