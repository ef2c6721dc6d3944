/*
 * Feeds the picker from three providers and writes switch changes back through the hidden-category
 * actions. A change of the categories or sources bumps the structure counter and, through
 * changed(), the revision; a change of the hidden set, a busy mark or an optimistic value bumps
 * the revision alone. toggle() and toggleAll() drop a press whose key is busy, otherwise they
 * start a coroutine that marks the key, awaits the action and removes the mark. Until
 * componentComplete() has found the container, the getters answer Loading, empty or zero and a
 * press does nothing.
 */
#include "features/settings/CategoryPickerController.h"

#include "features/catalogue/HiddenCategoryProviders.h"
#include "features/sources/SourceProviders.h"
#include "l10n/Localization.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QVariantMap>

namespace velto {

namespace {

// The busy key of one kind under one tab: "movie" and "s1" give "movie|s1", and an empty source id
// gives "movie|". The same kind can therefore be busy for one source and free for another.
QString headerKey(const QString& type, const QString& sourceId)
{
    return type + QLatin1Char('|') + sourceId;
}

}  // namespace

void CategoryPickerController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    const auto restructure = [this] {
        ++m_structure;
        emit structureChanged();
        changed();
    };
    m_categories = m_container->listen(allCategoriesProvider, restructure);
    m_sources = m_container->listen(sourcesProvider, restructure);
    m_hidden = m_container->listen(hiddenCategoryIdsProvider, [this] { changed(); });
    // Bindings evaluated before this point found no container, so they are told to read again even
    // if no provider changes.
    restructure();
}

void CategoryPickerController::changed()
{
    // Once per turn of the event loop: a provider read inside a binding may notify at once, and
    // a bump from there would run that binding again while it is being evaluated.
    if (m_revisionQueued)
        return;
    m_revisionQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal: a change made by a handler of revisionChanged() then
            // queues another bump instead of being dropped.
            m_revisionQueued = false;
            ++m_revision;
            emit revisionChanged();
        },
        Qt::QueuedConnection);
}

CategoryPickerController::State CategoryPickerController::state() const
{
    if (!m_container)
        return Loading;
    const AsyncValue<CategorySummaryList> categories = m_container->read(allCategoriesProvider);
    // The error is tested before the value, so a failed load reads as Failed even if the result
    // still carries earlier categories.
    if (categories.hasError())
        return Failed;
    return categories.hasValue() ? Loaded : Loading;
}

QString CategoryPickerController::errorText() const
{
    if (state() != Failed)
        return {};
    return pageLocalizations().prefsPickerLoadFailed(m_container->read(allCategoriesProvider).errorMessage());
}

bool CategoryPickerController::empty() const
{
    return state() == Loaded && m_container->read(allCategoriesProvider).value().isEmpty();
}

QVariantList CategoryPickerController::tabs() const
{
    QVariantList out;
    if (!m_container)
        return out;
    const AsyncValue<SourceList> sources = m_container->read(sourcesProvider);
    if (!sources.hasValue())
        return out;
    for (const Source& source : sources.value())
        if (source.isActive())
            out << QVariantMap{{QStringLiteral("id"), source.id()}, {QStringLiteral("name"), source.name()}};
    // A single active source needs no choice: one entry is cleared away, two or more are returned
    // as they are.
    if (out.size() < 2)
        out.clear();
    return out;
}

QVariantList CategoryPickerController::sections(const QString& sourceId) const
{
    QVariantList out;
    if (state() != Loaded)
        return out;
    const AppLocalizations t = pageLocalizations();
    struct Group {
        QString title;
        QString icon;
        QString type;
        QVariantList categories;
        QStringList ids;
    };
    Group groups[] = {{t.prefsPickerMovies(), QStringLiteral("movie"), QStringLiteral("movie"), {}, {}},
                      {t.prefsPickerSeries(), QStringLiteral("tv"), QStringLiteral("series"), {}, {}},
                      {t.prefsPickerLive(), QStringLiteral("live_tv"), QStringLiteral("live"), {}, {}}};
    // Held here: a loop over the value of the read's temporary would outlive it.
    const auto all = m_container->read(allCategoriesProvider);
    for (const CategorySummary& category : all.value()) {
        if (!sourceId.isEmpty() && category.sourceId() != sourceId)
            continue;
        const QString& type = category.type();
        // Playlist groups share the movies section. A category of a type not named here gets no
        // group and is left out.
        Group* group = type == QLatin1String("movie") || type == QLatin1String("m3u_group") ? &groups[0]
                       : type == QLatin1String("series")                                     ? &groups[1]
                       : type == QLatin1String("live")                                       ? &groups[2]
                                                                                             : nullptr;
        if (!group)
            continue;
        group->categories << QVariantMap{{QStringLiteral("id"), category.id()}, {QStringLiteral("name"), category.name()}};
        group->ids << category.id();
    }
    for (const Group& group : groups)
        if (!group.ids.isEmpty())
            out << QVariantMap{{QStringLiteral("title"), group.title}, {QStringLiteral("icon"), group.icon},
                               {QStringLiteral("type"), group.type},   {QStringLiteral("ids"), group.ids},
                               {QStringLiteral("categories"), group.categories}};
    return out;
}

