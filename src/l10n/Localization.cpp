/*
 * Chooses French or English for the interface's texts from a list of language tags. The list comes
 * from the system unless setSystemLanguages has replaced it, and it is read again on each lookup,
 * so a replacement affects later lookups only.
 */
#include "Localization.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <optional>

namespace velto {

namespace {

// Returns a reference so that the same function serves for reading and for replacing; no value
// means the system's own list counts.
std::optional<QStringList>& languageOverride()
{
    static std::optional<QStringList> languages;
    return languages;
}

QString languageCode(const QString& tag)
{
    // "fr-CA", "fr_CA" and "fr" all name French.
    return QLocale(QString(tag).replace(QLatin1Char('-'), QLatin1Char('_'))).name().section(QLatin1Char('_'), 0, 0);
}

}  // namespace

Language pageLanguage(const QStringList& preferredLanguages)
{
    // The order of the list decides, and other languages are passed over: "de", "fr-CA", "en"
    // gives French.
    for (const QString& tag : preferredLanguages) {
        const QString code = languageCode(tag);
        if (code == QLatin1String("fr"))
            return Language::French;
        if (code == QLatin1String("en"))
            return Language::English;
    }
    return Language::English;
}

AppLocalizations lookupAppLocalizations(const QLocale& locale)
{
    return AppLocalizations(locale.language() == QLocale::French ? Language::French : Language::English);
}

QStringList systemLanguages()
{
    if (languageOverride())
        return *languageOverride();
    return QLocale::system().uiLanguages();
}

void setSystemLanguages(const QStringList& languages)
{
    // An empty list removes the replacement.
    languageOverride() = languages.isEmpty() ? std::nullopt : std::optional<QStringList>(languages);
}

AppLocalizations pageLocalizations()
{
    return AppLocalizations(pageLanguage(systemLanguages()));
}

AppLocalizations localizationsFor(const QString& languageCode)
{
    // Compares the bare code exactly, so "fr-CA" would give English.
    return AppLocalizations(languageCode == QLatin1String("fr") ? Language::French : Language::English);
}

AppLocalizations contextlessLocalizations()
{
    const QStringList languages = systemLanguages();
    // Later entries are not consulted: "de-DE", "fr-FR" gives English here, but French for a page.
    return lookupAppLocalizations(QLocale(languages.isEmpty() ? QStringLiteral("en") : QString(languages.first()).replace(QLatin1Char('-'), QLatin1Char('_'))));
}

Strings* Strings::create(QQmlEngine* engine, QJSEngine*)
{
    return new Strings(pageLanguage(systemLanguages()), engine);
}

}  // namespace velto
