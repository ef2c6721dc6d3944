// The writable argument maps that travel with a navigation (the "extra" of a route).
//
// Maps can link to other maps (the "/player" map's "nextEpisode" and "previousEpisode"), so a
// whole series forms a chain linked both ways. One ArgumentStore owns every map of a chain; a
// link is never an owner, and nothing copies a chain by value. Whoever keeps the store alive (a
// navigation entry, the page that built the chain) keeps the whole chain alive.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

namespace velto {

class ArgumentStore;

class ArgumentMap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Argument maps are made by the router or by C++ controllers")

public:
    // The map a value holds (a link, or an extra handed to a navigation), or null.
    static ArgumentMap* of(const QVariant& value);

    // A value: a text, number or boolean, or a linked map (returned as ArgumentMap*); null absent.
    Q_INVOKABLE QVariant value(const QString& key) const;
    Q_INVOKABLE bool contains(const QString& key) const { return m_values.contains(key); }
    Q_INVOKABLE QStringList keys() const { return m_values.keys(); }
    // Every value, links as ArgumentMap*.
    QVariantMap values() const { return m_values; }
    // Stores a value; an ArgumentMap* is stored as a link (its store is kept alive by this one).
    Q_INVOKABLE void set(const QString& key, const QVariant& value);
    Q_INVOKABLE void remove(const QString& key) { m_values.remove(key); }
    // The linked map under a key, or null.
    ArgumentMap* map(const QString& key) const;
    // The map's own values, one level deep, for display and logs (links shown as "{…}").
    Q_INVOKABLE QString describe() const;

    std::shared_ptr<ArgumentStore> store() const { return m_store.lock(); }

private:
    friend class ArgumentStore;
    explicit ArgumentMap(std::weak_ptr<ArgumentStore> store) : m_store(std::move(store)) {}

    QVariantMap m_values;
    std::weak_ptr<ArgumentStore> m_store;
};

class ArgumentStore : public std::enable_shared_from_this<ArgumentStore> {
public:
    static std::shared_ptr<ArgumentStore> create() { return std::shared_ptr<ArgumentStore>(new ArgumentStore); }
    ~ArgumentStore();

    // A new map owned by this store. Nested QVariantMaps become linked maps of this store.
    ArgumentMap* createMap(const QVariantMap& values = {});

private:
    friend class ArgumentMap;
    ArgumentStore() = default;
    void retain(std::shared_ptr<ArgumentStore> other);

    std::vector<std::unique_ptr<ArgumentMap>> m_maps;
    std::vector<std::shared_ptr<ArgumentStore>> m_retained;
};

}  // namespace velto
