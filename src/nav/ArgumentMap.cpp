/*
 * Keeps arguments by key in maps that can hold further maps. A store owns its maps, and each map
 * refers back to the store only weakly; nested maps are kept as plain object pointers. Linking a
 * map of another store therefore makes this store retain the other one, so that the pointer stays
 * valid.
 */
#include "nav/ArgumentMap.h"

#include <QStringList>
#include <algorithm>

namespace velto {

QVariant ArgumentMap::value(const QString& key) const
{
    return m_values.value(key);
}

ArgumentMap* ArgumentMap::of(const QVariant& value)
{
    // Only these two exact types count as a map, so any other value gives null.
    if (value.metaType() != QMetaType::fromType<QObject*>() && value.metaType() != QMetaType::fromType<ArgumentMap*>())
        return nullptr;
    return qobject_cast<ArgumentMap*>(value.value<QObject*>());
}

ArgumentMap* ArgumentMap::map(const QString& key) const
{
    return of(m_values.value(key));
}

void ArgumentMap::set(const QString& key, const QVariant& value)
{
    if (auto* linked = of(value)) {
        auto mine = m_store.lock();
        auto theirs = linked->store();
        // A store must not retain itself, or its own reference would keep it alive for good.
        if (mine && theirs && mine != theirs)
            mine->retain(theirs);
        m_values.insert(key, QVariant::fromValue(static_cast<QObject*>(linked)));
        return;
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        // A plain QVariantMap becomes a map owned by the store; once the store is gone, it is kept
        // as a plain value.
        if (auto mine = m_store.lock()) {
            m_values.insert(key, QVariant::fromValue(static_cast<QObject*>(mine->createMap(value.toMap()))));
            return;
        }
    }
    m_values.insert(key, value);
}

QString ArgumentMap::describe() const
{
    QStringList parts;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        QString text;
        // Nested maps are not entered, so maps that link to each other cannot make this run
        // endlessly.
        if (map(it.key()))
            text = QStringLiteral("{…}");
        else if (it.value().isNull())
            text = QStringLiteral("null");
        else if (it.value().metaType() == QMetaType::fromType<QString>())
            text = QLatin1Char('"') + it.value().toString() + QLatin1Char('"');
        else
            text = it.value().toString();
        parts << it.key() + QStringLiteral(": ") + text;
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

ArgumentStore::~ArgumentStore() = default;

ArgumentMap* ArgumentStore::createMap(const QVariantMap& values)
{
    auto map = std::unique_ptr<ArgumentMap>(new ArgumentMap(weak_from_this()));
    auto* raw = map.get();
    // The map is owned before it is filled, because set may call createMap again for nested
    // values.
    m_maps.push_back(std::move(map));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        raw->set(it.key(), it.value());
    return raw;
}

void ArgumentStore::retain(std::shared_ptr<ArgumentStore> other)
{
    // Linking several maps of one store retains it once.
    if (std::find(m_retained.begin(), m_retained.end(), other) == m_retained.end())
        m_retained.push_back(std::move(other));
}

}  // namespace velto
