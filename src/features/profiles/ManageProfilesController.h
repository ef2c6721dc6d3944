// The manage-profiles sheet's logic: the working copy of the account's profiles in the order
// shown, which takes every move at once and saves it (PUT "/profiles/reorder"; a failed save puts
// back the order the backend holds), the way to an edit or a deletion (through the PIN of a
// locked profile, and for a deletion a confirmation), the deletion itself, the account's e-mail
// address when a login of this run made it known, and logout. After an edit or a deletion the
// working copy is taken again from the reloaded list.
#pragma once

#include "records/Profile.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class ManageProfilesController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(ListState listState READ listState NOTIFY changed)
    // The Profile values in the order shown.
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // Empty while no user is known.
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)

public:
    enum ListState { Loading, Failed, Loaded };
    Q_ENUM(ListState)
    enum Action { Edit, Delete };
    Q_ENUM(Action)

    explicit ManageProfilesController(QObject* parent = nullptr) : QObject(parent) {}

    ListState listState() const;
    QVariantList profiles() const;
    int count() const { return int(shown().size()); }
    QString email() const;

    // A finished drag: `to` counts the places before the row is taken out.
    Q_INVOKABLE void reorder(int from, int to);
    // A move of the actions dialog: the profile at `from` ends at `to`.
    Q_INVOKABLE void move(int from, int to);
    // The edit or delete of the profile at that position: its PIN first when it has one.
    Q_INVOKABLE void request(velto::ManageProfilesController::Action action, int index);
    // The PIN dialog accepted the PIN for that action and profile.
    Q_INVOKABLE void unlocked(velto::ManageProfilesController::Action action, const QString& profileId);
    // The edit dialog saved the profile.
    Q_INVOKABLE void edited();
    // The deletion was confirmed.
    Q_INVOKABLE void remove(const QString& profileId);
    Q_INVOKABLE void logout();

    // The order after a drag from `from` to `to` (the new index counted before the removal).
    static ProfileList reordered(ProfileList profiles, int from, int to);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    void emailChanged();
    void pinRequested(velto::ManageProfilesController::Action action, const QVariant& profile);
    void editRequested(const QVariant& profile);
    void deleteConfirmRequested(const QVariant& profile);
    // An edit or a deletion was saved (the sheet's change callback).
    void profilesChanged();
    void failed(const QString& message);

private:
    ProfileList shown() const;
    void update();
    void open(Action action, const Profile& profile);
    void reload();
    QCoro::Task<> save(ProfileList order);
    QCoro::Task<> deleteProfile(QString profileId);

    QPointer<Container> m_container;
    Subscription m_profiles;
    Subscription m_auth;
    std::optional<ProfileList> m_working;
    // The order the backend holds as far as this sheet knows: a failed save goes back to it.
    ProfileList m_saved;
    int m_pendingSaves = 0;
    bool m_awaitingReload = false;
};

}  // namespace velto
