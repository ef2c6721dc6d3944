#include "features/downloads/DownloadProvider.h"

#include "features/downloads/DownloadManifest.h"
#include "l10n/Localization.h"
#include "storage/TokenStorage.h"
#include "ui/snackbar/ScaffoldMessenger.h"
#include "ui/theme/Theme.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtNumeric>

namespace velto {

namespace {

const QByteArray kUserAgent = QByteArrayLiteral("VLC/3.0.20 LibVLC/3.0.20");
const QString kDefaultExtension = QStringLiteral(".mp4");
// Named so that it can be told from anything else in the folder, a browser's ".part" files too.
const QString kPartialSuffix = QStringLiteral(".velto-part");

class DownloadError : public AppException {
public:
    using AppException::AppException;
};

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The file extension of a stream address: the end of its path from the last dot, when that dot
// is not the path's first character and 1 to 5 ASCII letters or digits follow it; else ".mp4".
// Nothing else of the address (a separator, a colon) can reach the file name.
QString extractExtension(const QString& streamUrl)
{
    const QUrl url(streamUrl);
    if (!url.isValid())
        return kDefaultExtension;
    const QString path = url.path();
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return kDefaultExtension;
    const QString tail = path.mid(dot + 1);
    if (tail.isEmpty() || tail.size() > 5)
        return kDefaultExtension;
    for (QChar c : tail)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return kDefaultExtension;
    return QLatin1Char('.') + tail;
}

// The id with every character but ASCII letters, digits and "-" made "_".
QString fileStem(const QString& channelId)
{
    QString stem = channelId;
    for (QChar& c : stem) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
        if (!keep)
            c = QLatin1Char('_');
    }
    return stem;
}

// The download folder: the saved location when it is a folder, else the documents folder; with
// "/downloads" appended. Empty when there is neither.
QCoro::Task<QString> currentDownloadDir(std::shared_ptr<TokenStorage> storage)
{
    const auto saved = co_await storage->getDownloadLocation();
    const QString base = saved && !saved->isEmpty() && QFileInfo(*saved).isDir() ? *saved : documentsFolder();
    co_return base.isEmpty() ? QString() : base + QStringLiteral("/downloads");
}

// The download folder, created when missing.
QCoro::Task<QString> downloadDir(std::shared_ptr<TokenStorage> storage)
{
    const QString dir = co_await currentDownloadDir(std::move(storage));
    if (dir.isEmpty())
        throw DownloadError(QStringLiteral("This system has no documents folder for downloads"));
    if (!QDir().mkpath(dir))
        throw DownloadError(QStringLiteral("The download folder %1 cannot be created").arg(QDir::toNativeSeparators(dir)));
    co_return dir;
}

// The whole file takes its final name, in place of any file there (one left by an earlier run).
bool placeWholeFile(const QString& partial, const QString& localPath)
{
    if (QFileInfo::exists(localPath) && !QFile::remove(localPath))
        return false;
    return QFile::rename(partial, localPath);
}

// Where the body of a 206 begins in the file, by its "Content-Range"; none when it does not say.
std::optional<qint64> rangeStart(const HttpResponse& response)
{
    static const QRegularExpression start(QStringLiteral("^\\s*bytes\\s+(\\d+)-"));
    const auto match = start.match(QString::fromLatin1(response.header("content-range")));
    bool ok = false;
    const qint64 value = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

namespace download_detail {

std::optional<qint64> announcedTotal(const HttpResponse& response, bool partial, qint64 existing)
{
    if (partial) {
        static const QRegularExpression total(QStringLiteral("/(\\d+)"));
        const auto match = total.match(QString::fromLatin1(response.header("content-range")));
        bool ok = false;
        const qint64 value = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
        if (ok)
            return value;
    }
    const QByteArray length = response.header("content-length").trimmed();
    if (length.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = length.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    if (!partial)
        return value;
    // A length that cannot be added to the bytes on disk is as unreadable as one that is no number.
    qint64 total = 0;
    if (qAddOverflow(value, existing, &total))
        return std::nullopt;
    return total;
}

QString partialPath(const QString& localPath)
{
    return localPath + kPartialSuffix;
}

}  // namespace download_detail

// --- state ----------------------------------------------------------------------------------------

QVariantList DownloadState::itemValues() const
{
    QVariantList list;
    list.reserve(qsizetype(m_items.size()));
    for (const auto& item : m_items)
        list.append(QVariant::fromValue(item));
    return list;
}

// --- notifier -------------------------------------------------------------------------------------

DownloadNotifier::DownloadNotifier(DownloadSettings settings) : m_settings(std::move(settings))
{
    if (!m_settings.retryWait)
        m_settings.retryWait = pause;
}

DownloadNotifier::~DownloadNotifier()
{
    const auto tokens = m_cancelTokens;
    for (const auto& token : tokens)
        token->cancel();
}

DownloadState DownloadNotifier::build()
{
    // The reading may finish at once, and then finds the empty list in place.
    setState(DownloadState());
    loadFromStorage();
    return state();
}

QCoro::Task<> DownloadNotifier::loadFromStorage()
{
    QPointer<DownloadNotifier> self(this);
    const std::shared_ptr<TokenStorage> storage = ref().read(tokenStorageProvider);
    std::optional<QString> manifest;
    QString folder;
    try {
        manifest = co_await storage->getPref(QString::fromLatin1(prefs::kDownloadsManifest));
        folder = co_await currentDownloadDir(storage);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Download] the manifest cannot be read:" << e.what();
    }
    if (!self)
        co_return;
    std::vector<DownloadItem> listed;
    if (manifest) {
        try {
            for (DownloadItem& item : readDownloadManifest(*manifest))
                if (item.status() == DownloadStatus::Completed)
                    listed.push_back(std::move(item));
        } catch (const std::exception& e) {
            qDebug().noquote() << "[Download] the manifest is unreadable, the list starts empty:" << e.what();
            listed.clear();
        }
    }
    sweepPartialFiles(folder, listed);
    std::vector<DownloadItem> loaded;
    for (DownloadItem& item : listed)
        if (QFileInfo::exists(item.localPath()))
            loaded.push_back(std::move(item));
    // Downloads started while the manifest was read stay behind the loaded ones.
    for (const auto& item : state().items()) {
        const bool known = std::any_of(loaded.begin(), loaded.end(), [&](const DownloadItem& i) { return i.channelId() == item.channelId(); });
        if (!known)
            loaded.push_back(item);
    }
    m_loaded = true;
    setState(state().copyWith(std::move(loaded)));
    emit loadedChanged();
}

void DownloadNotifier::sweepPartialFiles(const QString& downloadFolder, const std::vector<DownloadItem>& listed) const
{
    // A process that ended mid-transfer (killed, or the machine went down) left its partial files:
    // nothing lists them, so they go. The folders are today's and those of the listed files.
    QSet<QString> folders;
    if (!downloadFolder.isEmpty())
        folders.insert(QDir::cleanPath(downloadFolder));
    for (const auto& item : listed)
        folders.insert(QFileInfo(item.localPath()).absolutePath());
    QHash<QString, QString> finishable;  // partial file -> final name, for the files the manifest names
    for (const auto& item : listed)
        finishable.insert(QDir::cleanPath(download_detail::partialPath(item.localPath())), item.localPath());
    QSet<QString> running;  // transfers started while the manifest was read
    for (const auto& item : state().items())
        running.insert(QDir::cleanPath(download_detail::partialPath(item.localPath())));
    for (const QString& folder : std::as_const(folders)) {
        const QDir dir(folder);
        const QStringList names = dir.entryList({QLatin1Char('*') + kPartialSuffix}, QDir::Files | QDir::Hidden);
        for (const QString& name : names) {
            const QString partial = QDir::cleanPath(dir.filePath(name));
            if (running.contains(partial))
                continue;
            const auto whole = finishable.constFind(partial);
            // The manifest is written before the file takes its name: a stop in between leaves a
            // whole file under its partial name.
            if (whole != finishable.cend() && !QFileInfo::exists(*whole) && QFile::rename(partial, *whole)) {
                qDebug().noquote() << "[Download] finished naming" << QDir::toNativeSeparators(*whole);
                continue;
            }
            if (QFile::remove(partial))
                qDebug().noquote() << "[Download] removed the partial file" << QDir::toNativeSeparators(partial) << "of an earlier run";
            else
                qDebug().noquote() << "[Download] the partial file" << QDir::toNativeSeparators(partial) << "cannot be removed";
        }
    }
}

std::optional<DownloadItem> DownloadNotifier::firstItem(const QString& channelId) const
{
    for (const auto& item : state().items())
        if (item.channelId() == channelId)
            return item;
    return std::nullopt;
}

void DownloadNotifier::updateItems(const QString& channelId, const std::function<DownloadItem(const DownloadItem&)>& fn)
{
    std::vector<DownloadItem> items;
    items.reserve(state().items().size());
    for (const auto& item : state().items())
        items.push_back(item.channelId() == channelId ? fn(item) : item);
    setState(state().copyWith(std::move(items)));
}

void DownloadNotifier::removeItems(const QString& channelId)
{
    std::vector<DownloadItem> items;
    for (const auto& item : state().items())
        if (item.channelId() != channelId)
            items.push_back(item);
    if (items.size() != state().items().size())
        setState(state().copyWith(std::move(items)));
}

void DownloadNotifier::publishProgress(const QString& channelId, qint64 downloaded, qint64 total)
{
    updateItems(channelId, [&](const DownloadItem& item) { return item.copyWith(downloaded, std::nullopt, total); });
}

bool DownloadNotifier::isDownloading(const QString& channelId) const
{
    const auto& items = state().items();
    return std::any_of(items.begin(), items.end(), [&](const DownloadItem& i) {
        return i.channelId() == channelId && i.status() == DownloadStatus::Downloading;
    });
}

bool DownloadNotifier::isDownloaded(const QString& channelId) const
{
    const auto& items = state().items();
    return std::any_of(items.begin(), items.end(), [&](const DownloadItem& i) {
        return i.channelId() == channelId && i.status() == DownloadStatus::Completed;
    });
}

QCoro::Task<> DownloadNotifier::startDownload(QString channelId, QString title, QString streamUrl, std::optional<QString> posterUrl,
                                              QString type)
{
    if (isDownloaded(channelId) || isDownloading(channelId) || m_starting.contains(channelId) || m_cancelTokens.contains(channelId))
        co_return;
    QPointer<DownloadNotifier> self(this);
    if (const auto earlier = firstItem(channelId)) {
        // A failed entry is taken up again: its file resumes where it stopped.
        updateItems(channelId, [&](const DownloadItem& item) {
            return item.withStreamUrl(streamUrl).copyWith(std::nullopt, DownloadStatus::Downloading);
        });
        co_await executeDownload(channelId, streamUrl, earlier->localPath());
        co_return;
    }
    m_starting.insert(channelId);
    QString dir;
    try {
        dir = co_await downloadDir(ref().read(tokenStorageProvider));
    } catch (...) {
        if (self)
            self->m_starting.remove(channelId);
        throw;
    }
    if (!self)
        co_return;
    m_starting.remove(channelId);
    const QString localPath = dir + QLatin1Char('/') + fileStem(channelId) + extractExtension(streamUrl);
    std::vector<DownloadItem> items = state().items();
    items.emplace_back(channelId, title, streamUrl, posterUrl, type, localPath, 0, 0, DownloadStatus::Downloading);
    setState(state().copyWith(std::move(items)));
    co_await executeDownload(channelId, streamUrl, localPath);
}

QCoro::Task<> DownloadNotifier::retryDownload(QString channelId)
{
    const auto item = firstItem(channelId);
    if (!item || item->status() == DownloadStatus::Completed || m_cancelTokens.contains(channelId))
        co_return;
    updateItems(channelId, [](const DownloadItem& i) { return i.copyWith(std::nullopt, DownloadStatus::Downloading); });
    co_await executeDownload(channelId, item->streamUrl(), item->localPath());
}

void DownloadNotifier::cancelDownload(const QString& channelId)
{
    if (const auto token = m_cancelTokens.value(channelId))
        token->cancel();
}

QCoro::Task<> DownloadNotifier::deleteDownload(QString channelId)
{
    QPointer<DownloadNotifier> self(this);
    // A running transfer stops first; its own end removes the partial file once it is closed.
    cancelDownload(channelId);
    if (const auto item = firstItem(channelId)) {
        QFile::remove(item->localPath());
        QFile::remove(download_detail::partialPath(item->localPath()));
    }
    removeItems(channelId);
    co_await saveManifest();
}

QCoro::Task<qint64> DownloadNotifier::totalStorageUsed() const
{
    qint64 total = 0;
    for (const auto& item : state().items()) {
        if (item.status() != DownloadStatus::Completed)
            continue;
        const QFileInfo file(item.localPath());
        if (file.exists())
            total += file.size();
    }
    co_return total;
}

QCoro::Task<> DownloadNotifier::saveManifest()
{
    std::vector<DownloadItem> items;
    items.reserve(state().items().size());
    for (const auto& item : state().items())
        items.push_back(m_finishing.contains(item.channelId()) ? item.copyWith(std::nullopt, DownloadStatus::Completed) : item);
    const QByteArray text = writeDownloadManifest(items);
    try {
        co_await ref().read(tokenStorageProvider)->setPref(QString::fromLatin1(prefs::kDownloadsManifest), QString::fromUtf8(text));
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Download] the manifest cannot be saved:" << e.what();
    }
}

void DownloadNotifier::showSnackBar(bool completed, const QString& title) const
{
    const AppLocalizations l10n = contextlessLocalizations();
    SnackBar bar;
    bar.title = title;
    bar.text = completed ? l10n.downloadComplete() : l10n.downloadFailed();
    bar.icon = completed ? QStringLiteral("download_done") : QStringLiteral("error");
    bar.iconColor = completed ? Theme::successColor() : Theme::dangerColor();
    bar.durationMs = 3000;
    bar.margin = 16;
    ScaffoldMessenger::key().showSnackBar(std::move(bar));
}

void DownloadNotifier::endTransfer(const QString& channelId, const std::shared_ptr<CancelToken>& token)
{
    if (m_cancelTokens.value(channelId) == token)
        m_cancelTokens.remove(channelId);
}

QCoro::Task<> DownloadNotifier::executeDownload(QString channelId, QString streamUrl, QString localPath)
{
    QPointer<DownloadNotifier> self(this);
    auto token = CancelToken::create();
    m_cancelTokens.insert(channelId, token);
    const DownloadSettings settings = m_settings;
    QString title = firstItem(channelId).value_or(DownloadItem()).title();
    const QString shown = redactedUrlText(QUrl(streamUrl));
    const QString partial = download_detail::partialPath(localPath);
    // A file already at the final place that no completed entry owns (one an earlier run left)
    // is taken up as the partial file: the first attempt asks for the rest of it.
    if (!QFileInfo::exists(partial) && QFileInfo(localPath).isFile() && !isDownloaded(channelId))
        QFile::rename(localPath, partial);

    Outcome outcome = Outcome::Failed;
    for (int attempt = 0; attempt < settings.attempts; ++attempt) {
        if (token->isCancelled()) {
            outcome = Outcome::Cancelled;
            break;
        }
        try {
            const bool completed = co_await runAttempt(self, channelId, streamUrl, localPath, token, settings);
            outcome = completed ? Outcome::Completed : Outcome::Cancelled;
            break;
        } catch (const HttpException& e) {
            if (e.type() == HttpException::Type::Cancel && token->isCancelled()) {
                outcome = Outcome::Cancelled;
                break;
            }
            qDebug().noquote() << "[Download] attempt" << attempt + 1 << "of" << shown << "failed:" << e.message();
        } catch (const std::exception& e) {
            qDebug().noquote() << "[Download] attempt" << attempt + 1 << "of" << shown << "failed:" << e.what();
        }
        if (!self)
            break;
        if (attempt + 1 < settings.attempts) {
            co_await settings.retryWait(settings.retryPauseStep * (attempt + 1), token);
            if (!self)
                break;
        }
    }

    if (!self) {
        // The engine went (sign-out): the transfer stops, and nothing of it stays; a whole file
        // stays on disk, unlisted, as the completed ones do.
        if (outcome != Outcome::Completed || !placeWholeFile(partial, localPath))
            QFile::remove(partial);
        co_return;
    }
    if (const auto item = firstItem(channelId))
        title = item->title();
    if (outcome == Outcome::Completed) {
        // The manifest names the file before the file takes its name, so that no stop in between
        // leaves a whole file that nothing lists (the next start finishes the naming instead).
        m_finishing.insert(channelId);
        co_await saveManifest();
        if (!self)
            co_return;
        m_finishing.remove(channelId);
        if (token->isCancelled() || !firstItem(channelId)) {
            outcome = Outcome::Cancelled;  // cancelled or deleted meanwhile
        } else if (!placeWholeFile(partial, localPath)) {
            qDebug().noquote() << "[Download] the whole file cannot take its name" << QDir::toNativeSeparators(localPath);
            outcome = Outcome::Failed;
        }
        if (outcome != Outcome::Completed) {
            // The manifest named it: it no longer does.
            co_await saveManifest();
            if (!self)
                co_return;
        }
    }
    switch (outcome) {
    case Outcome::Completed:
        qDebug().noquote() << "[Download] completed" << shown;
        updateItems(channelId, [](const DownloadItem& i) { return i.copyWith(std::nullopt, DownloadStatus::Completed); });
        showSnackBar(true, title);
        endTransfer(channelId, token);
        break;
    case Outcome::Cancelled:
        qDebug().noquote() << "[Download] cancelled" << shown;
        removeItems(channelId);
        QFile::remove(partial);
        endTransfer(channelId, token);
        break;
    case Outcome::Failed:
        qDebug().noquote() << "[Download] gave up on" << shown << "after" << settings.attempts << "attempts";
        updateItems(channelId, [](const DownloadItem& i) { return i.copyWith(std::nullopt, DownloadStatus::Failed); });
        showSnackBar(false, title);
        endTransfer(channelId, token);
        break;
    }
}

// One attempt: true when the file is complete, false when the transfer was cancelled (or the
// engine went); every failure throws.
QCoro::Task<bool> DownloadNotifier::runAttempt(QPointer<DownloadNotifier> self, QString channelId, QString streamUrl, QString localPath,
                                               std::shared_ptr<CancelToken> token, DownloadSettings settings)
{
    const QString partialFile = download_detail::partialPath(localPath);
    qint64 existing = QFileInfo(partialFile).isFile() ? QFileInfo(partialFile).size() : 0;

    HttpClientOptions options;
    options.connectTimeout = settings.connectTimeout;
    options.receiveTimeout = settings.receiveTimeout;
    options.maxRedirects = settings.maxRedirects;
    options.headers.insert("User-Agent", kUserAgent);
    options.headers.insert("Accept", "*/*");
    HttpClient client(options);

    HttpRequest request;
    request.path = streamUrl;
    request.responseType = ResponseType::Stream;
    request.identityEncoding = true;
    request.cancelToken = token;
    if (existing > 0)
        request.headers.insert("Range", "bytes=" + QByteArray::number(existing) + '-');

    HttpResponse response;
    try {
        response = co_await client.fetch(request);
    } catch (const HttpException& e) {
        // The partial file is already whole or longer than the file now is: start over.
        if (e.status() == 416 && existing > 0)
            QFile::resize(partialFile, 0);
        throw;
    }
    if (!self)
        co_return false;
    if (response.header("content-type").trimmed().toLower().startsWith("text/html"))
        throw DownloadError(QStringLiteral("the server sent a web page instead of the file (HTTP %1)").arg(response.status));

    const bool partial = response.status == 206;
    if (partial && existing > 0) {
        // Bytes from elsewhere in the file would be appended in the wrong place: the server
        // cannot resume this file, so the next attempt fetches it whole.
        if (const auto start = rangeStart(response); start && *start != existing) {
            response.stream->close();
            QFile::resize(partialFile, 0);
            throw DownloadError(QStringLiteral("the server resumed at byte %1 instead of %2").arg(*start).arg(existing));
        }
    }
    const std::optional<qint64> announced = download_detail::announcedTotal(response, partial, existing);
    const qint64 total = announced.value_or(0);
    if (!partial)
        existing = 0;  // the server sent the whole file: it starts over
    if (total > 0)
        self->publishProgress(channelId, existing, total);

    QFile file(partialFile);
    if (!file.open(partial ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        throw DownloadError(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(partialFile), file.errorString()));

    QElapsedTimer window;
    window.start();
    qint64 windowBytes = 0;
    qint64 downloaded = existing;
    for (;;) {
        auto chunk = co_await response.stream->next();
        if (!self)
            co_return false;
        if (!chunk || token->isCancelled())
            break;
        if (file.write(*chunk) != chunk->size())
            throw DownloadError(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(partialFile), file.errorString()));
        downloaded += chunk->size();
        windowBytes += chunk->size();
        if (total > 0)
            self->publishProgress(channelId, downloaded, total);

        // The cap: hold back until the window's bytes took as long as the cap allows.
        const qint64 elapsed = window.elapsed();
        if (elapsed > 0 && windowBytes * 1000 / elapsed > settings.rateCapBytesPerSecond) {
            const qint64 target = windowBytes * 1000 / settings.rateCapBytesPerSecond;
            if (target - elapsed > settings.minRatePause.count()) {
                co_await pause(Milliseconds(target - elapsed), token);
                if (!self)
                    co_return false;
            }
        }
        if (window.elapsed() > settings.rateWindow.count()) {
            window.restart();
            windowBytes = 0;
        }
    }
    if (!file.flush())
        throw DownloadError(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(partialFile), file.errorString()));
    file.close();
    if (token->isCancelled())
        co_return false;
    // Complete only with every announced byte on disk.
    const qint64 onDisk = QFileInfo(partialFile).size();
    if (announced && onDisk != *announced)
        throw DownloadError(QStringLiteral("the file has %1 of its %2 bytes").arg(onDisk).arg(*announced));
    co_return true;
}

