// The detail page of one title ("/channel/:id"): loads its detail and keeps it on screen while it
// is fetched again (pull-down, retry, and every 10 s until the title is matched with the movie
// database), and keeps the user's choices (the stream variant, the season) across re-fetches.
// It derives what the page shows: the facts, the quality chips, the play button (its label, and
// the "/player" map it opens with), and the seasons and episodes of a playlist series.
#pragma once

#include "features/catalogue/ChannelDetail.h"
#include "features/detail/PlayTargets.h"
#include "features/detail/StreamChoice.h"
#include "state/CoalescedCall.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace velto {

class ChannelDetailController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY inputsChanged)
    Q_PROPERTY(bool fromQuality READ fromQuality WRITE setFromQuality NOTIFY inputsChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY inputsChanged)
    Q_PROPERTY(bool tvLayout READ tvLayout WRITE setTvLayout NOTIFY inputsChanged)
    // The period of the movie-database polling (tests shorten it).
    Q_PROPERTY(int pollIntervalMs READ pollIntervalMs WRITE setPollIntervalMs NOTIFY inputsChanged)

    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool polling READ polling NOTIFY changed)

    Q_PROPERTY(QVariant channel READ channel NOTIFY changed)
    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString backdropUrl READ backdropUrl NOTIFY changed)
    Q_PROPERTY(QString year READ year NOTIFY changed)
    Q_PROPERTY(QString certification READ certification NOTIFY changed)
    Q_PROPERTY(QString runtime READ runtime NOTIFY changed)
    Q_PROPERTY(QString rating READ rating NOTIFY changed)
    Q_PROPERTY(QString sourceName READ sourceName NOTIFY changed)
    Q_PROPERTY(bool showSource READ showSource NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
    Q_PROPERTY(QString synopsis READ synopsis NOTIFY changed)
    // Long enough for "Show more" (outside the television layout).
    Q_PROPERTY(bool synopsisExpandable READ synopsisExpandable NOTIFY changed)
    // The movie database knows the title: its videos and cast can show.
    Q_PROPERTY(bool matched READ matched NOTIFY changed)

    // [{text, selected, base}], the own stream first.
    Q_PROPERTY(QVariantList qualityChips READ qualityChips NOTIFY changed)

    Q_PROPERTY(PlayKind playKind READ playKind NOTIFY changed)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY changed)
    Q_PROPERTY(bool playResumes READ playResumes NOTIFY changed)
    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY changed)

    Q_PROPERTY(EpisodesKind episodesKind READ episodesKind NOTIFY changed)
    Q_PROPERTY(QString episodesError READ episodesError NOTIFY changed)
    Q_PROPERTY(QVariantList seasonNumbers READ seasonNumbers NOTIFY changed)
    // -1 for none.
    Q_PROPERTY(int selectedSeason READ selectedSeason NOTIFY changed)
    // The channels of the selected season of a playlist series.
    Q_PROPERTY(QVariantList seasonEpisodes READ seasonEpisodes NOTIFY changed)
    // The ids of the title's own playlist episodes (never a variant's), season by season.
    Q_PROPERTY(QStringList ownEpisodeIds READ ownEpisodeIds NOTIFY changed)
    // The channel id whose episodes and marks the page shows: the chosen variant's, else the
    // title's own.
    Q_PROPERTY(QString shownChannelId READ shownChannelId NOTIFY changed)

