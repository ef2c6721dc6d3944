#include "net/CacheService.h"

#include "base/Clock.h"
#include "net/ApiPaths.h"
#include "storage/SecretBox.h"
#include "storage/SecureStore.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

const QString kMaxStaleOption = QStringLiteral("cache.maxStaleSeconds");
const QByteArray kFileMagic = QByteArrayLiteral("VRC1");
const QString kEntrySuffix = QStringLiteral(".entry");
constexpr int kFallbackStatuses[] = {304, 500, 502, 503, 504};

struct StoredReply {
    QString key;
    int status = 0;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
    qint64 storedAtMs = 0;
};

class ReplyStore {
public:
    virtual ~ReplyStore() = default;
    virtual std::optional<StoredReply> get(const QString& key) = 0;
    virtual void put(const StoredReply& reply) = 0;
    virtual void clear() = 0;
    // Returns once what was handed to it is stored.
    virtual void flush() {}
};

class MemoryReplyStore : public ReplyStore {
public:
    std::optional<StoredReply> get(const QString& key) override
    {
        auto it = m_replies.constFind(key);
        return it == m_replies.constEnd() ? std::nullopt : std::optional<StoredReply>(*it);
    }
    void put(const StoredReply& reply) override { m_replies.insert(reply.key, reply); }
    void clear() override { m_replies.clear(); }

private:
    QHash<QString, StoredReply> m_replies;
};

// One file per address, named by a keyed hash of it, holding the sealed reply. Sealing and writing
// a reply of megabytes (a live catalogue) would hold the UI thread for a frame or several: writes
// and removals run on a thread of their own, in the order asked; a read waits for them first.
class EncryptedFileStore : public ReplyStore {
public:
    EncryptedFileStore(QString folder, const QByteArray& masterKey)
        : m_folder(std::move(folder)), m_sealer(deriveKey(masterKey, "reply encryption")), m_namer(deriveKey(masterKey, "reply names"))
    {
        m_writer.setMaxThreadCount(1);
        m_writer.setExpiryTimeout(-1);
    }
    ~EncryptedFileStore() override { m_writer.waitForDone(); }

    std::optional<StoredReply> get(const QString& key) override
    {
        flush();
        const QString name = fileName(key);
        QFile file(m_folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray data = file.readAll();
        file.close();
        std::optional<QByteArray> plain;
        if (data.startsWith(kFileMagic))
            plain = m_sealer.open(data.mid(kFileMagic.size()), name.toUtf8());
        std::optional<StoredReply> reply = plain ? decode(*plain) : std::nullopt;
        if (!reply || reply->key != key) {
            // Unreadable (another key, damaged): it can never be served.
            QFile::remove(file.fileName());
            return std::nullopt;
        }
        return reply;
    }

    void put(const StoredReply& reply) override
    {
        m_writer.start([this, reply] {
            const QString name = fileName(reply.key);
            QSaveFile file(m_folder + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(kFileMagic + m_sealer.seal(encode(reply), name.toUtf8())) < 0 ||
                !file.commit())
                qDebug().noquote() << "[CACHE] could not store a reply:" << file.errorString();
        });
    }

    void clear() override
    {
        flush();
        removeEntries([](const QFileInfo&) { return true; });
    }

    void flush() override { m_writer.waitForDone(); }

    // Entries too old to be served, or sealed under a key that is gone.
    void removeOlderThan(qint64 maxAgeSeconds)
    {
        const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-maxAgeSeconds);
        m_writer.start([this, limit] { removeEntries([&](const QFileInfo& info) { return info.lastModified() < limit; }); });
    }

private:
    static QByteArray deriveKey(const QByteArray& master, const char* purpose)
    {
        return SecretBox(master).mac(QByteArray(purpose));
    }

    QString fileName(const QString& key) const { return QString::fromLatin1(m_namer.mac(key.toUtf8()).toHex()) + kEntrySuffix; }

    template <class Predicate>
    void removeEntries(Predicate remove)
    {
        QDirIterator it(m_folder, {QStringLiteral("*") + kEntrySuffix}, QDir::Files);
        while (it.hasNext()) {
            it.next();
            if (remove(it.fileInfo()))
                QFile::remove(it.filePath());
        }
    }

