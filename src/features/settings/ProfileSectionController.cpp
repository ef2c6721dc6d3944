/*
 * Shows the current profile by reading it from the container whenever a getter runs, so no copy
 * can go stale. A subscription calls update(), which signals QML to read the getters again and
 * starts a read of the default-profile preference when the id is new. m_readFor names the profile
 * the switch stands for; both storage coroutines compare it after their awaits, so a result that
 * arrives after a change of profile is dropped.
 */
#include "features/settings/ProfileSectionController.h"

#include "features/profiles/ProfileProviders.h"
#include "l10n/Localization.h"
#include "nav/Routes.h"
#include "storage/TokenStorage.h"

namespace velto {

void ProfileSectionController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_profile = m_container->listen(currentProfileProvider, [this] { update(); });
    // Called directly so that a profile already loaded at this point is picked up without waiting
    // for a change.
    update();
}

void ProfileSectionController::update()
{
    const QString id = profileId();
    // The switch reads the preference once per profile it stands for.
    if (!id.isEmpty() && id != m_readFor) {
        // Set before the read starts, because readDefault() compares against it and later updates
        // for the same id must not start another read. It keeps its last id while no profile
        // resolves.
        m_readFor = id;
        readDefault(id);
    }
    emit changed();
}

bool ProfileSectionController::hasProfile() const
{
    if (!m_container)
        return false;
    // A profile read again keeps showing meanwhile.
    const AsyncValue<Profile> profile = m_container->read(currentProfileProvider);
    // An error hides the profile even when a value is still held.
    return profile.hasValue() && !profile.hasError();
}

QString ProfileSectionController::profileId() const
{
    return hasProfile() ? m_container->read(currentProfileProvider).value().id() : QString();
}

QString ProfileSectionController::name() const
{
    return hasProfile() ? m_container->read(currentProfileProvider).value().name() : QString();
}

QString ProfileSectionController::avatarUrl() const
{
    return hasProfile() ? m_container->read(currentProfileProvider).value().avatarUrlText() : QString();
}

bool ProfileSectionController::isKids() const
{
    return hasProfile() && m_container->read(currentProfileProvider).value().isKids();
}

int ProfileSectionController::kidsAge() const
{
    return hasProfile() ? m_container->read(currentProfileProvider).value().kidsAge().value_or(kDefaultKidsAge) : kDefaultKidsAge;
}

QString ProfileSectionController::kidsAgeText() const
{
    // Always French, whatever the language of the app, like the ratings.
    return AppLocalizations(Language::French).settingsKidsAgeValue(QString::number(kidsAge()));
}

QString ProfileSectionController::ratingText() const
{
    return ratingForAge(kidsAge());
}

// The bounds are inclusive and tested in rising order: 8 passes the checks for 3 and 7 and stops
// at 12, while 17 falls through to the last rating.
QString ProfileSectionController::ratingForAge(int age)
{
    const AppLocalizations t(Language::French);
    if (age <= 3)
        return t.settingsRatingAll();
    if (age <= 7)
        return t.settingsRatingPegi7();
    if (age <= 12)
        return t.settingsRatingPegi12();
    if (age <= 16)
        return t.settingsRatingPegi16();
    return t.settingsRatingPegi18();
}

void ProfileSectionController::manageProfiles()
{
    if (m_container)
        m_container->read(routerProvider)->go(QLatin1String(routes::kProfiles) + QStringLiteral("?manual=1"));
}

void ProfileSectionController::profileDialogClosed(const QVariant& result)
{
    // The type is tested first because QVariant converts freely: a number 1 or a non-empty text
    // such as "yes" would also give true.
    if (!m_container || result.typeId() != QMetaType::Bool || !result.toBool())
        return;
    m_container->invalidate(profilesProvider);
    m_container->invalidate(currentProfileProvider);
}

void ProfileSectionController::setDefault(bool on)
{
    const QString id = profileId();
    if (!id.isEmpty())
        storeDefault(id, on);
}

QCoro::Task<> ProfileSectionController::readDefault(QString profileId)
{
    const QPointer<ProfileSectionController> self(this);
    const std::optional<QString> stored = co_await m_container->read(tokenStorageProvider)->getDefaultProfile();
    if (!self || self->m_readFor != profileId)
        co_return;
    // An empty optional equals no string, so having no stored default gives false.
    const bool on = stored == profileId;
    if (on != self->m_isDefault) {
        self->m_isDefault = on;
        emit self->defaultChanged();
    }
}

// The id is copied in when the switch is used, so the save is for the profile shown then, even if
// the current one changes before it finishes.
QCoro::Task<> ProfileSectionController::storeDefault(QString profileId, bool on)
{
    const QPointer<ProfileSectionController> self(this);
    const auto storage = m_container->read(tokenStorageProvider);
    if (on)
        co_await storage->saveDefaultProfile(profileId);
    else
        co_await storage->clearDefaultProfile();
    // Shown once stored, while the block still stands for that profile.
    if (!self || self->m_readFor != profileId || self->m_isDefault == on)
        co_return;
    self->m_isDefault = on;
    emit self->defaultChanged();
}

}  // namespace velto
