#include "app/Theme.h"

#include <QHash>
#include <QQmlEngine>

namespace velto {

namespace {

struct Role {
    const char* name;
    const char* dark;
    const char* light;
};

// The seeded colour scheme of each brightness, then the themes' own element colours.
constexpr Role kRoles[] = {
#include "app/ThemeRoles.inc"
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

QColor Theme::roleColor(const QString& role, bool dark)
{
    for (const auto& r : kRoles)
        if (role == QLatin1String(r.name))
            return QColor(QLatin1String(dark ? r.dark : r.light));
    return {};
}

QStringList Theme::roleNames()
{
    QStringList names;
    for (const auto& r : kRoles)
        names << QLatin1String(r.name);
    return names;
}

}  // namespace velto