    static QByteArray encode(const StoredReply& reply)
    {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_4);
        s << quint32(1) << reply.key << qint32(reply.status) << reply.storedAtMs << reply.headers << reply.body;
        return out;
    }

    static std::optional<StoredReply> decode(const QByteArray& data)
    {
        QDataStream s(data);
        s.setVersion(QDataStream::Qt_6_4);
        quint32 version = 0;
        StoredReply r;
        qint32 status = 0;
        s >> version;
        if (version != 1)
            return std::nullopt;
        s >> r.key >> status >> r.storedAtMs >> r.headers >> r.body;
        if (s.status() != QDataStream::Ok)
            return std::nullopt;
        r.status = status;
        return r;
    }

    QString m_folder;
    SecretBox m_sealer;
    SecretBox m_namer;
    QThreadPool m_writer;
};

// The store as the interceptors reach it. It opens once its key has come from the secure
// storage; until then replies to keep wait in memory, in order, and readers wait for it, so
// nothing is read or written without the key.
class StoreSlot {
public:
    StoreSlot() { m_settled.start(); }

    bool isOpen() const { return m_store != nullptr; }
    bool isSettled() const { return m_done; }

    // The open store; none when opening failed.
    QCoro::Task<std::shared_ptr<ReplyStore>> opened()
    {
        if (!m_done)
            co_await m_settled.future();
        std::shared_ptr<ReplyStore> store = m_store;  // g++ 12 moves a member named by co_return
        co_return store;
    }

    void put(StoredReply reply)
    {
        if (m_store)
            m_store->put(reply);
        else if (!m_done)
            m_pending.push_back(std::move(reply));
    }

    // Empties the store; before it opens, what it held and what waited are dropped as it opens.
    QCoro::Task<> clear()
    {
        m_pending.clear();
        if (m_store) {
            m_store->clear();
        } else if (!m_done) {
            m_clearOnOpen = true;
            co_await m_settled.future();
        }
    }

    void open(std::shared_ptr<ReplyStore> store)
    {
        if (m_clearOnOpen)
            store->clear();
        for (const StoredReply& reply : m_pending)
            store->put(reply);
        m_pending.clear();
        m_store = std::move(store);
        settle();
    }

    void fail()
    {
        m_pending.clear();
        settle();
    }

    void flush()
    {
        if (m_store)
            m_store->flush();
    }

private:
    void settle()
    {
        m_done = true;
        m_settled.finish();
    }

    std::shared_ptr<ReplyStore> m_store;
    std::vector<StoredReply> m_pending;
    bool m_clearOnOpen = false;
    bool m_done = false;
    QPromise<void> m_settled;
};

bool isGet(const HttpRequest& request)
{
    return request.method == "GET";
}

// One stored reply per full address: the path as given, with its query.
QString keyFor(const HttpRequest& request)
{
    QString key = request.path;
    if (!request.query.empty()) {
        QStringList items;
        for (const auto& [name, value] : request.query)
            items << encodeUriComponent(name) + QLatin1Char('=') + encodeUriComponent(value);
        key += (key.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + items.join(QLatin1Char('&'));
    }
    return key;
}

QString pathOf(const HttpRequest& request)
{
    return request.path.section(QLatin1Char('?'), 0, 0);
}

bool shouldFallBack(const HttpRequest& request, const HttpException& error)
{
    if (error.type() == HttpException::Type::Cancel || (request.cancelToken && request.cancelToken->isCancelled()))
        return false;
    if (!error.hasResponse())
        return true;
    return std::find(std::begin(kFallbackStatuses), std::end(kFallbackStatuses), error.status()) != std::end(kFallbackStatuses);
}

class CacheInterceptor : public HttpInterceptor {
public:
    explicit CacheInterceptor(std::shared_ptr<StoreSlot> slot) : m_slot(std::move(slot)) {}

    QCoro::Task<> onResponse(const HttpRequest& request, HttpResponse& response) override
    {
        // Only successes: an error body must never stand in for a good reply later.
        if (!isGet(request) || !response.isSuccess() || request.responseType == ResponseType::Stream ||
            !CacheService::isCacheablePath(pathOf(request)))
            co_return;
        StoredReply r;
        r.key = keyFor(request);
        r.status = response.status;
        r.headers = response.headers;
        r.body = response.body;
        r.storedAtMs = clock::now().toMSecsSinceEpoch();
        m_slot->put(std::move(r));
    }

    QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest& request, const HttpException& error) override
    {
        if (!isGet(request) || !CacheService::isCacheablePath(pathOf(request)) || !shouldFallBack(request, error))
            co_return std::nullopt;
        const std::shared_ptr<ReplyStore> store = co_await m_slot->opened();
        if (!store || (request.cancelToken && request.cancelToken->isCancelled()))
            co_return std::nullopt;
        const auto stored = store->get(keyFor(request));
        if (!stored)
            co_return std::nullopt;
        const qint64 maxStale = request.extra.value(kMaxStaleOption, qint64(CacheService::kMaxStale.count())).toLongLong();
        const qint64 ageMs = clock::now().toMSecsSinceEpoch() - stored->storedAtMs;
        if (ageMs > maxStale * 1000)
            co_return std::nullopt;
        HttpResponse response;
        response.status = stored->status;
        response.headers = stored->headers;
        response.body = stored->body;
        if (request.responseType == ResponseType::Json && !response.body.isEmpty()) {
            http::DecodedBody read = co_await readJsonBody(response.body, http::JsonReading::Strict);
            if (!read.error.isEmpty())
                co_return std::nullopt;
            response.json = std::move(read.json);
        }
        qDebug().noquote() << "[CACHE]" << redactedUrlText(QUrl(request.path)) << "failed (" << error.message()
                           << "); serving the reply stored" << ageMs / 1000 << "s ago";
        co_return response;
    }

private:
    std::shared_ptr<StoreSlot> m_slot;
};

}  // namespace

