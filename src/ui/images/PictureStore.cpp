/*
 * Keeps each picture as one file named by a hash of its address, and answers lookups from an
 * in-memory index of that folder. The public methods do no file work themselves: they queue jobs
 * on a one-thread pool and hand back futures or nothing. Jobs share the index without a lock,
 * since they run one after another. The first job that needs the folder scans it; later reads and
 * writes keep the byte total and the times of use in step with the files. Going over the budget
 * drops the files unused for longest.
 */
#include "ui/images/PictureStore.h"

#include "base/Clock.h"
#include "net/HttpClient.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QPromise>
#include <algorithm>
#include <limits>
#include <vector>

namespace velto {

namespace {

constexpr quint32 kMagic = 0x56504943;  // "VPIC"
// Part of every file's header; read() drops a file that carries another number, so raising it
// discards the copies already on disk.
constexpr quint32 kVersion = 1;
constexpr qint64 kDayMs = 24LL * 3600 * 1000;
constexpr qint64 kHeuristicCapMs = 7 * kDayMs;

qint64 nowMs()
{
    return clock::now().toMSecsSinceEpoch();
}

QString fileNameOf(const QString& url)
{
    // A hash gives any address, however long and whatever its characters, a valid name of fixed
    // length: 64 hex digits and the suffix, the form isStoreFile() accepts.
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex()) + QStringLiteral(".pic");
}

bool isStoreFile(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}\\.pic$"));
    return pattern.match(name).hasMatch();
}

}  // namespace

// Used on the store's thread once the constructor has filled in the folder and the budget, so it
// has no lock.
struct PictureStore::Index {
    struct File {
        qint64 bytes = 0;
        qint64 usedAtMs = 0;
    };

    QString folder;
    qint64 budget = 0;
    bool opened = false;
    QHash<QString, File> files;  // by file name
    // The sum of bytes over files; whoever adds, replaces or erases an entry must adjust it, as
    // prune() decides by it.
    qint64 total = 0;

    QString pathOf(const QString& name) const { return folder + QLatin1Char('/') + name; }

    void open()
    {
        // The folder is scanned once, by the first job, which keeps that work off the caller's
        // thread.
        if (std::exchange(opened, true))
            return;
        QDir dir(folder);
        if (!dir.mkpath(QStringLiteral(".")))
            qDebug().noquote() << "[IMAGE] the picture folder cannot be made:" << folder;
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            if (entry.isFile() && isStoreFile(entry.fileName())) {
                // The modification time stands for the last use, since read() renews it on a hit;
                // the order of dropping thus survives a restart.
                files.insert(entry.fileName(), File{entry.size(), entry.lastModified().toMSecsSinceEpoch()});
                total += entry.size();
            } else if (entry.isDir() && !entry.isSymLink()) {
                // An older cache's folders, or what a write cut short left.
                QDir(entry.filePath()).removeRecursively();
            } else {
                // A link to a folder ends here too: the link goes, what it points to stays.
                QFile::remove(entry.filePath());
            }
        }
        prune();
    }

    std::optional<StoredPicture> read(const QString& url)
    {
        open();
        const QString name = fileNameOf(url);
        if (!files.contains(name))
            return std::nullopt;
        QFile file(pathOf(name));
        std::optional<StoredPicture> out;
        if (file.open(QIODevice::ReadOnly)) {
            QDataStream in(&file);
            in.setVersion(QDataStream::Qt_6_0);
            quint32 magic = 0, version = 0;
            QString storedUrl;
            StoredPicture picture;
            in >> magic >> version;
            // The fields are read after the header has matched, so foreign bytes are not taken for
            // lengths and text.
            if (magic == kMagic && version == kVersion)
                in >> storedUrl >> picture.freshUntilMs >> picture.etag >> picture.lastModified >> picture.body;
            // A file cut short fails the status check, and the stored address must equal the asked
            // one, whatever the file name says.
            if (in.status() == QDataStream::Ok && magic == kMagic && version == kVersion && storedUrl == url) {
                out = std::move(picture);
                // The least recently used go first, in this run and the next.
                const QDateTime now = clock::now();
                file.setFileTime(now, QFileDevice::FileModificationTime);
                files[name].usedAtMs = now.toMSecsSinceEpoch();
            }
        }
        // A copy that cannot be read whole leaves both index and folder, and the caller gets the
        // same answer as for an unknown address.
        if (!out)
            drop(name);
        return out;
    }

    void write(const QString& url, const StoredPicture& picture)
    {
        open();
        const QString name = fileNameOf(url);
        QSaveFile file(pathOf(name));
        bool written = false;
        if (file.open(QIODevice::WriteOnly)) {
            QDataStream out(&file);
            out.setVersion(QDataStream::Qt_6_0);
            out << kMagic << kVersion << url << picture.freshUntilMs << picture.etag << picture.lastModified << picture.body;
            // QSaveFile writes to a temporary file that commit() renames into place, so a write
            // cut short does not leave half a picture under the final name.
            written = out.status() == QDataStream::Ok && file.commit();
        }
        if (!written) {
            // A full disk keeps the pictures it has, and goes without this one.
            qDebug().noquote() << "[IMAGE] a picture could not be stored:" << file.errorString();
            drop(name);
            return;
        }
        // A replaced copy must not count twice: 100 KiB giving way to 120 KiB raises the total by
        // 20.
        if (const auto old = files.constFind(name); old != files.constEnd())
            total -= old->bytes;
        const qint64 bytes = QFileInfo(pathOf(name)).size();
        files.insert(name, File{bytes, nowMs()});
        total += bytes;
        prune();
    }

    void drop(const QString& name)
    {
        if (const auto it = files.constFind(name); it != files.constEnd()) {
            total -= it->bytes;
            files.erase(it);
        }
        QFile::remove(pathOf(name));
    }

    void prune()
    {
        if (total <= budget)
            return;
        // Down to nine tenths, so that the next few pictures do not each cost a pass.
        std::vector<std::pair<qint64, QString>> byUse;
        byUse.reserve(size_t(files.size()));
        for (auto it = files.constBegin(); it != files.constEnd(); ++it)
            byUse.emplace_back(it->usedAtMs, it.key());
        std::sort(byUse.begin(), byUse.end());
        for (const auto& [usedAt, name] : byUse) {
            // With a budget of 1000 bytes and a total of 1050, the oldest files go until 900 or
            // less remain. A file larger than the budget goes as well, even if just written.
            if (total <= budget / 10 * 9)
                break;
            drop(name);
        }
    }
};

