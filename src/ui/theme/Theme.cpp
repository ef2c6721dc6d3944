#include "ui/theme/Theme.h"

#include <QHash>
#include <QQmlEngine>

namespace velto {

namespace {

struct Role {
    const char* name;
    const char* dark;
    const char* light;
};

// The element colours that C++ code reads too.
constexpr char kSuccess[] = "success";
constexpr char kDanger[] = "danger";

// The seeded colour scheme of each brightness, then the themes' own element colours.
constexpr Role kRoles[] = {
#include "ui/theme/ThemeRoles.inc"
    {"accent", "#818cf8", "#818cf8"},
    {"background", "#0b0b10", "#f5f5fa"},
    {"appBarBackground", "#0b0b10", "#f5f5fa"},
    {"appBarForeground", "#ffffff", "#1a1a2e"},
    {"card", "#1a1a28", "#ffffff"},
    {"cardOutline", "#00000000", "#14000000"},
    {"navigationIndicator", "#26818cf8", "#1f818cf8"},
    {"navigationUnselected", "#8affffff", "#6b6b80"},
    {"chipBackground", "#14ffffff", "#1a000000"},
    {"chipOutline", "#00000000", "#1a000000"},
    {"chipLabel", "#ffffff", "#1a1a2e"},
    {"divider", "#0fffffff", "#14000000"},
    // Skeleton placeholders: the shapes' colour and the sweeping highlight.
    {"shimmerBase", "#1a1a28", "#e0e0e8"},
    {"shimmerHighlight", "#252538", "#f0f0f5"},
    // Status marks, the same in both themes: done (green 500); failed or destructive (red 500);
    // a caution such as a trial account (orange 500); a neutral tag such as a source's kind
    // (blue 500).
    {kSuccess, "#4caf50", "#4caf50"},
    {kDanger, "#f44336", "#f44336"},
    {"onDanger", "#ffffff", "#ffffff"},
    {"warning", "#ff9800", "#ff9800"},
    {"info", "#2196f3", "#2196f3"},
    // The star of a rating or of the favourite channels (amber 500), the same in both themes.
    {"rating", "#ffc107", "#ffc107"},
    // The rest are the same in both themes too, drawn over pictures or on dark panels of their own.
    // Greys for secondary texts and marks (400, 500, 600) and the add-profile tile (800).
    {"mutedLight", "#bdbdbd", "#bdbdbd"},
    {"muted", "#9e9e9e", "#9e9e9e"},
    {"mutedDark", "#757575", "#757575"},
    {"mutedSurface", "#424242", "#424242"},
    // The detail page's placeholder, always in the dark theme's shimmer.
    {"shimmerBaseDark", "#1a1a28", "#1a1a28"},
    {"shimmerHighlightDark", "#252538", "#252538"},
    // The banner of a lost connection (orange 800); the badge of a live broadcast (red 600); the
    // kids badge of a profile (amber 500); the play mark of a catch-up programme (deep purple 200).
    {"offline", "#ef6c00", "#ef6c00"},
    {"live", "#e53935", "#e53935"},
    {"kidsBadge", "#ffc107", "#ffc107"},
    {"catchupPlay", "#b39ddb", "#b39ddb"},
    // The glyph on the light play disc of a continue-watching card.
    {"onPlayDisc", "#1a1a1a", "#1a1a1a"},
    // The quick actions of a title (red, blue, green, indigo and orange 400).
    {"actionFavorite", "#ef5350", "#ef5350"},
    {"actionReplay", "#42a5f5", "#42a5f5"},
    {"actionWatched", "#66bb6a", "#66bb6a"},
    {"actionLists", "#7986cb", "#7986cb"},
    {"actionHistory", "#ffa726", "#ffa726"},
    // The introduction pages of onboarding (blue A200, deep purple 500, teal 500).
    {"introWelcome", "#448aff", "#448aff"},
    {"introDiscovery", "#673ab7", "#673ab7"},
    {"introTracking", "#009688", "#009688"},
    // The statistics: the genres' bars in turn, then the live viewing's card.
    {"chart1", "#2196f3", "#2196f3"},
    {"chart2", "#9c27b0", "#9c27b0"},
    {"chart3", "#009688", "#009688"},
    {"chart4", "#ff9800", "#ff9800"},
    {"chart5", "#e91e63", "#e91e63"},
    {"chart6", "#3f51b5", "#3f51b5"},
    {"chart7", "#4caf50", "#4caf50"},
    {"chart8", "#ffc107", "#ffc107"},
    {"chartLive", "#f44336", "#f44336"},
    // The player: its accent (focus, the next episode) and that pressed, the played part of the
    // seek bar, a pressed light button, the next-episode card (rgb 0.08, 0.08, 0.1 to the 16 bits
    // of a colour), the choice dialog, the band behind subtitles.
    {"playerAccent", "#4f8cff", "#4f8cff"},
    {"playerAccentPressed", "#3d74db", "#3d74db"},
    {"playerProgress", "#9b59ff", "#9b59ff"},
    {"playerButtonPressed", "#e0e0e0", "#e0e0e0"},
    {"playerPanel", "#147b147b199a", "#147b147b199a"},
    {"playerDialog", "#212121", "#212121"},
    {"subtitleBackdrop", "#aa000000", "#aa000000"},
    // The programme guide of the television layout: its ground and its panels.
    {"guideBackground", "#0b0d12", "#0b0d12"},
    {"guidePanel", "#12141c", "#12141c"},
};

QColor blend(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

}  // namespace

Theme* Theme::create(QQmlEngine* engine, QJSEngine*)
{
    return new Theme(engine);
}

Theme::Theme(QObject* parent) : QObject(parent)
{
    m_animation.setDuration(200);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toReal()); });
    apply(1.0);
}

