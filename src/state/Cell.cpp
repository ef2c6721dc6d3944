/*
 * Recomputes a cell on demand and spreads staleness to the cells that depend on it. ensureFresh()
 * runs build() when the cell is stale; invalidate() makes it stale again and passes that on.
 * changed() announces a new value: first to dependants, then to listeners, then to suspended
 * waiters. During a build these notices are held back until it ends. Links between cells are weak
 * both ways, so they keep no cell alive.
 */
#include "state/Cell.h"

#include "state/Container.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace velto {

Cell::Cell(Container& container, const ProviderBase& provider) : m_container(&container), m_provider(provider) {}

Cell::~Cell() = default;

void Cell::ensureFresh()
{
    // Reached again during its own build, the cell is part of a cycle, directly or through others.
    if (m_building)
        throw StateError(QStringLiteral("Provider %1 depends on itself").arg(m_provider.name()));
    if (!m_stale)
        return;
    if (!m_container)
        throw ContainerDisposed();
    m_building = true;
    m_deferredNotify = m_deferredChange = m_deferredFutureChange = false;
    try {
        build();
    } catch (...) {
        // Without this reset the next read would report a cycle instead of trying the build again.
        m_building = false;
        throw;
    }
    m_building = false;
    // What changed while computing is told now, when readers can read the cell again.
    if (m_deferredChange)
        changed(m_deferredFutureChange);
    else if (m_deferredNotify)
        notifyListeners();
}

void Cell::invalidate()
{
    if (m_stale && !m_everBuilt)
        return;  // never computed: nothing depends on it yet
    const bool wasStale = m_stale;
    m_stale = true;
    // A computation still running holds the old number, so ComputedCell::store() discards its late
    // result.
    ++m_generation;
    runDisposers();
    disposeValue();
    dropDependencies();
    if (!wasStale) {
        // Moved out first, because each dependant's invalidate() calls dropDependencies(), which
        // erases from this very list. In a diamond, a cell reached twice is already stale the
        // second time and does not pass it on again.
        auto dependants = std::move(m_dependants);
        m_dependants.clear();
        for (auto& edge : dependants)
            if (auto d = edge.cell.lock())
                d->invalidate();
    }
    // A cell nobody wants stays stale until its next read.
    if (isWanted() && m_container)
        m_container->scheduleRebuild(shared_from_this());
}

void Cell::recordScopes()
{
    std::vector<ScopeMark> marks{{weak_from_this(), m_scope}};
    std::unordered_set<const Cell*> seen{this};
    // The first mark for a cell wins. If a dependency's value was recorded in scope 1 and the
    // dependency is now in scope 2, mark 1 stays and valueInScope() returns false.
    const auto add = [&marks, &seen](const ScopeMark& mark) {
        auto cell = mark.cell.lock();
        if (cell && seen.insert(cell.get()).second)
            marks.push_back(mark);
    };
    for (const auto& weak : m_dependencies) {
        auto dependency = weak.lock();
        if (!dependency)
            continue;
        // The dependency's own marks first: a value it still holds from an ended scope makes
        // this one out of scope too.
        for (const ScopeMark& mark : dependency->m_valueScopes)
            add(mark);
        add({weak, dependency->m_scope});
    }
    m_valueScopes = std::move(marks);
}

bool Cell::valueInScope() const
{
    for (const ScopeMark& mark : m_valueScopes) {
        auto cell = mark.cell.lock();
        // A cell that no longer exists counts as an ended scope.
        if (!cell || cell->m_scope != mark.scope)
            return false;
    }
    return true;
}

