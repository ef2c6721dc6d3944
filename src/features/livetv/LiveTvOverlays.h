// What lies over the live-TV player's picture, and when: the channel banner, shown for a while
// after each request and hidden while the channel list is open, and the channel list itself.
#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

namespace velto {

class LiveTvOverlays : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The live-TV player's controller makes it")
    Q_PROPERTY(bool bannerVisible READ isBannerVisible NOTIFY bannerVisibleChanged)
    Q_PROPERTY(bool channelListOpen READ isChannelListOpen NOTIFY channelListOpenChanged)

public:
    explicit LiveTvOverlays(std::chrono::milliseconds bannerDuration, QObject* parent = nullptr);

    void setBannerDuration(std::chrono::milliseconds duration) { m_bannerTimer.setInterval(duration); }

    // The banner is asked for; it shows while the list is closed.
    bool isBannerShown() const { return m_bannerShown; }
    bool isBannerVisible() const { return m_bannerShown && !m_channelListOpen; }
    bool isChannelListOpen() const { return m_channelListOpen; }

    // Shows the banner for its time, from now.
    void showBanner();
    void hideBanner();
    // Opening the list hides the banner.
    void toggleChannelList();
    void closeChannelList();
    // The page closed: nothing changes any more.
    void close();

signals:
    void bannerVisibleChanged();
    void channelListOpenChanged();

private:
    void setBannerShown(bool shown);

    QTimer m_bannerTimer;
    bool m_bannerShown = false;
    bool m_channelListOpen = false;
    bool m_closed = false;
};

}  // namespace velto
