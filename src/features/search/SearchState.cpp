/*
 * Picks the results whose type matches exactly; an unknown type gives an empty list.
 */
#include "features/search/SearchState.h"

namespace velto {

QList<Channel> SearchState::ofType(const QString& type) const
{
    QList<Channel> kept;
    for (const Channel& channel : results)
        if (channel.type() == type)
            kept.append(channel);
    return kept;
}

}  // namespace velto