void Cell::changed(bool futureChanged)
{
    recordScopes();
    if (m_building) {
        m_deferredChange = true;
        m_deferredFutureChange = m_deferredFutureChange || futureChanged;
        return;
    }
    std::vector<std::shared_ptr<Cell>> affected;
    // Edges of another kind than Value stay in place unless the future changed too. The affected
    // cells are collected before any is invalidated, as invalidating them edits this list.
    auto it = std::remove_if(m_dependants.begin(), m_dependants.end(), [&](const Edge& edge) {
        auto d = edge.cell.lock();
        if (!d)
            return true;
        if (edge.kind == DependencyKind::Value || futureChanged) {
            affected.push_back(std::move(d));
            return true;
        }
        return false;
    });
    m_dependants.erase(it, m_dependants.end());
    for (auto& d : affected)
        d->invalidate();
    // Dependants are stale by now, so a listener that reads one gets it recomputed instead of its
    // old value.
    notifyListeners();
    resumeWaiters();
}

void Cell::changedToNewScope()
{
    // Must precede changed(), which records the scope marks of the new value.
    newScope();
    changed(true);
    if (m_container)
        m_container->dropOutOfScope();
}

void Cell::notifyListeners()
{
    if (m_building) {
        m_deferredNotify = true;
        return;
    }
    // Copy: a listener may add or remove listeners while we call them.
    std::vector<std::pair<int, std::function<void()>>> listeners(m_listeners.begin(), m_listeners.end());
    // Keeps the cell alive if a listener drops its last owner.
    auto self = shared_from_this();
    for (auto& [id, fn] : listeners) {
        // Skips a listener that an earlier one removed in this round.
        if (m_listeners.count(id))
            fn();
    }
}

void Cell::resumeWaiters()
{
    // Moved out because a resumed coroutine may find the value still loading and wait on this cell
    // again.
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (auto handle : waiters)
        handle.resume();
}

int Cell::addListener(std::function<void()> onChange)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(onChange));
    return id;
}

void Cell::removeListener(int id)
{
    m_listeners.erase(id);
}

void Cell::addDependency(Cell& dependency, DependencyKind kind)
{
    if (&dependency == this)
        return;
    // One edge per pair of cells. It can be raised to Value but is not lowered: Value followed by
    // another kind stays Value.
    for (auto& edge : dependency.m_dependants) {
        if (edge.cell.lock().get() == this) {
            if (kind == DependencyKind::Value)
                edge.kind = kind;
            return;
        }
    }
    dependency.m_dependants.push_back(Edge{weak_from_this(), kind});
    m_dependencies.push_back(dependency.weak_from_this());
}

void Cell::dropDependencies()
{
    for (auto& weak : m_dependencies) {
        auto dep = weak.lock();
        if (!dep)
            continue;
        auto& edges = dep->m_dependants;
        edges.erase(std::remove_if(edges.begin(), edges.end(),
                                   [this](const Edge& e) {
                                       auto c = e.cell.lock();
                                       // Edges of destroyed cells are swept out along the way.
                                       return !c || c.get() == this;
                                   }),
                    edges.end());
    }
    m_dependencies.clear();
}

void Cell::runDisposers()
{
    // Moved out so that each disposer runs once, even if one leads back here.
    auto disposers = std::move(m_disposers);
    m_disposers.clear();
    for (auto& fn : disposers)
        fn();
}

bool Cell::isReleasable() const
{
    // A loading cell is kept for the computation still under way, and one with a notifier object
    // for that object.
    if (isWanted() || m_building || status() == AsyncStatus::Loading || notifierObject())
        return false;
    return std::none_of(m_dependants.begin(), m_dependants.end(), [](const Edge& e) { return !e.cell.expired(); });
}

std::vector<std::coroutine_handle<>> Cell::detachFromContainer()
{
    // Disposers run while the container pointer is still set; after that, reading a stale cell
    // throws ContainerDisposed.
    runDisposers();
    disposeValue();
    m_container = nullptr;
    m_listeners.clear();
    // Handed to the container, which resumes them once every cell is detached: each then finds
    // no container and fails with ContainerDisposed. Left suspended, a waiting computation would
    // keep this cell (and itself) alive for ever.
    return std::exchange(m_waiters, {});
}

}  // namespace velto
