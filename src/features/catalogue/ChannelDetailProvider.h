// The detail of one title by its channel id, for the profile in use: what its page shows and
// what the seasons of a series hang on.
#pragma once

#include "features/catalogue/ChannelDetail.h"
#include "state/Container.h"

namespace velto {

// GET "/profiles/{p}/channels/{id}" with the content cache's options.
extern const FutureFamily<ChannelDetail, QString> channelDetailProvider;

}  // namespace velto
