// The colour theme mode: light, dark or following the system. Starts dark on every start and
// switches to the saved mode once it has been read.
#pragma once

#include "state/Container.h"

namespace velto {

enum class ThemeMode { Light, Dark, System };

QString themeModeName(ThemeMode mode);
// "light" and "system" by exact text; anything else is dark.
ThemeMode themeModeFromName(const QString& name);

class ThemeModeNotifier : public Notifier<ThemeMode> {
    Q_OBJECT
public:
    ThemeMode build() override;
    void setThemeMode(ThemeMode mode);

private:
    QCoro::Task<> loadSaved();
};

extern const NotifierProvider<ThemeModeNotifier> themeModeProvider;

}  // namespace velto