// --- providers ------------------------------------------------------------------------------------

const NotifierProvider<DownloadNotifier> downloadProvider(QStringLiteral("downloadProvider"), Tag::Account);

const Provider<std::vector<DownloadItem>> activeDownloadsProvider(
    QStringLiteral("activeDownloadsProvider"), [](Ref ref) {
        const DownloadState state = ref.watch(downloadProvider);
        std::vector<DownloadItem> active;
        for (const auto& item : state.items())
            if (item.status() == DownloadStatus::Downloading)
                active.push_back(item);
        return active;
    });

const ProviderFamily<std::optional<DownloadItem>, QString> downloadItemProvider(
    QStringLiteral("downloadItemProvider"), [](Ref ref, QString channelId) -> std::optional<DownloadItem> {
        const DownloadState state = ref.watch(downloadProvider);
        for (const auto& item : state.items())
            if (item.channelId() == channelId)
                return item;
        return std::nullopt;
    });

const FutureProvider<QString> downloadLocationProvider(
    QStringLiteral("downloadLocationProvider"), [](Ref ref) -> QCoro::Task<QString> {
        const auto saved = co_await ref.watch(tokenStorageProvider)->getDownloadLocation();
        co_return saved && !saved->isEmpty() ? *saved : documentsFolder();
    });

QCoro::Task<std::vector<StorageOption>> getAvailableStorageOptions()
{
    // Free space is not reported on the desktop.
    co_return std::vector<StorageOption>{{documentsFolder(), std::nullopt}};
}

}  // namespace velto
