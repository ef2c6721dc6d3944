/*
 * Registers the page's playback and turns the registry's answer into a refusal text or leave to
 * play. The constructor takes the token that the later start and stop calls pass on, so they
 * concern the same registration. start() runs in stages separated by waits, and after each wait it
 * checks that the object still exists and that close() has not run. A switched answer goes through
 * resolveAlternativeStreamUrl(), whose result activeStreamUrl() then prefers.
 */
#include "features/player/StreamRegistration.h"

#include "features/catalogue/EpisodesProvider.h"
#include "platform/PlatformUtils.h"

#include <QDebug>

namespace velto {

StreamRegistration::StreamRegistration(Container& container, PlayerArguments arguments, QObject* parent)
    : QObject(parent), m_container(&container), m_arguments(std::move(arguments)), m_streams(container.read(streamConcurrencyProvider)),
      m_token(m_streams->issueToken())
{
}

QCoro::Task<std::optional<QString>> StreamRegistration::start(QString profileId)
{
    // The object can be deleted while the coroutine is suspended, so self is tested before a
    // member is read after a wait. The local copy of the service pointer keeps the service alive
    // meanwhile.
    QPointer<StreamRegistration> self(this);
    const auto streams = m_streams;
    const QString deviceName = co_await getDeviceName();
    if (!self || m_closed)
        co_return std::nullopt;

    StreamStartResult result = StreamStartResult::defaultResult();
    try {
        result = co_await streams->startStream(m_token, m_arguments.channelId, deviceName, profileId);
    } catch (const std::exception& e) {
        // A registry whose answer cannot be read does not stop the user.
        qDebug().noquote() << "[Player] stream registration failed, playing unregistered:" << e.what();
    }
    if (!self || m_closed)
        co_return std::nullopt;

    if (!result.allowed) {
        const AppLocalizations l10n = pageLocalizations();
        co_return streamBlockedMessage(l10n, result);
    }
    if (result.switched) {
        const std::optional<QString> url = co_await resolveAlternativeStreamUrl(result.channelId, result.streamUrl);
        if (!self || m_closed)
            co_return std::nullopt;
        // A missing or empty address leaves m_alternativeStreamUrl unset, so activeStreamUrl()
        // keeps giving the route's address.
        if (url && !url->isEmpty())
            m_alternativeStreamUrl = *url;
        else
            qDebug() << "[Player] Auto-source-switch: no playable alternative stream resolved";
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> StreamRegistration::resolveAlternativeStreamUrl(std::optional<QString> channelId,
                                                                                     std::optional<QString> streamUrl)
{
    if (streamUrl && !streamUrl->isEmpty())
        co_return streamUrl;
    // The episode lookup needs the channel, season and number; without one of them the caller gets
    // back the absent or empty address it passed.
    if (!m_arguments.episodeId || !m_arguments.episodeSeason || !m_arguments.episodeNumber || !channelId || !m_container)
        co_return streamUrl;
    // Copied to locals because this object may be gone when the seasons arrive; nothing after that
    // wait reads a member.
    const qint64 season = *m_arguments.episodeSeason;
    const qint64 number = *m_arguments.episodeNumber;
    QPointer<Container> container(m_container);
    try {
        const EpisodeSeasonList seasons = co_await container->future(episodesProvider(*channelId));
        for (const EpisodeSeason& s : seasons) {
            if (s.seasonNumber() != season)
                continue;
            for (const EpisodeDetail& e : s.episodes())
                if (e.episodeNum() == number && !e.streamUrl().isEmpty())
                    co_return e.streamUrl();
        }
        qDebug().noquote() << QStringLiteral("[Player] Auto-source-switch: no matching alternative episode for channel %1 S%2 E%3")
                                  .arg(*channelId)
                                  .arg(season)
                                  .arg(number);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Player] Auto-source-switch: failed to resolve alternative episode for channel" << *channelId << ":"
                           << e.what();
    }
    co_return streamUrl;
}

QCoro::Task<> StreamRegistration::stop()
{
    co_await m_streams->stopStream(m_token);
}

void StreamRegistration::close()
{
    // Set before the stop call, so that a start() resuming later ends at its next check.
    m_closed = true;
    if (m_token)
        m_streams->stopStream(m_token);
}

}  // namespace velto
