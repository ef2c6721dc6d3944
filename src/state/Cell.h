// A cell: the one place a provider's current value lives in a container, with the cells it
// watched while computing, the cells that watch it, and its listeners. Created on first read and
// kept while the container lives (a family member's cell that nobody reads for a while is let go,
// see Container::releaseUnread); invalidating a cell marks it and its dependants stale, to
// recompute on the next read, or soon while someone listens or awaits it.
#pragma once

#include "state/AsyncValue.h"

#include <QString>
#include <QVariant>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QObject;

namespace velto {

class Container;
class ProviderBase;

enum class DependencyKind {
    Value,   // rebuilt on every change of the dependency (including an async value settling)
    Future,  // rebuilt only when the dependency starts a new computation
};

class Cell : public std::enable_shared_from_this<Cell> {
public:
    Cell(Container& container, const ProviderBase& provider);
    virtual ~Cell();
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    const ProviderBase& provider() const { return m_provider; }
    // Null once the container is gone.
    Container* container() const { return m_container; }
    bool isStale() const { return m_stale; }
    uint64_t generation() const { return m_generation; }

    // Computes the value when it is stale.
    void ensureFresh();
    // Marks this cell and its dependants stale; rebuilds soon while someone listens or awaits.
    void invalidate();

    int addListener(std::function<void()> onChange);
    void removeListener(int id);

    // Type-erased views, for the QML adapter.
    virtual QVariant variantValue() const = 0;
    virtual AsyncStatus status() const = 0;
    virtual QString errorText() const = 0;
    virtual bool hasValue() const = 0;
    virtual QObject* notifierObject() const { return nullptr; }

protected:
    virtual void build() = 0;
    // Releases the current value's resources (a notifier, a subscription) before a rebuild.
    virtual void disposeValue() {}

    // The value changed on its own (an async value settled, a notifier or stream emitted).
    void changed(bool futureChanged);
    void notifyListeners();

    struct SettleAwaiter {
        std::shared_ptr<Cell> cell;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { cell->m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    SettleAwaiter waitSettled() { return SettleAwaiter{shared_from_this()}; }
    void resumeWaiters();

    bool m_stale = true;
    bool m_building = false;
    bool m_everBuilt = false;
    bool m_deferredNotify = false;
    bool m_deferredChange = false;
    bool m_deferredFutureChange = false;
    uint64_t m_generation = 0;

private:
    friend class Ref;
    friend class Container;

    void addDependency(Cell& dependency, DependencyKind kind);
    void dropDependencies();
    void runDisposers();
    // The computations still awaiting this cell, for the container to end.
    std::vector<std::coroutine_handle<>> detachFromContainer();
    bool isWanted() const { return !m_listeners.empty() || !m_waiters.empty(); }
    // Nothing would notice the cell gone: nobody listens, awaits or depends on it, no computation
    // of it runs, and it holds no notifier (whose state is the user's, not a copy of a server's).
    bool isReleasable() const;

    struct Edge {
        std::weak_ptr<Cell> cell;
        DependencyKind kind;
    };
    Container* m_container;
    const ProviderBase& m_provider;
    std::vector<std::weak_ptr<Cell>> m_dependencies;
    std::vector<Edge> m_dependants;
    std::map<int, std::function<void()>> m_listeners;
    int m_nextListener = 0;
    std::vector<std::function<void()>> m_disposers;
    std::vector<std::coroutine_handle<>> m_waiters;
    // Read (or made) since the container's last look for unread cells.
    bool m_readSinceSweep = true;
};

}  // namespace velto
