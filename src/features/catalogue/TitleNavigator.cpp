/*
 * Opens pages for titles, categories and lists through the router found in the container; without
 * a container these calls do nothing. A live title goes to live TV with the live channels of its
 * row, any other title to its detail page.
 */
#include "features/catalogue/TitleNavigator.h"

#include "nav/LiveTvNavigation.h"
#include "nav/PageArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"

namespace velto {

namespace {

QList<Channel> channelsOf(const QVariant& value)
{
    QList<Channel> out;
    const QVariantList list = value.toList();
    out.reserve(list.size());
    // Entries that do not convert to a channel are dropped, so the result can be shorter than the
    // input; a value that cannot be read as a list gives an empty one.
    for (const QVariant& item : list)
        if (item.canConvert<Channel>())
            out.append(item.value<Channel>());
    return out;
}

}  // namespace

TitleNavigator::TitleNavigator(QObject* parent) : QObject(parent) {}

void TitleNavigator::setLanguageCode(const QString& code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
}

QList<Channel> TitleNavigator::liveChannelsOf(const QVariant& channels)
{
    QList<Channel> live = channelsOf(channels);
    live.removeIf([](const Channel& c) { return !c.isLive(); });
    return live;
}

void TitleNavigator::openTitle(const Channel& channel, const QVariant& rowChannels)
{
    // Of a row with three live channels and two films, only the three are passed on.
    if (channel.isLive())
        openLive(channel, toVariant(liveChannelsOf(rowChannels)), channel.localizedTitle(m_languageCode));
    else
        openDetail(channel.id());
}

void TitleNavigator::openLive(const Channel& channel, const QVariant& channels, const QString& title)
{
    if (!m_container)
        return;
    // No value and an empty list are kept apart: the first leaves the optional unset, the second
    // passes a list without channels.
    std::optional<QList<Channel>> list;
    if (channels.isValid() && !channels.isNull())
        list = channelsOf(channels);
    navigateToLiveTv(*m_container->read(routerProvider), *m_container, channel, list, title);
}

void TitleNavigator::openDetail(const QString& channelId)
{
    push(routes::channel(channelId));
}

void TitleNavigator::openCategory(const QString& categoryId, const QString& name, const QString& type)
{
    push(routes::category({categoryId, name, type}));
}

void TitleNavigator::openLists()
{
    push({QString::fromLatin1(routes::kLists)});
}

void TitleNavigator::openList(const QString& listId)
{
    push(routes::list({listId, {}}));
}

void TitleNavigator::push(const RouteTarget& target)
{
    if (m_container)
        m_container->read(routerProvider)->push(target);
}

}  // namespace velto
