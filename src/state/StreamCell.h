// The cell of a stream provider: the latest value its computation emitted.
#pragma once

#include "state/AsyncCell.h"
#include "state/Ref.h"

namespace velto {

// Runs a computation that returns nothing and delivers its values through the StreamRef it is
// given, during the call or later. Each emission carries the generation of the computation it came
// from and goes through emitted() to the cell's store(). The StreamRef holds the cell weakly, so
// emitting after the cell has gone does nothing.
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
        // The failure carries the last value along, so it stays readable beside the error.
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
            // A throw is treated like an emitted error; values emitted before it are not undone,
            // and the latest goes along with the failure.
            emitted(generation, AsyncValue<T>::failure(std::current_exception(), this->m_value.valueOrNone()));
        }
    }

private:
    friend class StreamRef<T>;
    void emitted(uint64_t generation, AsyncValue<T> value) { this->store(generation, std::move(value), true); }

    Compute m_compute;
};

}  // namespace velto
