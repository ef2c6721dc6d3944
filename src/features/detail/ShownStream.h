// What a title's detail page shows of the stream chosen: the variant's when one is chosen, else
// the title's own. The page works it out on every update and hands it to its parts.
#pragma once

#include "features/catalogue/ChannelDetail.h"

#include <QList>
#include <QString>
#include <optional>

namespace velto {

struct ShownStream {
    QString streamUrl;
    QString channelId;
    // A playlist series' seasons: the variant's when it has its own, else the title's.
    std::optional<ChannelSeasons> episodes;
    // The episodes season by season (not for an Xtream series), and the key of their batch
    // progress.
    QList<Channel> playlist;
    QString batchKey;
    bool xtreamSeries = false;
    // A series' variant whose detail is still loading, or failed.
    bool variantLoading = false;
    QString variantError;
};

}  // namespace velto
