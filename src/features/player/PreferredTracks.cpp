/*
 * Matches the stored languages against the engine's tracks in one coroutine, audio first and then
 * subtitles. Both storage reads can suspend, so the page may go meanwhile, and each is followed by
 * a check before the engine is touched. A language that no track has leaves the engine's selection
 * as it is.
 */
#include "features/player/PreferredTracks.h"

#include "storage/TokenStorage.h"

#include <QDebug>
#include <QPointer>

namespace velto {

namespace {

bool isRealTrack(const QString& id)
{
    return id != QLatin1String(kAutoTrackId) && id != QLatin1String(kNoTrackId);
}

}  // namespace

PreferredTracks::PreferredTracks(UnifiedPlayer& player, std::shared_ptr<TokenStorage> storage, QObject* parent)
    : QObject(parent), m_player(player), m_storage(std::move(storage))
{
}

QCoro::Task<> PreferredTracks::apply(UnifiedTracks tracks)
{
    if (m_applied)
        co_return;
    QList<UnifiedAudioTrack> audio;
    for (const auto& t : tracks.audio())
        if (isRealTrack(t.id()))
            audio.append(t);
    if (audio.isEmpty())
        co_return;  // a later track list tries again
    // Set before the first suspension, so a second list arriving during the storage reads returns
    // at once.
    m_applied = true;
    QPointer<PreferredTracks> self(this);
    try {
        const std::optional<QString> audioLanguage = co_await m_storage->getAudioLanguage();
        // The order matters: m_player is reached through this object, which may be gone.
        if (!self || m_player.isDisposed())
            co_return;
        if (audioLanguage) {
            for (const auto& t : audio) {
                if (t.language() == *audioLanguage) {
                    m_player.setAudioTrack(t);
                    break;
                }
            }
        }
        const std::optional<QString> subtitleLanguage = co_await m_storage->getSubtitleLanguage();
        if (!self || m_player.isDisposed())
            co_return;
        // An empty optional equals no text, so with nothing stored both branches are skipped.
        if (subtitleLanguage == QLatin1String(kNoTrackId)) {
            m_player.setSubtitleTrack(UnifiedSubtitleTrack::off());
        } else if (subtitleLanguage) {
            for (const auto& t : tracks.subtitle()) {
                if (isRealTrack(t.id()) && t.language() == *subtitleLanguage) {
                    m_player.setSubtitleTrack(t);
                    break;
                }
            }
        }
    } catch (const std::exception& e) {
        // m_applied stays set, so a failed read is not tried again; an audio track already set is
        // kept.
        qDebug().noquote() << "[Player] the preferred languages were not applied:" << e.what();
    }
}

}  // namespace velto
