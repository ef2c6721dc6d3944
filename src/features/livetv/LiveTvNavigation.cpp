/*
 * Opens a tapped live channel, either in the zapping player or alone in the plain player. The
 * choice depends on whether a list came along that has at least two channels and holds the tapped
 * one.
 */
#include "features/livetv/LiveTvNavigation.h"

#include "features/livetv/LiveTvProvider.h"
#include "nav/ArgumentMap.h"
#include "nav/Router.h"
#include "nav/Routes.h"

namespace velto {

namespace {

// Compares by id and returns the first match, so a channel listed twice opens at its earlier
// position.
std::optional<qsizetype> positionOf(const QList<Channel>& channels, const QString& id)
{
    for (qsizetype i = 0; i < channels.size(); ++i)
        if (channels[i].id() == id)
            return i;
    return std::nullopt;
}

}  // namespace

void navigateToLiveTv(Router& router, Container& container, const Channel& channel,
                      const std::optional<QList<Channel>>& channels, const QString& title)
{
    const auto index = channels && channels->size() >= 2 ? positionOf(*channels, channel.id()) : std::nullopt;
    if (!index) {
        // No list to zap through, or one that does not hold the tapped channel: that channel
        // plays on its own.
        auto store = ArgumentStore::create();
        ArgumentMap* arguments = store->createMap();
        arguments->set(QStringLiteral("streamUrl"), channel.streamUrl());
        arguments->set(QStringLiteral("title"), title);
        arguments->set(QStringLiteral("isLive"), true);
        router.push(QString::fromLatin1(routes::kPlayer), QVariant::fromValue(static_cast<QObject*>(arguments)));
        return;
    }
    // Set before the push, because the live-TV player reads this state once when it starts and
    // ignores later writes.
    container.notifier(liveTvStateProvider).setState(LiveTvState(*channels, int(*index)));
    router.push(QString::fromLatin1(routes::kLiveTv));
}

}  // namespace velto
