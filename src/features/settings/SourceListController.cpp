/*
 * Keeps the settings' source rows in step with the providers and carries out the actions on them.
 * Listeners on the source list, the synchronisation registry and each source's counts all lead to
 * update(), which rebuilds the rows in one pass. An action looks its source up in the model by id,
 * then runs as a coroutine that takes the profile's SourceActions from the container. The
 * coroutines hold guarded pointers to the controller and the container, as either may go away
 * while they wait. Changes end in reloadAfterChange(), failures in failed().
 */
#include "features/settings/SourceListController.h"

#include "features/catalogue/CatalogueProviders.h"
#include "features/profiles/AccountSources.h"
#include "features/sources/SourceProviders.h"
#include "features/sync/SourceSyncRegistry.h"
#include "l10n/Localization.h"
#include "net/CacheService.h"
#include "ui/snackbar/ScaffoldMessenger.h"
#include "ui/widgets/SheetLauncher.h"

#include <QDebug>

namespace velto {

namespace {

const QString kAddSheet = QStringLiteral("features/settings/AddSourceSheet.qml");
const QString kEditSheet = QStringLiteral("features/settings/EditSourceSheet.qml");
const QString kInfoSheet = QStringLiteral("features/settings/SourceInfoSheet.qml");

// Bits for reloadAfterChange(), so they can be combined: a removal passes AccountSources |
// CatalogueAndFeeds, which is 3. SourcesOnly is 0 because the profile's own list is read again
// whatever the bits say.
enum Reload { SourcesOnly = 0, AccountSources = 0x1, CatalogueAndFeeds = 0x2 };

// The list carries no password: what sends an Xtream source's credentials reads the stored ones.
QCoro::Task<Source> withStoredCredentials(SourceActions actions, Source source)
{
    if (!source.isXtream())
        co_return source;
    const XtreamCredentials credentials = co_await actions.getXtreamCredentials(source.id());
    co_return source.withCredentials(credentials);
}

// The credentials go back as stored, and no period, so the backend keeps the one it has.
QCoro::Task<> switchActivity(SourceActions actions, Source source)
{
    // update() is given the whole record, so the name, the address and the credentials go along
    // unchanged with the one value that differs: an active source is sent with false, an inactive
    // one with true.
    const Source full = co_await withStoredCredentials(actions, source);
    const SourceActions::UpdateOptions noPeriod;
    co_await actions.update(full.id(), full.name(), full.url(), !full.isActive(), full.xtreamHost(), full.xtreamPassword(),
                            full.xtreamUsername(), noPeriod);
}

// Has the signature of Step, which lets change() run it in the same way as switchActivity().
QCoro::Task<> unlinkSource(SourceActions actions, Source source)
{
    co_await actions.unlink(source.id());
}

// Once the cache is empty, so that the lists come from the backend again.
QCoro::Task<> reloadAfterChange(QPointer<Container> app, int reload)
{
    if (!app)
        co_return;
    co_await app->read(cacheServiceProvider)->clear();
    // The container can be destroyed while the cache is being cleared, so the guarded pointer is
    // tested again before it is used.
    if (!app)
        co_return;
    app->invalidate(sourcesProvider);
    if (reload & AccountSources)
        app->invalidate(userSourcesProvider);
    // The home screen stops showing a source that was switched off or removed.
    if (reload & CatalogueAndFeeds)
        reloadCatalogueAndFeeds(*app);
}

}  // namespace

SourceListController::SourceListController(QObject* parent) : QObject(parent) {}

void SourceListController::setView(QQuickItem* view)
{
    if (m_view == view)
        return;
    m_view = view;
    emit viewChanged();
}

void SourceListController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    // Either listener triggers a full rebuild, so update() need not know what changed.
    m_sources = m_container->listen(sourcesProvider, [this] { update(); });
    m_registry = m_container->listen(sourceSyncRegistryProvider, [this] { update(); });
    // Shows what the providers hold now instead of waiting for their next change.
    update();
}

