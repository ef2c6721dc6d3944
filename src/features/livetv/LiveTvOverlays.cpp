/*
 * Keeps three flags and a one-shot timer that together decide whether the banner or the channel
 * list shows. Changes compare the banner's visibility before and after, so bannerVisibleChanged
 * goes out only when what the viewer sees differs.
 */
#include "features/livetv/LiveTvOverlays.h"

namespace velto {

LiveTvOverlays::LiveTvOverlays(std::chrono::milliseconds bannerDuration, QObject* parent) : QObject(parent)
{
    m_bannerTimer.setSingleShot(true);
    m_bannerTimer.setInterval(bannerDuration);
    connect(&m_bannerTimer, &QTimer::timeout, this, [this] { setBannerShown(false); });
}

void LiveTvOverlays::showBanner()
{
    if (m_closed)
        return;
    // Starting a running timer begins its interval again, so repeated requests prolong the banner.
    m_bannerTimer.start();
    setBannerShown(true);
}

void LiveTvOverlays::hideBanner()
{
    m_bannerTimer.stop();
    setBannerShown(false);
}

void LiveTvOverlays::toggleChannelList()
{
    if (m_closed)
        return;
    const bool wasVisible = isBannerVisible();
    m_channelListOpen = !m_channelListOpen;
    if (m_channelListOpen) {
        m_bannerTimer.stop();
        // Written directly and not through setBannerShown, so that both flags are final before a
        // signal goes out and the visibility change is announced once.
        m_bannerShown = false;
    }
    emit channelListOpenChanged();
    if (wasVisible != isBannerVisible())
        emit bannerVisibleChanged();
}

void LiveTvOverlays::closeChannelList()
{
    if (m_channelListOpen)
        toggleChannelList();
}

void LiveTvOverlays::close()
{
    // From here on setBannerShown and toggleChannelList return at once, so the flags stay as they
    // are.
    m_closed = true;
    m_bannerTimer.stop();
}

void LiveTvOverlays::setBannerShown(bool shown)
{
    if (m_closed || shown == m_bannerShown)
        return;
    const bool wasVisible = isBannerVisible();
    m_bannerShown = shown;
    if (wasVisible != isBannerVisible())
        emit bannerVisibleChanged();
}

}  // namespace velto
