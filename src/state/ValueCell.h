// The cell of a plain provider: a value computed at once from a Ref, or the error it threw.
#pragma once

#include "base/Variant.h"
#include "state/Cell.h"
#include "state/Ref.h"

#include <optional>

namespace velto {

// Computes a value synchronously and keeps either it or the exception thrown. read() brings the
// cell up to date, then returns a copy or rethrows. build() works on local results and stores them
// once it knows the computation was not overtaken, then notifies listeners if the outcome changed.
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
        // Remembered to detect an invalidation that happens while m_compute runs.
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
            // A rebuild that gives 4 after 4 notifies nobody; 4 after 3, or an error before or
            // after, does. Types without == count as changed each time.
            differs = error || m_error || !m_value || !value || !(*m_value == *value);
        }
        m_value = std::move(value);
        m_error = error;
        recordScopes();
        if (rebuilt && differs)
            notifyListeners();
    }

private:
    Compute m_compute;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

}  // namespace velto
