/*
 * Keeps two registries, one of providers and one of families, that map a name to its descriptor.
 * Constructors enter the descriptor and destructors take it out, while find() and tagCarriers()
 * read. The registries hold plain pointers and own nothing.
 */
#include "state/ProviderBase.h"

#include <QDebug>
#include <QHash>
#include <algorithm>
#include <utility>

namespace velto {

namespace {

QHash<QString, const ProviderBase*>& providerRegistry()
{
    // Built at first use, so descriptors that are globals in other source files can register
    // whatever the order of static initialisation.
    static QHash<QString, const ProviderBase*> registry;
    return registry;
}

QHash<QString, const FamilyBase*>& familyRegistry()
{
    static QHash<QString, const FamilyBase*> registry;
    return registry;
}

}  // namespace

std::vector<TagCarrier> tagCarriers(Tags tags)
{
    std::vector<TagCarrier> out;
    for (auto it = providerRegistry().cbegin(); it != providerRegistry().cend(); ++it)
        if (it.value()->tags().testAnyFlags(tags))
            out.push_back({it.key(), it.value(), nullptr});
    for (auto it = familyRegistry().cbegin(); it != familyRegistry().cend(); ++it)
        if (it.value()->tags().testAnyFlags(tags))
            out.push_back({it.key(), nullptr, it.value()});
    // QHash iterates in no dependable order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end(), [](const TagCarrier& a, const TagCarrier& b) { return a.name < b.name; });
    return out;
}

QStringList taggedNames(Tags tags)
{
    QStringList names;
    for (const TagCarrier& carrier : tagCarriers(tags))
        names.append(carrier.name);
    return names;
}

ProviderBase::ProviderBase(QString name, Tags tags) : m_name(std::move(name)), m_tags(tags)
{
    auto& registry = providerRegistry();
    if (registry.contains(m_name))
        qWarning().noquote() << "[STATE] two providers are named" << m_name;
    // Replaces an entry of the same name, so after the warning the later provider is the one
    // found.
    registry.insert(m_name, this);
}

// Not registered: members share the family's name and would displace one another. They are reached
// through the family.
ProviderBase::ProviderBase(const FamilyBase& family, QVariant argument)
    : m_name(family.name()), m_tags(family.tags()), m_family(&family), m_argument(std::move(argument))
{
}

ProviderBase::~ProviderBase()
{
    if (!m_family) {
        auto& registry = providerRegistry();
        // With two providers of one name, destroying the first must not remove the entry that now
        // points to the second.
        if (registry.value(m_name) == this)
            registry.remove(m_name);
    }
}

const ProviderBase* ProviderBase::find(const QString& name)
{
    // Null for an unknown name.
    return providerRegistry().value(name);
}

FamilyBase::FamilyBase(QString name, Tags tags) : m_name(std::move(name)), m_tags(tags)
{
    auto& registry = familyRegistry();
    if (registry.contains(m_name))
        qWarning().noquote() << "[STATE] two families are named" << m_name;
    registry.insert(m_name, this);
}

FamilyBase::~FamilyBase()
{
    auto& registry = familyRegistry();
    if (registry.value(m_name) == this)
        registry.remove(m_name);
}

const FamilyBase* FamilyBase::find(const QString& name)
{
    return familyRegistry().value(name);
}

}  // namespace velto
