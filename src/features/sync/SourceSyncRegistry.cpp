#include "features/sync/SourceSyncRegistry.h"

#include "features/catalogue/CatalogueProviders.h"
#include "features/sources/SourceProviders.h"
#include "features/sync/SyncSequence.h"
#include "l10n/Localization.h"
#include "net/CacheService.h"
#include "net/SyncFailure.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QPointer>

namespace velto {

SourceSyncRegistry::~SourceSyncRegistry()
{
    for (auto& [id, token] : m_tokens)
        token->cancel();
}

bool SourceSyncRegistry::start(const SourceActions& actions, const Source& source, Kind kind)
{
    if (m_tokens.count(source.id()))
        return false;
    auto token = CancelToken::create();
    m_tokens.emplace(source.id(), token);
    const AppLocalizations t = pageLocalizations();
    setStatus(source.id(), t.sourceSyncConnecting());
    run(actions, source, kind, std::move(token));
    return true;
}

void SourceSyncRegistry::hold(const QString& sourceId)
{
    if (!state().contains(sourceId))
        setStatus(sourceId, QString());
}

void SourceSyncRegistry::setStatus(const QString& sourceId, const QString& text)
{
    SourceSyncStates states = state();
    if (states.contains(sourceId) && states.value(sourceId) == text)
        return;
    states.insert(sourceId, text);
    setState(std::move(states));
}

void SourceSyncRegistry::finish(const QString& sourceId)
{
    m_tokens.erase(sourceId);
    SourceSyncStates states = state();
    if (states.remove(sourceId))
        setState(std::move(states));
}

QCoro::Task<> SourceSyncRegistry::run(SourceActions actions, Source source, Kind kind, std::shared_ptr<CancelToken> token)
{
    QPointer<SourceSyncRegistry> self(this);
    QPointer<Container> container(&ref().container());
    const AppLocalizations t = pageLocalizations();
    const QString id = source.id();
    qDebug().noquote() << QStringLiteral("[SOURCES] sync of %1 (%2) started").arg(source.quotedName(), id);

    std::optional<SyncResult> result;
    std::optional<QString> errorText;
    std::exception_ptr failure;
    try {
        bool noticeShown = false;
        auto sequence = actions.syncWithProgress(id, source, token);
        auto it = co_await sequence.begin();
        while (it != sequence.end() && self) {
            const SyncProgress& item = *it;
            if (item.error()) {
                errorText = *item.error();
                break;  // leaving the sequence closes the backend's stream
            }
            if (item.result()) {
                result = *item.result();
                break;
            }
            if (kind == Kind::Requested && item.phase() == SyncProgress::kServerProcessing && !noticeShown) {
                noticeShown = true;
                ScaffoldMessenger::key().showSnackBar(t.sourceSyncServerNotice(), kServerNoticeMs);
            }
            setStatus(id, item.phaseLabel());
            co_await ++it;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Signed out or closed meanwhile: nothing is left to tell.
    if (!self || !container)
        co_return;
    if (failure && endsSilently(failure, token))
        failure = nullptr;

    if (result) {
        qDebug().noquote() << QStringLiteral("[SOURCES] sync of %1 finished: %2").arg(source.quotedName(), result->summaryMessage());
        co_await container->read(cacheServiceProvider)->clear();
        if (self)
            finish(id);
        if (!container)
            co_return;
        container->invalidate(sourcesProvider);
        reloadCatalogueAndFeeds(*container);
        if (kind == Kind::Requested) {
            const QString summary = result->summaryMessage();
            ScaffoldMessenger::key().showSnackBar(result->liveSyncPending() ? t.sourceSyncLivePending(summary) : t.sourceSyncComplete(summary));
        }
        co_return;
    }

    if (errorText || failure) {
        const QString text = errorText ? *errorText : formatSyncErrorMessage(failure, t.localeName());
        qDebug().noquote() << QStringLiteral("[SOURCES] sync of %1 failed: %2").arg(source.quotedName(), text);
        ScaffoldMessenger::key().showSnackBar(t.sourceSyncFailed(text));
    }
    finish(id);
    container->invalidate(sourcesProvider);
}

const NotifierProvider<SourceSyncRegistry> sourceSyncRegistryProvider(QStringLiteral("sourceSyncRegistryProvider"), Tag::Account);

}  // namespace velto
