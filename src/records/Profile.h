// One viewer profile of the account.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

// A value type filled by fromJson and read through const getters; there are no setters, which
// suits the CONSTANT properties. The creation time is available to C++ callers and toJson, but is
// not a property.
class Profile {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)
    Q_PROPERTY(bool isKids READ isKids CONSTANT)
    Q_PROPERTY(QVariant kidsAge READ kidsAgeValue CONSTANT)
    Q_PROPERTY(bool hasPin READ hasPin CONSTANT)
    Q_PROPERTY(int sortOrder READ sortOrder CONSTANT)

public:
    // Gives an empty id and name, no avatar or age, and an invalid creation time.
    Profile() = default;
    // Throws FormatError when a required key is missing or a key has another type.
    static Profile fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    // Tells an absent avatar from an empty text, which avatarUrlText does not.
    const std::optional<QString>& avatarUrl() const { return m_avatarUrl; }
    bool isKids() const { return m_isKids; }
    const std::optional<int>& kidsAge() const { return m_kidsAge; }
    bool hasPin() const { return m_hasPin; }
    int sortOrder() const { return m_sortOrder; }
    const QDateTime& createdAt() const { return m_createdAt; }

    QString avatarUrlText() const { return m_avatarUrl.value_or(QString()); }
    // No age gives an invalid QVariant, while age 0 gives a valid one holding 0.
    QVariant kidsAgeValue() const { return m_kidsAge ? QVariant(*m_kidsAge) : QVariant(); }

private:
    QString m_id;
    QString m_name;
    std::optional<QString> m_avatarUrl;
    bool m_isKids = false;
    std::optional<int> m_kidsAge;
    bool m_hasPin = false;
    int m_sortOrder = 0;
    QDateTime m_createdAt;
};

using ProfileList = QList<Profile>;

}  // namespace velto

// Stands outside the namespace, as the macro specialises a template in the global one, and needs
// the complete class.
Q_DECLARE_METATYPE(velto::Profile)
