// The fixed parts of the two themes: the type scale in Plus Jakarta Sans, the spacing, size and
// corner scales, and the component styles (sizes, radii, label fonts). Colours live in the role
// table of Theme, since they change with it.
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

// The toolkit's default Material 3 type scale and the application's own styles for the sizes
// the pages use beyond it, every style in Plus Jakarta Sans.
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
    // The application's own styles, for the sizes the Material scale lacks.
    Q_PROPERTY(velto::TextStyle* brandTitle MEMBER m_brandTitle CONSTANT)
    Q_PROPERTY(velto::TextStyle* displayCode MEMBER m_displayCode CONSTANT)
    Q_PROPERTY(velto::TextStyle* headlineCode MEMBER m_headlineCode CONSTANT)
    Q_PROPERTY(velto::TextStyle* titleStatus MEMBER m_titleStatus CONSTANT)
    Q_PROPERTY(velto::TextStyle* bodyLead MEMBER m_bodyLead CONSTANT)
    Q_PROPERTY(velto::TextStyle* bodyNotice MEMBER m_bodyNotice CONSTANT)
    Q_PROPERTY(velto::TextStyle* labelButton MEMBER m_labelButton CONSTANT)
    Q_PROPERTY(velto::TextStyle* labelProgress MEMBER m_labelProgress CONSTANT)
    Q_PROPERTY(velto::TextStyle* subtitleCue MEMBER m_subtitleCue CONSTANT)
    Q_PROPERTY(velto::TextStyle* titleChannel MEMBER m_titleChannel CONSTANT)
    Q_PROPERTY(velto::TextStyle* headlineChannelNumber MEMBER m_headlineChannelNumber CONSTANT)
    Q_PROPERTY(velto::TextStyle* displayChannelNumber MEMBER m_displayChannelNumber CONSTANT)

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
    TextStyle* m_brandTitle;
    TextStyle* m_displayCode;
    TextStyle* m_headlineCode;
    TextStyle* m_titleStatus;
    TextStyle* m_bodyLead;
    TextStyle* m_bodyNotice;
    TextStyle* m_labelButton;
    TextStyle* m_labelProgress;
    TextStyle* m_subtitleCue;
    TextStyle* m_titleChannel;
    TextStyle* m_headlineChannelNumber;
    TextStyle* m_displayChannelNumber;
};

// Gaps, margins and paddings: a 4-pixel grid with a nudge two pixels below its small steps, and
// the two wide steps of whole pages.
class SpacingScale : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal xxs MEMBER m_xxs CONSTANT)
    Q_PROPERTY(qreal xs MEMBER m_xs CONSTANT)
    Q_PROPERTY(qreal sNudge MEMBER m_sNudge CONSTANT)
    Q_PROPERTY(qreal s MEMBER m_s CONSTANT)
    Q_PROPERTY(qreal mNudge MEMBER m_mNudge CONSTANT)
    Q_PROPERTY(qreal m MEMBER m_m CONSTANT)
    Q_PROPERTY(qreal lNudge MEMBER m_lNudge CONSTANT)
    Q_PROPERTY(qreal l MEMBER m_l CONSTANT)
    Q_PROPERTY(qreal xl MEMBER m_xl CONSTANT)
    Q_PROPERTY(qreal xxl MEMBER m_xxl CONSTANT)
    Q_PROPERTY(qreal xxxl MEMBER m_xxxl CONSTANT)
    // Between the parts of a page (an illustration and its title).
    Q_PROPERTY(qreal section MEMBER m_section CONSTANT)
    // The side margins of wide pages (the television layout's).
    Q_PROPERTY(qreal page MEMBER m_page CONSTANT)

public:
    explicit SpacingScale(QObject* parent) : QObject(parent) {}

private:
    qreal m_xxs = 2;
    qreal m_xs = 4;
    qreal m_sNudge = 6;
    qreal m_s = 8;
    qreal m_mNudge = 10;
    qreal m_m = 12;
    qreal m_lNudge = 14;
    qreal m_l = 16;
    qreal m_xl = 20;
    qreal m_xxl = 24;
    qreal m_xxxl = 32;
    qreal m_section = 40;
    qreal m_page = 48;
};

// Corner radii, from the small marks to the sheets and the status cards; a pill is half its height.
class RadiusScale : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal xs MEMBER m_xs CONSTANT)
    Q_PROPERTY(qreal sNudge MEMBER m_sNudge CONSTANT)
    Q_PROPERTY(qreal s MEMBER m_s CONSTANT)
    Q_PROPERTY(qreal m MEMBER m_m CONSTANT)
    Q_PROPERTY(qreal l MEMBER m_l CONSTANT)
    Q_PROPERTY(qreal xl MEMBER m_xl CONSTANT)
    Q_PROPERTY(qreal xxl MEMBER m_xxl CONSTANT)
    Q_PROPERTY(qreal xxxl MEMBER m_xxxl CONSTANT)

