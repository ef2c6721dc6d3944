// The rows of the live-TV player's channel list: every channel of the zapping list with its
// number (position + 1), title, picture and programme on now, and which one plays. Keyed by
// position, so a list that holds a channel twice keeps both rows; a switch changes the two rows
// whose mark moved.
#pragma once

#include "features/livetv/LiveChannelFacts.h"
#include "records/Channel.h"
#include "ui/models/KeyedListModel.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

namespace velto {

struct LiveTvChannelRow {
    int position = 0;
    QString channelId;
    LiveChannelFacts facts;
    bool current = false;
    bool operator==(const LiveTvChannelRow&) const = default;
};

class LiveTvChannelListModel : public KeyedListModelOf<LiveTvChannelRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The live-TV player's controller makes it")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PositionRole = Qt::UserRole + 1,
        NumberRole,
        ChannelIdRole,
        TitleRole,
        ImageUrlRole,
        ProgrammeRole,
        CurrentRole,
    };

    using KeyedListModelOf::KeyedListModelOf;
    QHash<int, QByteArray> roleNames() const override;

    // The titles in that language.
    void setChannels(const QList<Channel>& channels, int currentIndex, const QString& languageCode);
    void setCurrentIndex(int currentIndex);
    int count() const { return int(items().size()); }

    // Where the list scrolls to show the row at `index` in the middle of the visible height,
    // as near as its ends allow.
    Q_INVOKABLE static qreal centredOffset(int index, qreal rowHeight, qreal visibleHeight, qreal contentHeight);

signals:
    void countChanged();

protected:
    QString keyOf(const LiveTvChannelRow& row) const override { return QString::number(row.position); }
    QVariant dataOf(const LiveTvChannelRow& row, int role) const override;
};

}  // namespace velto
