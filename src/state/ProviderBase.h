// The untyped faces of the descriptors: a provider (a name, its tags, and the making of its cell)
// and a family of them. Each registers under its name, for QML and for the tags' invalidations.
#pragma once

#include "state/Tags.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace velto {

class Cell;
class Container;
class FamilyBase;

class ProviderBase {
public:
    ProviderBase(QString name, Tags tags);
    // A family's member carries the family's name and tags.
    ProviderBase(const FamilyBase& family, QVariant argument);
    virtual ~ProviderBase();
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return m_name; }
    Tags tags() const { return m_tags; }
    const FamilyBase* family() const { return m_family; }
    const QVariant& argument() const { return m_argument; }

    virtual std::shared_ptr<Cell> createCell(Container& container) const = 0;

    // A provider that is not a family member, by name (QML reaches providers this way).
    static const ProviderBase* find(const QString& name);

private:
    QString m_name;
    Tags m_tags;
    const FamilyBase* m_family = nullptr;
    QVariant m_argument;
};

class FamilyBase {
public:
    FamilyBase(QString name, Tags tags);
    virtual ~FamilyBase();
    FamilyBase(const FamilyBase&) = delete;
    FamilyBase& operator=(const FamilyBase&) = delete;

    const QString& name() const { return m_name; }
    Tags tags() const { return m_tags; }
    // The member for an argument given as a QVariant; null when it has the wrong type.
    virtual const ProviderBase* memberForVariant(const QVariant& argument) const = 0;
    // The members made so far, in the order of their arguments.
    virtual std::vector<const ProviderBase*> members() const = 0;

    static const FamilyBase* find(const QString& name);

private:
    QString m_name;
    Tags m_tags;
};

// A provider or a family that carries a tag, under its name.
struct TagCarrier {
    QString name;
    const ProviderBase* provider = nullptr;
    const FamilyBase* family = nullptr;
};

// The providers and families that carry one of tags, in name order: the order in which
// Container::invalidate(Tags) invalidates them.
std::vector<TagCarrier> tagCarriers(Tags tags);
// Their names, in that order.
QStringList taggedNames(Tags tags);

}  // namespace velto
