// The player page's registration with the backend's stream registry (StreamConcurrencyService):
// the page's token, taken as soon as the page starts, so that a page closing after this one
// opened no longer ends its stream; the start for a profile on this device (a registry that fails
// otherwise than by refusing lets the stream play unregistered); the alternative source of a
// switched start (its address, else the same episode of the alternative's seasons); the end of
// the registration on leaving and on closing. The service keeps the heartbeat while registered.
#pragma once

#include "features/player/StreamConcurrencyService.h"
#include "nav/PlayerArguments.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace velto {

class StreamRegistration : public QObject {
    Q_OBJECT

public:
    StreamRegistration(Container& container, PlayerArguments arguments, QObject* parent = nullptr);

    // Registers the stream for the profile on this device. The refusal's text when the registry
    // refused; none when it may play (registered, switched or unregistered) or once closed.
    QCoro::Task<std::optional<QString>> start(QString profileId);
    // Ends the registration; completes once the backend answered.
    QCoro::Task<> stop();
    // The page closed: the registration ends without waiting, and a start on the way goes no
    // further.
    void close();

    // The alternative source's address when the registry switched the stream, else the route's.
    QString activeStreamUrl() const { return m_alternativeStreamUrl.value_or(m_arguments.streamUrl); }
    StreamConcurrencyService::Token token() const { return m_token; }

private:
    QCoro::Task<std::optional<QString>> resolveAlternativeStreamUrl(std::optional<QString> channelId, std::optional<QString> streamUrl);

    QPointer<Container> m_container;
    const PlayerArguments m_arguments;
    std::shared_ptr<StreamConcurrencyService> m_streams;
    StreamConcurrencyService::Token m_token = 0;
    std::optional<QString> m_alternativeStreamUrl;
    bool m_closed = false;
};

}  // namespace velto
