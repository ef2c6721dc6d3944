// The cells of the notifier providers: each holds one notifier, made again on a rebuild.
#pragma once

#include "base/Variant.h"
#include "state/AsyncCell.h"
#include "state/Cell.h"
#include "state/Notifier.h"

#include <memory>
#include <optional>
#include <utility>

namespace velto {

// Two cells that own a notifier object and show the state it holds, one for a notifier whose
// build() returns its state at once, one for a build() that returns a coroutine task. In both,
// build() clears the stale mark, has m_compute make the notifier, gives it a Ref of the current
// generation, runs its build() and links its stateChanged signal to the cell, which passes the
// change on. disposeValue() cuts that link and leaves the old notifier to the event loop. The
// state lives in the notifier, so reads go through m_notifier after ensureFresh().
template <class N>
class NotifierCell final : public Cell {
public:
    using NotifierType = N;
    using State = typename N::State;
    using Value = State;
    using Compute = std::function<std::unique_ptr<N>(Ref)>;
    NotifierCell(Container& c, const ProviderBase& p, Compute compute) : Cell(c, p), m_compute(std::move(compute)) {}
    // The notifier is held by a raw pointer, so it has to be released here; in the base destructor
    // this override could no longer be reached.
    ~NotifierCell() override { disposeValue(); }

    State read()
    {
        // Comes first, since a rebuild replaces both m_error and m_notifier.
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
        // Taken before the flag is set: the first build has no earlier value to replace and so
        // notifies nobody.
        const bool rebuilt = m_everBuilt;
        m_everBuilt = true;
        m_stale = false;
        m_error = nullptr;
        Ref ref(weak_from_this(), m_generation);
        try {
            auto created = m_compute(ref);
            // Ownership passes to the raw pointer; from here on disposeValue() is what frees the
            // notifier, also when its build() throws.
            m_notifier = created.release();
            m_notifier->m_ref = ref;
            m_notifier->m_inBuild = true;
            auto initial = m_notifier->build();
            m_notifier->m_inBuild = false;
            // A state set while building is the first of this notifier, not a change of scope.
            m_notifier->m_newScope = false;
            // A state set during build() wins over the returned one: if build() sets 5 and returns
            // 3, the state stays 5.
            if (!m_notifier->m_setInBuild)
                m_notifier->m_state = std::move(initial);
        } catch (...) {
            m_error = std::current_exception();
        }
        if (m_notifier) {
            // Connected after build(), so signals sent while building do not reach the cell. The
            // weak pointer keeps the connection from holding the cell alive.
            QObject::connect(m_notifier, &NotifierBase::stateChanged, m_notifier, [weak = weak_from_this()] {
                if (auto self = weak.lock())
                    static_cast<NotifierCell*>(self.get())->stateChanged();
            });
        }
        recordScopes();
        if (rebuilt)
            notifyListeners();
    }

    void disposeValue() override
    {
        if (m_notifier) {
            // Deletion is deferred, so without this a late signal of the old notifier would be
            // taken for a change of its successor.
            QObject::disconnect(m_notifier, nullptr, nullptr, nullptr);
            // A method of the notifier may still be running (it can invalidate its own provider).
            m_notifier->deleteLater();
            // Makes a second call, such as the destructor's, do nothing.
            m_notifier = nullptr;
        }
    }

private:
    void stateChanged()
    {
        // The exchange reads and clears the flag in one step, so one change of scope is reported
        // once.
        if (m_notifier && std::exchange(m_notifier->m_newScope, false))
            changedToNewScope();
        else
            changed(true);
    }

    Compute m_compute;
    N* m_notifier = nullptr;
    std::exception_ptr m_error;
};

// Here a failed build() leaves the notifier usable, with the error as its state; notifier() throws
// just when there is no notifier at all.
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
    // m_error stands in while there is no notifier, as after m_compute threw.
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
            // m_previous was saved by disposeValue(). Within the same scope a rebuild after 7
            // shows loading with 7 still readable; in another scope the 7 is dropped first.
            if (!this->valueInScope())
                m_previous.reset();
            m_notifier->m_state = AsyncValue<State>::loading(m_previous);
            // Connected before build(), unlike in NotifierCell, so that states set while the task
            // runs reach the listeners.
            QObject::connect(m_notifier, &NotifierBase::stateChanged, m_notifier, [weak = this->weak_from_this()] {
                if (auto self = weak.lock())
                    static_cast<AsyncNotifierCell*>(self.get())->stateChanged();
            });
            if (rebuilt)
                this->notifyListeners();
            // The task runs at once up to its first wait. What a coroutine throws is kept in the
            // task and comes out in drive(); the catch below handles m_compute and a build() that
            // throws directly.
            task = m_notifier->build();
        } catch (...) {
            if (!this->valueInScope())
                m_previous.reset();
            m_error = AsyncValue<State>::failure(std::current_exception(), m_previous);
            // With a notifier present, current() reads its state, so the error must be put there
            // and not just in m_error.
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
            // Saved before the pointer is cleared, and left alone when there is no notifier, so a
            // repeated call does not wipe it.
            m_previous = m_notifier->m_state.valueOrNone();
            QObject::disconnect(m_notifier, nullptr, nullptr, nullptr);
            m_notifier->deleteLater();
            m_notifier = nullptr;
        }
    }

    void dropOutOfScope() override
    {
        if (this->m_stale || !m_notifier)
            return;
        AsyncValue<State>& state = m_notifier->m_state;
        // What remains is a cell still loading that shows a value carried over from a scope that
        // no longer holds. Settled states are left as they are.
        if (!state.isLoading() || !state.hasValue() || this->valueInScope())
            return;
        state = AsyncValue<State>();
        this->changed(false);
    }

private:
    void stateChanged()
    {
        if (m_notifier && std::exchange(m_notifier->m_newScope, false))
            this->changedToNewScope();
        else
            this->changed(true);
    }

    // Static, with a weak pointer in the coroutine's frame, so a pending task does not keep the
    // cell alive.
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
        // During the wait the cell or container may have gone, or a newer build may have begun;
        // the outcome then belongs to nobody and is dropped.
        if (!self || !self->container() || generation != self->m_generation || !self->m_notifier)
            co_return;
        auto& n = *self->m_notifier;
        // A failure keeps the value held now, which may have been set while the task was waiting.
        n.setState(error ? AsyncValue<State>::failure(error, n.m_state.valueOrNone())
                         : AsyncValue<State>::data(std::move(*result)));
    }

    Compute m_compute;
    N* m_notifier = nullptr;
    std::optional<State> m_previous;
    AsyncValue<State> m_error;
};

}  // namespace velto
