// One custom list of a viewer profile (a named list of catalogue titles the backend keeps), and
// the Material icon each of its icon keys shows.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

class CustomList {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(qint64 itemCount READ itemCount CONSTANT)
    Q_PROPERTY(QString previewImageUrl READ previewImageUrlText CONSTANT)
    Q_PROPERTY(QString iconName READ iconName CONSTANT)

public:
    CustomList() = default;
    // Throws FormatError when a required key is missing, a key has another type, or "created_at"
    // does not parse ("display_order" and "created_at" are checked, not kept).
    static CustomList fromJson(const QJsonObject& json);

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    // Empty when the list has none.
    const QString& description() const { return m_description; }
    // The icon key; "list" when the list has none.
    const QString& icon() const { return m_icon; }
    // The backend's count, which may exceed what one load of the items brings.
    qint64 itemCount() const { return m_itemCount; }
    const std::optional<QString>& previewImageUrl() const { return m_previewImageUrl; }

    QString previewImageUrlText() const { return m_previewImageUrl.value_or(QString()); }
    // The Material icon its card shows (customListIconName of the key).
    QString iconName() const;

    bool operator==(const CustomList&) const = default;

private:
    QString m_id;
    QString m_name;
    QString m_description;
    QString m_icon;
    qint64 m_itemCount = 0;
    std::optional<QString> m_previewImageUrl;
};

using CustomListList = QList<CustomList>;

// The ligature of the "Material Icons" font that an icon key shows ("kids" gives "child_care");
// an unknown or empty key shows the list icon.
QString customListIconName(const QString& key);

}  // namespace velto

Q_DECLARE_METATYPE(velto::CustomList)
