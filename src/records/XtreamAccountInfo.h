// The state of a provider account, read from the Xtream login reply ("user_info"), whose numbers
// and dates arrive in loose forms (numbers or texts, unix seconds).
#pragma once

#include "base/Variant.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

class XtreamAccountInfo {
    Q_GADGET
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QVariant expDate READ expDateValue CONSTANT)
    Q_PROPERTY(int maxConnections READ maxConnectionsValue CONSTANT)
    Q_PROPERTY(bool isTrial READ isTrial CONSTANT)
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)

public:
    XtreamAccountInfo() = default;

    // From the whole login reply. Fails only when "user_info", "status" or "is_trial" has the
    // wrong type; the loose values never fail on their content.
    static XtreamAccountInfo fromJson(const QJsonObject& loginReply);

    const QString& status() const { return m_status; }
    const std::optional<QDateTime>& expDate() const { return m_expDate; }
    qint64 maxConnections() const { return m_maxConnections; }
    bool isTrial() const { return m_isTrial; }
    const std::optional<QDateTime>& createdAt() const { return m_createdAt; }
    bool isActive() const { return m_status.toLower() == QLatin1String("active"); }

private:
    QVariant expDateValue() const { return toVariant(m_expDate); }
    QVariant createdAtValue() const { return toVariant(m_createdAt); }
    int maxConnectionsValue() const { return int(m_maxConnections); }

    QString m_status = QStringLiteral("unknown");
    std::optional<QDateTime> m_expDate;
    qint64 m_maxConnections = 0;
    bool m_isTrial = false;
    std::optional<QDateTime> m_createdAt;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::XtreamAccountInfo)
