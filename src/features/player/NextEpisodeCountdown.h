// The countdown to the next item of the player page: at the trigger percent the user chose (none
// when 0) of an item of at least 30 s, it counts 10 steps down and then moves on; a cancel stops
// it for the rest of the page, while the very end of the item (its last second) still moves on.
#pragma once

#include "features/player/controls/PlayerControlsHost.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

namespace velto {

class TokenStorage;

class NextEpisodeCountdown : public QObject {
    Q_OBJECT

public:
    static constexpr int kSteps = 10;

    // Moves on through `page`, by its position and length.
    explicit NextEpisodeCountdown(PlayerControlsHost& page, QObject* parent = nullptr);

    // How long a step lasts.
    void setStep(std::chrono::milliseconds step) { m_timer.setInterval(step); }

    // Reads the trigger percent from the preferences.
    QCoro::Task<> loadTriggerPercent(std::shared_ptr<TokenStorage> storage);
    // The page's tick: moves on at the very end, or starts the countdown at the trigger.
    void check();
    // No countdown for the rest of the page.
    void cancel();
    // The steps stop (the page moves on).
    void stop() { m_timer.stop(); }
    // The page closed.
    void close();

    bool isActive() const { return m_active; }
    int remaining() const { return m_remaining; }
    // The countdown runs, was not cancelled, and there is a next item.
    bool isPopupVisible() const { return m_active && !m_cancelled && m_page.hasNextEpisode(); }

signals:
    void changed();

private:
    void step();

    PlayerControlsHost& m_page;
    int m_triggerPercent = 0;
    bool m_active = false;
    int m_remaining = 5;
    bool m_cancelled = false;
    bool m_closed = false;
    QTimer m_timer;
};

}  // namespace velto
