// The progress reports of the player page to the watch history: every 30 s while an on-demand
// item plays, on its pause, on leaving (the whole length from 90 % on), at its end, and a last one
// when the page closes; nothing below 30 s, without a content id or for a downloaded file played
// offline. It also resumes the item at the saved position, once per page, and lets the history
// lists (left alone while a player shows) catch up when the page closes.
#pragma once

#include "features/player/controls/PlayerControlsHost.h"
#include "features/player/PlaybackTimings.h"
#include "nav/PlayerArguments.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

namespace velto {

class PlaybackProgress : public QObject {
    Q_OBJECT

public:
    // `page` tells the position and length that the reports and resume go by, and seeks.
    PlaybackProgress(Container& container, PlayerControlsHost& page, PlayerArguments arguments, PlaybackTimings timings,
                     QObject* parent = nullptr);

    // Starts the periodic saves (an on-demand item with a content id).
    void start();
    // The address the reports of an episode name: the one that plays.
    void setStreamUrl(const QString& url) { m_streamUrl = url; }
    // A downloaded file played without the backend: nothing is reported or resumed.
    void setOffline() { m_reportsProgress = false; }
    // What the engine tells of playing; the pause of an on-demand item reports.
    void onPlaying(bool playing);
    // The page's tick: resumes at the saved position once the length is known.
    void tick();

    // Reports the position (or the whole length from 90 % of an on-demand item). Never fails.
    QCoro::Task<> save();
    // Reports the item as fully watched. Never fails.
    QCoro::Task<> saveCompleted();
    // Leaving: the whole length from 90 % of an on-demand item, else the position.
    QCoro::Task<> saveOnLeaving();
    // The page closed: no more saves or resume; the history lists catch up.
    void close();

private:
    struct Report;
    std::optional<Report> report(bool completed) const;
    QCoro::Task<> send(std::optional<Report> report);
    QCoro::Task<> tryRestorePosition();

    QPointer<Container> m_container;
    PlayerControlsHost& m_page;
    const PlayerArguments m_arguments;
    const PlaybackTimings m_timings;
    QString m_streamUrl;
    bool m_reportsProgress = true;
    bool m_playing = false;
    bool m_resumeAttempted = false;
    bool m_closed = false;
    QTimer m_saveTimer;
};

}  // namespace velto
