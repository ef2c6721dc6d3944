/*
 * Moves and cancels a listener's registration; the cell is held weakly, so cancelling after its
 * end merely clears the handle.
 */
#include "state/Subscription.h"

#include "state/Cell.h"

namespace velto {

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_cell = std::move(other.m_cell);
        m_id = other.m_id;
        other.m_cell.reset();
    }
    return *this;
}

void Subscription::cancel()
{
    if (auto cell = m_cell.lock())
        cell->removeListener(m_id);
    m_cell.reset();
}

}  // namespace velto
