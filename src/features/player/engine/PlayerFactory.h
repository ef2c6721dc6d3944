// Where the player pages get their engine: createPlayer() unless a test puts a scripted player
// in its place.
#pragma once

#include "features/player/engine/UnifiedPlayer.h"
#include "state/Container.h"

#include <functional>
#include <memory>

namespace velto {

struct PlayerFactory {
    std::function<std::unique_ptr<UnifiedPlayer>()> create;
};

extern const Provider<PlayerFactory> playerFactoryProvider;

}  // namespace velto
