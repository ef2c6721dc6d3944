/*
 * Pairs a departing item with the next item that takes the same tag. Departing records the source,
 * its tag and the time; setting a tag reports the item to the process-wide registry, which
 * announces a match. The departure must therefore come before the counterpart's tag.
 */
#include "SharedElement.h"

#include "base/Clock.h"

#include <QQmlEngine>

namespace velto {

SharedElementAttached::SharedElementAttached(QObject* parent) : QObject(parent) {}

void SharedElementAttached::setTag(const QString& tag)
{
    if (tag == m_tag)
        return;
    m_tag = tag;
    emit tagChanged();
    if (auto* item = qobject_cast<QQuickItem*>(parent()); item && !tag.isEmpty())
        SharedElements::key().tagged(item, tag);
}

SharedElementAttached* SharedElement::qmlAttachedProperties(QObject* object)
{
    return new SharedElementAttached(object);
}

QString SharedElement::tagOf(const QObject* item)
{
    // Passing false looks the attached object up without creating one for an untagged item.
    const auto* attached = item ? qobject_cast<SharedElementAttached*>(qmlAttachedPropertiesObject<SharedElement>(item, false)) : nullptr;
    return attached ? attached->tag() : QString();
}

SharedElements& SharedElements::key()
{
    static SharedElements* elements = new SharedElements;  // lives until the process ends
    return *elements;
}

SharedElements* SharedElements::create(QQmlEngine*, QJSEngine*)
{
    auto* e = &key();
    QQmlEngine::setObjectOwnership(e, QQmlEngine::CppOwnership);
    return e;
}

void SharedElements::depart(QQuickItem* source)
{
    const QString tag = SharedElement::tagOf(source);
    if (tag.isEmpty())
        return;
    m_source = source;
    m_tag = tag;
    m_departedAt = clock::now();
}

void SharedElements::tagged(QQuickItem* item, const QString& tag)
{
    // A destroyed source reads as null here. A counterpart at exactly 1000 ms still matches, at
    // 1001 ms no longer.
    if (!m_source || item == m_source.data() || tag != m_tag || m_departedAt.msecsTo(clock::now()) > kWaitMs)
        return;
    // Cleared before the signal, so one departure lands once even if a slot tags further items.
    QQuickItem* source = m_source.data();
    m_source.clear();
    m_tag.clear();
    emit arrived(source, item, tag);
}

}  // namespace velto
