/*
 * Keeps the actor page in step with one person in one language. The route supplies the person's
 * id, and a change of id or language runs follow(), which subscribes to the matching provider
 * member. update() then turns that member's value into a status, a person and two title lists, and
 * emits one changed signal for all of them. Nothing is followed until componentComplete() has
 * found the container.
 */
#include "features/search/ActorProfileController.h"

#include "base/Errors.h"
#include "features/search/ActorProfileProvider.h"
#include "l10n/Localization.h"
#include "nav/PageArguments.h"
#include "nav/Routes.h"

namespace velto {

QStringList actorFactChips(const ActorProfile& person, const QString& languageCode)
{
    const AppLocalizations t = localizationsFor(languageCode);
    QStringList chips;
    // Facts that are absent or empty give no chip, so the list holds between zero and four, in the
    // order of the calls below.
    auto add = [&chips](const std::optional<QString>& value, auto text) {
        if (value && !value->isEmpty())
            chips << text(*value);
    };
    add(person.knownFor(), [&t](const QString& v) { return t.actorKnownFor(v); });
    add(person.birthday(), [&t](const QString& v) { return t.actorBorn(v); });
    add(person.placeOfBirth(), [&t](const QString& v) { return t.actorBornIn(v); });
    add(person.deathday(), [&t](const QString& v) { return t.actorDied(v); });
    return chips;
}

QString largeActorPhoto(const QString& url)
{
    QString large = url;
    // "/w185/a.jpg" becomes "/w780/a.jpg"; an address without that segment comes back unchanged.
    return large.replace(QStringLiteral("/w185/"), QStringLiteral("/w780/"));
}

ActorProfileController::ActorProfileController(QObject* parent) : QObject(parent) {}

void ActorProfileController::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
    follow();
}

void ActorProfileController::setRoute(RouteEntry* route)
{
    if (route == m_route)
        return;
    m_route = route;
    // Without a route the id falls back to 0, the same value for any page that has no person.
    setPersonId(route ? ActorArguments::ofRoute(*route).personId : 0);
}

void ActorProfileController::setPersonId(qint64 id)
{
    if (id == m_personId)
        return;
    m_personId = id;
    emit personIdChanged();
    follow();
}

QString ActorProfileController::photoUrl() const
{
    if (!m_person || !m_person->profileUrl() || m_person->profileUrl()->isEmpty())
        return {};
    return largeActorPhoto(*m_person->profileUrl());
}

void ActorProfileController::componentComplete()
{
    m_container = Container::of(this);
    follow();
}

void ActorProfileController::follow()
{
    if (!m_container)
        return;
    const auto& member = actorProfileProvider(ActorProfileParams{m_personId, m_languageCode});
    // Replaces the previous subscription, so later changes to the former person or language no
    // longer reach update().
    m_subscription.emplace(m_container->listen(member, [this] { update(); }));
    // Takes over the value the member holds now instead of waiting for its next change.
    update();
}

void ActorProfileController::refresh()
{
    // The key must match the one follow() used, or another member would be reloaded.
    if (m_container)
        m_container->invalidate(actorProfileProvider(ActorProfileParams{m_personId, m_languageCode}));
}

void ActorProfileController::goBack()
{
    if (m_container)
        m_container->read(routerProvider)->pop();
}

void ActorProfileController::update()
{
    const auto value = m_container->read(actorProfileProvider(ActorProfileParams{m_personId, m_languageCode}));
    // Emptied on each path, so titles of an earlier person do not remain beside an error or the
    // loading state.
    m_movies.clear();
    m_series.clear();
    if (value.hasError()) {
        m_status = Failed;
        m_errorText = errorMessage(value.error());
        m_person.reset();
    } else if (value.isLoading() && !value.hasValue()) {
        // Loading applies only while there is no value; a reload that still carries the old one
        // takes the branch below and keeps the person on the page.
        m_status = Loading;
        m_person.reset();
    } else {
        m_status = Ready;
        m_person = value.value();
        // Titles of any other type go into neither list.
        for (const Channel& title : m_person->filmography()) {
            if (title.type() == QLatin1String("movie"))
                m_movies << QVariant::fromValue(title);
            else if (title.type() == QLatin1String("series"))
                m_series << QVariant::fromValue(title);
        }
    }
    emit changed();
}

}  // namespace velto