public:
    enum Status { Loading, Error, Ready };
    Q_ENUM(Status)
    // A title (a movie or a live channel), an Xtream series, a playlist series, a spinner while
    // the episodes or the variant load, or nothing to play.
    enum PlayKind { NoPlay, PlayTitle, PlaySeries, PlayPlaylist, PlaySpinner };
    Q_ENUM(PlayKind)
    // The episodes of an Xtream series' variant still loading or failed, an Xtream series', a
    // playlist series', or none.
    enum EpisodesKind { NoEpisodes, EpisodesLoading, EpisodesFailed, XtreamEpisodes, PlaylistEpisodes };
    Q_ENUM(EpisodesKind)

    explicit ChannelDetailController(QObject* parent = nullptr);
    ~ChannelDetailController() override;

    const QString& channelId() const { return m_channelId; }
    void setChannelId(const QString& id);
    bool fromQuality() const { return m_fromQuality; }
    void setFromQuality(bool on);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    bool tvLayout() const { return m_tvLayout; }
    void setTvLayout(bool on);
    int pollIntervalMs() const { return m_pollTimer.interval(); }
    void setPollIntervalMs(int ms);

    Status status() const { return m_status; }
    const QString& errorText() const { return m_errorText; }
    bool polling() const { return m_pollTimer.isActive(); }

    QVariant channel() const;
    QString type() const;
    QString title() const;
    QString backdropUrl() const;
    QString year() const;
    QString certification() const;
    QString runtime() const;
    QString rating() const;
    const QString& sourceName() const { return m_sourceName; }
    bool showSource() const { return m_showSource; }
    QStringList genres() const;
    QString synopsis() const;
    bool synopsisExpandable() const { return synopsis().size() > kSynopsisShortLength; }
    bool matched() const;

    QVariantList qualityChips() const;

    PlayKind playKind() const { return m_playKind; }
    const QString& playLabel() const { return m_playLabel; }
    bool playResumes() const { return m_playResumes; }
    bool playEnabled() const { return m_playEnabled; }

    EpisodesKind episodesKind() const { return m_episodesKind; }
    const QString& episodesError() const { return m_episodesError; }
    QVariantList seasonNumbers() const;
    int selectedSeason() const { return m_selectedSeason ? int(*m_selectedSeason) : -1; }
    QVariantList seasonEpisodes() const;
    QStringList ownEpisodeIds() const;
    QString shownChannelId() const;

    // Fetches the detail again; the error view stays until the fetch ends.
    Q_INVOKABLE void retry();
    // The pull-down: the detail, the episodes and the credits again, without waiting for them.
    Q_INVOKABLE void refresh();
    // A chip of qualityChips; the choice is remembered as the preferred quality.
    Q_INVOKABLE void selectQuality(int chipIndex);
    Q_INVOKABLE void selectSeason(int season);
    // What the play button plays; an empty stream opens nothing.
    Q_INVOKABLE void play();
    // An episode of seasonEpisodes.
    Q_INVOKABLE void playEpisode(int index);
    Q_INVOKABLE void goBack();

    // Beyond this many characters the synopsis folds.
    static constexpr int kSynopsisShortLength = 150;
    static constexpr int kPollIntervalMs = 10000;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();

private:
    struct Shown;

    void restart();
    void update();
    void open();
    void updatePolling();
    void chooseSeason(const Shown& shown);
    void updatePlay(const Shown& shown);
    void updateEpisodes(const Shown& shown);
    void resubscribe(const Shown& shown);
    QCoro::Task<> redirectToWatchedQuality();
    void selectVariant(std::optional<QualityVariant> variant, bool persistPreference);
    void openPlayer(stream::PlayRequest request);
    Shown shown() const;

    QString m_channelId;
    bool m_fromQuality = false;
    QString m_languageCode = QStringLiteral("en");
    bool m_tvLayout = false;
    bool m_complete = false;

    QPointer<Container> m_container;
    Subscription m_detailSubscription;
    std::vector<Subscription> m_subscriptions;
    QStringList m_subscribedKeys;
    CoalescedCall m_update{this, [this] { update(); }};
    QTimer m_pollTimer;

    Status m_status = Loading;
    QString m_errorText;
    std::optional<ChannelDetail> m_detail;
    // The page body's own state: it lives from the first detail to the page's end.
    bool m_opened = false;
    std::optional<QualityVariant> m_selectedVariant;
    std::optional<qint64> m_selectedSeason;
    bool m_seasonFromProgressApplied = false;

    QString m_sourceName;
    bool m_showSource = false;
    QList<stream::QualityChip> m_chips;
    PlayKind m_playKind = NoPlay;
    QString m_playLabel;
    bool m_playResumes = false;
    bool m_playEnabled = false;
    std::optional<play::EpisodeTarget> m_seriesTarget;
    EpisodeSeasonList m_seriesSeasons;
    QList<Channel> m_playlist;
    play::PlaylistTarget m_playlistTarget;
    EpisodesKind m_episodesKind = NoEpisodes;
    QString m_episodesError;
    QList<qint64> m_seasonNumbers;
    QList<Channel> m_seasonEpisodes;
};

}  // namespace velto
