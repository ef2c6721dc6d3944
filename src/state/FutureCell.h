// The cell of a future provider: a coroutine's result, seen as an AsyncValue.
#pragma once

#include "state/AsyncCell.h"
#include "state/Ref.h"

#include <optional>

namespace velto {

// Runs the computation in a coroutine of its own and stores the outcome under the generation it
// was started for.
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
            // Taken when the compute function throws before it returns a task; what the task
            // itself throws is caught in drive().
            settle(generation, AsyncValue<T>::failure(std::current_exception(), this->m_value.valueOrNone()));
            return;
        }
        // The returned task is dropped, yet the coroutine runs on. One that never suspends has
        // settled before build() returns.
        drive(std::static_pointer_cast<FutureCell>(this->shared_from_this()), generation, std::move(task));
    }

private:
    // Holds the cell weakly, so a long computation does not keep it alive; if the cell has gone by
    // the end, the result is dropped.
    static QCoro::Task<> drive(std::weak_ptr<FutureCell> weak, uint64_t generation, QCoro::Task<T> task)
    {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        // Outside the try block, so an exception from settling is not taken for a failed
        // computation.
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

}  // namespace velto
