// A trailer or clip of a title.
#pragma once

#include "base/Variant.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

// Value type whose fields are filled by fromJson() and have no setters; a default-constructed one
// holds empty texts and no thumbnail.
class TmdbVideo {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QVariant thumbnailUrl READ thumbnailUrlValue CONSTANT)

public:
    TmdbVideo() = default;
    // Compares all five fields, so two videos with the same id but another url differ.
    bool operator==(const TmdbVideo&) const = default;

    // Throws FormatError when a required key is missing or mistyped; a missing type becomes an
    // empty text and a missing thumbnail stays unset.
    static TmdbVideo fromJson(const QJsonObject& json);

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& type() const { return m_type; }
    const QString& url() const { return m_url; }
    const std::optional<QString>& thumbnailUrl() const { return m_thumbnailUrl; }

private:
    QVariant thumbnailUrlValue() const { return toVariant(m_thumbnailUrl); }

    QString m_id;
    QString m_name;
    QString m_type;
    QString m_url;
    std::optional<QString> m_thumbnailUrl;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::TmdbVideo)
