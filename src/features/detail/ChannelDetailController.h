// The detail page of one title ("/channel/:id"): loads its detail and keeps it on screen while it
// is fetched again (pull-down, retry, and every 10 s until the title is matched with the movie
// database), and keeps the user's choices (the stream variant, the season) across re-fetches. A
// fetch that fails shows the error instead, and the next detail opens the page afresh.
// It derives the quality chips; what the page shows of the title, its play button and a playlist
// series' seasons are parts of their own (TitleFacts, PlayButtonController,
// PlaylistSeasonsController), which it updates with the detail and the stream it shows, and it
// opens in the player what the parts choose.
#pragma once

#include "features/catalogue/ChannelDetail.h"
#include "features/detail/PlayButtonController.h"
#include "features/detail/PlaylistSeasonsController.h"
#include "features/detail/ShownStream.h"
#include "features/detail/StreamChoice.h"
#include "features/detail/TitleFacts.h"
#include "nav/Router.h"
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

    // The page's route: the title's id and whether the quality choice opened it.
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY inputsChanged)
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
    Q_PROPERTY(velto::TitleFacts* facts READ facts CONSTANT)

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

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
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
    TitleFacts* facts() const { return m_facts; }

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

    static constexpr int kPollIntervalMs = 10000;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();
    // The page's body opens: on the first detail, and on the first after a failed fetch.
    void opened();

private:
    void restart();
    void update();
    void open();
    // The body's own state goes: the detail, the choices and what the page listens to for them.
    void discardBody();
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

    QPointer<RouteEntry> m_route;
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

    TitleFacts* m_facts;
    QList<stream::QualityChip> m_chips;
    PlayButtonController* m_playButton;
    PlaylistSeasonsController* m_seasons;
    EpisodesKind m_episodesKind = NoEpisodes;
    QString m_episodesError;
};

}  // namespace velto
