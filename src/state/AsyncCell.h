// The cells whose value is an AsyncValue that settles later, and those among them that compute
// their own value (a future, a stream).
#pragma once

#include "base/Variant.h"
#include "state/AsyncValue.h"
#include "state/Cell.h"

#include <qcoro/qcorotask.h>

namespace velto {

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

    // The start of a computation: the cell is fresh, its value loading with the last data kept
    // (none when that data belongs to a scope that has ended), and a recomputation is told to the
    // listeners. Returns the computation's generation.
    uint64_t beginComputing()
    {
        const auto generation = this->m_generation;
        const bool rebuilt = this->m_everBuilt;
        this->m_everBuilt = true;
        this->m_stale = false;
        m_value = this->valueInScope() ? m_value.asLoading() : AsyncValue<T>();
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

    void dropOutOfScope() override
    {
        if (this->m_stale || !m_value.isLoading() || !m_value.hasValue() || this->valueInScope())
            return;
        m_value = AsyncValue<T>();
        this->changed(false);
    }

    AsyncValue<T> m_value;
};

}  // namespace velto
