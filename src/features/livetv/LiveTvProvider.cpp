#include "features/livetv/LiveTvProvider.h"

namespace velto {

const NotifierProvider<LiveTvNotifier> liveTvStateProvider(QStringLiteral("liveTvStateProvider"));
const NotifierProvider<LiveBrowseNotifier> liveBrowseProvider(QStringLiteral("liveBrowseProvider"));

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

LiveBrowseState LiveBrowseNotifier::setCategory(std::optional<QString> categoryId)
{
    setState(state().copyWith(std::move(categoryId)));
    return state();
}

}  // namespace velto