QSet<QString> CategoryPickerController::hiddenIds() const
{
    if (!m_container)
        return {};
    // The last set while it reloads or after it failed.
    return m_container->read(hiddenCategoryIdsProvider).valueOrNone().value_or(CategoryIdSet{});
}

// Counts in the provider's set alone, without the optimistic values, so a switch just pressed
// moves the number only once that set has changed. Each contains() adds 1 or 0: the ids a, b and c
// against a hidden set of b, c and d give 2.
int CategoryPickerController::hiddenCount(const QStringList& ids) const
{
    const QSet<QString> hidden = hiddenIds();
    int n = 0;
    for (const QString& id : ids)
        n += hidden.contains(id);
    return n;
}

// An optimistic value wins whether it is true or false, so a category just shown reads as visible
// while the provider's set still holds it.
bool CategoryPickerController::isHidden(const QString& categoryId) const
{
    const auto own = m_optimistic.constFind(categoryId);
    if (own != m_optimistic.constEnd())
        return *own;
    return hiddenIds().contains(categoryId);
}

bool CategoryPickerController::isHeaderBusy(const QString& type, const QString& sourceId) const
{
    return m_busyHeaders.contains(headerKey(type, sourceId));
}

// A second press on a category is dropped while its first change runs; different categories can
// change at the same time.
void CategoryPickerController::toggle(const QString& categoryId, bool hide)
{
    if (!m_container || m_busy.contains(categoryId))
        return;
    runToggle(categoryId, hide);
}

void CategoryPickerController::toggleAll(const QString& type, const QString& sourceId, int hidden, int total)
{
    if (!m_container || isHeaderBusy(type, sourceId))
        return;
    // The comparison is the hide flag: 3 hidden of 5 hides all, 5 of 5 shows all.
    runToggleAll(type, sourceId, hidden != total);
}

void CategoryPickerController::retry()
{
    if (m_container)
        m_container->invalidate(allCategoriesProvider);
}

// The id is taken by value because the coroutine goes on after the caller has returned, when a
// reference could dangle.
QCoro::Task<> CategoryPickerController::runToggle(QString categoryId, bool hide)
{
    // The controller can be destroyed during the await, so its members are touched afterwards only
    // while this pointer is set.
    QPointer<CategoryPickerController> self(this);
    m_busy.insert(categoryId);
    m_optimistic.insert(categoryId, hide);
    changed();
    try {
        const HiddenCategoryActions actions = m_container->read(hiddenCategoryActionsProvider);
        if (hide)
            co_await actions.hide(categoryId);
        else
            co_await actions.unhide(categoryId);
        // Only the busy mark goes after a success. The optimistic value stays, so the switch does
        // not jump back if the hidden set has not caught up yet; a later batch operation clears
        // it.
        if (self) {
            m_busy.remove(categoryId);
            changed();
        }
    } catch (...) {
        if (self) {
            m_busy.remove(categoryId);
            // Without its optimistic value the switch falls back to what the hidden set says.
            m_optimistic.remove(categoryId);
            changed();
            failed(std::current_exception());
        }
    }
}

// Keeps one header busy from the press until the action ends. An empty source id selects the
// action over all sources, any other id the action for that source: "live" with an empty id and
// hide set calls hideAllByType("live").
QCoro::Task<> CategoryPickerController::runToggleAll(QString type, QString sourceId, bool hide)
{
    QPointer<CategoryPickerController> self(this);
    const QString key = headerKey(type, sourceId);
    m_busyHeaders.insert(key);
    changed();
    try {
        const HiddenCategoryActions actions = m_container->read(hiddenCategoryActionsProvider);
        if (sourceId.isEmpty() && hide)
            co_await actions.hideAllByType(type);
        else if (sourceId.isEmpty())
            co_await actions.unhideAllByType(type);
        else if (hide)
            co_await actions.hideAllByTypeAndSource(type, sourceId);
        else
            co_await actions.unhideAllByTypeAndSource(type, sourceId);
        if (self) {
            // The set the operation reloads is the truth for every switch that is not waiting.
            for (auto it = m_optimistic.begin(); it != m_optimistic.end();)
                it = m_busy.contains(it.key()) ? std::next(it) : m_optimistic.erase(it);
        }
    } catch (...) {
        if (self)
            failed(std::current_exception());
    }
    // Reached after success and failure alike, because the catch above lets nothing through, so
    // the header never stays busy after a failed operation.
    if (self) {
        m_busyHeaders.remove(key);
        changed();
    }
}

// Shared by both coroutines, which call it from their catch blocks and only while the controller
// exists. The same message goes to the log and the snack bar.
void CategoryPickerController::failed(const std::exception_ptr& failure)
{
    const QString message = errorMessage(failure);
    qDebug().noquote() << "[SETTINGS] the hidden-category change failed:" << message;
    ScaffoldMessenger::key().showSnackBar(pageLocalizations().prefsPickerFailed(message));
}

}  // namespace velto
