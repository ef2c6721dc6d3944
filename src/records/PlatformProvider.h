// A streaming platform (Netflix, Prime Video...) used as a browse filter.
#pragma once

#include "base/Variant.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

class PlatformProvider {
    Q_GADGET
    Q_PROPERTY(int id READ idValue CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString logoPath READ logoPath CONSTANT)
    Q_PROPERTY(QVariant backdropUrl READ backdropUrlValue CONSTANT)
    Q_PROPERTY(int count READ countValue CONSTANT)
    Q_PROPERTY(QString logoUrl READ logoUrl CONSTANT)

public:
    PlatformProvider() = default;

    static PlatformProvider fromJson(const QJsonObject& json);

    qint64 id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& logoPath() const { return m_logoPath; }
    const std::optional<QString>& backdropUrl() const { return m_backdropUrl; }
    qint64 count() const { return m_count; }
    // The logo 92 pixels wide at the movie database's image service; the empty text without a
    // logo path.
    QString logoUrl() const;

    bool operator==(const PlatformProvider&) const = default;

private:
    int idValue() const { return int(m_id); }
    int countValue() const { return int(m_count); }
    QVariant backdropUrlValue() const { return toVariant(m_backdropUrl); }

    qint64 m_id = 0;
    QString m_name;
    QString m_logoPath;
    std::optional<QString> m_backdropUrl;
    qint64 m_count = 0;
};

// The movie database's image service: the environment's VELTO_TMDB_IMAGE_URL when set (tests and
// the local run point it at the stand-in), else the build's.
QString tmdbImageServiceUrl();

}  // namespace velto

Q_DECLARE_METATYPE(velto::PlatformProvider)
