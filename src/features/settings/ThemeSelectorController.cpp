/*
 * Links a theme choice in QML to the container's theme-mode notifier; the container is looked up
 * only at componentComplete(), so before that mode() is empty and choose() does nothing.
 */
#include "features/settings/ThemeSelectorController.h"

#include "ui/theme/ThemeModeProvider.h"

namespace velto {

void ThemeSelectorController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_mode = m_container->listen(themeModeProvider, [this] { emit changed(); });
    emit changed();
}

QString ThemeSelectorController::mode() const
{
    return m_container ? themeModeName(m_container->read(themeModeProvider)) : QString();
}

void ThemeSelectorController::choose(const QString& mode)
{
    if (m_container)
        m_container->notifier(themeModeProvider).setThemeMode(themeModeFromName(mode));
}

}  // namespace velto
