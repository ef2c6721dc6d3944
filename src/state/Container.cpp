/*
 * Turns requests on providers, families and tags into calls on their cells, and runs the rebuilds
 * those cells ask for. cell() makes a cell on demand for reads, listeners and refreshes, while
 * invalidations and resets pass over a provider that has none, as its first read computes it
 * anyway. Rebuilds gather in m_pending until flush() runs them on a later turn of the event loop.
 * Where a call may set off other code, the loops go over a list of their own rather than over
 * m_cells.
 */
#include "state/Container.h"

#include <QQmlEngine>
#include <coroutine>
#include <utility>

namespace velto {

namespace {

constexpr const char* kEngineProperty = "veltoContainer";
constexpr std::chrono::milliseconds kReleasePeriod = std::chrono::minutes(2);

}  // namespace

Container::Container(std::vector<Override> overrides, QObject* parent) : QObject(parent)
{
    for (auto& o : overrides)
        m_overrides[o.target()] = o.compute();
    m_releaseTimer.setInterval(kReleasePeriod);
    connect(&m_releaseTimer, &QTimer::timeout, this, &Container::releaseUnread);
    m_releaseTimer.start();
}

Container::~Container()
{
    m_disposed = true;
    std::vector<std::coroutine_handle<>> waiters;
    // resume() runs a coroutine on the spot, so the handles are only gathered here: resumed inside
    // the loop, one would run while later cells were still attached.
    for (auto& [provider, cell] : m_cells)
        for (const std::coroutine_handle<> waiter : cell->detachFromContainer())
            waiters.push_back(waiter);
    // Cells may still be held by suspended computations; they now see no container.
    m_cells.clear();
    // The computations that awaited a cell end now, with ContainerDisposed (none can reach a
    // cell any more), and release what they hold.
    for (const std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

// The map is keyed by the descriptor's address and the cell keeps a reference to it, so a provider
// must outlive its cell.
std::shared_ptr<Cell> Container::cell(const ProviderBase& provider)
{
    if (m_disposed)
        throw ContainerDisposed();
    auto it = m_cells.find(&provider);
    if (it != m_cells.end()) {
        it->second->m_readSinceSweep = true;
        return it->second;
    }
    auto created = provider.createCell(*this);
    m_cells.emplace(&provider, created);
    return created;
}

int Container::releaseUnread()
{
    std::vector<std::shared_ptr<Cell>> released;
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        Cell& c = *it->second;
        if (!it->first->family() || !c.isReleasable()) {
            ++it;
            continue;
        }
        // The first pass only clears the mark, the next one takes the cell. With the 2 minute
        // period counted from 0, a member last read at minute 1 is kept at minute 2 and goes at
        // minute 4.
        if (std::exchange(c.m_readSinceSweep, false)) {
            ++it;
            continue;
        }
        released.push_back(std::move(it->second));
        it = m_cells.erase(it);
    }
    // Out of the map first: a disposer that reads the container finds a consistent one.
    for (auto& c : released) {
        c->dropDependencies();
        c->detachFromContainer();
    }
    return int(released.size());
}

Subscription Container::listen(const ProviderBase& provider, std::function<void()> onChange)
{
    auto c = cell(provider);
    // Added before the computation, so the cell already counts as wanted if it goes stale
    // meanwhile.
    const int id = c->addListener(std::move(onChange));
    try {
        c->ensureFresh();
    } catch (...) {
        // A failed plain computation is kept as the cell's error; the listener reads it.
    }
    return Subscription(c, id);
}

void Container::invalidate(const ProviderBase& provider)
{
    auto it = m_cells.find(&provider);
    if (it != m_cells.end())
        it->second->invalidate();
}

void Container::invalidate(const FamilyBase& family)
{
    std::vector<std::shared_ptr<Cell>> members;
    for (const ProviderBase* member : family.members())
        if (auto it = m_cells.find(member); it != m_cells.end())
            members.push_back(it->second);
    for (auto& c : members)
        c->invalidate();
}

void Container::invalidate(Tags tags)
{
    for (const TagCarrier& carrier : tagCarriers(tags)) {
        if (carrier.provider)
            invalidate(*carrier.provider);
        else
            invalidate(*carrier.family);
    }
}

void Container::refresh(const ProviderBase& provider)
{
    invalidate(provider);
    auto c = cell(provider);
    try {
        c->ensureFresh();
    } catch (...) {
    }
}

void Container::newScope(const ProviderBase& provider)
{
    if (auto it = m_cells.find(&provider); it != m_cells.end())
        it->second->newScope();
}

void Container::reset(const ProviderBase& provider)
{
    // The scope moves first, so a recomputation that the invalidation sets off already sees the
    // new one.
    newScope(provider);
    invalidate(provider);
    dropOutOfScope();
}

void Container::reset(Tags tags)
{
    const std::vector<TagCarrier> carriers = tagCarriers(tags);
    // Every scope first: a carrier that recomputes at once already sees the others' new ones.
    for (const TagCarrier& carrier : carriers) {
        if (carrier.provider)
            newScope(*carrier.provider);
        else
            for (const ProviderBase* member : carrier.family->members())
                newScope(*member);
    }
    invalidate(tags);
    dropOutOfScope();
}

void Container::dropOutOfScope()
{
    // A listener told of a dropped value may make cells: go over a copy.
    std::vector<std::shared_ptr<Cell>> cells;
    cells.reserve(m_cells.size());
    for (const auto& [provider, cell] : m_cells)
        cells.push_back(cell);
    for (const auto& cell : cells)
        if (cell->container())
            cell->dropOutOfScope();
}

void Container::scheduleRebuild(const std::shared_ptr<Cell>& cell)
{
    m_pending.push_back(cell);
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(this, &Container::flush, Qt::QueuedConnection);
}

void Container::flush()
{
    m_flushQueued = false;
    // Taken out as a whole: cells queued by a rebuild go to a new flush and don't grow the vector
    // being walked.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& weak : pending) {
        auto c = weak.lock();
        // A cell queued twice is fresh at its second turn and skipped. One that nobody wants any
        // more stays stale until its next read.
        if (!c || !c->container() || !c->isStale() || !c->isWanted())
            continue;
        try {
            c->ensureFresh();
        } catch (...) {
        }
    }
}

Container* Container::of(const QObject* qmlObject)
{
    auto* engine = qmlObject ? qmlEngine(qmlObject) : nullptr;
    if (!engine)
        return nullptr;
    // An engine that no container was attached to has no such property, and the empty value
    // converts to a null pointer.
    return qobject_cast<Container*>(engine->property(kEngineProperty).value<QObject*>());
}

void Container::attachTo(QQmlEngine* engine)
{
    // The engine gets a plain pointer and no ownership, so the container must live as long as of()
    // may be asked.
    engine->setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

}  // namespace velto
