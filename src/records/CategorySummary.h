// One category of the profile's sources that can be hidden: its id, its source, its name and its
// kind (the "type" the hide-all operations take).
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

namespace velto {

class CategorySummary {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString sourceId READ sourceId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)

public:
    CategorySummary() = default;

    // All four keys are required texts.
    static CategorySummary fromJson(const QJsonObject& json);

    const QString& id() const { return m_id; }
    const QString& sourceId() const { return m_sourceId; }
    const QString& name() const { return m_name; }
    const QString& type() const { return m_type; }

private:
    QString m_id;
    QString m_sourceId;
    QString m_name;
    QString m_type;
};

using CategorySummaryList = QList<CategorySummary>;

}  // namespace velto

Q_DECLARE_METATYPE(velto::CategorySummary)
