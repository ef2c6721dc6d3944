#include "state/Container.h"

#include <QDebug>
#include <QHash>
#include <QQmlEngine>
#include <algorithm>
#include <utility>

namespace velto {

namespace {

QHash<QString, const ProviderBase*>& providerRegistry()
{
    static QHash<QString, const ProviderBase*> registry;
    return registry;
}

QHash<QString, const FamilyBase*>& familyRegistry()
{
    static QHash<QString, const FamilyBase*> registry;
    return registry;
}

constexpr const char* kEngineProperty = "veltoContainer";

// A provider or a family that carries a tag, under its name.
struct Carrier {
    QString name;
    const ProviderBase* provider = nullptr;
    const FamilyBase* family = nullptr;
};

std::vector<Carrier> carriersOf(Tags tags)
{
    std::vector<Carrier> out;
    for (auto it = providerRegistry().cbegin(); it != providerRegistry().cend(); ++it)
        if (it.value()->tags().testAnyFlags(tags))
            out.push_back({it.key(), it.value(), nullptr});
    for (auto it = familyRegistry().cbegin(); it != familyRegistry().cend(); ++it)
        if (it.value()->tags().testAnyFlags(tags))
            out.push_back({it.key(), nullptr, it.value()});
    std::sort(out.begin(), out.end(), [](const Carrier& a, const Carrier& b) { return a.name < b.name; });
    return out;
}

}  // namespace

// --- descriptors ------------------------------------------------------------------------------

QStringList taggedNames(Tags tags)
{
    QStringList names;
    for (const Carrier& carrier : carriersOf(tags))
        names.append(carrier.name);
    return names;
}

ProviderBase::ProviderBase(QString name, Tags tags) : m_name(std::move(name)), m_tags(tags)
{
    auto& registry = providerRegistry();
    if (registry.contains(m_name))
        qWarning().noquote() << "[STATE] two providers are named" << m_name;
    registry.insert(m_name, this);
}

ProviderBase::ProviderBase(const FamilyBase& family, QVariant argument)
    : m_name(family.name()), m_tags(family.tags()), m_family(&family), m_argument(std::move(argument))
{
}

ProviderBase::~ProviderBase()
{
    if (!m_family) {
        auto& registry = providerRegistry();
        if (registry.value(m_name) == this)
            registry.remove(m_name);
    }
}

const ProviderBase* ProviderBase::find(const QString& name)
{
    return providerRegistry().value(name);
}

FamilyBase::FamilyBase(QString name, Tags tags) : m_name(std::move(name)), m_tags(tags)
{
    auto& registry = familyRegistry();
    if (registry.contains(m_name))
        qWarning().noquote() << "[STATE] two families are named" << m_name;
    registry.insert(m_name, this);
}

FamilyBase::~FamilyBase()
{
    auto& registry = familyRegistry();
    if (registry.value(m_name) == this)
        registry.remove(m_name);
}

const FamilyBase* FamilyBase::find(const QString& name)
{
    return familyRegistry().value(name);
}

// --- cells ------------------------------------------------------------------------------------

Cell::Cell(Container& container, const ProviderBase& provider) : m_container(&container), m_provider(provider) {}

Cell::~Cell() = default;

void Cell::ensureFresh()
{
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
    ++m_generation;
    runDisposers();
    disposeValue();
    dropDependencies();
    if (!wasStale) {
        auto dependants = std::move(m_dependants);
        m_dependants.clear();
        for (auto& edge : dependants)
            if (auto d = edge.cell.lock())
                d->invalidate();
    }
    if (isWanted() && m_container)
        m_container->scheduleRebuild(shared_from_this());
}

void Cell::changed(bool futureChanged)
{
    if (m_building) {
        m_deferredChange = true;
        m_deferredFutureChange = m_deferredFutureChange || futureChanged;
        return;
    }
    std::vector<std::shared_ptr<Cell>> affected;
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
    notifyListeners();
    resumeWaiters();
}

void Cell::notifyListeners()
{
    if (m_building) {
        m_deferredNotify = true;
        return;
    }
    // Copy: a listener may add or remove listeners while we call them.
    std::vector<std::pair<int, std::function<void()>>> listeners(m_listeners.begin(), m_listeners.end());
    auto self = shared_from_this();
    for (auto& [id, fn] : listeners) {
        if (m_listeners.count(id))
            fn();
    }
}

void Cell::resumeWaiters()
{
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
                                       return !c || c.get() == this;
                                   }),
                    edges.end());
    }
    m_dependencies.clear();
}

