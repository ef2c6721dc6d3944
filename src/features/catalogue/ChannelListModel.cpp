/*
 * Exposes each title to a view under two roles, the whole channel and its id, and hands new lists
 * to the keyed base model, which works out the row changes.
 */
#include "features/catalogue/ChannelListModel.h"

namespace velto {

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    return {{ChannelRole, "channel"}, {ChannelIdRole, "channelId"}};
}

void ChannelListModel::setChannels(const QList<Channel>& channels)
{
    setItems(std::vector<Channel>(channels.cbegin(), channels.cend()));
}

QVariant ChannelListModel::dataOf(const Channel& channel, int role) const
{
    switch (role) {
    case ChannelRole:
        return QVariant::fromValue(channel);
    case ChannelIdRole:
        return channel.id();
    default:
        return {};
    }
}

}  // namespace velto
