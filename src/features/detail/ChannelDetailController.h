// The detail page of one title ("/channel/:id"): loads its detail and keeps it on screen while it
// is fetched again (pull-down, retry, and every 10 s until the title is matched with the movie
// database), and keeps the user's choices (the stream variant, the season) across re-fetches.
// It derives what the page shows: the facts and the quality chips. Its play button and a playlist
// series' seasons are parts of their own (PlayButtonController, PlaylistSeasonsController): it
// updates them with the stream it shows and opens in the player what they choose.
#pragma once

#include "features/catalogue/ChannelDetail.h"
#include "features/detail/PlayButtonController.h"
#include "features/detail/PlayTargets.h"
#include "features/detail/PlaylistSeasonsController.h"
#include "features/detail/ShownStream.h"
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

    Q_PROPERTY(velto::PlayButtonController* playButton READ playButton CONSTANT)

    Q_PROPERTY(EpisodesKind episodesKind READ episodesKind NOTIFY changed)
    Q_PROPERTY(QString episodesError READ episodesError NOTIFY changed)
    // A playlist series' seasons, for its episode list.
    Q_PROPERTY(velto::PlaylistSeasonsController* seasons READ seasons CONSTANT)
    // The ids of the title's own playlist episodes (never a variant's), season by season.
    Q_PROPERTY(QStringList ownEpisodeIds READ ownEpisodeIds NOTIFY changed)
    // The channel id whose episodes and marks the page shows: the chosen variant's, else the
    // title's own.
    Q_PROPERTY(QString shownChannelId READ shownChannelId NOTIFY changed)

public:
    enum Status { Loading, Error, Ready };
    Q_ENUM(Status)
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

    PlayButtonController* playButton() const { return m_playButton; }

    EpisodesKind episodesKind() const { return m_episodesKind; }
    const QString& episodesError() const { return m_episodesError; }
    PlaylistSeasonsController* seasons() const { return m_seasons; }
    QStringList ownEpisodeIds() const;
    QString shownChannelId() const;

    // Fetches the detail again; the error view stays until the fetch ends.
    Q_INVOKABLE void retry();
    // The pull-down: the detail, the episodes and the credits again, without waiting for them.
    Q_INVOKABLE void refresh();
    // A chip of qualityChips; the choice is remembered as the preferred quality.
    Q_INVOKABLE void selectQuality(int chipIndex);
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
    void restart();
    void update();
    void open();
    void updatePolling();
    void updateEpisodes(const ShownStream& shown);
    void resubscribe(const ShownStream& shown);
    QCoro::Task<> redirectToWatchedQuality();
    void selectVariant(std::optional<QualityVariant> variant, bool persistPreference);
    void playShownStream();
    void playEpisodeOf(const Channel& episode);
    void playSeriesEpisode(ArgumentMap* arguments);
    // An empty stream opens nothing.
    void openPlayer(stream::PlayRequest request);
    ShownStream shown() const;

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

    QString m_sourceName;
    bool m_showSource = false;
    QList<stream::QualityChip> m_chips;
    PlayButtonController* m_playButton;
    PlaylistSeasonsController* m_seasons;
    EpisodesKind m_episodesKind = NoEpisodes;
    QString m_episodesError;
};

}  // namespace velto
