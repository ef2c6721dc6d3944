/*
 * Registers the channel being watched with the stream concurrency service and ends that
 * registration again. Each start takes a new token, and stop and close act on the latest one. The
 * outcome is a refusal text, another stream URL, or neither, in which case the channel's own
 * stream plays.
 */
#include "features/livetv/LiveTvRegistration.h"

#include "base/SignalWait.h"
#include "features/profiles/ProfileProviders.h"
#include "l10n/Localization.h"
#include "platform/PlatformUtils.h"

#include <QDebug>


namespace velto {

LiveTvRegistration::LiveTvRegistration(Container& container, std::chrono::milliseconds stopLimit, QObject* parent)
    : QObject(parent), m_container(&container), m_streams(container.read(streamConcurrencyProvider)), m_stopLimit(stopLimit)
{
}

QCoro::Task<LiveTvRegistration::Outcome> LiveTvRegistration::start(Channel channel)
{
    QPointer<LiveTvRegistration> self(this);
    QPointer<Container> container(m_container);
    // A local copy, so the service can still be used after a wait during which this object went
    // away.
    const auto streams = m_streams;
    // Taken before anything is awaited: from now on an earlier token's end changes nothing.
    const auto token = m_token = streams->issueToken();
    // A failure here is not caught and reaches the caller, unlike one from startStream below.
    const Profile profile = co_await container->future(currentProfileProvider);
    const QString deviceName = co_await getDeviceName();
    if (!self || m_closed)
        co_return Outcome{};

    StreamStartResult result = StreamStartResult::defaultResult();
    const std::optional<QString> sourceId = channel.sourceId().isEmpty() ? std::nullopt : std::optional<QString>(channel.sourceId());
    try {
        result = co_await streams->startStream(token, channel.id(), deviceName, profile.id(), sourceId);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[LiveTv] stream registration failed, playing unregistered:" << e.what();
    }
    if (!self || m_closed)
        co_return Outcome{};

    Outcome outcome;
    // A refusal wins over a switched source, and a switch without a usable URL is ignored.
    if (!result.allowed)
        outcome.refusal = streamBlockedMessage(pageLocalizations(), result);
    else if (result.switched && result.streamUrl && !result.streamUrl->isEmpty())
        outcome.alternativeStreamUrl = result.streamUrl;
    co_return outcome;
}

QCoro::Task<> LiveTvRegistration::stop()
{
    const auto streams = m_streams;
    const auto stopping = streams->stopStream(m_token);
    // Nothing is left to wait for, and waiting for a signal already sent would last the whole
    // limit.
    if (stopping.isReady())
        co_return;
    // The end goes on by itself past the limit.
    co_await waitForSignal(streams.get(), &StreamConcurrencyService::stopsSettled, m_stopLimit);
}

void LiveTvRegistration::close()
{
    m_closed = true;
    // Not awaited, so closing never blocks; without a token no start was made and there is nothing
    // to end.
    if (m_token)
        m_streams->stopStream(m_token);
}

}  // namespace velto
