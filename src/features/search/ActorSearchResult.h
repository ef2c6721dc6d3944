// One actor hit of the catalogue search: the person id the actor page opens, the name, what the
// person is known for and the photo address.
#pragma once

#include "base/Variant.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

class ActorSearchResult {
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant knownFor READ knownForValue CONSTANT)
    Q_PROPERTY(QVariant profileUrl READ profileUrlValue CONSTANT)

public:
    ActorSearchResult() = default;

    // "id" and "name" are required; "known_for" and "profile_url" are optional texts.
    static ActorSearchResult fromJson(const QJsonObject& json);

    qint64 id() const { return m_id; }
    const QString& name() const { return m_name; }
    const std::optional<QString>& knownFor() const { return m_knownFor; }
    const std::optional<QString>& profileUrl() const { return m_profileUrl; }

    friend bool operator==(const ActorSearchResult&, const ActorSearchResult&) = default;

private:
    QVariant knownForValue() const { return toVariant(m_knownFor); }
    QVariant profileUrlValue() const { return toVariant(m_profileUrl); }

    qint64 m_id = 0;
    QString m_name;
    std::optional<QString> m_knownFor;
    std::optional<QString> m_profileUrl;
};

using ActorSearchResultList = QList<ActorSearchResult>;

}  // namespace velto

Q_DECLARE_METATYPE(velto::ActorSearchResult)
