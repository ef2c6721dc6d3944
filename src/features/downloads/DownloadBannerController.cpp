/*
 * Copies the first running download and the count of running ones from activeDownloadsProvider
 * into plain fields, which the properties read. componentComplete finds the container and
 * subscribes, and each notification then runs update. Both actions go back through the container
 * and do nothing without one.
 */
#include "features/downloads/DownloadBannerController.h"

#include "features/downloads/DownloadProvider.h"
#include "nav/Routes.h"
#include "ui/format/Format.h"

namespace velto {

void DownloadBannerController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_subscription = m_container->listen(activeDownloadsProvider, [this] { update(); });
    // Read once directly, so downloads that already run show without waiting for a notification.
    update();
}

void DownloadBannerController::update()
{
    if (!m_container)
        return;
    const auto active = m_container->read(activeDownloadsProvider);
    const int count = int(active.size());
    // With none running, a default item resets the fields, so no earlier title lingers.
    const DownloadItem first = active.empty() ? DownloadItem() : active.front();
    if (count == m_count && first.channelId() == m_channelId && first.title() == m_title && first.downloadedBytes() == m_downloaded &&
        first.totalBytes() == m_total)
        return;
    m_count = count;
    m_channelId = first.channelId();
    m_title = first.title();
    m_downloaded = first.downloadedBytes();
    m_total = first.totalBytes();
    emit changed();
}

QString DownloadBannerController::downloadedText() const
{
    return formatBytes(m_downloaded);
}

QString DownloadBannerController::totalText() const
{
    return formatBytes(m_total);
}

void DownloadBannerController::cancel()
{
    // Cancels the download shown at the last update.
    if (m_container && active())
        m_container->notifier(downloadProvider).cancelDownload(m_channelId);
}

void DownloadBannerController::openDownloads()
{
    if (m_container)
        m_container->read(routerProvider)->push(QString::fromLatin1(routes::kDownloads));
}

}  // namespace velto
