// One category a viewer profile has hidden.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

namespace velto {

class HiddenCategoryInfo {
    Q_GADGET
    Q_PROPERTY(QString categoryId READ categoryId CONSTANT)

public:
    HiddenCategoryInfo() = default;

    // "category_id", "name" and "type" are required texts; only the id is kept.
    static HiddenCategoryInfo fromJson(const QJsonObject& json);

    const QString& categoryId() const { return m_categoryId; }

private:
    QString m_categoryId;
};

using HiddenCategoryList = QList<HiddenCategoryInfo>;

}  // namespace velto

Q_DECLARE_METATYPE(velto::HiddenCategoryInfo)
