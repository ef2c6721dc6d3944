// What the source form reports once it holds a complete, valid source: a name, the playlist
// address (built from the three Xtream values in Xtream mode), the Xtream values themselves in
// that mode, and the automatic-synchronisation interval when it is switched on.
#pragma once

#include "base/OrderedJson.h"
#include "base/Variant.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace velto {

class SourceFormData {
    Q_GADGET
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QVariant xtreamHost READ xtreamHostValue CONSTANT)
    Q_PROPERTY(QVariant xtreamUsername READ xtreamUsernameValue CONSTANT)
    Q_PROPERTY(QVariant autoSyncEveryDays READ autoSyncEveryDaysValue CONSTANT)
    Q_PROPERTY(bool isXtream READ isXtream CONSTANT)

public:
    SourceFormData() = default;
    SourceFormData(QString name, QString url, std::optional<QString> xtreamHost, std::optional<QString> xtreamUsername,
                   std::optional<QString> xtreamPassword, std::optional<int> autoSyncEveryDays)
        : m_name(std::move(name)), m_url(std::move(url)), m_xtreamHost(std::move(xtreamHost)), m_xtreamUsername(std::move(xtreamUsername)),
          m_xtreamPassword(std::move(xtreamPassword)), m_autoSyncEveryDays(autoSyncEveryDays)
    {
    }

    const QString& name() const { return m_name; }
    const QString& url() const { return m_url; }
    const std::optional<QString>& xtreamHost() const { return m_xtreamHost; }
    const std::optional<QString>& xtreamUsername() const { return m_xtreamUsername; }
    const std::optional<QString>& xtreamPassword() const { return m_xtreamPassword; }
    const std::optional<int>& autoSyncEveryDays() const { return m_autoSyncEveryDays; }
    bool isXtream() const { return m_xtreamHost.has_value(); }

    // "name", "url", then "xtream_host", "xtream_username", "xtream_password" and
    // "auto_sync_every_days", each only when present, in this order.
    OrderedJsonObject toJson() const;

    bool operator==(const SourceFormData&) const = default;

private:
    QVariant xtreamHostValue() const { return toVariant(m_xtreamHost); }
    QVariant xtreamUsernameValue() const { return toVariant(m_xtreamUsername); }
    QVariant autoSyncEveryDaysValue() const { return toVariant(m_autoSyncEveryDays); }

    QString m_name;
    QString m_url;
    std::optional<QString> m_xtreamHost;
    std::optional<QString> m_xtreamUsername;
    std::optional<QString> m_xtreamPassword;
    std::optional<int> m_autoSyncEveryDays;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::SourceFormData)
