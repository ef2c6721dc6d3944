#include "features/detail/DetailActionsController.h"

#include "features/downloads/DownloadProvider.h"
#include "features/library/FavoritesProvider.h"

#include <QDebug>
#include <algorithm>

namespace velto {

namespace {

// The presses are not awaited by anyone: their failures end here.
QCoro::Task<> toggleQuietly(QCoro::Task<bool> toggle)
{
    try {
        co_await std::move(toggle);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[DETAIL] the favourite did not change:" << e.what();
    }
}

QCoro::Task<> startQuietly(QCoro::Task<> start)
{
    try {
        co_await std::move(start);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[DETAIL] the download did not start:" << e.what();
    }
}

}  // namespace

DetailActionsController::DetailActionsController(QObject* parent) : QObject(parent) {}

void DetailActionsController::setChannel(const QVariant& value)
{
    std::optional<Channel> next;
    if (value.canConvert<Channel>())
        next = value.value<Channel>();
    if (next == m_channel)
        return;
    const bool sameId = next && m_channel && next->id() == m_channel->id();
    m_channel = std::move(next);
    emit inputsChanged();
    if (!sameId)
        subscribe();
}

void DetailActionsController::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    emit inputsChanged();
}

void DetailActionsController::componentComplete()
{
    m_complete = true;
    m_container = Container::of(this);
    subscribe();
}

void DetailActionsController::subscribe()
{
    if (!m_complete || !m_container)
        return;
    if (!m_channel) {
        m_favoritesSubscription = Subscription();
        m_downloadsSubscription = Subscription();
    } else {
        m_favoritesSubscription = m_container->listen(favoriteIdsProvider, [this] { update(); });
        m_downloadsSubscription = m_container->listen(downloadProvider, [this] { update(); });
    }
    update();
}

void DetailActionsController::update()
{
    bool favorite = false;
    Download download = NotDownloaded;
    double progress = 0;
    if (m_container && m_channel) {
        const QString& id = m_channel->id();
        const auto ids = m_container->read(favoriteIdsProvider);
        favorite = ids.hasValue() && ids.value().contains(id);
        const DownloadState downloads = m_container->read(downloadProvider);
        const auto& items = downloads.items();
        const auto ofTitle = [&](DownloadStatus status) {
            return std::find_if(items.begin(), items.end(), [&](const DownloadItem& i) { return i.channelId() == id && i.status() == status; });
        };
        if (ofTitle(DownloadStatus::Completed) != items.end()) {
            download = Downloaded;
        } else if (const auto running = ofTitle(DownloadStatus::Downloading); running != items.end()) {
            download = Downloading;
            if (running->totalBytes() >= 1)
                progress = std::clamp(double(running->downloadedBytes()) / double(running->totalBytes()), 0.0, 1.0);
        }
    }
    if (favorite == m_favorite && download == m_download && progress == m_downloadProgress)
        return;
    m_favorite = favorite;
    m_download = download;
    m_downloadProgress = progress;
    emit changed();
}

void DetailActionsController::toggleFavorite()
{
    if (!m_container || !m_channel)
        return;
    toggleQuietly(m_container->notifier(favoriteIdsProvider).toggle(m_channel->id()));
}

void DetailActionsController::startDownload()
{
    if (!m_container || !m_channel || m_download == Downloaded)
        return;
    const Channel& c = *m_channel;
    startQuietly(m_container->notifier(downloadProvider)
                     .startDownload(c.id(), c.localizedTitle(m_languageCode), c.streamUrl(), c.localizedPosterImage(m_languageCode), c.type()));
}

void DetailActionsController::cancelDownload()
{
    if (m_container && m_channel)
        m_container->notifier(downloadProvider).cancelDownload(m_channel->id());
}

}  // namespace velto
