// Network images for every view: `image://net/<encoded address>` (the NetImage widget builds it).
// One process-wide cache: decoded images in memory (which logout empties), downloaded files on
// disk in the cache folder. Images are fetched on the UI thread's network manager, one transfer
// per address however many views wait for it, and decoded on worker threads at the size each
// view asks for (SVG is rendered at that size). A transfer nobody waits for any more is aborted.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace velto {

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

    // Drops every decoded image (the disk copies stay).
    void clearMemory();
    int memoryCount() const { return m_memory.count(); }
    // Decoded bytes in memory, and their budget (an image larger than the budget is not kept).
    qsizetype memoryCost() const { return m_memory.totalCost(); }
    void setMemoryBudget(qsizetype bytes);
    qsizetype memoryBudget() const { return m_memory.maxCost(); }
    // Downloads under way, one per address.
    int runningTransfers() const { return int(m_transfers.size()); }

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
        QNetworkReply* reply = nullptr;
        QList<quint64> tickets;
    };

    NetworkImageCache();
    QNetworkAccessManager* network();
    static QString key(const QString& url, QSize size);
    void start(const QString& url);
    void transferFinished(const QString& url);
    void startDecode(const QString& key, const QByteArray& bytes, QSize size);
    void deliver(const QList<quint64>& tickets, const QImage& image, const QString& error);

    QCache<QString, QImage> m_memory;
    QNetworkAccessManager* m_network = nullptr;
    quint64 m_nextTicket = 1;
    QHash<quint64, Waiter> m_waiters;
    QHash<QString, Transfer> m_transfers;   // by address
    QHash<QString, QList<quint64>> m_decodes;  // by cache key: the tickets a decode under way serves
};

class NetworkImageProvider : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

}  // namespace velto
