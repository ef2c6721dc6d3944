#include "features/player/engine/PlayerFactory.h"

namespace velto {

const Provider<PlayerFactory> playerFactoryProvider(QStringLiteral("playerFactoryProvider"), [](Ref) {
    return PlayerFactory{[] { return createPlayer(); }};
});

}  // namespace velto
