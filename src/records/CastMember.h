// One credit of a title: an actor with their character, or a director.
#pragma once

#include "base/Variant.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

class CastMember {
    Q_GADGET
    Q_PROPERTY(int id READ idValue CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString character READ character CONSTANT)
    Q_PROPERTY(QVariant profileUrl READ profileUrlValue CONSTANT)
    Q_PROPERTY(bool isDirector READ isDirector CONSTANT)

public:
    CastMember() = default;
    bool operator==(const CastMember&) const = default;

    static CastMember fromJson(const QJsonObject& json);
    // From a crew entry: only "id", "name" and "profile_url" are read.
    static CastMember director(const QJsonObject& json);

    qint64 id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& character() const { return m_character; }
    const std::optional<QString>& profileUrl() const { return m_profileUrl; }
    bool isDirector() const { return m_isDirector; }

private:
    int idValue() const { return int(m_id); }
    QVariant profileUrlValue() const { return toVariant(m_profileUrl); }

    qint64 m_id = 0;
    QString m_name;
    QString m_character;
    std::optional<QString> m_profileUrl;
    bool m_isDirector = false;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::CastMember)
