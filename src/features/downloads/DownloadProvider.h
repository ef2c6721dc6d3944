// The download engine: the list of downloads, and the transfer of each file from its stream
// address to a local file. Transfers start at once and run side by side; each resumes a partial
// file with a range request, keeps to its own rate cap, and is tried again with growing pauses.
// Completed downloads are kept between runs in the "downloads_manifest" preference; completion
// and failure are told in app-wide snack bars.
#pragma once

#include "net/HttpClient.h"
#include "records/DownloadItem.h"
#include "state/Container.h"

#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

class DownloadState {
    Q_GADGET
    Q_PROPERTY(QVariantList items READ itemValues CONSTANT)

public:
    DownloadState() = default;
    explicit DownloadState(std::vector<DownloadItem> items) : m_items(std::move(items)) {}

    // In the order in which they were added.
    const std::vector<DownloadItem>& items() const { return m_items; }
    DownloadState copyWith(std::vector<DownloadItem> items) const { return DownloadState(std::move(items)); }

    QVariantList itemValues() const;
    bool operator==(const DownloadState&) const = default;

private:
    std::vector<DownloadItem> m_items;
};

// A place where downloads can be stored; the free space when it is known.
struct StorageOption {
    QString path;
    std::optional<qint64> freeBytes;
    bool operator==(const StorageOption&) const = default;
};

namespace download_detail {
// The whole file's size from a reply: a 206's "Content-Range" total, else "Content-Length" (plus
// what is already on disk for a 206); none when neither tells it as a 64-bit size.
std::optional<qint64> announcedTotal(const HttpResponse& response, bool partial, qint64 existing);
// Where a transfer keeps its bytes until the file is whole; it takes its final name only then.
QString partialPath(const QString& localPath);
}  // namespace download_detail

// The limits and timings of the transfers. Tests shorten them.
struct DownloadSettings {
    // Each transfer's cap, measured over windows of that length; shorter pauses are not taken.
    qint64 rateCapBytesPerSecond = 5 * 1024 * 1024;
    Milliseconds rateWindow{2000};
    Milliseconds minRatePause{10};
    // Attempts in all; the pause before attempt n + 1 is (n + 1) × the step.
    int attempts = 11;
    Milliseconds retryPauseStep{3000};
    Milliseconds connectTimeout{30'000};
    // A server silent this long ends the attempt, which then takes the retry road. Every byte
    // restarts it; it does not run while the file writer is behind.
    Milliseconds receiveTimeout{30'000};
    int maxRedirects = 5;
    // How a retry pause is waited for; it must end early when the token is cancelled. The default
    // waits for real.
    std::function<QCoro::Task<>(Milliseconds, std::shared_ptr<CancelToken>)> retryWait;
};

class DownloadNotifier : public Notifier<DownloadState> {
    Q_OBJECT
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)

public:
    explicit DownloadNotifier(DownloadSettings settings = {});
    // Running transfers end with the engine (sign-out): their partial files go, nothing is saved.
    ~DownloadNotifier() override;

    DownloadState build() override;

    // Completes when the transfer has ended (completed, cancelled or failed). Fails only when
    // the download folder cannot be had, before any entry is added. Does nothing for an id that
    // is downloaded or downloading; an entry that failed is taken up again with its file.
    QCoro::Task<> startDownload(QString channelId, QString title, QString streamUrl, std::optional<QString> posterUrl,
                                QString type);
    // Runs the transfer of an entry that is not completed again, on from its partial file.
    QCoro::Task<> retryDownload(QString channelId);
    // The running transfer ends as cancelled: its entry and its file go.
    Q_INVOKABLE void cancelDownload(const QString& channelId);
    // Cancels a running transfer, deletes the file and the entries, saves the manifest.
    QCoro::Task<> deleteDownload(QString channelId);
    Q_INVOKABLE bool isDownloading(const QString& channelId) const;
    Q_INVOKABLE bool isDownloaded(const QString& channelId) const;
    // Bytes in the files of the completed entries.
    QCoro::Task<qint64> totalStorageUsed() const;

    // The manifest has been read (the list holds what it kept).
    bool isLoaded() const { return m_loaded; }

signals:
    void loadedChanged();

private:
    enum class Outcome { Completed, Cancelled, Failed };

    QCoro::Task<> loadFromStorage();
    // Partial files that no transfer of this run owns go; a whole one that the manifest names
    // takes its final name.
    void sweepPartialFiles(const QString& downloadFolder, const std::vector<DownloadItem>& listed) const;
    QCoro::Task<> executeDownload(QString channelId, QString streamUrl, QString localPath);
    static QCoro::Task<bool> runAttempt(QPointer<DownloadNotifier> self, QString channelId, QString streamUrl, QString localPath,
                                        std::shared_ptr<CancelToken> token, DownloadSettings settings);
    QCoro::Task<> saveManifest();

    std::optional<DownloadItem> firstItem(const QString& channelId) const;
    // Every entry with the id, changed by fn.
    void updateItems(const QString& channelId, const std::function<DownloadItem(const DownloadItem&)>& fn);
    void removeItems(const QString& channelId);
    void publishProgress(const QString& channelId, qint64 downloaded, qint64 total);
    void showSnackBar(bool completed, const QString& title) const;
    void endTransfer(const QString& channelId, const std::shared_ptr<CancelToken>& token);

    DownloadSettings m_settings;
    QHash<QString, std::shared_ptr<CancelToken>> m_cancelTokens;
    // Ids whose start is still resolving the folder: a second start waits for nothing.
    QSet<QString> m_starting;
    // Ids whose whole file waits for the manifest to name it: every save counts them completed.
    QSet<QString> m_finishing;
    bool m_loaded = false;
};

// All downloads.
extern const NotifierProvider<DownloadNotifier> downloadProvider;
// The entries in `downloading`, in list order.
extern const Provider<std::vector<DownloadItem>> activeDownloadsProvider;
// The first entry with a content id, or none.
extern const ProviderFamily<std::optional<DownloadItem>, QString> downloadItemProvider;
// The saved download location, else the documents folder (without "/downloads").
extern const FutureProvider<QString> downloadLocationProvider;

// Where downloads can go: on this system, the documents folder.
QCoro::Task<std::vector<StorageOption>> getAvailableStorageOptions();

}  // namespace velto

Q_DECLARE_METATYPE(velto::DownloadState)
