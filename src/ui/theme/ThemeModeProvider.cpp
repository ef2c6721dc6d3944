/*
 * Keeps the theme mode as provider state: dark at first, then the saved mode once storage has
 * answered. A change goes to the state first and then to storage, as a lower-case name. Storage
 * exceptions are logged and leave the state as it is.
 */
#include "ui/theme/ThemeModeProvider.h"

#include "storage/TokenStorage.h"

#include <QDebug>
#include <QPointer>

namespace velto {

const NotifierProvider<ThemeModeNotifier> themeModeProvider(QStringLiteral("themeModeProvider"));

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::System:
        return QStringLiteral("system");
    case ThemeMode::Dark:
        break;
    }
    return QStringLiteral("dark");
}

ThemeMode themeModeFromName(const QString& name)
{
    if (name == QLatin1String("light"))
        return ThemeMode::Light;
    if (name == QLatin1String("system"))
        return ThemeMode::System;
    return ThemeMode::Dark;
}

ThemeMode ThemeModeNotifier::build()
{
    // Not awaited, so build returns dark without waiting for storage.
    loadSaved();
    return ThemeMode::Dark;
}

QCoro::Task<> ThemeModeNotifier::loadSaved()
{
    // The notifier may be destroyed while the read is suspended; the pointer is then null and the
    // result is dropped.
    QPointer<ThemeModeNotifier> self(this);
    std::optional<QString> saved;
    try {
        saved = co_await ref().read(tokenStorageProvider)->getThemeMode();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[THEME] reading the saved mode failed:" << e.what();
        co_return;
    }
    if (self && saved)
        setState(themeModeFromName(*saved));
}

void ThemeModeNotifier::setThemeMode(ThemeMode mode)
{
    setState(mode);
    // Captures nothing: a coroutine keeps its by-value parameters, not its lambda's captures, and
    // this temporary lambda may be gone before the save ends.
    auto save = [](std::shared_ptr<TokenStorage> tokens, QString name) -> QCoro::Task<> {
        try {
            co_await tokens->saveThemeMode(name);
        } catch (const std::exception& e) {
            qDebug().noquote() << "[THEME] saving the mode failed:" << e.what();
        }
    };
    save(ref().read(tokenStorageProvider), themeModeName(mode));
}

}  // namespace velto