public:
    explicit RadiusScale(QObject* parent) : QObject(parent) {}

private:
    qreal m_xs = 4;
    qreal m_sNudge = 6;
    qreal m_s = 8;
    qreal m_m = 12;
    qreal m_l = 16;
    qreal m_xl = 20;
    qreal m_xxl = 24;
    qreal m_xxxl = 28;
};

// The sizes that pages share: icons, the heights of controls, the widths of columns, dialogs and
// sheets, and the widths of outlines.
class SizeStyles : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal iconTiny MEMBER m_iconTiny CONSTANT)
    Q_PROPERTY(qreal iconSmall MEMBER m_iconSmall CONSTANT)
    Q_PROPERTY(qreal iconCompact MEMBER m_iconCompact CONSTANT)
    Q_PROPERTY(qreal iconDense MEMBER m_iconDense CONSTANT)
    Q_PROPERTY(qreal iconMedium MEMBER m_iconMedium CONSTANT)
    Q_PROPERTY(qreal iconLarge MEMBER m_iconLarge CONSTANT)
    Q_PROPERTY(qreal iconDisplaySmall MEMBER m_iconDisplaySmall CONSTANT)
    Q_PROPERTY(qreal iconDisplayMedium MEMBER m_iconDisplayMedium CONSTANT)
    Q_PROPERTY(qreal iconDisplayLarge MEMBER m_iconDisplayLarge CONSTANT)
    // Heights of controls: chips and segments, compact buttons, icon and text buttons, the
    // smallest target for a finger, a page's main button.
    Q_PROPERTY(qreal denseControl MEMBER m_denseControl CONSTANT)
    Q_PROPERTY(qreal compactControl MEMBER m_compactControl CONSTANT)
    Q_PROPERTY(qreal control MEMBER m_control CONSTANT)
    Q_PROPERTY(qreal touchTarget MEMBER m_touchTarget CONSTANT)
    Q_PROPERTY(qreal button MEMBER m_button CONSTANT)
    Q_PROPERTY(qreal buttonLarge MEMBER m_buttonLarge CONSTANT)
    Q_PROPERTY(qreal appBar MEMBER m_appBar CONSTANT)
    // Widest a centred form, a dialog or status card (narrow and wide), a text column, and the
    // widest columns (the television sign-in, snack bars, sheets) get.
    Q_PROPERTY(qreal formWidth MEMBER m_formWidth CONSTANT)
    Q_PROPERTY(qreal panelWidth MEMBER m_panelWidth CONSTANT)
    Q_PROPERTY(qreal readingWidth MEMBER m_readingWidth CONSTANT)
    Q_PROPERTY(qreal widePanelWidth MEMBER m_widePanelWidth CONSTANT)
    Q_PROPERTY(qreal wideColumnWidth MEMBER m_wideColumnWidth CONSTANT)
    // The widest a page's list of rows gets (the settings).
    Q_PROPERTY(qreal pageColumnWidth MEMBER m_pageColumnWidth CONSTANT)
    // Borders: a hairline, the focus frame, the television layout's focus frame.
    Q_PROPERTY(qreal outline MEMBER m_outline CONSTANT)
    Q_PROPERTY(qreal focusOutline MEMBER m_focusOutline CONSTANT)
    Q_PROPERTY(qreal tvFocusOutline MEMBER m_tvFocusOutline CONSTANT)

public:
    explicit SizeStyles(QObject* parent) : QObject(parent) {}

private:
    qreal m_iconTiny = 16;
    qreal m_iconSmall = 18;
    qreal m_iconCompact = 20;
    qreal m_iconDense = 22;
    qreal m_iconMedium = 24;
    qreal m_iconLarge = 32;
    qreal m_iconDisplaySmall = 48;
    qreal m_iconDisplayMedium = 56;
    qreal m_iconDisplayLarge = 64;
    qreal m_denseControl = 32;
    qreal m_compactControl = 36;
    qreal m_control = 40;
    qreal m_touchTarget = 48;
    qreal m_button = 48;
    qreal m_buttonLarge = 52;
    qreal m_appBar = 56;
    qreal m_formWidth = 400;
    qreal m_panelWidth = 440;
    qreal m_readingWidth = 480;
    qreal m_widePanelWidth = 560;
    qreal m_wideColumnWidth = 640;
    qreal m_pageColumnWidth = 960;
    qreal m_outline = 1;
    qreal m_focusOutline = 2;
    qreal m_tvFocusOutline = 3;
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
