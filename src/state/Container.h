// The app-wide provider container.
//
// A provider is a static descriptor: a name and a way to compute a value. The container maps each
// descriptor (and, for a family, each argument) to one cell holding the current value, the cells
// it watched while computing, and its listeners. Cells are created on first read and never
// disposed while the container lives; a value changes only when it or one of its inputs is
// invalidated. Invalidating a cell marks it and its dependants stale: they recompute on the next
// read, or at once (on the next turn of the event loop) while someone listens or awaits them.
//
// Kinds: Provider<T> (a plain value), FutureProvider<T> (a coroutine, seen as AsyncValue<T>),
// StreamProvider<T> (the latest value of a signal source), NotifierProvider<N> and
// AsyncNotifierProvider<N> (a QObject that owns its state and exposes methods); each is one
// Descriptor over its cell type. Family<P, Arg> maps an argument to one provider of kind P. Tags
// on descriptors and families let one call invalidate every provider of a kind. Everything runs
// on one thread; nothing is locked.
#pragma once

#include "base/Variant.h"
#include "state/AsyncValue.h"

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <any>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <qcoro/qcorotask.h>

class QQmlEngine;

namespace velto {

class Container;
class Cell;
class FamilyBase;
class Ref;

// ---------------------------------------------------------------------------------------------
// Tags: what else a value hangs on besides the providers it watches, so that the event that
// changes it invalidates every provider (or family) of that kind, those of features added later
// included. Each tag below names the events that invalidate it.

enum class Tag {
    Account = 0x1,    // bound to the signed-in account: sign-out
    Catalogue = 0x2,  // the sources' catalogue: every synchronisation's end, onboarding's result
    Feed = 0x4,       // the home feeds drawn from the catalogue: with the catalogue
    Sources = 0x8,    // the account's list of sources: onboarding's result and failure
    Library = 0x10,   // the profile's lists a new source's content fills: onboarding's result
};
Q_DECLARE_FLAGS(Tags, Tag)
Q_DECLARE_OPERATORS_FOR_FLAGS(Tags)

// The names of the providers and families that carry one of tags, in name order: the order in
// which Container::invalidate(Tags) invalidates them.
QStringList taggedNames(Tags tags);

// ---------------------------------------------------------------------------------------------
// Descriptors

class ProviderBase {
public:
    ProviderBase(QString name, Tags tags);
    // A family's member carries the family's name and tags.
    ProviderBase(const FamilyBase& family, QVariant argument);
    virtual ~ProviderBase();
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return m_name; }
    Tags tags() const { return m_tags; }
    const FamilyBase* family() const { return m_family; }
    const QVariant& argument() const { return m_argument; }

    virtual std::shared_ptr<Cell> createCell(Container& container) const = 0;

    // A provider that is not a family member, by name (QML reaches providers this way).
    static const ProviderBase* find(const QString& name);

private:
    QString m_name;
    Tags m_tags;
    const FamilyBase* m_family = nullptr;
    QVariant m_argument;
};

class FamilyBase {
public:
    FamilyBase(QString name, Tags tags);
    virtual ~FamilyBase();
    FamilyBase(const FamilyBase&) = delete;
    FamilyBase& operator=(const FamilyBase&) = delete;

    const QString& name() const { return m_name; }
    Tags tags() const { return m_tags; }
    // The member for an argument given as a QVariant; null when it has the wrong type.
    virtual const ProviderBase* memberForVariant(const QVariant& argument) const = 0;
    // The members made so far, in the order of their arguments.
    virtual std::vector<const ProviderBase*> members() const = 0;

    static const FamilyBase* find(const QString& name);

private:
    QString m_name;
    Tags m_tags;
};

// ---------------------------------------------------------------------------------------------
// Cells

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
};

// ---------------------------------------------------------------------------------------------
// Ref: what a computation sees. Copied into coroutines by value; stays safe after the container
// is gone (it then throws ContainerDisposed).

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

