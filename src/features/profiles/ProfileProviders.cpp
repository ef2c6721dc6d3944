/*
 * Loads the profile list and works out which profile is in use. currentProfileProvider watches
 * both the list and the selection, so a change in either computes it again. It passes them with
 * the stored default to resolveCurrentProfile(), which picks a profile or throws.
 */
#include "features/profiles/ProfileProviders.h"

#include "base/JsonReader.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"

#include <QDebug>
#include <QJsonArray>
#include <QStringList>

namespace velto {

namespace {

// The result points into the given list, so it is good only while that list lives unchanged; the
// callers copy the profile out at once.
const Profile* findById(const ProfileList& profiles, const std::optional<QString>& id)
{
    if (!id)
        return nullptr;
    for (const Profile& p : profiles)
        if (p.id() == *id)
            return &p;
    return nullptr;
}

}  // namespace

const FutureProvider<ProfileList> profilesProvider(
    QStringLiteral("profilesProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<ProfileList> {
        const auto client = ref.watch(dioProvider);
        const HttpResponse reply = co_await client->get(QString::fromLatin1(api::kProfiles));
        const QJsonValue items = reply.json.toObject().value(QStringLiteral("profiles"));
        // A reply without the list is an error, not an empty account: {} throws here, while
        // {"profiles": []} gives an empty list.
        if (!items.isArray())
            throw FormatError(QStringLiteral("The profile list is missing from the reply"));
        ProfileList profiles;
        for (const QJsonValue& item : items.toArray())
            profiles.append(Profile::fromJson(JsonReader::of(item, "Profile").object()));
        co_return profiles;
    });

const NotifierProvider<SelectedProfileNotifier> selectedProfileIdProvider(
    QStringLiteral("selectedProfileIdProvider"), Tag::Account);

// A selected id that is no longer in the list falls through to the default instead of failing.
// Example: profiles A (with a PIN) and B, nothing selected, stored default A. A is passed over for
// its PIN, two profiles rule out the single-profile case, and the call throws "No profile
// selected".
Profile resolveCurrentProfile(const ProfileList& profiles, const std::optional<QString>& selected,
                              const std::optional<QString>& storedDefault)
{
    if (const Profile* p = findById(profiles, selected))
        return *p;
    // A stored default that has a PIN waits for its PIN on the profile choice, which selects it.
    if (const Profile* p = findById(profiles, storedDefault); p && !p->hasPin())
        return *p;
    if (profiles.size() == 1 && !profiles.first().hasPin())
        return profiles.first();
    throw StateError(profiles.isEmpty() ? QStringLiteral("No profile available") : QStringLiteral("No profile selected"));
}

const FutureProvider<Profile> currentProfileProvider(
    QStringLiteral("currentProfileProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<Profile> {
        const ProfileList profiles = co_await ref.watchFuture(profilesProvider);
        QStringList ids;
        for (const Profile& p : profiles)
            ids << p.id();
        qDebug().noquote() << "[PROFILE]" << profiles.size() << "profiles:" << ids.join(QStringLiteral(", "));
        const std::optional<QString> selected = ref.watch(selectedProfileIdProvider);
        qDebug().noquote() << "[PROFILE] selected:" << selected.value_or(QStringLiteral("none"));
        // Looked up before the storage is asked, so a valid selection does not wait for the stored
        // default.
        if (const Profile* p = findById(profiles, selected))
            co_return *p;
        // Read once: changing the stored default alone does not recompute the profile in use.
        const std::optional<QString> storedDefault = co_await ref.watch(tokenStorageProvider)->getDefaultProfile();
        co_return resolveCurrentProfile(profiles, selected, storedDefault);
    });

}  // namespace velto
