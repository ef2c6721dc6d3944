// Ref: what a computation sees. Copied into coroutines by value; stays safe after the container
// is gone (it then throws ContainerDisposed). The templates are defined in state/Container.h.
#pragma once

#include "state/Cell.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velto {

class Container;
class FamilyBase;

class Ref {
public:
    Ref(std::weak_ptr<Cell> self, uint64_t generation) : m_self(std::move(self)), m_generation(generation) {}

    Container& container() const;
    // The computation that holds this ref is still the current one of its cell.
    bool mounted() const;

    // The value of another provider; this cell recomputes when it changes.
    template <class P>
    auto watch(const P& provider) const;
    // The settled value of an async provider; this cell recomputes when it starts anew.
    template <class P>
    auto watchFuture(const P& provider) const;
    // Recomputes this cell when an async provider starts anew, without reading or awaiting it.
    template <class P>
    void watchRestarts(const P& provider) const;
    // The same reads without a dependency.
    template <class P>
    auto read(const P& provider) const;
    template <class P>
    auto readFuture(const P& provider) const;
    template <class P>
    auto& notifier(const P& provider) const;

    // Calls onChange on every change of provider until this cell recomputes.
    void listen(const ProviderBase& provider, std::function<void()> onChange) const;
    // Runs when this cell recomputes or is invalidated.
    void onDispose(std::function<void()> fn) const;
    void invalidate(const ProviderBase& provider) const;
    void invalidate(const FamilyBase& family) const;
    void invalidateSelf() const;

private:
    void depend(Cell& dependency, DependencyKind kind) const;

    std::weak_ptr<Cell> m_self;
    uint64_t m_generation;
};

}  // namespace velto
