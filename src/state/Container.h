// The app-wide provider container.
//
// A provider is a static descriptor: a name and a way to compute a value. The container maps each
// descriptor (and, for a family, each argument) to one cell holding the current value, the cells
// it watched while computing, and its listeners. Cells are created on first read and kept while
// the container lives, except a family member's: one argument's copy of a server's data that
// nobody has read, listened to or depended on for a whole release period goes, and is computed
// again if read later (pages read their titles' members and close). A value changes only when it
// or one of its inputs is invalidated. Invalidating a cell marks it and its dependants stale: they recompute on the next
// read, or at once (on the next turn of the event loop) while someone listens or awaits them.
//
// Kinds: Provider<T> (a plain value), FutureProvider<T> (a coroutine, seen as AsyncValue<T>),
// StreamProvider<T> (the latest value of a signal source), NotifierProvider<N> and
// AsyncNotifierProvider<N> (a QObject that owns its state and exposes methods); each is one
// Descriptor over its cell type. Family<P, Arg> maps an argument to one provider of kind P. Tags
// on descriptors and families let one call invalidate every provider of a kind. Everything runs
// on one thread; nothing is locked.
//
// The pieces, one file each: Tags.h, ProviderBase.h and Descriptor.h (descriptors), Cell.h and
// its kinds (ValueCell.h, AsyncCell.h, FutureCell.h, StreamCell.h, NotifierCell.h), Notifier.h,
// Ref.h, Override.h, Subscription.h. This header gathers them, so users include it alone.
#pragma once

#include "state/AsyncValue.h"
#include "state/Cell.h"
#include "state/Descriptor.h"
#include "state/Notifier.h"
#include "state/Override.h"
#include "state/ProviderBase.h"
#include "state/Ref.h"
#include "state/Subscription.h"
#include "state/Tags.h"

#include <QObject>
#include <QTimer>
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <qcoro/qcorotask.h>

class QQmlEngine;

namespace velto {

class Container : public QObject {
    Q_OBJECT
public:
    explicit Container(std::vector<Override> overrides = {}, QObject* parent = nullptr);
    ~Container() override;

    // Plain: the value (rethrows a failed computation). Async kinds: the AsyncValue.
    // Notifiers: the state.
    template <class P>
    auto read(const P& provider);
    // Async kinds: the settled value; after an invalidation, the fresh one.
    template <class P>
    auto future(const P& provider);
    // Notifier kinds: the notifier object.
    template <class P>
    auto& notifier(const P& provider);

    Subscription listen(const ProviderBase& provider, std::function<void()> onChange);
    void invalidate(const ProviderBase& provider);
    // Every member made so far, in the order of their arguments.
    void invalidate(const FamilyBase& family);
    // Every provider and family that carries one of tags, in the order of taggedNames().
    void invalidate(Tags tags);
    // Invalidates and reads again at once.
    void refresh(const ProviderBase& provider);
    // Invalidates and starts a new scope (Cell.h): no value computed from what they held is kept
    // on show while it recomputes. The account's providers are reset when it signs in or out.
    void reset(const ProviderBase& provider);
    void reset(Tags tags);

    std::shared_ptr<Cell> cell(const ProviderBase& provider);
    template <class C>
    std::shared_ptr<C> typedCell(const ProviderBase& provider)
    {
        return std::static_pointer_cast<C>(cell(provider));
    }

    template <class Compute>
    const Compute* overrideFor(const void* target) const
    {
        auto it = m_overrides.find(target);
        return it == m_overrides.end() ? nullptr : std::any_cast<Compute>(&it->second);
    }

    // Lets go of the family members' cells that were not read since the last call and that
    // nothing would miss (Cell::isReleasable); the others count as unread from now. The
    // container calls it every release period; returns how many went.
    int releaseUnread();
    // The period (2 minutes unless set): a member goes between one and two periods after its
    // last read.
    void setReleasePeriod(std::chrono::milliseconds period) { m_releaseTimer.setInterval(period); }
    // How many cells the container holds now.
    std::size_t cellCount() const { return m_cells.size(); }

    // The container that serves a QML object (set on its engine by attachTo).
    static Container* of(const QObject* qmlObject);
    void attachTo(QQmlEngine* engine);

private:
    friend class Cell;
    void scheduleRebuild(const std::shared_ptr<Cell>& cell);
    void flush();
    // After a scope moved on: what recomputes with data of the old scope drops it.
    void dropOutOfScope();
    void newScope(const ProviderBase& provider);

    std::unordered_map<const ProviderBase*, std::shared_ptr<Cell>> m_cells;
    std::unordered_map<const void*, std::any> m_overrides;
    std::vector<std::weak_ptr<Cell>> m_pending;
    bool m_flushQueued = false;
    QTimer m_releaseTimer;
    // Being destroyed: no cell is made any more.
    bool m_disposed = false;
};

// ---------------------------------------------------------------------------------------------
// The templates of the pieces that need the container whole

namespace detail {
template <class P>
concept AsyncKind = requires { typename P::CellType; } &&
    std::is_base_of_v<AsyncCell<typename P::Value>, typename P::CellType>;
template <class P>
concept NotifierKind = requires { typename P::CellType::NotifierType; };
}  // namespace detail

template <class C>
std::shared_ptr<Cell> Descriptor<C>::createCell(Container& c) const
{
    const auto* o = c.overrideFor<Compute>(this);
    return std::make_shared<CellType>(c, *this, o ? *o : m_compute);
}

template <class P>
auto Container::read(const P& provider)
{
    return typedCell<typename P::CellType>(provider)->read();
}

template <class P>
auto Container::future(const P& provider)
{
    static_assert(detail::AsyncKind<P>, "future() needs an async provider");
    using T = typename P::Value;
    return AsyncCell<T>::future(typedCell<AsyncCell<T>>(provider));
}

template <class P>
auto& Container::notifier(const P& provider)
{
    static_assert(detail::NotifierKind<P>, "notifier() needs a notifier provider");
    return typedCell<typename P::CellType>(provider)->notifier();
}

template <class P>
auto Ref::watch(const P& provider) const
{
    auto c = container().typedCell<typename P::CellType>(provider);
    depend(*c, DependencyKind::Value);
    return c->read();
}

template <class P>
auto Ref::watchFuture(const P& provider) const
{
    static_assert(detail::AsyncKind<P>, "watchFuture() needs an async provider");
    using T = typename P::Value;
    auto c = container().typedCell<AsyncCell<T>>(provider);
    depend(*c, DependencyKind::Future);
    return AsyncCell<T>::future(c);
}

template <class P>
void Ref::watchRestarts(const P& provider) const
{
    static_assert(detail::AsyncKind<P>, "watchRestarts() needs an async provider");
    depend(*container().typedCell<AsyncCell<typename P::Value>>(provider), DependencyKind::Future);
}

template <class P>
auto Ref::read(const P& provider) const
{
    return container().read(provider);
}

template <class P>
auto Ref::readFuture(const P& provider) const
{
    return container().future(provider);
}

template <class P>
auto& Ref::notifier(const P& provider) const
{
    return container().notifier(provider);
}

template <class P, class T>
Override Override::value(const P& provider, T value)
{
    if constexpr (detail::AsyncKind<P>) {
        using V = typename P::Value;
        typename P::Compute compute = [value = V(std::move(value))](Ref) -> QCoro::Task<V> { co_return value; };
        return with(provider, std::move(compute));
    } else {
        using V = typename P::Value;
        typename P::Compute compute = [value = V(std::move(value))](Ref) { return value; };
        return with(provider, std::move(compute));
    }
}

}  // namespace velto
