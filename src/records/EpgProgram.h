// One programme of a channel's guide: from the backend's JSON, or built directly by the
// programme guide.
#pragma once

#include "base/Variant.h"
#include "records/PackedTexts.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

// A value type: the getters index m_texts by the enum below, and the meta-object properties go
// through the same getters. Required texts come back as plain QString, optional ones as
// std::optional.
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
    // Takes its arguments by value and moves them in, so callers can hand over temporaries or
    // std::move their own.
    EpgProgram(QString id, QString tvgId, QString title, std::optional<QString> description, QDateTime startTime,
               QDateTime endTime, std::optional<QString> category, std::optional<QString> iconUrl, QString sourceId,
               QDateTime createdAt);

    static EpgProgram fromJson(const QJsonObject& json);

    // Returned by value, since no QString is stored to refer to; keep the result in a local when
    // it is needed repeatedly.
    QString id() const { return m_texts.value(Id); }
    QString tvgId() const { return m_texts.value(TvgId); }
    QString title() const { return m_texts.value(Title); }
    std::optional<QString> description() const { return m_texts.at(Description); }
    // A reference into this object, valid only while the programme lives.
    const QDateTime& startTime() const { return m_startTime; }
    const QDateTime& endTime() const { return m_endTime; }
    std::optional<QString> category() const { return m_texts.at(Category); }
    std::optional<QString> iconUrl() const { return m_texts.at(IconUrl); }
    QString sourceId() const { return m_texts.value(SourceId); }
    const QDateTime& createdAt() const { return m_createdAt; }

    // Compares the packed bytes, the ends, the presence bits and the three times. An absent
    // description therefore differs from an empty one, though both occupy no bytes.
    bool operator==(const EpgProgram&) const = default;

private:
    // The property type is QVariant because the text may be absent.
    QVariant descriptionValue() const { return toVariant(description()); }
    QVariant categoryValue() const { return toVariant(category()); }
    QVariant iconUrlValue() const { return toVariant(iconUrl()); }

    // The texts kept packed (a live catalogue carries a few programmes for each of its channels).
    enum : std::size_t { Id, TvgId, Title, Description, Category, IconUrl, SourceId, TextCount };

    // Sized by TextCount, which must stay last in the enum: with SourceId at 6 it is 7.
    PackedTexts<TextCount> m_texts;
    QDateTime m_startTime;
    QDateTime m_endTime;
    QDateTime m_createdAt;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::EpgProgram)