void Cell::runDisposers()
{
    auto disposers = std::move(m_disposers);
    m_disposers.clear();
    for (auto& fn : disposers)
        fn();
}

std::vector<std::coroutine_handle<>> Cell::detachFromContainer()
{
    runDisposers();
    disposeValue();
    m_container = nullptr;
    m_listeners.clear();
    // Handed to the container, which resumes them once every cell is detached: each then finds
    // no container and fails with ContainerDisposed. Left suspended, a waiting computation would
    // keep this cell (and itself) alive for ever.
    return std::exchange(m_waiters, {});
}

// --- ref ----------------------------------------------------------------------------------------

Container& Ref::container() const
{
    auto self = m_self.lock();
    if (!self || !self->container())
        throw ContainerDisposed();
    return *self->container();
}

bool Ref::mounted() const
{
    auto self = m_self.lock();
    return self && self->container() && self->generation() == m_generation;
}

void Ref::depend(Cell& dependency, DependencyKind kind) const
{
    auto self = m_self.lock();
    if (self && self->generation() == m_generation)
        self->addDependency(dependency, kind);
}

void Ref::listen(const ProviderBase& provider, std::function<void()> onChange) const
{
    auto self = m_self.lock();
    if (!self || self->generation() != m_generation)
        return;
    auto sub = std::make_shared<Subscription>(container().listen(provider, std::move(onChange)));
    self->m_disposers.push_back([sub] { sub->cancel(); });
}

void Ref::onDispose(std::function<void()> fn) const
{
    auto self = m_self.lock();
    if (self && self->generation() == m_generation)
        self->m_disposers.push_back(std::move(fn));
    else
        fn();  // already superseded: release at once
}

void Ref::invalidate(const ProviderBase& provider) const
{
    container().invalidate(provider);
}

void Ref::invalidate(const FamilyBase& family) const
{
    container().invalidate(family);
}

void Ref::invalidateSelf() const
{
    if (auto self = m_self.lock(); self && self->generation() == m_generation)
        self->invalidate();
}

// --- subscription -------------------------------------------------------------------------------

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_cell = std::move(other.m_cell);
        m_id = other.m_id;
        other.m_cell.reset();
    }
    return *this;
}

void Subscription::cancel()
{
    if (auto cell = m_cell.lock())
        cell->removeListener(m_id);
    m_cell.reset();
}

// --- container ----------------------------------------------------------------------------------

Container::Container(std::vector<Override> overrides, QObject* parent) : QObject(parent)
{
    for (auto& o : overrides)
        m_overrides[o.target()] = o.compute();
}

Container::~Container()
{
    m_disposed = true;
    std::vector<std::coroutine_handle<>> waiters;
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

std::shared_ptr<Cell> Container::cell(const ProviderBase& provider)
{
    if (m_disposed)
        throw ContainerDisposed();
    auto it = m_cells.find(&provider);
    if (it != m_cells.end())
        return it->second;
    auto created = provider.createCell(*this);
    m_cells.emplace(&provider, created);
    return created;
}

Subscription Container::listen(const ProviderBase& provider, std::function<void()> onChange)
{
    auto c = cell(provider);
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
    for (const Carrier& carrier : carriersOf(tags)) {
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
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& weak : pending) {
        auto c = weak.lock();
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
    return qobject_cast<Container*>(engine->property(kEngineProperty).value<QObject*>());
}

void Container::attachTo(QQmlEngine* engine)
{
    engine->setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

}  // namespace velto
