// The live-TV player behind "/live-tv": zaps through the channel list that navigateToLiveTv
// stored in liveTvStateProvider (read once), from the position stored there (clamped to the
// list). It composes the parts that each keep one concern: the registration of the channel shown
// (LiveTvRegistration), its playback with preset, badges and recovery (LivePlayback, one per
// channel played), the order of switches (ChannelZapper), the overlays (LiveTvOverlays) and the
// number entry (ChannelNumberEntry); itself it runs the opening, the switches, the keys, the
// way out and the close.
//
// Nothing plays before the registry accepted the channel; a refusal at the opening shows the
// refusal dialog and the page goes. A switch ends the registration of the channel shown,
// registers the next one and only then makes its player; refused, the channel shown registers
// again and plays on (refused again, it stops and the page goes after the dialog). The page
// closes when its route leaves the router's stack: from then on nothing is opened or registered.
#pragma once

#include "features/livetv/ChannelNumberEntry.h"
#include "features/livetv/ChannelZapper.h"
#include "features/livetv/LiveChannelFacts.h"
#include "features/livetv/LiveTvChannelListModel.h"
#include "features/livetv/LiveTvOverlays.h"
#include "features/livetv/LiveTvRegistration.h"
#include "features/livetv/LiveTvTimings.h"
#include "features/player/LivePlayback.h"
#include "nav/Router.h"
#include "records/Channel.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace velto {

class LiveTvPlayerController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY routeChanged)
    // The language of the titles ("en" or "fr").
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    // No player yet: only the spinner shows, and keys do nothing.
    Q_PROPERTY(bool loading READ isLoading NOTIFY playbackChanged)
    Q_PROPERTY(velto::LivePlayback* playback READ playback NOTIFY playbackChanged)
    Q_PROPERTY(velto::UnifiedPlayer* player READ player NOTIFY playbackChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY channelChanged)
    // The number of the channel shown (its position + 1).
    Q_PROPERTY(int channelNumber READ channelNumber NOTIFY channelChanged)
    Q_PROPERTY(int channelCount READ channelCount CONSTANT)
    Q_PROPERTY(velto::LiveChannelFacts channelFacts READ channelFacts NOTIFY channelFactsChanged)
    Q_PROPERTY(bool switching READ isSwitching NOTIFY switchingChanged)
    Q_PROPERTY(velto::LiveTvChannelListModel* channels READ channels CONSTANT)
    Q_PROPERTY(velto::LiveTvOverlays* overlays READ overlays CONSTANT)
    Q_PROPERTY(velto::ChannelNumberEntry* numberEntry READ numberEntry CONSTANT)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)

public:
    explicit LiveTvPlayerController(QObject* parent = nullptr);
    ~LiveTvPlayerController() override;

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);

    bool isLoading() const { return !m_playback && !m_stopped; }
    LivePlayback* playback() const { return m_playback.get(); }
    UnifiedPlayer* player() const { return m_playback ? m_playback->player() : nullptr; }
    int currentIndex() const { return m_currentIndex; }
    int channelNumber() const { return m_currentIndex + 1; }
    int channelCount() const { return int(m_channels.size()); }
    const QList<Channel>& channelList() const { return m_channels; }
    // The facts of the channel shown, as of the last time the banner was asked for.
    const LiveChannelFacts& channelFacts() const { return m_channelFacts; }
    bool isSwitching() const { return m_zapper.isSwitching(); }
    LiveTvChannelListModel* channels() { return &m_channelList; }
    LiveTvOverlays* overlays() { return &m_overlays; }
    ChannelNumberEntry* numberEntry() { return &m_numberEntry; }
    bool isClosed() const { return m_closed; }
    // The stream the channel shown plays: another source's when the registry switched it.
    QString currentStreamUrl() const;
    const ChannelZapper& zapper() const { return m_zapper; }
    LiveTvRegistration* registration() const { return m_registration.get(); }

    // The page's keys while the channel list is closed, and Escape and Back while it is open;
    // true when the key was used here (the page consumes it).
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat);
    // A switch to the channel at that position after the switch delay (the channel list's choice).
    Q_INVOKABLE void switchToChannel(int index);
    Q_INVOKABLE void toggleChannelList();
    // A request to pop the page: closes the list, else hides the banner, else leaves.
    Q_INVOKABLE void backRequested();
    // Leaves: the end of the registration (waited for at most the stop limit), then the page goes.
    Q_INVOKABLE void exit();
    // Pops the page at once (after the refusal dialog).
    Q_INVOKABLE void leave();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void routeChanged();
    void languageCodeChanged();
    void playbackChanged();
    void channelChanged();
    void channelFactsChanged();
    void switchingChanged();
    void closedChanged();
    // The registry refused the channel and nothing plays: the page shows the message, then leaves.
    void streamBlocked(const QString& message);

private:
    void start();
    void close();
    bool routeInStack() const;
    void popRoute();

    QCoro::Task<> checkConcurrencyAndPlay();
    QCoro::Task<bool> performChannelSwitch(int target);
    QCoro::Task<> exitAsync();
    // A player for the channel shown, opening its stream; false (after telling the user) when the
    // engine cannot start.
    bool createPlayback();
    void stopPlayback();
    void cannotStart(const QString& reason);
    void showBanner();
    void onNumberTyped(int number);
    void onSwitchingChanged();

    QPointer<Container> m_container;
    QPointer<RouteEntry> m_route;
    std::shared_ptr<Router> m_router;
    LiveTvTimings m_timings;
    bool m_started = false;
    bool m_closed = false;
    bool m_exiting = false;
    // Refused again after a refused switch: nothing plays, the dialog shows.
    bool m_stopped = false;
    bool m_registeredActive = false;
    QString m_languageCode = QStringLiteral("en");

    QList<Channel> m_channels;
    int m_currentIndex = 0;
    std::optional<QString> m_alternativeStreamUrl;
    LiveChannelFacts m_channelFacts;

    std::unique_ptr<LiveTvRegistration> m_registration;
    std::unique_ptr<LivePlayback> m_playback;
    LiveTvChannelListModel m_channelList;
    LiveTvOverlays m_overlays;
    ChannelNumberEntry m_numberEntry;
    ChannelZapper m_zapper;
};

}  // namespace velto
