// The preferred audio and subtitle languages (kept in a TokenStorage), applied once per page: to the first
// track list that holds a real audio track (a later list leaves the user's own choice alone).
// Subtitles preferred "no" are switched off.
#pragma once

#include "features/player/engine/UnifiedPlayer.h"

#include <QObject>
#include <memory>

namespace velto {

class TokenStorage;

class PreferredTracks : public QObject {
    Q_OBJECT

public:
    PreferredTracks(UnifiedPlayer& player, std::shared_ptr<TokenStorage> storage, QObject* parent = nullptr);

    // The engine told its tracks. Nothing reaches the engine once it is disposed.
    QCoro::Task<> apply(UnifiedTracks tracks);

private:
    UnifiedPlayer& m_player;
    std::shared_ptr<TokenStorage> m_storage;
    bool m_applied = false;
};

}  // namespace velto
