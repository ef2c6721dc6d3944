// A cell: the one place a provider's current value lives in a container, with the cells it
// watched while computing, the cells that watch it, and its listeners. Created on first read and
// kept while the container lives (a family member's cell that nobody reads for a while is let go,
// see Container::releaseUnread); invalidating a cell marks it and its dependants stale, to
// recompute on the next read, or soon while someone listens or awaits it.
//
// Each cell has a scope, which moves on when its value starts anew for someone else (another
// account, another profile) rather than being refreshed. A value remembers the scopes it was
// computed in, its own and those of every value it was computed from; a recomputation keeps the
// last data on show only while all of them are still current.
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
    // Moves this cell to a new scope: nothing computed from its earlier values is kept while it
    // recomputes. The caller invalidates it, then has the container drop what is out of scope.
    void newScope() { ++m_scope; }
    // A recomputation under way that keeps data of a scope that has ended drops it.
    virtual void dropOutOfScope() {}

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
    // The same, for a value that starts a new scope: then whatever still recomputes with data of
    // the old one drops it.
    void changedToNewScope();
    // Notes the scopes the current value was computed in: this cell's and those of the values of
    // its dependencies. Called when a value is complete.
    void recordScopes();
    // None of the scopes the current value was computed in has moved on since.
    bool valueInScope() const;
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
    struct ScopeMark {
        std::weak_ptr<Cell> cell;
        uint64_t scope;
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
    uint64_t m_scope = 0;
    std::vector<ScopeMark> m_valueScopes;
};

}  // namespace velto
