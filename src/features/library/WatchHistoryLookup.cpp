/*
 * Answers QML's questions about single titles from the history map and counts the map's changes.
 * The answers come from plain method calls, which a binding cannot observe by themselves, so
 * reading the revision next to them is what makes the binding run again.
 */
#include "features/library/WatchHistoryLookup.h"

#include "features/library/WatchHistoryProvider.h"

namespace velto {

WatchHistoryLookup::WatchHistoryLookup(QObject* parent) : QObject(parent) {}

void WatchHistoryLookup::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_subscription = m_container->listen(watchHistoryMapProvider, [this] {
        // Raised before the signal, so a binding that runs on it reads the new number.
        ++m_revision;
        emit revisionChanged();
    });
}

QVariant WatchHistoryLookup::progressOf(const QString& channelId) const
{
    if (!m_container)
        return {};
    // The map is held in a local value because the iterator below points into it.
    const WatchHistoryMap map = m_container->read(watchHistoryMapProvider);
    const auto it = map.constFind(channelId);
    return it == map.constEnd() ? QVariant() : QVariant(it->ratio());
}

bool WatchHistoryLookup::isWatched(const QString& channelId) const
{
    if (!m_container)
        return false;
    const WatchHistoryMap map = m_container->read(watchHistoryMapProvider);
    const auto it = map.constFind(channelId);
    return it != map.constEnd() && it->isCompleted();
}

}  // namespace velto
