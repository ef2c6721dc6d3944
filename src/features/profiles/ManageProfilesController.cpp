/*
 * Keeps an editable copy of the account's profile list beside the provider's own, so a new order
 * shows before the backend has answered. update() fills the copy from the first settled list and
 * then leaves it alone; shown() prefers it and falls back to the provider. reorder() and move()
 * change the copy and hand it to save(), which either confirms it as m_saved or returns to
 * m_saved. reload() drops the copy, and edited() and a finished deletion both go through it.
 */
#include "features/profiles/ManageProfilesController.h"

#include "base/Errors.h"
#include "features/auth/AuthProvider.h"
#include "features/profiles/ProfileProviders.h"
#include "l10n/Localization.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace velto {

namespace {

QStringList idsOf(const ProfileList& profiles)
{
    QStringList ids;
    for (const Profile& p : profiles)
        ids << p.id();
    return ids;
}

// Nobody awaits the logout; it fails with nothing but a dead container.
QCoro::Task<> logoutQuietly(QCoro::Task<> logout)
{
    try {
        co_await std::move(logout);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[PROFILE] logout did not end:" << e.what();
    }
}

// PUT "/profiles/reorder" (kept out of the coroutine: g++ 12 cannot put QStringLiteral's array
// into a coroutine frame).
QString reorderPath()
{
    return QString::fromLatin1(api::kProfiles) + QStringLiteral("/reorder");
}

QJsonObject reorderBody(const QJsonArray& ids)
{
    return QJsonObject{{QStringLiteral("profile_ids"), ids}};
}

}  // namespace

void ManageProfilesController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_profiles = m_container->listen(profilesProvider, [this] { update(); });
    m_auth = m_container->listen(authProvider, [this] { emit emailChanged(); });
    // The bindings read the address before the container was known.
    emit emailChanged();
    update();
}

ProfileList ManageProfilesController::shown() const
{
    if (m_working)
        return *m_working;
    if (!m_container)
        return {};
    const AsyncValue<ProfileList> list = m_container->read(profilesProvider);
    return list.hasValue() && !list.hasError() ? list.value() : ProfileList();
}

ManageProfilesController::ListState ManageProfilesController::listState() const
{
    // While a copy exists, a reload or an error of the provider does not show: after a saved move
    // the list is invalidated, yet the state stays Loaded.
    if (m_working)
        return Loaded;
    if (!m_container)
        return Loading;
    const AsyncValue<ProfileList> list = m_container->read(profilesProvider);
    if (list.hasError())
        return Failed;
    return list.isLoading() || !list.hasValue() ? Loading : Loaded;
}

QVariantList ManageProfilesController::profiles() const
{
    QVariantList out;
    for (const Profile& p : shown())
        out.append(QVariant::fromValue(p));
    return out;
}

QString ManageProfilesController::email() const
{
    if (!m_container)
        return {};
    const AuthState state = m_container->read(authProvider);
    return state.user() ? state.user()->email() : QString();
}

void ManageProfilesController::update()
{
    if (!m_container)
        return;
    const AsyncValue<ProfileList> list = m_container->read(profilesProvider);
    // A list still reloading is the one from before the change.
    if (!m_working && !list.isLoading() && !list.hasError() && list.hasValue()) {
        m_working = list.value();
        m_saved = list.value();
    }
    emit changed();
}

ProfileList ManageProfilesController::reordered(ProfileList profiles, int from, int to)
{
    // This also turns away an empty list, for which the clamp below would get an upper bound of
    // -1, under its lower bound.
    if (from < 0 || from >= profiles.size())
        return profiles;
    // Taking the row out shifts the later places down by one. With A B C D, from 0 and to 3 become
    // a move to 2, giving B C A D; from 3 to 0 needs no correction.
    if (from < to)
        --to;
    to = std::clamp(to, 0, int(profiles.size()) - 1);
    profiles.move(from, to);
    return profiles;
}