// ---------------------------------------------------------------------------------------------
// Overrides replace a descriptor's computation in one container (tests).

class Override {
public:
    template <class P>
    static Override with(const P& provider, typename P::Compute compute)
    {
        return Override(&provider, std::move(compute));
    }
    template <class F>
    static Override withFamily(const F& family, typename F::FamilyCompute compute)
    {
        return Override(&family, std::move(compute));
    }
    // A plain or async provider that yields a fixed value.
    template <class P, class T>
    static Override value(const P& provider, T value);

    const void* target() const { return m_target; }
    const std::any& compute() const { return m_compute; }

private:
    Override(const void* target, std::any compute) : m_target(target), m_compute(std::move(compute)) {}
    const void* m_target;
    std::any m_compute;
};

// ---------------------------------------------------------------------------------------------
// Subscription: keeps a cell listened (and so computed eagerly) while it lives.

class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<Cell> cell, int id) : m_cell(std::move(cell)), m_id(id) {}
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }
    void cancel();
    bool active() const { return !m_cell.expired(); }

private:
    std::weak_ptr<Cell> m_cell;
    int m_id = -1;
};

// ---------------------------------------------------------------------------------------------
// The container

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

    // The container that serves a QML object (set on its engine by attachTo).
    static Container* of(const QObject* qmlObject);
    void attachTo(QQmlEngine* engine);

private:
    friend class Cell;
    void scheduleRebuild(const std::shared_ptr<Cell>& cell);
    void flush();

    std::unordered_map<const ProviderBase*, std::shared_ptr<Cell>> m_cells;
    std::unordered_map<const void*, std::any> m_overrides;
    std::vector<std::weak_ptr<Cell>> m_pending;
    bool m_flushQueued = false;
    // Being destroyed: no cell is made any more.
    bool m_disposed = false;
};

// ---------------------------------------------------------------------------------------------
// Typed cells

template <class T>
class ValueCell final : public Cell {
public:
    using Value = T;
    using Compute = std::function<T(Ref)>;
    ValueCell(Container& c, const ProviderBase& p, Compute compute) : Cell(c, p), m_compute(std::move(compute)) {}

    T read()
    {
        ensureFresh();
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_value;
    }

    QVariant variantValue() const override { return m_value ? toVariant(*m_value) : QVariant(); }
    AsyncStatus status() const override { return m_error ? AsyncStatus::Error : AsyncStatus::Data; }
    QString errorText() const override { return errorMessage(m_error); }
    bool hasValue() const override { return m_value.has_value(); }

protected:
    void build() override
    {
        const auto generation = m_generation;
        const bool rebuilt = m_everBuilt;
        m_everBuilt = true;
        m_stale = false;
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(m_compute(Ref(weak_from_this(), generation)));
        } catch (...) {
            error = std::current_exception();
        }
        if (generation != m_generation)
            return;  // invalidated while computing: the next read computes again
        bool differs = true;
        if constexpr (std::equality_comparable<T>) {
            differs = error || m_error || !m_value || !value || !(*m_value == *value);
        }
        m_value = std::move(value);
        m_error = error;
        if (rebuilt && differs)
            notifyListeners();
    }

private:
    Compute m_compute;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

// Shared by the cells whose value is an AsyncValue that settles later.
template <class T>
class AsyncCell : public Cell {
public:
    using Value = T;
    using Cell::Cell;

    AsyncValue<T> read()
    {
        ensureFresh();
        return current();
    }

    static QCoro::Task<T> future(std::shared_ptr<AsyncCell> cell)
    {
        for (;;) {
            if (!cell->container())
                throw ContainerDisposed();
            cell->ensureFresh();
            if (!cell->current().isLoading())
                co_return cell->current().requireValue();
            co_await cell->waitSettled();
        }
    }

