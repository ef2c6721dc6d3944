/*
 * Turns the zapping list into rows for QML and keeps one row marked as the channel playing.
 * setChannels builds the rows anew from the channels, while setCurrentIndex copies the rows it has
 * and moves only the mark. Both hand a whole new list to setItems, and dataOf then answers QML's
 * role requests from the stored rows.
 */
#include "features/livetv/LiveTvChannelListModel.h"

#include <algorithm>

namespace velto {

QHash<int, QByteArray> LiveTvChannelListModel::roleNames() const
{
    return {{PositionRole, "position"},     {NumberRole, "number"},       {ChannelIdRole, "channelId"}, {TitleRole, "title"},
            {ImageUrlRole, "imageUrl"},     {ProgrammeRole, "programme"}, {CurrentRole, "current"}};
}

void LiveTvChannelListModel::setChannels(const QList<Channel>& channels, int currentIndex, const QString& languageCode)
{
    // Taken before setItems replaces the rows, so that countChanged goes out only when the size
    // really differs.
    const int before = count();
    std::vector<LiveTvChannelRow> rows;
    rows.reserve(size_t(channels.size()));
    for (int i = 0; i < channels.size(); ++i)
        rows.push_back({i, channels[i].id(), LiveChannelFacts::of(channels[i], languageCode), i == currentIndex});
    setItems(std::move(rows));
    if (count() != before)
        emit countChanged();
}

void LiveTvChannelListModel::setCurrentIndex(int currentIndex)
{
    std::vector<LiveTvChannelRow> rows = items();
    for (auto& row : rows)
        row.current = row.position == currentIndex;
    setItems(std::move(rows));
}

qreal LiveTvChannelListModel::centredOffset(int index, qreal rowHeight, qreal visibleHeight, qreal contentHeight)
{
    // With 20 rows of 60 in a view of 300, row 10 gives 600 - 150 + 30 = 480. Row 0 gives -120,
    // held at 0, and row 19 gives 1020, held at 1200 - 300 = 900.
    const qreal offset = index * rowHeight - visibleHeight / 2 + rowHeight / 2;
    // The inner max keeps the upper bound from going below 0 when the content is shorter than the
    // view; std::clamp is undefined for such bounds.
    return std::clamp(offset, qreal(0), std::max(qreal(0), contentHeight - visibleHeight));
}

QVariant LiveTvChannelListModel::dataOf(const LiveTvChannelRow& row, int role) const
{
    switch (role) {
    case PositionRole:
        return row.position;
    case NumberRole:
        return row.position + 1;
    case ChannelIdRole:
        return row.channelId;
    case TitleRole:
        return row.facts.title;
    case ImageUrlRole:
        return row.facts.imageUrl;
    case ProgrammeRole:
        return row.facts.trimmedProgrammeTitleText();
    case CurrentRole:
        return row.current;
    default:
        return {};
    }
}

}  // namespace velto
