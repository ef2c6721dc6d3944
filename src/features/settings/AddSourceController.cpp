/*
 * Backs the sheet that gives a profile a source, either created from the form or linked from those
 * the account already has. The candidates for linking are the account's sources minus the
 * profile's, worked out again whenever either list changes. submit() and link() check that nothing
 * is running and then start a coroutine, which may outlast the sheet. Each coroutine therefore
 * holds guarded pointers to the sheet and the container: results go to the container, and
 * finished() is sent only while the sheet exists.
 */
#include "features/settings/AddSourceController.h"

#include "features/catalogue/CatalogueProviders.h"
#include "features/profiles/AccountSources.h"
#include "features/sources/SourceProviders.h"
#include "features/sync/SourceSyncRegistry.h"
#include "net/CacheService.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QSet>

namespace velto {

AddSourceController::AddSourceController(QObject* parent) : SourceSheetController(parent) {}

void AddSourceController::setMode(Mode mode)
{
    // Existing has no form of its own, so the form's kind stays as it was last chosen.
    if (mode != Existing)
        setXtream(mode == Xtream);
    // Done before the test for an unchanged mode, so choosing the same mode again also clears the
    // error.
    setError({});
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

void AddSourceController::componentComplete()
{
    SourceSheetController::componentComplete();
    if (!container())
        return;
    m_userSources = container()->listen(userSourcesProvider, [this] { updateCandidates(); });
    m_profileSources = container()->listen(sourcesProvider, [this] { updateCandidates(); });
    // Fills the list from what both providers hold now, without waiting for a change.
    updateCandidates();
}

AddSourceController::CandidatesState AddSourceController::candidatesState() const
{
    if (!container())
        return CandidatesLoading;
    const AsyncValue<SourceList> account = container()->read(userSourcesProvider);
    const AsyncValue<SourceList> profile = container()->read(sourcesProvider);
    // A failure of either list wins, even while the other is still loading, because the difference
    // needs both.
    if (account.hasError() || profile.hasError())
        return CandidatesFailed;
    // A reload keeps the list it had.
    if (!account.hasValue() || !profile.hasValue())
        return CandidatesLoading;
    return CandidatesLoaded;
}

QString AddSourceController::candidatesError() const
{
    if (!container())
        return {};
    const AsyncValue<SourceList> account = container()->read(userSourcesProvider);
    // When both lists failed, the account's message is the one shown.
    return account.hasError() ? account.errorMessage() : container()->read(sourcesProvider).errorMessage();
}

void AddSourceController::updateCandidates()
{
    std::vector<SourceRow> rows;
    // In any other state the rows stay empty, so an old list is not offered beside an error. With
    // A, B and C in the account and B in the profile, the rows are A and C, in the account's
    // order.
    if (candidatesState() == CandidatesLoaded) {
        const AsyncValue<SourceList> profile = container()->read(sourcesProvider);
        const AsyncValue<SourceList> account = container()->read(userSourcesProvider);
        QSet<QString> held;
        for (const Source& s : profile.value())
            held.insert(s.id());
        for (const Source& s : account.value())
            if (!held.contains(s.id()))
                rows.push_back({s});
    }
    m_candidates.setItems(std::move(rows));
    // Sent even when the rows are the same, since the loading state or the error text may have
    // changed.
    emit candidatesChanged();
}

void AddSourceController::submit()
{
    if (loading() || m_mode == Existing || !container())
        return;
    // When checked() gives no data, no request is started.
    if (const std::optional<SourceFormData> data = checked())
        create(*data);
}

void AddSourceController::link(const QString& sourceId)
{
    if (loading() || !container())
        return;
    // The id is looked up among the candidates, so one that is not offered does nothing.
    for (const SourceRow& row : m_candidates.items())
        if (row.source.id() == sourceId)
            linkSource(row.source);
}

// The form data is taken by value: the coroutine needs its own copy after submit() has returned.
QCoro::Task<> AddSourceController::create(SourceFormData data)
{
    beginRequest();
    QPointer<SourceSheetController> self(this);
    QPointer<Container> app(container());
    // Fetched before the first wait and kept for the message at the end, which may come after the
    // sheet has closed.
    const AppLocalizations t = pageLocalizations();
    try {
        const SourceActions actions = co_await app->future(sourceActionsProvider);
        // Named, not braced in the awaited call: GCC 12 destroys such a temporary twice there.
        const SourceActions::CreateOptions options{data.autoSyncEveryDays(), data.xtreamHost(), data.xtreamPassword(), data.xtreamUsername()};
        const Source source = co_await actions.create(data.name(), data.url(), options);
        qDebug().noquote() << "[SOURCES] source created:" << source.id();
        // The backend has it now: it is synchronised and listed, whether the sheet is still
        // open or not. The registry holds it before the list is read again, so the automatic
        // synchronisation leaves it to this first one.
        if (app) {
            app->notifier(sourceSyncRegistryProvider).start(actions, source, SourceSyncRegistry::Kind::First);
            app->invalidate(sourcesProvider);
            app->invalidate(userSourcesProvider);
            ScaffoldMessenger::key().showSnackBar(t.addSourceAdded());
        }
        // The signal belongs to this object, so it may be sent only while the guarded pointer is
        // set.
        if (self)
            emit finished();
    } catch (...) {
        requestFailed(self, "creating the source", std::current_exception());
    }
}

// By value as well: the caller passes a reference into the candidate rows, which are replaced when
// the lists are read again.
QCoro::Task<> AddSourceController::linkSource(Source source)
{
    beginRequest();
    QPointer<SourceSheetController> self(this);
    QPointer<Container> app(container());
    const AppLocalizations t = pageLocalizations();
    try {
        const SourceActions actions = co_await app->future(sourceActionsProvider);
        co_await actions.link(source.id());
        // The cache is emptied before anything is invalidated, so the reloads below do not start
        // from answers stored before the link.
        if (app)
            co_await app->read(cacheServiceProvider)->clear();
        // Tested again, because the container may have gone while the cache was being cleared.
        if (app) {
            app->invalidate(sourcesProvider);
            app->invalidate(userSourcesProvider);
            reloadCatalogueAndFeeds(*app);
            ScaffoldMessenger::key().showSnackBar(t.addSourceLinked());
        }
        if (self)
            emit finished();
    } catch (...) {
        requestFailed(self, "linking the source", std::current_exception());
    }
}

}  // namespace velto
