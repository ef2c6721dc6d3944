// Overrides replace a descriptor's computation in one container (tests, the application's storage).
// Override::value is defined in state/Container.h.
#pragma once

#include <any>

namespace velto {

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

}  // namespace velto
