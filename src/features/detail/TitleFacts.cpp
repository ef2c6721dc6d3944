/*
 * Keeps a copy of one title and works out each fact from it when asked, so nothing here is cached.
 * show and clear replace the title and its source together, and setLanguageCode changes the
 * language the localized getters use. All three end in the same changed signal, which makes
 * bindings read every property again.
 */
#include "features/detail/TitleFacts.h"

namespace velto {

TitleFacts::TitleFacts(QObject* parent) : QObject(parent) {}

void TitleFacts::show(const Channel& title, const QString& sourceName, bool showSource)
{
    // All three fields are set before the signal, so a binding never sees a new title beside the
    // old source.
    m_title = title;
    m_sourceName = sourceName;
    m_showSource = showSource;
    emit changed();
}

void TitleFacts::clear()
{
    // The language code stays, ready for the next title.
    m_title.reset();
    m_sourceName.clear();
    m_showSource = false;
    emit changed();
}

void TitleFacts::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    emit changed();
}

QString TitleFacts::type() const { return m_title ? m_title->type() : QString(); }

QString TitleFacts::title() const { return m_title ? m_title->localizedTitle(m_languageCode) : QString(); }

QString TitleFacts::backdropUrl() const { return m_title ? m_title->localizedBackdropImage(m_languageCode).value_or(QString()) : QString(); }

QString TitleFacts::year() const { return m_title && m_title->tmdbYear() ? QString::number(*m_title->tmdbYear()) : QString(); }

QString TitleFacts::certification() const { return m_title ? m_title->tmdbCertification().value_or(QString()) : QString(); }

QString TitleFacts::runtime() const { return m_title ? m_title->formattedRuntime().value_or(QString()) : QString(); }

QString TitleFacts::rating() const
{
    if (!m_title)
        return {};
    // The number wins over the title's own rating text and keeps one decimal: 8 reads "8.0 /10".
    if (m_title->tmdbRating())
        return QString::number(*m_title->tmdbRating(), 'f', 1) + QStringLiteral(" /10");
    return m_title->ratingValue().value_or(QString());
}

QStringList TitleFacts::genres() const { return m_title ? m_title->localizedGenreNames(m_languageCode) : QStringList(); }

QString TitleFacts::synopsis() const { return m_title ? m_title->localizedDescription(m_languageCode).value_or(QString()) : QString(); }

bool TitleFacts::matched() const { return m_title && m_title->tmdbId().has_value(); }

}  // namespace velto
