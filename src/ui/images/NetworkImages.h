// Network images for every view: `image://net/<encoded address>` (the NetImage widget builds it).
// One process-wide cache: decoded images in memory (which logout empties), downloaded files on
// disk in the cache folder (PictureStore). Pictures come through the application's HTTP client
// with limits fit for pictures, one transfer per address however many views wait for it, and are
// decoded on worker threads at the size each view asks for, within a decoder's limits (SVG is
// rendered at that size). A transfer nobody waits for any more is aborted.
#pragma once

#include "net/HttpClient.h"
#include "ui/images/PictureDecoding.h"
#include "ui/images/PictureStore.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace velto {

// What one picture's download and decode may take. A poster, a backdrop or a logo is a few
// hundred KiB; their addresses come from outside (a provider's icons), so the limits are a
// picture's, far below a catalogue's.
struct PictureLimits {
    qint64 bodyBytes = qint64(8) << 20;
    Milliseconds connectTimeout{10'000};
    // The idle limit between bytes, and the whole picture's deadline.
    Milliseconds receiveTimeout{20'000};
    BodyRate minimumRate{8 * 1024, Milliseconds(10'000)};
    PictureDecodeLimits decode;
};

class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(QImage, QString)>;

    static NetworkImageCache& instance();

    // Decoded bytes: about what Home shows in a full-HD window (posters, the hero's backdrops),
    // so that a session's detail pages and the other profile's rows cycle through the budget
    // instead of adding to it; the disk copies make a picture asked again a decode, not a
    // download.
    static constexpr qsizetype kDefaultMemoryBudget = 96LL * 1024 * 1024;
    // The disk copies' bytes.
    static constexpr qint64 kDiskBudget = 256LL * 1024 * 1024;

    // Drops every decoded image (the disk copies stay).
    void clearMemory();
    int memoryCount() const { return m_memory.count(); }
    // Decoded bytes in memory, and their budget (an image larger than the budget is not kept).
    qsizetype memoryCost() const { return m_memory.totalCost(); }
    void setMemoryBudget(qsizetype bytes);
    qsizetype memoryBudget() const { return m_memory.maxCost(); }
    // Downloads under way (a disk copy being read counts), one per address.
    int runningTransfers() const { return int(m_transfers.size()); }

    const PictureLimits& limits() const { return m_limits; }
    // For the next transfers and decodes (tests shorten them); while none runs.
    void setLimits(const PictureLimits& limits);
    // Done once every disk copy asked for so far is written.
    QFuture<void> diskFlushed();

    // Calls done(image, error) on the UI thread, unless cancelled first; an empty error means
    // success. Returns the ticket cancel() takes (0 when done was already called).
    quint64 load(const QString& url, QSize requested, Done done);
    // The ticket's done is never called; the last waiter of a transfer aborts it.
    void cancel(quint64 ticket);

private:
    // A request waiting for its address's transfer, then for its decode.
    struct Waiter {
        QString url;
        QSize size;
        Done done;
    };
    struct Transfer {
        quint64 id = 0;
        std::shared_ptr<CancelToken> cancel;
        QList<quint64> tickets;
    };
    // What the disk is to do once the picture proves to decode: keep the new copy, or drop one
    // that does not.
    struct DiskCopy {
        QString url;
        std::optional<StoredPicture> toStore;
        bool fromDisk = false;
        bool settled = false;
    };

    NetworkImageCache();
    ~NetworkImageCache() override;
    HttpClient* http();
    PictureStore& store();
    static QString key(const QString& url, QSize size);
    void start(const QString& url, quint64 ticket);
    QCoro::Task<> run(QString url, quint64 id, std::shared_ptr<CancelToken> cancel);
    bool isCurrent(const QString& url, quint64 id) const;
    void transferFinished(const QString& url, const QByteArray& bytes, std::shared_ptr<DiskCopy> copy);
    void transferFailed(const QString& url, const QString& error);
    void startDecode(const QString& key, const QByteArray& bytes, QSize size, std::shared_ptr<DiskCopy> copy);
    void deliver(const QList<quint64>& tickets, const QImage& image, const QString& error);

    QCache<QString, QImage> m_memory;
    PictureLimits m_limits;
    HttpClient* m_http = nullptr;
    std::unique_ptr<PictureStore> m_store;
    quint64 m_nextTicket = 1;
    quint64 m_nextTransfer = 1;
    QHash<quint64, Waiter> m_waiters;
    QHash<QString, Transfer> m_transfers;   // by address
    QHash<QString, QList<quint64>> m_decodes;  // by cache key: the tickets a decode under way serves
};

class NetworkImageProvider : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

}  // namespace velto