void Theme::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
    m_animation.stop();
    m_animation.start();
}

void Theme::apply(qreal progress)
{
    for (const auto& role : kRoles) {
        const QColor target(QLatin1String(m_dark ? role.dark : role.light));
        const QColor origin(QLatin1String(m_dark ? role.light : role.dark));
        m_colors.insert(QLatin1String(role.name), progress >= 1.0 ? target : blend(origin, target, progress));
    }
}

QString Theme::fontFamily() const
{
    return QStringLiteral("Plus Jakarta Sans");
}

QColor Theme::alpha(const QColor& color, qreal a)
{
    QColor c = color;
    c.setAlphaF(qBound(0.0, a, 1.0));
    return c;
}

TextStyle::TextStyle(qreal size, int weight, qreal letterSpacing, qreal height, QObject* parent)
    : QObject(parent), m_size(size), m_weight(weight), m_letterSpacing(letterSpacing), m_height(height)
{
}

QFont TextStyle::makeFont(qreal size, int weight, qreal letterSpacing)
{
    QFont font(QStringLiteral("Plus Jakarta Sans"));
    font.setPixelSize(qRound(size));
    font.setWeight(QFont::Weight(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// Sizes, weights, letter spacings and line heights of the Material 3 type scale, then of the
// application's own styles.
TypeScale::TypeScale(QObject* parent)
    : QObject(parent),
      m_displayLarge(new TextStyle(57, 400, -0.25, 64.0 / 57, this)),
      m_displayMedium(new TextStyle(45, 400, 0, 52.0 / 45, this)),
      m_displaySmall(new TextStyle(36, 400, 0, 44.0 / 36, this)),
      m_headlineLarge(new TextStyle(32, 400, 0, 40.0 / 32, this)),
      m_headlineMedium(new TextStyle(28, 400, 0, 36.0 / 28, this)),
      m_headlineSmall(new TextStyle(24, 400, 0, 32.0 / 24, this)),
      m_titleLarge(new TextStyle(22, 400, 0, 28.0 / 22, this)),
      m_titleMedium(new TextStyle(16, 500, 0.15, 24.0 / 16, this)),
      m_titleSmall(new TextStyle(14, 500, 0.1, 20.0 / 14, this)),
      m_labelLarge(new TextStyle(14, 500, 0.1, 20.0 / 14, this)),
      m_labelMedium(new TextStyle(12, 500, 0.5, 16.0 / 12, this)),
      m_labelSmall(new TextStyle(11, 500, 0.5, 16.0 / 11, this)),
      m_bodyLarge(new TextStyle(16, 400, 0.5, 24.0 / 16, this)),
      m_bodyMedium(new TextStyle(14, 400, 0.25, 20.0 / 14, this)),
      m_bodySmall(new TextStyle(12, 400, 0.4, 16.0 / 12, this)),
      // The application's name over the sign-in forms.
      m_brandTitle(new TextStyle(34, 700, 0, 40.0 / 34, this)),
      // The code a television shows for signing in, and the same code typed on another device.
      m_displayCode(new TextStyle(56, 800, 12, 64.0 / 56, this)),
      m_headlineCode(new TextStyle(26, 700, 6, 32.0 / 26, this)),
      // The heading of a state that stops a page (an expired code).
      m_titleStatus(new TextStyle(20, 700, 0, 28.0 / 20, this)),
      // The explanation under a sign-in page's heading, and the disclaimer's points.
      m_bodyLead(new TextStyle(15, 400, 0, 1.3, this)),
      // Short notes in banners and error boxes.
      m_bodyNotice(new TextStyle(13, 400, 0, 18.0 / 13, this)),
      // A button's label, as the filled button's.
      m_labelButton(new TextStyle(15, 700, 0.3, 20.0 / 15, this)),
      // The percentage inside a small progress ring, on the line of labelSmall.
      m_labelProgress(new TextStyle(10, 700, 0.5, 16.0 / 11, this)),
      // Subtitles over the picture.
      m_subtitleCue(new TextStyle(32, 400, 0, 1.4, this)),
      // The live-TV player's channel banner: the channel's name and its number.
      m_titleChannel(new TextStyle(18, 700, 0, 24.0 / 18, this)),
      m_headlineChannelNumber(new TextStyle(22, 800, 0, 28.0 / 22, this)),
      // A channel number being typed over the picture.
      m_displayChannelNumber(new TextStyle(32, 800, 0, 40.0 / 32, this))
{
}

const TextStyle* TypeScale::style(const QString& name) const
{
    const QByteArray key = name.toLatin1();
    const int index = metaObject()->indexOfProperty(key.constData());
    if (index < 0)
        return nullptr;
    return metaObject()->property(index).read(this).value<TextStyle*>();
}

QColor Theme::roleColor(const QString& role, bool dark)
{
    for (const auto& r : kRoles)
        if (role == QLatin1String(r.name))
            return QColor(QLatin1String(dark ? r.dark : r.light));
    return {};
}

QColor Theme::successColor()
{
    return roleColor(QLatin1String(kSuccess), true);
}

QColor Theme::dangerColor()
{
    return roleColor(QLatin1String(kDanger), true);
}

QStringList Theme::roleNames()
{
    QStringList names;
    for (const auto& r : kRoles)
        names << QLatin1String(r.name);
    return names;
}

}  // namespace velto
