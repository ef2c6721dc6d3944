// The detail of one title and the titles similar to it, by the title's channel id, for the
// profile in use.
#pragma once

#include "features/detail/ChannelDetail.h"
#include "state/Container.h"

namespace velto {

// GET "/profiles/{p}/channels/{id}" with the content cache's options.
extern const FutureFamily<ChannelDetail, QString> channelDetailProvider;
// GET "/profiles/{p}/channels/{id}/similar?limit=12", reply member "channels", in reply order.
extern const FutureFamily<QList<Channel>, QString> similarChannelsProvider;

}  // namespace velto
