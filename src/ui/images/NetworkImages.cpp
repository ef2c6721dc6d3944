#include "ui/images/NetworkImages.h"

#include "ui/images/DecodedImageCache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include "net/HttpClient.h"

namespace velto {

namespace {

constexpr qint64 kDiskBudget = 256LL * 1024 * 1024;

QImage decodeImage(const QByteArray& bytes, QSize requested, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (requested.isValid() && (requested.width() > 0 || requested.height() > 0) && natural.isValid()) {
        QSize target = natural;
        if (requested.width() > 0 && requested.height() > 0)
            target = natural.scaled(requested, Qt::KeepAspectRatio);
        else if (requested.width() > 0)
            target = QSize(requested.width(), qMax(1, natural.height() * requested.width() / qMax(1, natural.width())));
        else
            target = QSize(qMax(1, natural.width() * requested.height() / qMax(1, natural.height())), requested.height());
        // Never upscale bitmaps; vector images render at the asked size.
        if (reader.format() == "svg" || target.width() < natural.width())
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        *error = reader.errorString();
    return image;
}

// One view's request. The engine calls cancel() from its image reader's thread while the response
// lives on the UI thread, with the cache: everything but cancel() runs there.
class Response : public QQuickImageResponse {
public:
    Response(QString url, QSize size) : m_url(std::move(url)), m_size(size) {}
    ~Response() override
    {
        if (!m_ticket)
            return;
        auto& cache = NetworkImageCache::instance();
        if (QThread::currentThread() == cache.thread())
            cache.cancel(m_ticket);
        else
            QMetaObject::invokeMethod(&cache, [&cache, ticket = m_ticket] { cache.cancel(ticket); }, Qt::QueuedConnection);
    }

    void start()
    {
        if (m_done)
            return;
        m_ticket = NetworkImageCache::instance().load(m_url, m_size, [this](QImage image, QString error) {
            m_ticket = 0;
            complete(std::move(image), std::move(error));
        });
    }
    void cancel() override
    {
        // Queued on the response's thread: dropped if the response is deleted first.
        QMetaObject::invokeMethod(this, [this] {
            if (m_done)
                return;
            const quint64 ticket = std::exchange(m_ticket, 0);
            NetworkImageCache::instance().cancel(ticket);
            // The engine deletes a response only once it has finished.
            complete(QImage(), QStringLiteral("Cancelled"));
        }, Qt::QueuedConnection);
    }
    QQuickTextureFactory* textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(m_image); }
    QString errorString() const override { return m_error; }

private:
    void complete(QImage image, QString error)
    {
        m_done = true;
        m_image = std::move(image);
        m_error = std::move(error);
        emit finished();
    }

    const QString m_url;
    const QSize m_size;
    quint64 m_ticket = 0;
    bool m_done = false;
    QImage m_image;
    QString m_error;
};

}  // namespace

NetworkImageCache& NetworkImageCache::instance()
{
    // Lives until the process ends, on the UI thread, whichever thread asks first (the image
    // reader's thread, in the application).
    static NetworkImageCache* cache = [] {
        auto* c = new NetworkImageCache;
        if (QCoreApplication::instance())
            c->moveToThread(QCoreApplication::instance()->thread());
        return c;
    }();
    return *cache;
}

NetworkImageCache::NetworkImageCache()
{
    m_memory.setMaxCost(kDefaultMemoryBudget);
    // Emptied by a logout, so nothing of one account shows for the next.
    DecodedImageCache::registerCache([this] { clearMemory(); });
}

QNetworkAccessManager* NetworkImageCache::network()
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        auto* disk = new QNetworkDiskCache(m_network);
        disk->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
        disk->setMaximumCacheSize(kDiskBudget);
        m_network->setCache(disk);
        m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return m_network;
}

QString NetworkImageCache::key(const QString& url, QSize size)
{
    return QStringLiteral("%1x%2|").arg(size.width()).arg(size.height()) + url;
}

void NetworkImageCache::clearMemory()
{
    m_memory.clear();
}

void NetworkImageCache::setMemoryBudget(qsizetype bytes)
{
    m_memory.setMaxCost(bytes);
}

