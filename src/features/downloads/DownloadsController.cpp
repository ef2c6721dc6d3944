#include "features/downloads/DownloadsController.h"

#include "l10n/Localization.h"
#include "nav/PlayerArguments.h"
#include "nav/Routes.h"
#include "storage/TokenStorage.h"
#include "ui/format/Format.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QDir>

namespace velto {

// --- model ----------------------------------------------------------------------------------------

QVariant DownloadListModel::dataOf(const DownloadItem& item, int role) const
{
    switch (role) {
    case ChannelIdRole:
        return item.channelId();
    case TitleRole:
        return item.title();
    case PosterUrlRole:
        return item.posterUrl().value_or(QString());
    case StatusRole:
        return item.statusName();
    case DownloadedBytesRole:
        return double(item.downloadedBytes());
    case TotalBytesRole:
        return double(item.totalBytes());
    case FractionRole:
        return item.totalBytes() < 1 ? 0.0 : double(item.downloadedBytes()) / double(item.totalBytes());
    case DownloadedTextRole:
        return formatBytes(item.downloadedBytes());
    case TotalTextRole:
        return formatBytes(item.totalBytes());
    case LocalPathRole:
        return item.localPath();
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadListModel::roleNames() const
{
    return {
        {ChannelIdRole, "channelId"},
        {TitleRole, "title"},
        {PosterUrlRole, "posterUrl"},
        {StatusRole, "status"},
        {DownloadedBytesRole, "downloadedBytes"},
        {TotalBytesRole, "totalBytes"},
        {FractionRole, "fraction"},
        {DownloadedTextRole, "downloadedText"},
        {TotalTextRole, "totalText"},
        {LocalPathRole, "localPath"},
    };
}

// --- controller -----------------------------------------------------------------------------------

DownloadsController::DownloadsController(QObject* parent) : QObject(parent), m_model(this) {}

DownloadsController::~DownloadsController() = default;

void DownloadsController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_subscription = m_container->listen(downloadProvider, [this] { update(); });
    update();
    emit canGoBackChanged();
}

DownloadNotifier* DownloadsController::engine() const
{
    return m_container ? &m_container->notifier(downloadProvider) : nullptr;
}

void DownloadsController::update()
{
    if (!m_container)
        return;
    const DownloadState state = m_container->read(downloadProvider);
    const int before = m_model.rowCount();
    const bool completedBefore = hasCompleted();
    m_model.setItems(state.items());
    if (before != m_model.rowCount() || completedBefore != hasCompleted())
        emit itemsChanged();

    // The storage used is recomputed when the completed files change, not on every chunk.
    QStringList key;
    for (const auto& item : state.items())
        if (item.status() == DownloadStatus::Completed)
            key << item.localPath();
    if (key != m_storageKey) {
        m_storageKey = key;
        refreshStorageUsed();
    }
}

bool DownloadsController::hasCompleted() const
{
    const auto& items = m_model.items();
    return std::any_of(items.begin(), items.end(), [](const DownloadItem& i) { return i.status() == DownloadStatus::Completed; });
}

QCoro::Task<> DownloadsController::refreshStorageUsed()
{
    QPointer<DownloadsController> self(this);
    auto* notifier = engine();
    if (!notifier)
        co_return;
    const qint64 used = co_await notifier->totalStorageUsed();
    if (!self)
        co_return;
    const QString text = formatBytes(used);
    if (text != m_storageUsed) {
        m_storageUsed = text;
        emit storageUsedChanged();
    }
}

bool DownloadsController::canGoBack() const
{
    return m_container && m_container->read(routerProvider)->canPop();
}

void DownloadsController::goBack()
{
    if (m_container)
        m_container->read(routerProvider)->pop();
}

void DownloadsController::play(const QString& channelId)
{
    if (!m_container)
        return;
    for (const auto& item : m_model.items()) {
        if (item.channelId() != channelId)
            continue;
        if (item.status() != DownloadStatus::Completed)
            return;
        PlayerArguments arguments;
        arguments.streamUrl = item.localPath();
        arguments.title = item.title();
        arguments.channelId = item.channelId();
        m_container->read(routerProvider)->push(routes::player(arguments));
        return;
    }
}

void DownloadsController::cancel(const QString& channelId)
{
    if (auto* notifier = engine())
        notifier->cancelDownload(channelId);
}

namespace {
QCoro::Task<> retryIgnoringErrors(QPointer<DownloadNotifier> notifier, QString channelId)
{
    // The engine tells a failure itself (the row and a snack bar).
    try {
        if (notifier)
            co_await notifier->retryDownload(channelId);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Download] the retry did not run:" << e.what();
    }
}

QCoro::Task<> deleteIgnoringErrors(QPointer<DownloadNotifier> notifier, QString channelId)
{
    try {
        if (notifier)
            co_await notifier->deleteDownload(channelId);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Download] the delete did not finish:" << e.what();
    }
}
}  // namespace

void DownloadsController::retry(const QString& channelId)
{
    retryIgnoringErrors(engine(), channelId);
}

void DownloadsController::remove(const QString& channelId)
{
    deleteIgnoringErrors(engine(), channelId);
}

void DownloadsController::openStorageOptions()
{
    loadStorageOptions();
}

QCoro::Task<> DownloadsController::loadStorageOptions()
{
    QPointer<DownloadsController> self(this);
    if (!m_container)
        co_return;
    const auto storage = m_container->read(tokenStorageProvider);
    std::vector<StorageOption> options;
    std::optional<QString> saved;
    try {
        options = co_await getAvailableStorageOptions();
        saved = co_await storage->getDownloadLocation();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Download] the storage options cannot be read:" << e.what();
        co_return;
    }
    // The page may have gone meanwhile: then no sheet opens.
    if (!self || options.empty())
        co_return;
    const QString current = saved && !saved->isEmpty() ? *saved : options.front().path;
    QVariantList rows;
    for (const auto& option : options)
        rows.append(QVariantMap{
            {QStringLiteral("path"), option.path},
            {QStringLiteral("shownPath"), QDir::toNativeSeparators(option.path)},
            {QStringLiteral("freeSpace"), option.freeBytes ? formatBytes(*option.freeBytes) : QString()},
            {QStringLiteral("current"), option.path == current},
        });
    m_storageOptions = rows;
    emit storageOptionsChanged();
    emit storageOptionsReady();
}

void DownloadsController::chooseLocation(const QString& path)
{
    saveLocation(path);
}

QCoro::Task<> DownloadsController::saveLocation(QString path)
{
    QPointer<DownloadsController> self(this);
    QPointer<Container> container = m_container;
    if (!container)
        co_return;
    try {
        co_await container->read(tokenStorageProvider)->saveDownloadLocation(path);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Download] the download location cannot be saved:" << e.what();
        co_return;
    }
    if (container)
        container->invalidate(downloadLocationProvider);
    if (!self)
        co_return;
    emit locationChosen();
    const AppLocalizations l10n = pageLocalizations();
    SnackBar bar;
    bar.title = l10n.downloadsLocationUpdated();
    bar.text = l10n.downloadsLocationNote();
    bar.margin = 16;
    ScaffoldMessenger::key().showSnackBar(std::move(bar));
}

}  // namespace velto