SourceListController::State SourceListController::state() const
{
    if (!m_container)
        return Loading;
    const AsyncValue<SourceList> sources = m_container->read(sourcesProvider);
    // The error is tested first, so a failed read shows as Failed even if a list is held beside
    // it. Loading is not tested at all: a list that is read again stays on screen as long as its
    // value is there.
    if (sources.hasError())
        return Failed;
    if (!sources.hasValue())
        return Loading;
    return sources.value().isEmpty() ? Empty : Loaded;
}

QString SourceListController::errorText() const
{
    if (state() != Failed)
        return {};
    // Failed is only reached with a container, so the pointer needs no test here.
    return pageLocalizations().sourceListLoadFailed(m_container->read(sourcesProvider).errorMessage());
}

void SourceListController::retry()
{
    if (m_container)
        m_container->invalidate(sourcesProvider);
}

// Rebuilds the rows and the map of count subscriptions together. In any state but Loaded both end
// up empty.
void SourceListController::update()
{
    std::vector<SourceRow> rows;
    std::map<QString, Subscription> stats;
    const State now = state();
    if (now == Loaded) {
        const SourceSyncRegistry& registry = m_container->notifier(sourceSyncRegistryProvider);
        const AsyncValue<SourceList> sources = m_container->read(sourcesProvider);
        for (const Source& source : sources.value()) {
            const QString id = source.id();
            // Each row follows its own counts.
            auto held = m_stats.find(id);
            // A subscription already held is moved over rather than made again. If A and B were
            // followed and the list is now B and C, B's is moved, C gets a new one, and A's stays
            // behind in the old map.
            if (held != m_stats.end())
                stats.emplace(id, std::move(held->second));
            else
                stats.emplace(id, m_container->listen(sourceStatsProvider(id), [this] { update(); }));
            const AsyncValue<SourceStats> counts = m_container->read(sourceStatsProvider(id));
            SourceRow row{source};
            // Counts that are unknown or failed leave the field empty, and the row then has no
            // counts line.
            if (counts.hasValue() && !counts.hasError())
                row.stats = counts.value();
            row.syncing = registry.isSyncing(id);
            row.syncStatus = registry.status(id);
            rows.push_back(std::move(row));
        }
    }
    // The old map's contents are released here, and with them the subscriptions of sources that
    // left the list.
    m_stats = std::move(stats);
    // The rows are set before the signal, so a page that reacts to Loaded finds them in place.
    m_model.setItems(std::move(rows));
    // Sent on every pass, even when the state is the same, because errorText shares this signal
    // and its message may have changed.
    emit stateChanged();
}

// Returns a copy, since update() may replace the rows while an action is still waiting. An id that
// is no longer in the list gives nothing.
std::optional<Source> SourceListController::sourceOf(const QString& sourceId) const
{
    if (const SourceRow* row = m_model.find(sourceId))
        return row->source;
    return std::nullopt;
}

void SourceListController::addSource()
{
    if (m_view)
        openSheet(m_view, kAddSheet);
}

// Other keys are ignored. Removal has no key here: it comes through remove() or removeSwiped(),
// once it has been confirmed.
void SourceListController::act(const QString& action, const QString& sourceId)
{
    if (action == QLatin1String("info"))
        showInfo(sourceId);
    else if (action == QLatin1String("sync"))
        sync(sourceId);
    else if (action == QLatin1String("edit"))
        edit(sourceId);
    else if (action == QLatin1String("toggle"))
        toggle(sourceId);
}

void SourceListController::showInfo(const QString& sourceId)
{
    if (const auto source = sourceOf(sourceId); source && m_view)
        openSheet(m_view, kInfoSheet, {{QStringLiteral("source"), QVariant::fromValue(*source)}});
}

void SourceListController::sync(const QString& sourceId)
{
    if (const auto source = sourceOf(sourceId); source && m_container)
        startSync(*source);
}