struct CacheService::State {
    std::shared_ptr<StoreSlot> slot;
    QString folder;
    bool persistent = false;
};

const Provider<std::shared_ptr<CacheService>> cacheServiceProvider(QStringLiteral("cacheServiceProvider"),
                                                                   [](Ref) { return std::make_shared<CacheService>(); });

CacheService::CacheService() : m_state(std::make_shared<State>()) {}

CacheService::~CacheService() = default;

void CacheOptions::applyTo(HttpRequest& request) const
{
    request.extra.insert(kMaxStaleOption, qint64(maxStale.count()));
}

QString CacheService::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/') + QLatin1String(kFolderName);
}

QCoro::Task<> CacheService::init(QString folder, std::shared_ptr<SecureStore> secrets, QFuture<void> keyAfter)
{
    // Held, not this: the container may go while the key is read.
    const std::shared_ptr<State> state = m_state;
    auto slot = std::make_shared<StoreSlot>();
    // Member by member: g++ 12 miscompiles braced lists inside coroutines.
    state->slot = slot;
    state->folder = folder;
    state->persistent = false;
    // However this ends, nobody waits for the store for ever.
    const auto settle = qScopeGuard([slot] {
        if (!slot->isSettled())
            slot->fail();
    });
    // Cancelled or done, the key is read then.
    co_await keyAfter;
    const QString keyName = QString::fromLatin1(kKeyName);
    QByteArray key;
    bool persistent = false;
    bool freshKey = false;
    try {
        if (const auto stored = co_await secrets->read(keyName))
            key = QByteArray::fromBase64(stored->toLatin1());
        persistent = secrets->isPersistent();
        if (persistent && key.size() != SecretBox::kKeyBytes) {
            key = SecretBox::randomKey();
            freshKey = true;
            co_await secrets->write(keyName, QString::fromLatin1(key.toBase64()));
            persistent = secrets->isPersistent();
        }
    } catch (const SecureStorageError& e) {
        qDebug().noquote() << "[CACHE] no key in the secure storage (" << e.message() << "): replies stay in memory";
        persistent = false;
    }

    if (state->slot == slot)
        state->persistent = persistent;
    if (!persistent) {
        slot->open(std::make_shared<MemoryReplyStore>());
        co_return;
    }
    if (!QDir().mkpath(folder))
        throw AppException(QStringLiteral("Cannot create the response cache folder"));
    auto store = std::make_shared<EncryptedFileStore>(folder, key);
    if (freshKey)
        store->clear();  // sealed under a key that is gone: never readable again
    else
        store->removeOlderThan(kMaxStale.count());
    slot->open(std::move(store));
}

bool CacheService::isInitialised() const
{
    return m_state->slot && m_state->slot->isOpen();
}

bool CacheService::isPersistent() const
{
    return isInitialised() && m_state->persistent;
}

QString CacheService::folder() const
{
    return m_state->folder;
}

std::shared_ptr<HttpInterceptor> CacheService::interceptor() const
{
    if (!m_state->slot)
        return nullptr;
    return std::make_shared<CacheInterceptor>(m_state->slot);
}

CacheOptions CacheService::contentCache() const
{
    if (!m_state->slot)
        throw StateError(QStringLiteral("The response cache is read before it was opened"));
    return CacheOptions{kMaxStale};
}

QCoro::Task<> CacheService::clear()
{
    if (auto slot = m_state->slot)
        co_await slot->clear();
}

void CacheService::waitForWrites()
{
    if (auto slot = m_state->slot)
        slot->flush();
}

bool CacheService::isCacheablePath(const QString& path)
{
    return !path.contains(QLatin1String(api::kDevicePoll)) && !path.endsWith(QLatin1String(api::kSourceCredentials));
}

}  // namespace velto
