/*
 * Turns a watch-history entry into a navigation and into the texts and bar share of its card. A
 * press goes through resume, which picks the way in from the channel's type and stream address;
 * the other methods only compute values from what they are passed. The language code is the one
 * state the titles depend on.
 */
#include "features/library/ContinueWatchingController.h"

#include "nav/LiveTvNavigation.h"
#include "nav/PlayerArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"

#include <algorithm>

namespace velto {

ContinueWatchingController::ContinueWatchingController(QObject* parent) : QObject(parent) {}

void ContinueWatchingController::setLanguageCode(const QString& code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
}

void ContinueWatchingController::resume(const WatchHistoryItem& item)
{
    // The container is null before componentComplete and once it is destroyed; a press is then
    // dropped.
    if (!m_container)
        return;
    const Channel& channel = item.channel();
    Router& router = *m_container->read(routerProvider);
    const QString title = channel.localizedTitle(m_languageCode);
    // Live is tested first, so a live channel with an empty stream address still goes to live TV,
    // not to the detail page.
    if (channel.isLive()) {
        navigateToLiveTv(router, *m_container, channel, std::nullopt, title);
    } else if (channel.type() == QLatin1String("series") || channel.streamUrl().isEmpty()) {
        // The player needs an address; without one the detail page is the way in.
        router.push(routes::channel(channel.id()));
    } else {
        PlayerArguments arguments;
        arguments.streamUrl = channel.streamUrl();
        arguments.title = title;
        arguments.channelId = channel.id();
        router.push(routes::player(arguments));
    }
}

double ContinueWatchingController::progressOf(const WatchHistoryItem& item)
{
    // Keeps the bar within its track: a ratio of 1.3 comes back as 1.0.
    return std::clamp(item.ratio(), 0.0, 1.0);
}

QString ContinueWatchingController::spokenLabel(const WatchHistoryItem& item, const QString& heading) const
{
    // The parts are joined at the end so that a missing one leaves no stray comma: heading
    // "Resume" and title "Harbour" alone give "Resume: Harbour".
    QStringList parts{heading + QStringLiteral(": ") + item.channel().localizedTitle(m_languageCode)};
    if (const auto tag = item.episodeTag())
        parts << *tag;
    if (const QString left = item.remainingTimeLabel(); !left.isEmpty())
        parts << left;
    return parts.join(QStringLiteral(", "));
}

QString ContinueWatchingController::styledPart(const QString& text)
{
    // To be applied once per text: a second pass would escape the ampersand of "&lt;" and show the
    // entity itself.
    return text.toHtmlEscaped();
}

}  // namespace velto
