// The episode list of a series' detail page, one tile per episode with its watched mark, its play
// and its download.
//
// An Xtream series loads its seasons, shows a season choice that opens once on the season to go
// on with (that of the episode in progress, else the first holding an unwatched episode), marks
// from the watched episode keys and plays through "/player" with the whole series chained.
// Marking an episode while earlier ones are unwatched asks first (askMarkPrevious).
//
// A playlist series shows the seasons the page keeps (PlaylistSeasonsController) and the episodes
// of the one chosen, marks from their batch progress, and plays and chooses through them. Its
// toggles go through the history service, and a failed one is told (toggleFailed).
//
// A download starts without being waited for; a start that cannot begin shows nothing.
#pragma once

#include "features/detail/PlaylistSeasonsController.h"
#include "features/library/WatchHistoryProvider.h"
#include "records/Channel.h"
#include "records/EpisodeSeason.h"
#include "records/WatchHistoryItem.h"
#include "state/Container.h"
#include "ui/models/RecordListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace velto {



class EpisodeListController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY inputsChanged)
    // The series' channel id: the chosen variant's, else the title's own.
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY inputsChanged)
    // A playlist series: its seasons.
    Q_PROPERTY(velto::PlaylistSeasonsController* playlist READ playlist WRITE setPlaylist NOTIFY inputsChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY inputsChanged)

    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The season numbers: an Xtream series' in the order of its seasons, a playlist series'
    // ascending.
    Q_PROPERTY(QVariantList seasonNumbers READ seasonNumbers NOTIFY changed)
    // The chosen one's place among them (-1 for a playlist series without one).
    Q_PROPERTY(int seasonIndex READ seasonIndex NOTIFY changed)
    // Rows of "record": {id, title, number, thumbnailUrl, duration, plot, rating, watched,
    // canDownload}.
    Q_PROPERTY(QAbstractItemModel* episodes READ episodes CONSTANT)
    Q_PROPERTY(int episodeCount READ episodeCount NOTIFY changed)

public:
    enum Status { Loading, Error, Ready };
    Q_ENUM(Status)
    // The episodes of an Xtream series, of a playlist series, or nothing to list.
    enum Kind { NoList, Xtream, Playlist };
    Q_ENUM(Kind)

    explicit EpisodeListController(QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    const QString& channelId() const { return m_channelId; }
    void setChannelId(const QString& id);
    PlaylistSeasonsController* playlist() const { return m_playlistSeasons; }
    void setPlaylist(PlaylistSeasonsController* seasons);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);

    Status status() const { return m_status; }
    const QString& errorText() const { return m_errorText; }
    QVariantList seasonNumbers() const;
    int seasonIndex() const;
    QAbstractItemModel* episodes() { return &m_rows; }
    int episodeCount() const { return m_rows.rowCount(); }

    // By its place in seasonNumbers.
    Q_INVOKABLE void selectSeason(int index);
    // Loads the seasons again (the error view's retry).
    Q_INVOKABLE void retry();
    // An Xtream episode: "/player" with the series chained; nothing for an episode without a
    // stream. A playlist episode through its seasons.
    Q_INVOKABLE void play(int row);
    // The tile's watched toggle. An Xtream episode with earlier unwatched ones asks first.
    Q_INVOKABLE void toggleWatched(int row);
    // The answer to askMarkPrevious: every earlier unwatched episode and this one in one batch,
    // or this episode alone.
    Q_INVOKABLE void markWithPrevious(int row, bool all);
    Q_INVOKABLE void download(int row);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();
    // Earlier episodes are unwatched: the page asks whether to mark them too.
    void askMarkPrevious(int row, const QString& code);
    void toggleFailed(const QString& error);

private:
    void restart();
    void readPlaylist();
    void resubscribe();
    void update();
    void updateXtream();
    void updatePlaylist();
    const EpisodeDetail* xtreamEpisode(int row) const;
    const Channel* playlistEpisode(int row) const;
    QCoro::Task<> toggleXtream(EpisodeDetail episode, std::optional<QList<WatchedEpisodeMark>> batch);
    QCoro::Task<> togglePlaylist(QString episodeId);

    Kind m_kind = NoList;
    QString m_channelId;
    QPointer<PlaylistSeasonsController> m_playlistSeasons;
    // The episodes of the playlist season chosen.
    QList<Channel> m_playlist;
    QString m_languageCode = QStringLiteral("en");
    bool m_complete = false;

    QPointer<Container> m_container;
    std::vector<Subscription> m_subscriptions;
    QStringList m_subscribedKeys;

    Status m_status = Loading;
    QString m_errorText;
    EpisodeSeasonList m_seasons;
    QSet<QString> m_watchedKeys;
    std::optional<int> m_selectedSeasonIndex;
    bool m_initialSeasonResolved = false;
    int m_seasonIndex = 0;
    RecordListModel<QVariantMap> m_rows;
};

}  // namespace velto
