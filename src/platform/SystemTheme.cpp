#include "platform/SystemTheme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

namespace velto {

bool systemPrefersDark()
{
#ifdef Q_OS_WIN
    QSettings personalize(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
                          QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (light.isValid())
        return light.toInt() == 0;
#endif
    // Elsewhere the platform theme sets the application palette from the desktop's colours.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128;
}

}  // namespace velto
