// Which of the two languages a text takes. Pages follow the first English or French language in
// the user's list of system languages (English when there is none); code without a page follows
// the first system language alone (French for French, English otherwise).
#pragma once

#include "AppLocalizations.h"

#include <QLocale>
#include <QStringList>

namespace velto {

// The page language for a list of preferred system languages ("fr-CA", "en-US", "de"...).
Language pageLanguage(const QStringList& preferredLanguages);

// The localisation for one locale: French for French, English for every other language.
AppLocalizations lookupAppLocalizations(const QLocale& locale);

// The system's preferred languages, first first. Tests and the application may replace them.
QStringList systemLanguages();
void setSystemLanguages(const QStringList& languages);

// The texts of a page: the page language of the system's languages.
AppLocalizations pageLocalizations();

// The texts for a language code that a page hands over ("fr" is French, anything else English).
AppLocalizations localizationsFor(const QString& languageCode);

// The texts for code without a page (snack bars raised by services): the first system language.
AppLocalizations contextlessLocalizations();

}  // namespace velto
