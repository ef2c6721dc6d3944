/*
 * Ties a QML item to one cell. A new name or argument, and the item's completion, lead to
 * resubscribe(), which drops the old cell, looks up the descriptor and listens to the new cell,
 * passing its changes on as updated(). The getters read the held cell and fall back to defaults
 * without one.
 */
#include "state/ProviderWatch.h"

#include <QDebug>

namespace velto {

ProviderWatch::ProviderWatch(QObject* parent) : QObject(parent) {}

void ProviderWatch::setProvider(const QString& name)
{
    if (name == m_provider)
        return;
    m_provider = name;
    emit providerChanged();
    resubscribe();
}

void ProviderWatch::setArgument(const QVariant& argument)
{
    if (argument == m_argument)
        return;
    m_argument = argument;
    emit argumentChanged();
    resubscribe();
}

void ProviderWatch::componentComplete()
{
    // Until now the setters just stored their values. Otherwise a family name set before its
    // argument would be looked up with an empty argument.
    m_complete = true;
    resubscribe();
}

const ProviderBase* ProviderWatch::descriptor() const
{
    // Plain providers come first, so one hides a family of the same name.
    if (const auto* p = ProviderBase::find(m_provider))
        return p;
    if (const auto* family = FamilyBase::find(m_provider))
        return family->memberForVariant(m_argument);
    return nullptr;
}

void ProviderWatch::resubscribe()
{
    if (!m_complete)
        return;
    m_subscription.cancel();
    m_cell.reset();
    // Looked up once and kept; the QPointer turns null if the container is destroyed, and the next
    // call searches again.
    if (!m_container)
        m_container = Container::of(this);
    const auto* p = descriptor();
    if (!m_container || !p) {
        if (!m_provider.isEmpty())
            qWarning().noquote() << "[STATE] no provider" << m_provider << "for" << m_argument;
        emit updated();
        return;
    }
    m_cell = m_container->cell(*p);
    // The subscription refers to the cell weakly, hence the separate m_cell.
    m_subscription = m_container->listen(*p, [this] { emit updated(); });
    emit updated();
}

QVariant ProviderWatch::value() const
{
    return m_cell ? m_cell->variantValue() : QVariant();
}

ProviderWatch::Status ProviderWatch::status() const
{
    // An unbound watch counts as loading, not as failed.
    if (!m_cell)
        return Status::Loading;
    switch (m_cell->status()) {
    case AsyncStatus::Loading:
        return Status::Loading;
    case AsyncStatus::Error:
        return Status::Error;
    case AsyncStatus::Data:
        return Status::Data;
    }
    return Status::Loading;
}

bool ProviderWatch::hasValue() const
{
    return m_cell && m_cell->hasValue();
}

QString ProviderWatch::error() const
{
    return m_cell ? m_cell->errorText() : QString();
}

QObject* ProviderWatch::notifier() const
{
    return m_cell ? m_cell->notifierObject() : nullptr;
}

void ProviderWatch::refresh()
{
    if (m_container && m_cell)
        m_container->invalidate(m_cell->provider());
}

}  // namespace velto
