// The seasons of a playlist series on its detail page: their numbers, the season shown and its
// episodes. The page opens on the lowest season of the title's own; once the batch progress of
// the shown episodes is known, on the season of the first episode in progress, else of the first
// not yet watched, unless the user has chosen one. A series keeps to a season its shown stream
// has, else to the lowest.
//
// The page updates it with the stream it shows; the episode list shows and plays its episodes.
#pragma once

#include "features/detail/ShownStream.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class Container;

class PlaylistSeasonsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The detail page makes its seasons")

public:
    explicit PlaylistSeasonsController(QObject* parent = nullptr);

    // Ascending.
    QVariantList seasonNumbers() const;
    // -1 for none.
    int selectedSeason() const { return m_selectedSeason ? int(*m_selectedSeason) : -1; }
    // Its place among seasonNumbers, -1 for none.
    int selectedIndex() const { return m_selectedSeason ? int(m_seasonNumbers.indexOf(*m_selectedSeason)) : -1; }
    // The episodes of the selected season.
    const QList<Channel>& episodes() const { return m_episodes; }
    // The progress has not chosen the season yet, nor has the user.
    bool waitsForProgress() const { return !m_seasonFromProgressApplied; }

    // Another title: nothing chosen yet.
    void reset();
    // The title's first detail: its lowest season.
    void open(const std::optional<ChannelSeasons>& own);
    // Another stream is shown: its progress may choose the season again.
    void chooseFromProgressAgain() { m_seasonFromProgressApplied = false; }
    // Reads the batch progress of the shown episodes while it may still choose the season.
    void update(Container& container, const Channel& title, const ShownStream& shown);

    // One of seasonNumbers. The user's choice stands: the progress no longer picks the season.
    void selectSeason(int season);
    // An episode of episodes.
    void playEpisode(int index);

signals:
    void changed();
    // The user chose a season: the page updates the seasons again.
    void seasonChosen();
    void episodeChosen(const velto::Channel& episode);

private:
    void chooseSeason(Container& container, const Channel& title, const ShownStream& shown);

    std::optional<qint64> m_selectedSeason;
    bool m_seasonFromProgressApplied = false;
    QList<qint64> m_seasonNumbers;
    QList<Channel> m_episodes;
};

}  // namespace velto
