// A list of titles as a model that changes row by row (keyed by the title's id), so that a view
// keeps its scroll position and delegates when a page is appended or the order changes.
#pragma once

#include "records/Channel.h"
#include "ui/models/KeyedListModel.h"

#include <QList>

namespace velto {

class ChannelListModel : public KeyedListModelOf<Channel> {
    Q_OBJECT

public:
    enum Role {
        ChannelRole = Qt::UserRole + 1,
        ChannelIdRole,
    };

    using KeyedListModelOf::KeyedListModelOf;
    QHash<int, QByteArray> roleNames() const override;

    void setChannels(const QList<Channel>& channels);

protected:
    QString keyOf(const Channel& channel) const override { return channel.id(); }
    QVariant dataOf(const Channel& channel, int role) const override;
};

}  // namespace velto
