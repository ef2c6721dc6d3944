/*
 * Turns a content type and a display language into a provider key, listens to that key's entry and
 * hands its platforms to QML. The setters and componentComplete() all end in follow(), which moves
 * the subscription when the key differs; update() then takes over the entry's value and signals a
 * real change only. Nothing is asked before componentComplete() has looked up the container, so
 * the values QML sets during creation add up to one key.
 */
#include "features/browse/PlatformCardsController.h"

namespace velto {

std::optional<qint64> platformChoice(qint64 chosen, std::optional<qint64> selected)
{
    if (selected == chosen)
        return std::nullopt;
    return chosen;
}

PlatformCardsController::PlatformCardsController(QObject* parent) : QObject(parent) {}

void PlatformCardsController::setChannelType(const QString& type)
{
    if (m_channelType == type)
        return;
    m_channelType = type;
    emit keyChanged();
    follow();
}

void PlatformCardsController::setLanguageCode(const QString& code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    emit keyChanged();
    follow();
}

QVariantList PlatformCardsController::platforms() const
{
    QVariantList out;
    out.reserve(m_platforms.size());
    for (const PlatformProvider& p : m_platforms)
        out << QVariant::fromValue(p);
    return out;
}

QVariant PlatformCardsController::choose(int id, const QVariant& selected) const
{
    std::optional<qint64> current;
    // Without this test an undefined or null selection would convert to 0 and pass for a selected
    // id 0.
    if (selected.isValid() && !selected.isNull())
        current = selected.toLongLong();
    const auto next = platformChoice(id, current);
    // A null variant reaches QML as null, an invalid one would be undefined. With 8 selected,
    // choosing 8 gives null and choosing 9 gives 9.
    return next ? QVariant(int(*next)) : QVariant::fromValue(nullptr);
}

void PlatformCardsController::componentComplete()
{
    m_container = Container::of(this);
    m_complete = true;
    follow();
}

void PlatformCardsController::follow()
{
    if (!m_complete || !m_container)
        return;
    // Live channels have no platforms: nothing is asked.
    std::optional<PlatformProvidersKey> key;
    if (m_channelType == QLatin1String("movie") || m_channelType == QLatin1String("series"))
        key = PlatformProvidersKey{m_channelType, platformCountryFor(m_languageCode)};
    // Languages can share a country: from "en" to "de" the key stays at "US", so the subscription
    // is kept.
    if (key == m_key)
        return;
    // The key is stored first because update() finds the entry by it. The direct call below drops
    // the former key's platforms at once, without waiting for the listener.
    m_key = key;
    m_subscription = key ? m_container->listen(platformProvidersProvider(*key), [this] { update(); }) : Subscription();
    update();
}

void PlatformCardsController::update()
{
    PlatformProviderList next;
    if (m_container && m_key) {
        // A failure shows nothing, as loading does (a reload comes with another profile only).
        const auto value = m_container->read(platformProvidersProvider(*m_key));
        if (value.status() == AsyncStatus::Data)
            next = value.value();
    }
    // Going from loading to a failure compares empty with empty and sends no signal.
    if (next == m_platforms)
        return;
    m_platforms = std::move(next);
    emit platformsChanged();
}

}  // namespace velto
