/*
 * Builds the list of messages from the two flags each time it is asked for, and keeps only the
 * index of the current one. The timer and the flag setters both move that index within the fresh
 * list and announce it with a single signal.
 */
#include "features/home/WaitingMessages.h"

#include "features/home/HomeReadiness.h"
#include "l10n/Localization.h"

namespace velto {

QStringList initialSyncMessages(bool catalogueSyncing, bool tmdbSyncing)
{
    // The same in every language.
    const auto& t = contextlessLocalizations();
    QStringList messages;
    if (catalogueSyncing)
        messages << t.syncWaitingCatalogue1() << t.syncWaitingCatalogue2() << t.syncWaitingCatalogue3();
    if (tmdbSyncing)
        messages << t.syncWaitingTmdb1() << t.syncWaitingTmdb2();
    if (messages.isEmpty())
        messages << t.syncWaitingIdle();
    return messages;
}

WaitingMessages::WaitingMessages(QObject* parent) : QObject(parent)
{
    connect(&m_turn, &QTimer::timeout, this, [this] {
        // The list is counted at each turn, since the flags may have changed it; a single message
        // has nothing to rotate to.
        const int count = int(messages().size());
        if (count < 2)
            return;
        m_index = (m_index + 1) % count;
        emit messageChanged();
    });
}

void WaitingMessages::componentComplete()
{
    // The default period serves when no container is found.
    std::chrono::milliseconds period = HomeTimings{}.messageRotation;
    if (Container* container = Container::of(this))
        period = container->read(homeTimingsProvider).messageRotation;
    m_turn.start(period);
}

void WaitingMessages::setCatalogueSyncing(bool syncing)
{
    if (m_catalogue == syncing)
        return;
    m_catalogue = syncing;
    flagsChanged();
}

void WaitingMessages::setTmdbSyncing(bool syncing)
{
    if (m_tmdb == syncing)
        return;
    m_tmdb = syncing;
    flagsChanged();
}

void WaitingMessages::flagsChanged()
{
    // With both flags on there are five messages; if the turn is at index 4 and the catalogue
    // ends, two remain and it restarts at 0. Index 1 would stay.
    if (m_index >= messages().size())
        m_index = 0;
    emit messageChanged();
}

}  // namespace velto
