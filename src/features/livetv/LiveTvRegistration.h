// The live-TV player's registration with the backend's stream registry. Every channel it
// registers takes a new token, so that the end of the previous channel's registration, however
// late, never ends the next one's. A start is made for the profile in use on this device with the
// channel's id and source; the end of a registration waits for the backend at most the stop
// limit (the end is still sent, and the next start waits for it as the registry's service does).
#pragma once

#include "features/player/StreamConcurrencyService.h"
#include "records/Channel.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>
#include <optional>

namespace velto {

class LiveTvRegistration : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        // The refusal's text; none when the channel may play.
        std::optional<QString> refusal;
        // The stream of another source that the registry moved the playback to.
        std::optional<QString> alternativeStreamUrl;
    };

    LiveTvRegistration(Container& container, std::chrono::milliseconds stopLimit, QObject* parent = nullptr);

    // Registers the channel. Fails when the profile in use cannot be read; a registry whose
    // answer cannot be read lets the channel play unregistered. Once closed, nothing is refused.
    QCoro::Task<Outcome> start(Channel channel);
    // Ends the current registration; completes once the backend answered, or at the stop limit.
    QCoro::Task<> stop();
    // The page closed: the registration ends without waiting.
    void close();

    StreamConcurrencyService::Token token() const { return m_token; }

private:
    QPointer<Container> m_container;
    std::shared_ptr<StreamConcurrencyService> m_streams;
    const std::chrono::milliseconds m_stopLimit;
    StreamConcurrencyService::Token m_token = 0;
    bool m_closed = false;
};

}  // namespace velto