    QVariant variantValue() const override
    {
        const auto& v = current();
        return v.hasValue() ? toVariant(v.value()) : QVariant();
    }
    AsyncStatus status() const override { return current().status(); }
    QString errorText() const override { return current().errorMessage(); }
    bool hasValue() const override { return current().hasValue(); }

protected:
    virtual const AsyncValue<T>& current() const = 0;
};

// The cells that compute their own value (a future, a stream): the value, the start of a
// computation and the keeping of what it produced.
template <class T>
class ComputedCell : public AsyncCell<T> {
public:
    using AsyncCell<T>::AsyncCell;

protected:
    const AsyncValue<T>& current() const override { return m_value; }

    // The start of a computation: the cell is fresh, its value loading with the last data kept,
    // and a recomputation is told to the listeners. Returns the computation's generation.
    uint64_t beginComputing()
    {
        const auto generation = this->m_generation;
        const bool rebuilt = this->m_everBuilt;
        this->m_everBuilt = true;
        this->m_stale = false;
        m_value = m_value.asLoading();
        if (rebuilt)
            this->notifyListeners();
        return generation;
    }

    // Keeps what the computation of `generation` produced, unless a later one superseded it or
    // it outlived its container.
    void store(uint64_t generation, AsyncValue<T> value, bool fromStream)
    {
        if (!this->container() || generation != this->m_generation)
            return;
        m_value = std::move(value);
        this->changed(fromStream);
    }

    AsyncValue<T> m_value;
};

template <class T>
class FutureCell final : public ComputedCell<T> {
public:
    using Compute = std::function<QCoro::Task<T>(Ref)>;
    FutureCell(Container& c, const ProviderBase& p, Compute compute) : ComputedCell<T>(c, p), m_compute(std::move(compute)) {}

protected:
    void build() override
    {
        const auto generation = this->beginComputing();
        QCoro::Task<T> task;
        try {
            task = m_compute(Ref(this->weak_from_this(), generation));
        } catch (...) {
            settle(generation, AsyncValue<T>::failure(std::current_exception(), this->m_value.valueOrNone()));
            return;
        }
        drive(std::static_pointer_cast<FutureCell>(this->shared_from_this()), generation, std::move(task));
    }

private:
    static QCoro::Task<> drive(std::weak_ptr<FutureCell> weak, uint64_t generation, QCoro::Task<T> task)
    {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        if (auto self = weak.lock()) {
            if (error)
                self->settle(generation, AsyncValue<T>::failure(error, self->m_value.valueOrNone()));
            else
                self->settle(generation, AsyncValue<T>::data(std::move(*result)));
        }
    }

    void settle(uint64_t generation, AsyncValue<T> value) { this->store(generation, std::move(value), false); }

    Compute m_compute;
};

template <class T>
class StreamCell;

// What a stream computation sees: a Ref that can also emit values.
template <class T>
class StreamRef : public Ref {
public:
    StreamRef(std::weak_ptr<StreamCell<T>> cell, uint64_t generation) : Ref(cell, generation), m_cell(cell), m_generation(generation) {}
    void emitValue(T value) const
    {
        if (auto c = m_cell.lock())
            c->emitted(m_generation, AsyncValue<T>::data(std::move(value)));
    }
    void emitError(std::exception_ptr error) const
    {
        if (auto c = m_cell.lock())
            c->emitted(m_generation, AsyncValue<T>::failure(error, c->m_value.valueOrNone()));
    }

private:
    std::weak_ptr<StreamCell<T>> m_cell;
    uint64_t m_generation;
};

template <class T>
class StreamCell final : public ComputedCell<T> {
public:
    using Compute = std::function<void(StreamRef<T>)>;
    StreamCell(Container& c, const ProviderBase& p, Compute compute) : ComputedCell<T>(c, p), m_compute(std::move(compute)) {}

protected:
    void build() override
    {
        const auto generation = this->beginComputing();
        try {
            m_compute(StreamRef<T>(std::static_pointer_cast<StreamCell>(this->shared_from_this()), generation));
        } catch (...) {
            emitted(generation, AsyncValue<T>::failure(std::current_exception(), this->m_value.valueOrNone()));
        }
    }

private:
    friend class StreamRef<T>;
    void emitted(uint64_t generation, AsyncValue<T> value) { this->store(generation, std::move(value), true); }

