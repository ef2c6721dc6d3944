// Another stream of the same title: the title in another source or another quality.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

namespace velto {

class QualityVariant {
    Q_GADGET
    Q_PROPERTY(QString channelId READ channelId CONSTANT)
    Q_PROPERTY(QString quality READ quality CONSTANT)
    Q_PROPERTY(QString streamUrl READ streamUrl CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString sourceId READ sourceId CONSTANT)
    Q_PROPERTY(QString groupTitle READ groupTitle CONSTANT)

public:
    QualityVariant() = default;
    // Throws FormatError when "channel_id", "stream_url", "name" or "source_id" is missing or
    // not text; a missing or null "quality" or "group_title" reads as empty text.
    static QualityVariant fromJson(const QJsonObject& json);

    // The other title's id in the catalogue.
    const QString& channelId() const { return m_channelId; }
    // The label as the source gives it ("1080p", "4K", "HEVC", ...), or empty.
    const QString& quality() const { return m_quality; }
    const QString& streamUrl() const { return m_streamUrl; }
    const QString& name() const { return m_name; }
    const QString& sourceId() const { return m_sourceId; }
    // The group in its source; may begin with a block between two vertical bars ("|FR| Films").
    const QString& groupTitle() const { return m_groupTitle; }

    bool operator==(const QualityVariant&) const = default;

private:
    QString m_channelId;
    QString m_quality;
    QString m_streamUrl;
    QString m_name;
    QString m_sourceId;
    QString m_groupTitle;
};

using QualityVariantList = QList<QualityVariant>;

}  // namespace velto

Q_DECLARE_METATYPE(velto::QualityVariant)