void SourceListController::edit(const QString& sourceId)
{
    if (const auto source = sourceOf(sourceId); source && m_container)
        openEditor(*source);
}

// The account's own source list is not read again, unlike after a removal: the source stays linked
// and only its activity changes.
void SourceListController::toggle(const QString& sourceId)
{
    if (const auto source = sourceOf(sourceId); source && m_container)
        change(*source, switchActivity, CatalogueAndFeeds, Removal::Menu);
}

void SourceListController::remove(const QString& sourceId)
{
    if (const auto source = sourceOf(sourceId); source && m_container)
        change(*source, unlinkSource, AccountSources | CatalogueAndFeeds, Removal::Menu);
}

// The swiped row is waiting for an outcome, so an id not found or an absent container must also
// emit swipeRemovalFailed(); without it the row would not show again.
void SourceListController::removeSwiped(const QString& sourceId)
{
    if (const auto source = sourceOf(sourceId); source && m_container)
        change(*source, unlinkSource, AccountSources | CatalogueAndFeeds, Removal::Swipe);
    else
        emit swipeRemovalFailed(sourceId);
}

// The container is held in a local pointer because m_container belongs to the controller, which
// may be gone after the wait. Only the container is tested before the start: closing the page
// meanwhile does not stop the synchronisation.
QCoro::Task<> SourceListController::startSync(Source source)
{
    QPointer<SourceListController> self(this);
    QPointer<Container> app(m_container);
    try {
        const SourceActions actions = co_await app->future(sourceActionsProvider);
        if (app)
            app->notifier(sourceSyncRegistryProvider).start(actions, source, SourceSyncRegistry::Kind::Requested);
    } catch (...) {
        if (self)
            failed(std::current_exception());
    }
}

// The source given to the sheet includes the stored credentials, which the list's copy lacks. The
// closing callback captures the container and not the controller, so the list is read again even
// if the page has gone.
QCoro::Task<> SourceListController::openEditor(Source source)
{
    QPointer<SourceListController> self(this);
    QPointer<Container> app(m_container);
    try {
        const SourceActions actions = co_await app->future(sourceActionsProvider);
        source = co_await withStoredCredentials(actions, source);
        // The controller is tested first, as m_view is one of its members and can't be read once
        // it is destroyed.
        if (!self || !m_view)
            co_return;
        // Whatever the sheet did, the list is read again once it closes.
        openSheet(m_view, kEditSheet, {{QStringLiteral("source"), QVariant::fromValue(source)}},
                  [app](const QVariant&) { reloadAfterChange(app, SourcesOnly); });
    } catch (...) {
        if (self)
            failed(std::current_exception());
    }
}

// The step is awaited before the reload, otherwise the lists could be read with the old state. If
// the step throws, the reload is skipped. The source is taken by value, so it lives as long as the
// coroutine and its id is still there for the failure.
QCoro::Task<> SourceListController::change(Source source, Step step, int reload, Removal removal)
{
    QPointer<SourceListController> self(this);
    QPointer<Container> app(m_container);
    try {
        const SourceActions actions = co_await app->future(sourceActionsProvider);
        co_await step(actions, source);
        co_await reloadAfterChange(app, reload);
    } catch (...) {
        if (self)
            failed(std::current_exception(), removal, source.id());
    }
}

void SourceListController::failed(const std::exception_ptr& failure, Removal removal, const QString& sourceId)
{
    const QString message = errorMessage(failure);
    qDebug().noquote() << "[SOURCES] the source action failed:" << message;
    const AppLocalizations t = pageLocalizations();
    // Both kinds show a message, but only a swipe has a row to bring back, hence the signal with
    // its id. The default arguments give startSync() and openEditor() the menu's wording.
    if (removal == Removal::Swipe) {
        ScaffoldMessenger::key().showSnackBar(t.sourceListDeleteFailed(message));
        emit swipeRemovalFailed(sourceId);
    } else {
        ScaffoldMessenger::key().showSnackBar(t.sourceListFailed(message));
    }
}

}  // namespace velto
