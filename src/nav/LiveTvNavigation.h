// The one way every page opens a live channel: the live-TV player when the tap came from a list
// of channels to zap through that holds it, else the plain full-screen player for its stream.
#pragma once

#include "records/Channel.h"

#include <QList>
#include <QString>
#include <optional>

namespace velto {

class Container;
class Router;

// Pushes "/live-tv" after writing liveTvStateProvider (the list as given, at the first channel
// with the tapped channel's id) when `channels` holds at least 2 channels and the tapped one;
// otherwise pushes the player with the channel's stream and `title`, live. Returns at once; the
// calling page stays below the player.
void navigateToLiveTv(Router& router, Container& container, const Channel& channel,
                      const std::optional<QList<Channel>>& channels, const QString& title);

}  // namespace velto