std::optional<qint64> PictureStore::freshUntil(const QHash<QByteArray, QByteArray>& headers, qint64 now)
{
    std::optional<qint64> maxAge;
    bool noCache = false;
    for (const QByteArray& part : headers.value("cache-control").toLower().split(',')) {
        const QByteArray directive = part.trimmed();
        if (directive == "no-store")
            return std::nullopt;
        if (directive == "no-cache") {
            noCache = true;
        } else if (directive.startsWith("max-age=")) {
            bool ok = false;
            const qint64 seconds = directive.mid(8).trimmed().replace('"', "").toLongLong(&ok);
            // A zero, negative or unreadable age counts as 0: the copy may be stored but is stale
            // at once.
            maxAge = ok && seconds > 0 ? seconds : 0;
        }
    }
    if (noCache)
        return 0;
    // max-age=600 gives now + 600000. The cap keeps the product within half the type's range,
    // leaving room to add now.
    if (maxAge)
        return *maxAge > 0 ? now + std::min<qint64>(*maxAge, std::numeric_limits<qint64>::max() / 2000) * 1000 : 0;
    // The server's own clock says how far its dates are from now.
    const qint64 serverNow = httpDateMs(headers.value("date")).value_or(now);
    if (headers.contains("expires")) {
        // Only the distance between the server's two dates counts: Date 12:00 and Expires 12:10
        // give ten minutes from now, even if the local clock is an hour off.
        const std::optional<qint64> expires = httpDateMs(headers.value("expires"));
        // A date that is no date has expired already.
        return expires && *expires > serverNow ? now + (*expires - serverNow) : 0;
    }
    // Modified 10 days ago gives one day of freshness; 100 days ago would give ten, cut to seven.
    if (const std::optional<qint64> modified = httpDateMs(headers.value("last-modified")); modified && *modified < serverNow)
        return now + std::min((serverNow - *modified) / 10, kHeuristicCapMs);
    return now + kDayMs;
}

PictureStore::PictureStore(QString folder, qint64 budgetBytes)
    : m_folder(std::move(folder)), m_budget(budgetBytes), m_index(std::make_shared<Index>())
{
    m_index->folder = m_folder;
    m_index->budget = m_budget;
    // One thread, so that the reads and writes keep the order they were asked in.
    m_thread.setMaxThreadCount(1);
}

PictureStore::~PictureStore()
{
    // Jobs already queued are finished first, so pictures handed to put() are still written.
    m_thread.waitForDone();
}

template <class F>
auto PictureStore::queue(F work) -> QFuture<decltype(work())>
{
    // A promise of our own, not QtConcurrent::run: a waiter of that one's future may run the task
    // itself, on its own thread and out of turn.
    using Result = decltype(work());
    // Shared because QPromise cannot be copied; the job keeps it alive until the result is in.
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    m_thread.start([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<Result>)
            work();
        else
            promise->addResult(work());
        promise->finish();
    });
    return future;
}

QFuture<std::optional<StoredPicture>> PictureStore::find(const QString& url)
{
    return queue([index = m_index, url] { return index->read(url); });
}

void PictureStore::put(const QString& url, StoredPicture picture)
{
    queue([index = m_index, url, picture = std::move(picture)] { index->write(url, picture); });
}

void PictureStore::refresh(const QString& url, qint64 freshUntilMs)
{
    queue([index = m_index, url, freshUntilMs] {
        // Read and write form one job, so no other put or remove comes between them; an address
        // without a usable copy is left alone.
        if (std::optional<StoredPicture> stored = index->read(url)) {
            stored->freshUntilMs = freshUntilMs;
            index->write(url, *stored);
        }
    });
}

void PictureStore::remove(const QString& url)
{
    queue([index = m_index, url] {
        index->open();
        index->drop(fileNameOf(url));
    });
}

QFuture<void> PictureStore::flushed()
{
    // An empty job finishes after those queued before it, whether or not their writes succeeded.
    return queue([] {});
}

}  // namespace velto