    Compute m_compute;
};

// ---------------------------------------------------------------------------------------------
// Notifiers: QObjects that own their state. Subclasses implement build() for the initial state
// and change it with setState(); every change reaches the watchers.

class NotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The notifier's handle on the container; valid from build() on.
    const Ref& ref() const { return *m_ref; }

signals:
    void stateChanged();

private:
    template <class N>
    friend class NotifierCell;
    template <class N>
    friend class AsyncNotifierCell;
    std::optional<Ref> m_ref;
};

template <class S>
class Notifier : public NotifierBase {
public:
    using State = S;
    using NotifierBase::NotifierBase;
    const S& state() const { return *m_state; }
    // A state set while build() runs (a check that completed at once) wins over build()'s result.
    void setState(S state)
    {
        m_state = std::move(state);
        if (m_inBuild)
            m_setInBuild = true;
        else
            emit stateChanged();
    }
    virtual S build() = 0;

private:
    template <class N>
    friend class NotifierCell;
    std::optional<S> m_state;
    bool m_inBuild = false;
    bool m_setInBuild = false;
};

template <class S>
class AsyncNotifier : public NotifierBase {
public:
    using State = S;
    using NotifierBase::NotifierBase;
    const AsyncValue<S>& state() const { return m_state; }
    void setState(AsyncValue<S> state)
    {
        m_state = std::move(state);
        emit stateChanged();
    }
    virtual QCoro::Task<S> build() = 0;

private:
    template <class N>
    friend class AsyncNotifierCell;
    AsyncValue<S> m_state;
};

template <class N>
class NotifierCell final : public Cell {
public:
    using NotifierType = N;
    using State = typename N::State;
    using Value = State;
    using Compute = std::function<std::unique_ptr<N>(Ref)>;
    NotifierCell(Container& c, const ProviderBase& p, Compute compute) : Cell(c, p), m_compute(std::move(compute)) {}
    ~NotifierCell() override { disposeValue(); }

    State read()
    {
        ensureFresh();
        if (m_error)
            std::rethrow_exception(m_error);
        return m_notifier->state();
    }
    N& notifier()
    {
        ensureFresh();
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_notifier;
    }

    QVariant variantValue() const override { return m_notifier && m_notifier->m_state ? toVariant(*m_notifier->m_state) : QVariant(); }
    AsyncStatus status() const override { return m_error ? AsyncStatus::Error : AsyncStatus::Data; }
    QString errorText() const override { return errorMessage(m_error); }
    bool hasValue() const override { return m_notifier && m_notifier->m_state.has_value(); }
    QObject* notifierObject() const override { return m_notifier; }

protected:
    void build() override
    {
        const bool rebuilt = m_everBuilt;
        m_everBuilt = true;
        m_stale = false;
        m_error = nullptr;
        Ref ref(weak_from_this(), m_generation);
        try {
            auto created = m_compute(ref);
            m_notifier = created.release();
            m_notifier->m_ref = ref;
            m_notifier->m_inBuild = true;
            auto initial = m_notifier->build();
            m_notifier->m_inBuild = false;
            if (!m_notifier->m_setInBuild)
                m_notifier->m_state = std::move(initial);
        } catch (...) {
            m_error = std::current_exception();
        }
        if (m_notifier) {
            QObject::connect(m_notifier, &NotifierBase::stateChanged, m_notifier, [weak = weak_from_this()] {
                if (auto self = weak.lock())
                    static_cast<NotifierCell*>(self.get())->changed(true);
            });
        }
        if (rebuilt)
            notifyListeners();
    }

