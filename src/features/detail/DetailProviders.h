// The titles similar to one title and its people, by the title's channel id, for the profile in
// use (its detail is the catalogue's: features/catalogue/ChannelDetailProvider).
#pragma once

#include "records/CastMember.h"
#include "records/Channel.h"
#include "state/Container.h"

#include <QJsonValue>
#include <QList>

namespace velto {

// GET "/profiles/{p}/channels/{id}/similar?limit=12", reply member "channels", in reply order.
extern const FutureFamily<QList<Channel>, QString> similarChannelsProvider;

// The people of a credits reply: every director ("directors", optional) in order, then every
// actor ("cast", required) who does not direct the title, in order. A person who directs and
// acts is listed once, as a director; an entry repeated within one list stays.
QList<CastMember> readCredits(const QJsonValue& reply);
// GET "/profiles/{p}/channels/{id}/credits", without the response cache, through readCredits.
// Loaded again only when invalidated (the page's pull-down) or when the profile changes.
extern const FutureFamily<QList<CastMember>, QString> creditsProvider;

}  // namespace velto
