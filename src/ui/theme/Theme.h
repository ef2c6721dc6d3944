// The two themes (dark and light) seeded from the accent colour #818CF8, as one QML singleton:
// `Theme.colors.<role>` for the colour roles and the themes' own element colours, `Theme.type.<style>`
// for the text styles, `Theme.spacing`, `Theme.sizes` and `Theme.radius` for gaps, shared sizes and
// corners, `Theme.filledButton`, `Theme.navigationBar` and `Theme.shapes` for the component styles, `Theme.dark` to switch (the root binds it to the theme mode; changes animate
// over 200 ms).
#pragma once

#include "ui/theme/ThemeStyles.h"

#include <QColor>
#include <QObject>
#include <QQmlPropertyMap>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velto {

class Theme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QQmlPropertyMap* colors READ colors CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(velto::TypeScale* type READ type CONSTANT)
    Q_PROPERTY(velto::SpacingScale* spacing READ spacing CONSTANT)
    Q_PROPERTY(velto::SizeStyles* sizes READ sizes CONSTANT)
    Q_PROPERTY(velto::RadiusScale* radius READ radius CONSTANT)
    Q_PROPERTY(velto::NavigationBarStyle* navigationBar READ navigationBar CONSTANT)
    Q_PROPERTY(velto::FilledButtonStyle* filledButton READ filledButton CONSTANT)
    Q_PROPERTY(velto::ShapeStyles* shapes READ shapes CONSTANT)

public:
    static Theme* create(QQmlEngine* engine, QJSEngine*);
    explicit Theme(QObject* parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    QQmlPropertyMap* colors() { return &m_colors; }
    QColor accent() const { return QColor(0x81, 0x8c, 0xf8); }
    QString fontFamily() const;
    TypeScale* type() { return &m_type; }
    SpacingScale* spacing() { return &m_spacing; }
    SizeStyles* sizes() { return &m_sizes; }
    RadiusScale* radius() { return &m_radius; }
    NavigationBarStyle* navigationBar() { return &m_navigationBar; }
    FilledButtonStyle* filledButton() { return &m_filledButton; }
    ShapeStyles* shapes() { return &m_shapes; }

    // A colour with its opacity replaced by a ("primary at alpha 0.16").
    Q_INVOKABLE static QColor alpha(const QColor& color, qreal a);

    // The colour of a role in one theme, without animation (tests, C++ painters).
    static QColor roleColor(const QString& role, bool dark);
    // The status marks (`success`, `danger`), which both themes share, for C++ users such as
    // snack bars raised without a page.
    static QColor successColor();
    static QColor dangerColor();
    static QStringList roleNames();

signals:
    void darkChanged();

private:
    void apply(qreal progress);

    bool m_dark = true;
    QQmlPropertyMap m_colors;
    QVariantAnimation m_animation;
    TypeScale m_type{this};
    SpacingScale m_spacing{this};
    SizeStyles m_sizes{this};
    RadiusScale m_radius{this};
    NavigationBarStyle m_navigationBar{this};
    FilledButtonStyle m_filledButton{this};
    ShapeStyles m_shapes{this};
};

}  // namespace velto
