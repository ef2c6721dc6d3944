/*
 * Turns the phase name of a step into a readable text and compares two steps by content. In some
 * phases the counts decide which text is taken or are written into it.
 */
#include "records/SyncProgress.h"

#include "l10n/Localization.h"

#include <QLocale>

namespace velto {

QString SyncProgress::phaseLabel() const
{
    // The labels exist in English only.
    static const AppLocalizations en = lookupAppLocalizations(QLocale(QLocale::English));
    const QString current = QString::number(m_current);
    if (m_phase == kFetching)
        return en.syncPhaseFetching();
    if (m_phase == kServerProcessing)
        return en.syncPhaseServerProcessing();
    if (m_phase == QLatin1String("connecting"))
        return en.syncPhaseConnecting();
    if (m_phase == QLatin1String("downloading"))
        return en.syncPhaseDownloading();
    // A total below 1 selects the text without a count: 500 of 0 gives the plain one, 500 of 800
    // the one with 500 in it.
    if (m_phase == QLatin1String("parsing"))
        return m_total < 1 ? en.syncPhaseParsing() : en.syncPhaseParsed(current);
    if (m_phase == QLatin1String("storing"))
        return m_total < 1 ? en.syncPhaseStoring() : en.syncPhaseStoringChannels();
    if (m_phase == QLatin1String("storing_live"))
        return en.syncPhaseStoringLive();
    if (m_phase == QLatin1String("matching"))
        return m_total < 1 ? en.syncPhaseMatching() : en.syncPhaseMatchingProgress(current, QString::number(m_total));
    if (m_phase == QLatin1String("cleanup"))
        return en.syncPhaseCleanup();
    if (m_phase == QLatin1String("categories"))
        return en.syncPhaseCategories();
    if (m_phase == QLatin1String("epg_sync"))
        return en.syncPhaseEpg();
    // "done" and "error" have no text above, so they too come back as they are.
    return m_phase;
}

bool SyncProgress::operator==(const SyncProgress& other) const
{
    // SyncResult has no operator==, so a field added there must be compared here as well. The
    // has_value() test comes first: past it, a result on this side proves one on the other.
    const bool sameResult = m_result.has_value() == other.m_result.has_value() &&
                            (!m_result || (m_result->inserted() == other.m_result->inserted() && m_result->updated() == other.m_result->updated() &&
                                           m_result->deleted() == other.m_result->deleted() &&
                                           m_result->liveSyncPending() == other.m_result->liveSyncPending()));
    return m_phase == other.m_phase && m_current == other.m_current && m_total == other.m_total && sameResult && m_error == other.m_error;
}

}  // namespace velto
