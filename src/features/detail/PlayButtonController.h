// The play button of a title's detail page: what it shows and what it plays. A title (a movie or
// a live channel) plays the shown stream, resumed from its progress; an Xtream series the episode
// in progress, else the next one not yet watched, chained to the whole series; a playlist series
// its episode in progress, else the next one not finished. A spinner stands in while an Xtream
// series' episodes or its variant's detail load.
//
// The page updates it with the stream it shows and opens the player with what play() chooses.
#pragma once

#include "features/detail/PlayTargets.h"
#include "features/detail/ShownStream.h"
#include "records/EpisodeSeason.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class Container;

class PlayButtonController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The detail page makes its play button")

    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool resumes READ resumes NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)

public:
    // Hidden: nothing to play.
    enum Kind { Hidden, Title, Series, Playlist, Spinner };
    Q_ENUM(Kind)

    explicit PlayButtonController(QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    const QString& label() const { return m_label; }
    bool resumes() const { return m_resumes; }
    bool enabled() const { return m_enabled; }

    // Reads what the button needs of the shown stream: a title's progress, an Xtream series'
    // episodes, watched marks and progress, or a playlist series' batch progress.
    void update(Container& container, const Channel& title, const ShownStream& shown);
    // Says what to open, through the signal of its kind; nothing while the button is disabled.
    Q_INVOKABLE void play();

signals:
    void changed();
    // A title: the shown stream.
    void shownStreamChosen();
    // A playlist series: one of its episodes.
    void episodeChosen(const velto::Channel& episode);
    // An Xtream series: the "/player" map of its episode, chained to the rest of the series.
    void chainChosen(velto::ArgumentMap* arguments);

private:
    void updateSeries(Container& container, const ShownStream& shown);
    void updatePlaylist(Container& container, const ShownStream& shown);
    void updateTitle(Container& container, const ShownStream& shown);

    Kind m_kind = Hidden;
    QString m_label;
    bool m_resumes = false;
    bool m_enabled = false;
    QString m_seriesId;
    std::optional<play::EpisodeTarget> m_seriesTarget;
    EpisodeSeasonList m_seriesSeasons;
    QList<Channel> m_playlist;
    play::PlaylistTarget m_playlistTarget;
};

}  // namespace velto
