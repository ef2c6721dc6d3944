/*
 * Hands the channel list to QML as variants, and moves the position by replacing the whole state
 * with a copy that has the new index.
 */
#include "nav/LiveTvState.h"

namespace velto {

const NotifierProvider<LiveTvNotifier> liveTvStateProvider(QStringLiteral("liveTvStateProvider"));

QVariantList LiveTvState::channelValues() const
{
    QVariantList list;
    list.reserve(m_channels.size());
    for (const Channel& channel : m_channels)
        list.append(QVariant::fromValue(channel));
    return list;
}

LiveTvState LiveTvNotifier::updateIndex(int index)
{
    setState(state().copyWith(index));
    return state();
}

}  // namespace velto
