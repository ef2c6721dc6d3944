// Typed descriptors: a provider of each kind is one Descriptor over its cell type, a family maps
// an argument to one such provider. Descriptor::createCell is defined in state/Container.h, where
// the container it asks for overrides is complete.
#pragma once

#include "state/FutureCell.h"
#include "state/NotifierCell.h"
#include "state/ProviderBase.h"
#include "state/StreamCell.h"
#include "state/ValueCell.h"

#include <functional>
#include <map>
#include <memory>

namespace velto {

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

    std::shared_ptr<Cell> createCell(Container& c) const override;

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

}  // namespace velto
