#include "nav/LiveTvNavigation.h"

#include "nav/LiveTvState.h"
#include "nav/PlayerArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"

namespace velto {

namespace {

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
        PlayerArguments arguments;
        arguments.streamUrl = channel.streamUrl();
        arguments.title = title;
        arguments.isLive = true;
        router.push(routes::player(arguments));
        return;
    }
    container.notifier(liveTvStateProvider).setState(LiveTvState(*channels, int(*index)));
    router.push(QString::fromLatin1(routes::kLiveTv));
}

}  // namespace velto
