// The fixed parts of the two themes: the type scale in Plus Jakarta Sans and the component styles
// (sizes, radii, label fonts). Colours live in the role table of Theme, since they change with it.
#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velto {

// One text style: size, weight, letter spacing and line height (a factor of the size).
class TextStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Text styles come from Theme.type")
    Q_PROPERTY(QFont font READ font CONSTANT)
    Q_PROPERTY(qreal size READ size CONSTANT)
    Q_PROPERTY(int weight READ weight CONSTANT)
    Q_PROPERTY(qreal letterSpacing READ letterSpacing CONSTANT)
    Q_PROPERTY(qreal height READ height CONSTANT)
    Q_PROPERTY(qreal lineHeight READ lineHeight CONSTANT)

public:
    TextStyle(qreal size, int weight, qreal letterSpacing, qreal height, QObject* parent);

    QFont font() const { return makeFont(m_size, m_weight, m_letterSpacing); }
    qreal size() const { return m_size; }
    int weight() const { return m_weight; }
    qreal letterSpacing() const { return m_letterSpacing; }
    qreal height() const { return m_height; }
    // The height of one line in pixels.
    qreal lineHeight() const { return m_size * m_height; }

    // A font of the family at that pixel size, weight (100-900) and letter spacing in pixels.
    static QFont makeFont(qreal size, int weight, qreal letterSpacing);

private:
    qreal m_size;
    int m_weight;
    qreal m_letterSpacing;
    qreal m_height;
};

// The toolkit's default Material 3 type scale, every style in Plus Jakarta Sans.
class TypeScale : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(velto::TextStyle* displayLarge MEMBER m_displayLarge CONSTANT)
    Q_PROPERTY(velto::TextStyle* displayMedium MEMBER m_displayMedium CONSTANT)
    Q_PROPERTY(velto::TextStyle* displaySmall MEMBER m_displaySmall CONSTANT)
    Q_PROPERTY(velto::TextStyle* headlineLarge MEMBER m_headlineLarge CONSTANT)
    Q_PROPERTY(velto::TextStyle* headlineMedium MEMBER m_headlineMedium CONSTANT)
    Q_PROPERTY(velto::TextStyle* headlineSmall MEMBER m_headlineSmall CONSTANT)
    Q_PROPERTY(velto::TextStyle* titleLarge MEMBER m_titleLarge CONSTANT)
    Q_PROPERTY(velto::TextStyle* titleMedium MEMBER m_titleMedium CONSTANT)
    Q_PROPERTY(velto::TextStyle* titleSmall MEMBER m_titleSmall CONSTANT)
    Q_PROPERTY(velto::TextStyle* labelLarge MEMBER m_labelLarge CONSTANT)
    Q_PROPERTY(velto::TextStyle* labelMedium MEMBER m_labelMedium CONSTANT)
    Q_PROPERTY(velto::TextStyle* labelSmall MEMBER m_labelSmall CONSTANT)
    Q_PROPERTY(velto::TextStyle* bodyLarge MEMBER m_bodyLarge CONSTANT)
    Q_PROPERTY(velto::TextStyle* bodyMedium MEMBER m_bodyMedium CONSTANT)
    Q_PROPERTY(velto::TextStyle* bodySmall MEMBER m_bodySmall CONSTANT)

public:
    explicit TypeScale(QObject* parent);
    // The style of that name ("bodyLarge"), or null.
    const TextStyle* style(const QString& name) const;

private:
    TextStyle* m_displayLarge;
    TextStyle* m_displayMedium;
    TextStyle* m_displaySmall;
    TextStyle* m_headlineLarge;
    TextStyle* m_headlineMedium;
    TextStyle* m_headlineSmall;
    TextStyle* m_titleLarge;
    TextStyle* m_titleMedium;
    TextStyle* m_titleSmall;
    TextStyle* m_labelLarge;
    TextStyle* m_labelMedium;
    TextStyle* m_labelSmall;
    TextStyle* m_bodyLarge;
    TextStyle* m_bodyMedium;
    TextStyle* m_bodySmall;
};

// Bottom navigation bar: transparent, flat; selected destinations in the accent colour.
class NavigationBarStyle : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal height MEMBER m_height CONSTANT)
    Q_PROPERTY(qreal indicatorRadius MEMBER m_indicatorRadius CONSTANT)
    Q_PROPERTY(qreal iconSize MEMBER m_iconSize CONSTANT)
    Q_PROPERTY(QFont labelFont MEMBER m_labelFont CONSTANT)
    Q_PROPERTY(QFont selectedLabelFont MEMBER m_selectedLabelFont CONSTANT)

public:
    explicit NavigationBarStyle(QObject* parent) : QObject(parent) {}

private:
    qreal m_height = 64;
    qreal m_indicatorRadius = 12;
    qreal m_iconSize = 24;
    QFont m_labelFont = TextStyle::makeFont(11, 400, 0.2);
    QFont m_selectedLabelFont = TextStyle::makeFont(11, 600, 0.2);
};

class FilledButtonStyle : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal radius MEMBER m_radius CONSTANT)
    Q_PROPERTY(qreal horizontalPadding MEMBER m_horizontalPadding CONSTANT)
    Q_PROPERTY(qreal verticalPadding MEMBER m_verticalPadding CONSTANT)
    Q_PROPERTY(qreal iconSize MEMBER m_iconSize CONSTANT)
    Q_PROPERTY(qreal iconSpacing MEMBER m_iconSpacing CONSTANT)
    Q_PROPERTY(QFont labelFont MEMBER m_labelFont CONSTANT)

public:
    explicit FilledButtonStyle(QObject* parent) : QObject(parent) {}

private:
    qreal m_radius = 12;
    qreal m_horizontalPadding = 24;
    qreal m_verticalPadding = 14;
    qreal m_iconSize = 18;
    qreal m_iconSpacing = 8;
    QFont m_labelFont = TextStyle::makeFont(15, 700, 0.3);
};

// Radii, thicknesses and label fonts of the smaller components.
class ShapeStyles : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal iconButtonRadius MEMBER m_iconButtonRadius CONSTANT)
    Q_PROPERTY(qreal dividerThickness MEMBER m_dividerThickness CONSTANT)
    Q_PROPERTY(qreal cardRadius MEMBER m_cardRadius CONSTANT)
    Q_PROPERTY(qreal cardElevation MEMBER m_cardElevation CONSTANT)
    Q_PROPERTY(qreal chipRadius MEMBER m_chipRadius CONSTANT)
    Q_PROPERTY(QFont chipLabelFont MEMBER m_chipLabelFont CONSTANT)
    Q_PROPERTY(qreal appBarElevation MEMBER m_appBarElevation CONSTANT)
    Q_PROPERTY(QFont appBarTitleFont MEMBER m_appBarTitleFont CONSTANT)

public:
    explicit ShapeStyles(QObject* parent) : QObject(parent) {}

private:
    qreal m_iconButtonRadius = 12;
    qreal m_dividerThickness = 1;
    qreal m_cardRadius = 14;
    qreal m_cardElevation = 0;
    qreal m_chipRadius = 20;
    QFont m_chipLabelFont = TextStyle::makeFont(12, 500, 0.1);
    qreal m_appBarElevation = 0;
    QFont m_appBarTitleFont = TextStyle::makeFont(24, 800, -0.5);
};

}  // namespace velto