    void disposeValue() override
    {
        if (m_notifier) {
            QObject::disconnect(m_notifier, nullptr, nullptr, nullptr);
            // A method of the notifier may still be running (it can invalidate its own provider).
            m_notifier->deleteLater();
            m_notifier = nullptr;
        }
    }

private:
    Compute m_compute;
    N* m_notifier = nullptr;
    std::exception_ptr m_error;
};

template <class N>
class AsyncNotifierCell final : public AsyncCell<typename N::State> {
public:
    using NotifierType = N;
    using State = typename N::State;
    using Compute = std::function<std::unique_ptr<N>(Ref)>;
    AsyncNotifierCell(Container& c, const ProviderBase& p, Compute compute)
        : AsyncCell<State>(c, p), m_compute(std::move(compute)) {}
    ~AsyncNotifierCell() override { disposeValue(); }

    N& notifier()
    {
        this->ensureFresh();
        if (!m_notifier)
            std::rethrow_exception(m_error.error());
        return *m_notifier;
    }
    QObject* notifierObject() const override { return m_notifier; }

protected:
    const AsyncValue<State>& current() const override { return m_notifier ? m_notifier->m_state : m_error; }

    void build() override
    {
        const auto generation = this->m_generation;
        const bool rebuilt = this->m_everBuilt;
        this->m_everBuilt = true;
        this->m_stale = false;
        Ref ref(this->weak_from_this(), generation);
        QCoro::Task<State> task;
        try {
            auto created = m_compute(ref);
            m_notifier = created.release();
            m_notifier->m_ref = ref;
            m_notifier->m_state = AsyncValue<State>::loading(m_previous);
            QObject::connect(m_notifier, &NotifierBase::stateChanged, m_notifier, [weak = this->weak_from_this()] {
                if (auto self = weak.lock())
                    static_cast<AsyncNotifierCell*>(self.get())->changed(true);
            });
            if (rebuilt)
                this->notifyListeners();
            task = m_notifier->build();
        } catch (...) {
            m_error = AsyncValue<State>::failure(std::current_exception(), m_previous);
            if (m_notifier)
                m_notifier->setState(m_error);
            else
                this->changed(true);
            return;
        }
        drive(std::static_pointer_cast<AsyncNotifierCell>(this->shared_from_this()), generation, std::move(task));
    }

    void disposeValue() override
    {
        if (m_notifier) {
            m_previous = m_notifier->m_state.valueOrNone();
            QObject::disconnect(m_notifier, nullptr, nullptr, nullptr);
            m_notifier->deleteLater();
            m_notifier = nullptr;
        }
    }

private:
    static QCoro::Task<> drive(std::weak_ptr<AsyncNotifierCell> weak, uint64_t generation, QCoro::Task<State> task)
    {
        std::optional<State> result;
        std::exception_ptr error;
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        auto self = weak.lock();
        if (!self || !self->container() || generation != self->m_generation || !self->m_notifier)
            co_return;
        auto& n = *self->m_notifier;
        n.setState(error ? AsyncValue<State>::failure(error, n.m_state.valueOrNone())
                         : AsyncValue<State>::data(std::move(*result)));
    }

    Compute m_compute;
    N* m_notifier = nullptr;
    std::optional<State> m_previous;
    AsyncValue<State> m_error;
};

// ---------------------------------------------------------------------------------------------
// Typed descriptors

namespace detail {
// A family's computation: its members' with the argument after the ref.
template <class Compute, class Arg>
struct WithArgument;
template <class R, class In, class Arg>
struct WithArgument<std::function<R(In)>, Arg> {
    using type = std::function<R(In, Arg)>;
};
}  // namespace detail

// A provider whose value lives in a cell of type C, which runs its computation. Every kind is
// this template over its cell (the aliases below).
template <class C>
class Descriptor : public ProviderBase {
public:
    using CellType = C;
    using Value = typename C::Value;
    using Compute = typename C::Compute;
    template <class Arg>
    using FamilyCompute = typename detail::WithArgument<Compute, Arg>::type;

