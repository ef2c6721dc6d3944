/*
 * Follows the download of one channel id and keeps the two values the layer draws. A new id and
 * the component's completion both lead to subscribe, which does nothing until the component is
 * complete and has a container. update then reads the item afresh and signals only when a value
 * differs.
 */
#include "features/downloads/DownloadOverlayController.h"

#include "features/downloads/DownloadProvider.h"

#include <algorithm>

namespace velto {

DownloadOverlayController::DownloadOverlayController(QObject* parent) : QObject(parent) {}

void DownloadOverlayController::setChannelId(const QString& id)
{
    if (m_channelId == id)
        return;
    m_channelId = id;
    emit channelIdChanged();
    subscribe();
}

void DownloadOverlayController::componentComplete()
{
    m_complete = true;
    m_container = Container::of(this);
    subscribe();
}

void DownloadOverlayController::subscribe()
{
    if (!m_complete || !m_container)
        return;
    // Replaces the subscription to the earlier id; with an empty id nothing is followed, and
    // update resets both values.
    m_subscription = m_channelId.isEmpty() ? Subscription() : m_container->listen(downloadItemProvider(m_channelId), [this] { update(); });
    update();
}

void DownloadOverlayController::update()
{
    std::optional<DownloadItem> item;
    if (m_container && !m_channelId.isEmpty())
        item = m_container->read(downloadItemProvider(m_channelId));
    const bool downloading = item && item->status() == DownloadStatus::Downloading;
    // 30 of 120 bytes gives 0.25; bytes beyond the total, as 130 of 120, stay at 1.
    const double fraction = downloading && item->totalBytes() >= 1
                                ? std::clamp(double(item->downloadedBytes()) / double(item->totalBytes()), 0.0, 1.0)
                                : 0.0;
    if (downloading == m_downloading && fraction == m_fraction)
        return;
    m_downloading = downloading;
    m_fraction = fraction;
    emit changed();
}

}  // namespace velto
