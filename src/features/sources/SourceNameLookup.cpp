/*
 * Turns a source id into the name to show, in two stages: the several-sources flag is followed
 * from componentComplete() on, the name map only while that flag is true. A change of id, flag or
 * map ends in update(), which signals only a different name.
 */
#include "features/sources/SourceNameLookup.h"

#include "features/sources/SourceProviders.h"

namespace velto {

SourceNameLookup::SourceNameLookup(QObject* parent) : QObject(parent) {}

void SourceNameLookup::setSourceId(const QString& id)
{
    if (m_sourceId == id)
        return;
    m_sourceId = id;
    emit sourceIdChanged();
    update();
}

void SourceNameLookup::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_multiple = m_container->listen(hasMultipleSourcesProvider, [this] { update(); });
    update();
}

void SourceNameLookup::update()
{
    QString name;
    const bool multiple = m_container && m_container->read(hasMultipleSourcesProvider);
    if (!multiple) {
        m_names = {};
    } else {
        if (!m_names.active())
            m_names = m_container->listen(sourceNameMapProvider, [this] { update(); });
        // An id the map lacks gives an empty string, which counts as no name.
        name = m_container->read(sourceNameMapProvider).value(m_sourceId);
    }
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

}  // namespace velto
