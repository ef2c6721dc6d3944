/*
 * Carries out a computation's requests through a weak pointer to its cell. Calls that attach
 * something to the cell, and invalidateSelf(), first compare generations, so a ref left over from
 * an older computation cannot touch the current one.
 */
#include "state/Ref.h"

#include "state/Container.h"

namespace velto {

Container& Ref::container() const
{
    auto self = m_self.lock();
    if (!self || !self->container())
        throw ContainerDisposed();
    return *self->container();
}

bool Ref::mounted() const
{
    auto self = m_self.lock();
    return self && self->container() && self->generation() == m_generation;
}

void Ref::depend(Cell& dependency, DependencyKind kind) const
{
    auto self = m_self.lock();
    if (self && self->generation() == m_generation)
        self->addDependency(dependency, kind);
}

void Ref::listen(const ProviderBase& provider, std::function<void()> onChange) const
{
    auto self = m_self.lock();
    // A superseded computation gets no subscription, since its disposers have already had their
    // turn.
    if (!self || self->generation() != m_generation)
        return;
    // Subscription can be moved but not copied, while std::function needs a copyable callable; the
    // shared pointer bridges that.
    auto sub = std::make_shared<Subscription>(container().listen(provider, std::move(onChange)));
    self->m_disposers.push_back([sub] { sub->cancel(); });
}

void Ref::onDispose(std::function<void()> fn) const
{
    auto self = m_self.lock();
    if (self && self->generation() == m_generation)
        self->m_disposers.push_back(std::move(fn));
    else
        fn();  // already superseded: release at once
}

void Ref::invalidate(const ProviderBase& provider) const
{
    // No generation check here: an outdated ref may still invalidate others while the container
    // exists.
    container().invalidate(provider);
}

void Ref::invalidate(const FamilyBase& family) const
{
    container().invalidate(family);
}

void Ref::invalidateSelf() const
{
    if (auto self = m_self.lock(); self && self->generation() == m_generation)
        self->invalidate();
}

}  // namespace velto
