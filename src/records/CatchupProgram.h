// A past programme of a live channel that can be replayed.
#pragma once

#include "base/Variant.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

// Has no setters: fromJson() fills the private fields directly, and the properties can therefore
// be CONSTANT.
class CatchupProgram {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(QDateTime startTime READ startTime CONSTANT)
    Q_PROPERTY(QDateTime endTime READ endTime CONSTANT)
    Q_PROPERTY(QString streamUrl READ streamUrl CONSTANT)
    Q_PROPERTY(int durationMinutes READ durationMinutesValue CONSTANT)

public:
    // Gives empty texts, invalid times and zero minutes, the state fromJson() starts from.
    CatchupProgram() = default;

    static CatchupProgram fromJson(const QJsonObject& json);

    const QString& id() const { return m_id; }
    const QString& title() const { return m_title; }
    const std::optional<QString>& description() const { return m_description; }
    const QDateTime& startTime() const { return m_startTime; }
    const QDateTime& endTime() const { return m_endTime; }
    const QString& streamUrl() const { return m_streamUrl; }
    // The length as the JSON states it; it is not computed from the start and end times and may
    // differ from them.
    qint64 durationMinutes() const { return m_durationMinutes; }

private:
    // QML cannot read a std::optional, so the property goes through a QVariant.
    QVariant descriptionValue() const { return toVariant(m_description); }
    // Narrowed to fit the int property; C++ callers get all 64 bits from durationMinutes().
    int durationMinutesValue() const { return int(m_durationMinutes); }

    QString m_id;
    QString m_title;
    std::optional<QString> m_description;
    QDateTime m_startTime;
    QDateTime m_endTime;
    QString m_streamUrl;
    qint64 m_durationMinutes = 0;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::CatchupProgram)
