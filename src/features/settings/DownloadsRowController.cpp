/*
 * Words the row's subtitle from the download state. Each change of the provider only emits
 * changed(); subtitle() then reads the state and counts it afresh, so no count is stored that
 * could go stale.
 */
#include "features/settings/DownloadsRowController.h"

#include "features/downloads/DownloadProvider.h"
#include "nav/Routes.h"

namespace velto {

void DownloadsRowController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_downloads = m_container->listen(downloadProvider, [this] { emit changed(); });
    emit changed();
}

QString DownloadsRowController::subtitle() const
{
    int downloading = 0;
    int completed = 0;
    if (m_container) {
        const DownloadState state = m_container->read(downloadProvider);
        for (const DownloadItem& item : state.items()) {
            // Each comparison adds 1 or 0, and an item in another status adds to neither count.
            downloading += item.status() == DownloadStatus::Downloading;
            completed += item.status() == DownloadStatus::Completed;
        }
    }
    return subtitleFor(downloading, completed, pageLocalizations());
}

// A running download takes precedence over the completed ones: 1 and 4 give the running text, 0
// and 4 give "4" followed by the offline text in lower case.
QString DownloadsRowController::subtitleFor(int downloading, int completed, const AppLocalizations& texts)
{
    if (downloading > 0)
        return texts.settingsDownloadsRunning();
    if (completed == 0)
        return texts.settingsDownloadsNone();
    return QString::number(completed) + QLatin1Char(' ') + texts.settingsDownloadsOffline().toLower();
}

void DownloadsRowController::open()
{
    if (m_container)
        m_container->read(routerProvider)->push(QLatin1String(routes::kDownloads));
}

}  // namespace velto
