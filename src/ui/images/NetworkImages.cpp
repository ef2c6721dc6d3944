#include "ui/images/NetworkImages.h"

#include "base/Clock.h"
#include "ui/images/DecodedImageCache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

// As the servers of posters and logos expect of a client (some refuse a request without one).
const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/5.0");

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

NetworkImageCache::~NetworkImageCache() = default;

HttpClient* NetworkImageCache::http()
{
    if (!m_http) {
        HttpClientOptions options;
        options.connectTimeout = m_limits.connectTimeout;
        options.receiveTimeout = m_limits.receiveTimeout;
        options.bodyLimit = m_limits.bodyBytes;
        options.minimumBodyRate = m_limits.minimumRate;
        options.headers.insert("User-Agent", kUserAgent);
        m_http = new HttpClient(std::move(options), this);
    }
    return m_http;
}

PictureStore& NetworkImageCache::store()
{
    if (!m_store)
        m_store = std::make_unique<PictureStore>(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"),
                                                 kDiskBudget);
    return *m_store;
}

void NetworkImageCache::setLimits(const PictureLimits& limits)
{
    m_limits = limits;
    // The next transfer makes the client again, with these.
    delete std::exchange(m_http, nullptr);
}

QFuture<void> NetworkImageCache::diskFlushed()
{
    return store().flushed();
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
    if (const auto transfer = m_transfers.find(url); transfer != m_transfers.end())
        transfer->tickets.append(ticket);
    else
        start(url, ticket);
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
    const std::shared_ptr<CancelToken> token = transfer->cancel;
    m_transfers.erase(transfer);
    // Its connection closes at once; the transfer's end finds itself no longer current.
    token->cancel();
}

void NetworkImageCache::start(const QString& url, quint64 ticket)
{
    Transfer transfer;
    transfer.id = m_nextTransfer++;
    transfer.cancel = CancelToken::create();
    transfer.tickets.append(ticket);
    m_transfers.insert(url, transfer);
    // In place before it runs: a disk copy read at once ends the transfer before run() returns.
    run(url, transfer.id, transfer.cancel);
}

bool NetworkImageCache::isCurrent(const QString& url, quint64 id) const
{
    const auto transfer = m_transfers.constFind(url);
    return transfer != m_transfers.constEnd() && transfer->id == id;
}

QCoro::Task<> NetworkImageCache::run(QString url, quint64 id, std::shared_ptr<CancelToken> cancel)
{
    // The cache lives as long as the process: `this` outlasts every transfer.
    std::optional<StoredPicture> stored = co_await store().find(url);
    if (!isCurrent(url, id))
        co_return;
    const qint64 now = clock::now().toMSecsSinceEpoch();
    auto copy = std::make_shared<DiskCopy>();
    copy->url = url;
    if (stored && stored->isFresh(now)) {
        copy->fromDisk = true;
        transferFinished(url, stored->body, copy);
        co_return;
    }
    HttpRequest request;
    request.path = url;
    request.responseType = ResponseType::Bytes;
    // Every status is judged here: a 304 answers for the stored copy.
    request.acceptAllStatuses = true;
    request.cancelToken = cancel;
    if (stored && !stored->etag.isEmpty())
        request.headers.insert("If-None-Match", stored->etag);
    if (stored && !stored->lastModified.isEmpty())
        request.headers.insert("If-Modified-Since", stored->lastModified);
    std::optional<HttpResponse> response;
    QString error;
    try {
        response = co_await http()->fetch(std::move(request));
    } catch (const HttpException& e) {
        error = e.transportMessage();
    }
    if (!isCurrent(url, id))
        co_return;
    if (response && response->status == 200) {
        if (const std::optional<qint64> fresh = PictureStore::freshUntil(response->headers, now)) {
            StoredPicture picture;
            picture.body = response->body;
            picture.freshUntilMs = *fresh;
            picture.etag = response->header("etag");
            picture.lastModified = response->header("last-modified");
            copy->toStore = std::move(picture);
        }
        transferFinished(url, response->body, copy);
        co_return;
    }
    if (response && response->status == 304 && stored) {
        if (const std::optional<qint64> fresh = PictureStore::freshUntil(response->headers, now))
            store().refresh(url, *fresh);
        copy->fromDisk = true;
        transferFinished(url, stored->body, copy);
        co_return;
    }
    if (error.isEmpty())
        error = QStringLiteral("the server replied %1").arg(response->status);
    // A copy past its time is better than none while the server cannot answer.
    if (stored && (!response || response->status >= 500)) {
        qDebug().noquote() << "[IMAGE]" << redactedUrlText(QUrl(url)) << "failed:" << error + QStringLiteral("; the stored copy serves");
        copy->fromDisk = true;
        transferFinished(url, stored->body, copy);
        co_return;
    }
    transferFailed(url, error);
}

void NetworkImageCache::transferFailed(const QString& url, const QString& error)
{
    const Transfer transfer = m_transfers.take(url);
    // The transport's text names no address (a provider's logo may carry the account's name and
    // password), and the view logs what it is given too.
    qDebug().noquote() << "[IMAGE]" << redactedUrlText(QUrl(url)) << "failed:" << error;
    deliver(transfer.tickets, QImage(), error);
}

void NetworkImageCache::transferFinished(const QString& url, const QByteArray& bytes, std::shared_ptr<DiskCopy> copy)
{
    const Transfer transfer = m_transfers.take(url);
    // One decode per asked size; the waiters of one size share it.
    for (const quint64 ticket : transfer.tickets) {
        const QSize size = m_waiters.value(ticket).size;
        const QString k = key(url, size);
        const bool started = m_decodes.contains(k);
        m_decodes[k].append(ticket);
        if (!started)
            startDecode(k, bytes, size, copy);
    }
}

void NetworkImageCache::startDecode(const QString& key, const QByteArray& bytes, QSize size, std::shared_ptr<DiskCopy> copy)
{
    QThreadPool::globalInstance()->start([this, key, bytes, size, copy, limits = m_limits.decode] {
        DecodedPicture decoded = decodePicture(bytes, size, limits);
        // The cache lives as long as the process.
        QMetaObject::invokeMethod(this, [this, key, copy, image = std::move(decoded.image), error = std::move(decoded.error)] {
            // The first decode tells whether the bytes are a picture: only one is kept on disk.
            if (!copy->settled) {
                copy->settled = true;
                if (!image.isNull() && copy->toStore)
                    store().put(copy->url, std::move(*copy->toStore));
                else if (image.isNull() && copy->fromDisk)
                    store().remove(copy->url);
            }
            if (!image.isNull())
                m_memory.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
            if (!error.isEmpty())
                qDebug().noquote() << "[IMAGE]" << redactedUrlText(QUrl(copy->url)) << "could not be decoded:" << error;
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
    // Completed and deleted on the UI thread, where the cache and its client live.
    response->moveToThread(NetworkImageCache::instance().thread());
    QMetaObject::invokeMethod(response, [response] { response->start(); }, Qt::QueuedConnection);
    return response;
}

}  // namespace velto
