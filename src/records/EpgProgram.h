// One programme of a channel's guide: from the backend's JSON, or built directly by the
// programme guide.
#pragma once

#include "base/Variant.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

class EpgProgram {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString tvgId READ tvgId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(QDateTime startTime READ startTime CONSTANT)
    Q_PROPERTY(QDateTime endTime READ endTime CONSTANT)
    Q_PROPERTY(QVariant category READ categoryValue CONSTANT)
    Q_PROPERTY(QVariant iconUrl READ iconUrlValue CONSTANT)
    Q_PROPERTY(QString sourceId READ sourceId CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)

public:
    EpgProgram() = default;
    EpgProgram(QString id, QString tvgId, QString title, std::optional<QString> description, QDateTime startTime,
               QDateTime endTime, std::optional<QString> category, std::optional<QString> iconUrl, QString sourceId,
               QDateTime createdAt);

    static EpgProgram fromJson(const QJsonObject& json);

    const QString& id() const { return m_id; }
    const QString& tvgId() const { return m_tvgId; }
    const QString& title() const { return m_title; }
    const std::optional<QString>& description() const { return m_description; }
    const QDateTime& startTime() const { return m_startTime; }
    const QDateTime& endTime() const { return m_endTime; }
    const std::optional<QString>& category() const { return m_category; }
    const std::optional<QString>& iconUrl() const { return m_iconUrl; }
    const QString& sourceId() const { return m_sourceId; }
    const QDateTime& createdAt() const { return m_createdAt; }

    bool operator==(const EpgProgram&) const = default;

private:
    QVariant descriptionValue() const { return toVariant(m_description); }
    QVariant categoryValue() const { return toVariant(m_category); }
    QVariant iconUrlValue() const { return toVariant(m_iconUrl); }

    QString m_id;
    QString m_tvgId;
    QString m_title;
    std::optional<QString> m_description;
    QDateTime m_startTime;
    QDateTime m_endTime;
    std::optional<QString> m_category;
    std::optional<QString> m_iconUrl;
    QString m_sourceId;
    QDateTime m_createdAt;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::EpgProgram)
