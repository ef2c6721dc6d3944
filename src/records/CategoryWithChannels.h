// One category of a catalogue reply with its items.
#pragma once

#include "records/Channel.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <optional>

namespace velto {

class CategoryWithChannels {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariantList channels READ channelsValue CONSTANT)
    Q_PROPERTY(QVariant totalCount READ totalCountValue CONSTANT)

public:
    CategoryWithChannels() = default;

    // "type" and "display_order" are required although not kept; every element of "channels"
    // must be a valid item, or the whole category fails.
    static CategoryWithChannels fromJson(const QJsonObject& json);
    // The same, with the items read apart (a long list read element by element): "channels"
    // must still be a list, its elements are not looked at.
    static CategoryWithChannels fromJson(const QJsonObject& json, QList<Channel> channels);

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QList<Channel>& channels() const { return m_channels; }
    const std::optional<qint64>& totalCount() const { return m_totalCount; }

    bool operator==(const CategoryWithChannels&) const = default;

private:
    QVariantList channelsValue() const { return toVariant(m_channels).toList(); }
    QVariant totalCountValue() const { return toVariant(m_totalCount); }

    QString m_id;
    QString m_name;
    QList<Channel> m_channels;
    std::optional<qint64> m_totalCount;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::CategoryWithChannels)