quint64 NetworkImageCache::load(const QString& url, QSize requested, Done done)
{
    const QString k = key(url, requested);
    if (const QImage* hit = m_memory.object(k)) {
        done(*hit, QString());
        return 0;
    }
    const QUrl address(url);
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
        done(QImage(), QStringLiteral("Not an image address"));
        return 0;
    }
    const quint64 ticket = m_nextTicket++;
    m_waiters.insert(ticket, Waiter{url, requested, std::move(done)});
    // The same image at the same size being decoded already serves this request too.
    if (const auto decoding = m_decodes.find(k); decoding != m_decodes.end()) {
        decoding->append(ticket);
        return ticket;
    }
    if (!m_transfers.contains(url))
        start(url);
    m_transfers[url].tickets.append(ticket);
    return ticket;
}

void NetworkImageCache::cancel(quint64 ticket)
{
    const auto waiter = m_waiters.constFind(ticket);
    if (waiter == m_waiters.constEnd())
        return;
    const QString url = waiter->url;
    m_waiters.erase(waiter);
    // A decode under way still runs for the cache; its delivery skips the tickets gone.
    const auto transfer = m_transfers.find(url);
    if (transfer == m_transfers.end() || !transfer->tickets.removeOne(ticket) || !transfer->tickets.isEmpty())
        return;
    QNetworkReply* reply = transfer->reply;
    m_transfers.erase(transfer);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void NetworkImageCache::start(const QString& url)
{
    QNetworkRequest request{QUrl(url)};
    // Served from the disk copy when the server allows it, else asked again.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply* reply = network()->get(request);
    m_transfers.insert(url, Transfer{reply, {}});
    connect(reply, &QNetworkReply::finished, this, [this, url] { transferFinished(url); });
}

void NetworkImageCache::transferFinished(const QString& url)
{
    const Transfer transfer = m_transfers.take(url);
    QNetworkReply* reply = transfer.reply;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        // Qt's text names the whole address (a provider's logo may carry the account's name
        // and password), and the view logs what it is given too.
        const QString error = withoutAddress(withoutAddress(reply->errorString(), reply->url()), QUrl(url));
        qDebug().noquote() << "[IMAGE]" << redactedUrlText(QUrl(url)) << "failed:" << error;
        deliver(transfer.tickets, QImage(), error);
        return;
    }
    const QByteArray bytes = reply->readAll();
    // One decode per asked size; the waiters of one size share it.
    for (const quint64 ticket : transfer.tickets) {
        const QSize size = m_waiters.value(ticket).size;
        const QString k = key(url, size);
        const bool started = m_decodes.contains(k);
        m_decodes[k].append(ticket);
        if (!started)
            startDecode(k, bytes, size);
    }
}

void NetworkImageCache::startDecode(const QString& key, const QByteArray& bytes, QSize size)
{
    QThreadPool::globalInstance()->start([this, key, bytes, size] {
        QString error;
        QImage image = decodeImage(bytes, size, &error);
        // The cache lives as long as the process.
        QMetaObject::invokeMethod(this, [this, key, image, error] {
            if (!image.isNull())
                m_memory.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
            deliver(m_decodes.take(key), image, error);
        }, Qt::QueuedConnection);
    });
}

void NetworkImageCache::deliver(const QList<quint64>& tickets, const QImage& image, const QString& error)
{
    for (const quint64 ticket : tickets) {
        // Each is taken before its call, so a done that loads or cancels sees a consistent cache.
        const auto waiter = m_waiters.find(ticket);
        if (waiter == m_waiters.end())
            continue;
        const Done done = std::move(waiter->done);
        m_waiters.erase(waiter);
        done(image, error);
    }
}

QQuickImageResponse* NetworkImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto* response = new Response(QUrl::fromPercentEncoding(id.toUtf8()), requestedSize);
    // Completed and deleted on the UI thread, where the cache and its network manager live.
    response->moveToThread(NetworkImageCache::instance().thread());
    QMetaObject::invokeMethod(response, [response] { response->start(); }, Qt::QueuedConnection);
    return response;
}

}  // namespace velto
