/*
 * Leads the user from the profile list to the home page. Changes of the route, the list or the
 * source check all run update(), which starts autoSelect() once everything it needs is there.
 * Automatic and manual choices then share the same split: a profile with a PIN goes out as
 * pinRequested and comes back through unlocked(), the others go straight to open(). A created
 * profile takes its own path, because the list must be reloaded first. After each wait the code
 * checks again that the controller and its page are still current.
 */
#include "features/profiles/ProfileSelectionController.h"

#include "features/profiles/AccountSources.h"
#include "features/profiles/ProfileProviders.h"
#include "nav/Routes.h"
#include "storage/TokenStorage.h"

#include <QDebug>
#include <QTimer>
#include <algorithm>

namespace velto {

void ProfileSelectionController::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    emit routeChanged();
    update();
}

bool ProfileSelectionController::manual() const
{
    return m_route && m_route->args().value(QStringLiteral("manual")).toString() == QLatin1String("1");
}

bool ProfileSelectionController::checkingSources() const
{
    // Having no container yet counts as checking, so the page stays on its loading view until
    // componentComplete() finds one.
    return !m_container || m_container->read(hasSourcesProvider).isLoading();
}

bool ProfileSelectionController::withoutSources() const
{
    if (!m_container)
        return false;
    const AsyncValue<bool> has = m_container->read(hasSourcesProvider);
    // Only a definite "no" counts: a failed check gives false here, and the profiles remain
    // available.
    return !has.isLoading() && !has.hasError() && has.hasValue() && !has.value();
}

ProfileSelectionController::ListState ProfileSelectionController::listState() const
{
    if (!m_container)
        return Loading;
    const AsyncValue<ProfileList> list = m_container->read(profilesProvider);
    // The error is tested first, so a value that carries one counts as Failed even if it is also
    // loading.
    if (list.hasError())
        return Failed;
    return list.isLoading() ? Loading : Loaded;
}

QVariantList ProfileSelectionController::profiles() const
{
    QVariantList out;
    if (listState() != Loaded)
        return out;
    const AsyncValue<ProfileList> list = m_container->read(profilesProvider);
    for (const Profile& p : list.value())
        out.append(QVariant::fromValue(p));
    return out;
}

void ProfileSelectionController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_profiles = m_container->listen(profilesProvider, [this] {
        emit listChanged();
        update();
    });
    m_sources = m_container->listen(hasSourcesProvider, [this] {
        emit sourcesChanged();
        update();
    });
    // Bindings may have read the getters before the container was there, so they are told to read
    // again.
    emit listChanged();
    emit sourcesChanged();
    update();
}

void ProfileSelectionController::update()
{
    // The route is required because it carries the manual flag: without a route manual() is false,
    // and a page opened with "?manual=1" could select on its own before its route was set.
    if (!m_container || !m_route || m_autoSelectTried || manual() || checkingSources() || withoutSources())
        return;
    if (listState() == Loaded && m_container->read(profilesProvider).hasValue())
        autoSelect();
}

QCoro::Task<> ProfileSelectionController::autoSelect()
{
    // Set before the wait on the storage, so a list change in the meantime does not start a second
    // run. It stays set even if no default is found.
    m_autoSelectTried = true;
    QPointer<ProfileSelectionController> self(this);
    const std::optional<QString> stored = co_await m_container->read(tokenStorageProvider)->getDefaultProfile();
    // During the wait the controller may be destroyed or the user may move on; self comes first
    // because the other checks read members.
    if (!self || !stored || !m_container || !shown())
        co_return;
    const ProfileList profiles = m_container->read(profilesProvider).value();
    const auto it = std::find_if(profiles.begin(), profiles.end(), [&](const Profile& p) { return p.id() == *stored; });
    if (it == profiles.end())
        co_return;
    // A profile that has a PIN is never opened without it.
    if (it->hasPin())
        emit pinRequested(QVariant::fromValue(*it));
    else
        open(it->id());
}

void ProfileSelectionController::choose(int index)
{
    if (listState() != Loaded)
        return;
    const ProfileList profiles = m_container->read(profilesProvider).value();
    // The position is checked against the list as it is now, which may have changed since the card
    // was drawn: with three profiles, 0 to 2 pass.
    if (index < 0 || index >= profiles.size())
        return;
    const Profile& profile = profiles.at(index);
    if (profile.hasPin())
        emit pinRequested(QVariant::fromValue(profile));
    else
        open(profile.id());
}

void ProfileSelectionController::unlocked(const QString& profileId)
{
    if (shown())
        open(profileId);
}

void ProfileSelectionController::created(const QString& profileId)
{
    if (shown())
        openCreated(profileId);
}

QCoro::Task<> ProfileSelectionController::openCreated(QString profileId)
{
    QPointer<ProfileSelectionController> self(this);
    QPointer<Container> container = m_container;
    // Drops the list loaded before the creation, so that the wait below is for one that can hold
    // the new profile. The container is used unchecked here; created() has tested it through
    // shown().
    container->invalidate(profilesProvider);
    ProfileList profiles;
    try {
        profiles = co_await container->future(profilesProvider);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[PROFILE] reloading the profiles failed:" << e.what();
        // Nothing has been selected or stored yet, so the profile in use stays as it was.
        co_return;
    }
    if (!self || !container || profiles.isEmpty() || !shown())
        co_return;
    // The reply names the new profile; a reply that does not leaves the last of the list.
    const QString id = profileId.isEmpty() ? profiles.last().id() : profileId;
    // Selected only after the reload, because the current profile is looked up by id in the list
    // and an unknown id would fall back to the default.
    container->notifier(selectedProfileIdProvider).select(id);
    co_await container->read(tokenStorageProvider)->saveDefaultProfile(id);
    if (self && container && shown())
        container->read(routerProvider)->go(QString::fromLatin1(routes::kHome));
}

void ProfileSelectionController::open(const QString& profileId)
{
    if (!m_container)
        return;
    // Changes only the selection; the stored default is left alone, unlike in openCreated().
    m_container->notifier(selectedProfileIdProvider).select(profileId);
    // After the frame: the page may still be handling the event that chose it.
    QTimer::singleShot(0, this, [this] {
        if (m_container && shown())
            m_container->read(routerProvider)->go(QString::fromLatin1(routes::kHome));
    });
}

void ProfileSelectionController::retry()
{
    if (m_container)
        m_container->invalidate(profilesProvider);
}

bool ProfileSelectionController::shown() const
{
    // A controller without a route counts as shown; with one, it must be the router's current
    // entry.
    return m_container && (!m_route || m_container->read(routerProvider)->current() == m_route);
}

}  // namespace velto
