// The actor page's person: photo, name, a few facts and the films and series of the profile's
// catalogue the person appears in, in the backend's order. Read from the reply of GET
// "/profiles/{p}/actors/{personId}": "person" (an object) and "filmography" (a list, optional).
#pragma once

#include "records/Channel.h"

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

class ActorProfile {
public:
    // A missing "person", a missing or non-integer "id", a missing "name", a fact that is not a
    // text, or a title that does not read throws FormatError.
    static ActorProfile fromJson(const QJsonValue& reply);

    qint64 id() const { return m_id; }
    const QString& name() const { return m_name; }
    const std::optional<QString>& profileUrl() const { return m_profileUrl; }
    const std::optional<QString>& birthday() const { return m_birthday; }
    const std::optional<QString>& deathday() const { return m_deathday; }
    const std::optional<QString>& placeOfBirth() const { return m_placeOfBirth; }
    const std::optional<QString>& knownFor() const { return m_knownFor; }
    const QList<Channel>& filmography() const { return m_filmography; }

    friend bool operator==(const ActorProfile&, const ActorProfile&) = default;

private:
    qint64 m_id = 0;
    QString m_name;
    std::optional<QString> m_profileUrl;
    std::optional<QString> m_birthday;
    std::optional<QString> m_deathday;
    std::optional<QString> m_placeOfBirth;
    std::optional<QString> m_knownFor;
    QList<Channel> m_filmography;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::ActorProfile)