void ManageProfilesController::reorder(int from, int to)
{
    if (!m_working || from < 0 || from >= m_working->size())
        return;
    const ProfileList order = reordered(*m_working, from, to);
    // Dropping a row on either side of itself changes nothing: from 1 to 2 becomes a move from 1
    // to 1, and no request is sent.
    if (idsOf(order) == idsOf(*m_working))
        return;
    m_working = order;
    emit changed();
    save(order);
}

// Here `to` is the final index: with A B C D, 0 to 2 gives B C A D, where reorder(0, 2) would give
// B A C D.
void ManageProfilesController::move(int from, int to)
{
    if (!m_working || from < 0 || from >= m_working->size() || to < 0 || to >= m_working->size() || from == to)
        return;
    m_working->move(from, to);
    emit changed();
    save(*m_working);
}

QCoro::Task<> ManageProfilesController::save(ProfileList order)
{
    QPointer<ManageProfilesController> self(this);
    QPointer<Container> container = m_container;
    QJsonArray ids;
    for (const Profile& p : order)
        ids.append(p.id());
    ++m_pendingSaves;
    const QString path = reorderPath();
    const QJsonObject body = reorderBody(ids);
    bool ok = true;
    try {
        co_await container->read(dioProvider)->put(path, body);
    } catch (const std::exception&) {
        qDebug().noquote() << "[PROFILE] reordering failed:" << errorMessage(std::current_exception());
        ok = false;
    }
    if (!self)
        co_return;
    --m_pendingSaves;
    if (ok) {
        m_saved = order;
        if (container)
            container->invalidate(profilesProvider);
        co_return;
    }
    // What the backend holds comes back, unless a later move is still on its way.
    if (m_pendingSaves == 0 && m_working) {
        // With two moves under way, a failure of the first leaves the copy showing the second; if
        // the second then fails too, the order before both comes back.
        m_working = m_saved;
        emit changed();
    }
    emit failed(pageLocalizations().profilesReorderFailed());
}

void ManageProfilesController::request(Action action, int index)
{
    const ProfileList list = shown();
    if (index < 0 || index >= list.size())
        return;
    const Profile& profile = list.at(index);
    if (profile.hasPin())
        emit pinRequested(action, QVariant::fromValue(profile));
    else
        open(action, profile);
}

void ManageProfilesController::unlocked(Action action, const QString& profileId)
{
    // Looked up by id rather than by position, since the order can change while the PIN is being
    // entered; an id no longer listed does nothing.
    for (const Profile& p : shown())
        if (p.id() == profileId) {
            open(action, p);
            return;
        }
}

void ManageProfilesController::open(Action action, const Profile& profile)
{
    if (action == Edit)
        emit editRequested(QVariant::fromValue(profile));
    else
        emit deleteConfirmRequested(QVariant::fromValue(profile));
}

void ManageProfilesController::reload()
{
    if (!m_container)
        return;
    // The copy has to go first, because update() takes a new one only when none is held. If the
    // provider is already loading again, update() leaves it empty and a later notification fills
    // it.
    m_working.reset();
    m_container->invalidate(profilesProvider);
    m_container->invalidate(currentProfileProvider);
    update();
    emit profilesChanged();
}

void ManageProfilesController::edited()
{
    reload();
}

void ManageProfilesController::remove(const QString& profileId)
{
    if (m_container && !profileId.isEmpty())
        deleteProfile(profileId);
}

// Takes the id by value, as the coroutine can outlive the caller's reference. The row stays in
// place until the backend has agreed and reload() asks for the list anew.
QCoro::Task<> ManageProfilesController::deleteProfile(QString profileId)
{
    QPointer<ManageProfilesController> self(this);
    bool ok = true;
    try {
        co_await m_container->read(dioProvider)->del(api::profilePath(profileId));
    } catch (const std::exception&) {
        qDebug().noquote() << "[PROFILE] deleting failed:" << errorMessage(std::current_exception());
        ok = false;
    }
    if (!self)
        co_return;
    if (ok)
        reload();
    else
        emit failed(pageLocalizations().profilesDeleteFailed());
}

void ManageProfilesController::logout()
{
    if (m_container)
        logoutQuietly(m_container->notifier(authProvider).logout());
}

}  // namespace velto
