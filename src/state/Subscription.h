// Subscription: keeps a cell listened (and so computed eagerly) while it lives.
#pragma once

#include <memory>

namespace velto {

class Cell;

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

}  // namespace velto