    Descriptor(QString name, Compute compute) : Descriptor(std::move(name), {}, std::move(compute)) {}
    Descriptor(QString name, Tags tags, Compute compute) : ProviderBase(std::move(name), tags), m_compute(std::move(compute)) {}
    // Notifier kinds: by default the notifier's own default constructor makes it.
    explicit Descriptor(QString name, Tags tags = {})
        requires requires { typename C::NotifierType; }
        : Descriptor(std::move(name), tags, [](Ref) { return std::make_unique<typename C::NotifierType>(); })
    {
    }
    Descriptor(const FamilyBase& family, QVariant argument, Compute compute)
        : ProviderBase(family, std::move(argument)), m_compute(std::move(compute))
    {
    }

    std::shared_ptr<Cell> createCell(Container& c) const override
    {
        const auto* o = c.overrideFor<Compute>(this);
        return std::make_shared<CellType>(c, *this, o ? *o : m_compute);
    }

private:
    Compute m_compute;
};

template <class T>
using Provider = Descriptor<ValueCell<T>>;
template <class T>
using FutureProvider = Descriptor<FutureCell<T>>;
template <class T>
using StreamProvider = Descriptor<StreamCell<T>>;
template <class N>
using NotifierProvider = Descriptor<NotifierCell<N>>;
template <class N>
using AsyncNotifierProvider = Descriptor<AsyncNotifierCell<N>>;

// A family: one provider of kind P per argument. Members are created on first use and live as
// long as the family. Arg needs operator< and must convert to and from QVariant.
template <class P, class Arg>
class Family : public FamilyBase {
public:
    using Member = P;
    using FamilyCompute = typename P::template FamilyCompute<Arg>;

    Family(QString name, FamilyCompute compute) : Family(std::move(name), {}, std::move(compute)) {}
    Family(QString name, Tags tags, FamilyCompute compute) : FamilyBase(std::move(name), tags), m_compute(std::move(compute)) {}

    const P& operator()(const Arg& argument) const
    {
        auto it = m_members.find(argument);
        if (it == m_members.end()) {
            auto member = std::make_unique<P>(*this, QVariant::fromValue(argument), bind(argument));
            it = m_members.emplace(argument, std::move(member)).first;
        }
        return *it->second;
    }

    const ProviderBase* memberForVariant(const QVariant& argument) const override
    {
        if (!argument.isValid() || !argument.canConvert<Arg>())
            return nullptr;
        return &(*this)(argument.value<Arg>());
    }

    std::vector<const ProviderBase*> members() const override
    {
        std::vector<const ProviderBase*> out;
        out.reserve(m_members.size());
        for (const auto& [arg, member] : m_members)
            out.push_back(member.get());
        return out;
    }

private:
    typename P::Compute bind(const Arg& argument) const
    {
        return [this, argument](auto ref) {
            if (const auto* o = ref.container().template overrideFor<FamilyCompute>(this))
                return (*o)(ref, argument);
            return m_compute(ref, argument);
        };
    }

    FamilyCompute m_compute;
    mutable std::map<Arg, std::unique_ptr<P>> m_members;
};

template <class T, class Arg>
using ProviderFamily = Family<Provider<T>, Arg>;
template <class T, class Arg>
using FutureFamily = Family<FutureProvider<T>, Arg>;
template <class T, class Arg>
using StreamFamily = Family<StreamProvider<T>, Arg>;
template <class N, class Arg>
using NotifierFamily = Family<NotifierProvider<N>, Arg>;
template <class N, class Arg>
using AsyncNotifierFamily = Family<AsyncNotifierProvider<N>, Arg>;

// ---------------------------------------------------------------------------------------------
// Template definitions

namespace detail {
template <class P>
concept AsyncKind = requires { typename P::CellType; } &&
    std::is_base_of_v<AsyncCell<typename P::Value>, typename P::CellType>;
template <class P>
concept NotifierKind = requires { typename P::CellType::NotifierType; };
}  // namespace detail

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
