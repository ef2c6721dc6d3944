// The settings' profile block: the profile in use (nothing while it loads or when none resolves),
// the way to the profile choice, the profile made by the create dialog, the default-profile switch
// (read when the block is built; it shows a change once the preference is stored) and, for a kids
// profile, its age and the ratings it may watch.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class ProfileSectionController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
    Q_PROPERTY(QString profileId READ profileId NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool isKids READ isKids NOTIFY changed)
    // "8 ans": the kids age, 8 when the profile has none.
    Q_PROPERTY(QString kidsAgeText READ kidsAgeText NOTIFY changed)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY changed)
    // Whether the stored default profile is this one; false while reading.
    Q_PROPERTY(bool isDefault READ isDefault NOTIFY defaultChanged)

public:
    static constexpr int kDefaultKidsAge = 8;

    explicit ProfileSectionController(QObject* parent = nullptr) : QObject(parent) {}

    bool hasProfile() const;
    QString profileId() const;
    QString name() const;
    QString avatarUrl() const;
    bool isKids() const;
    QString kidsAgeText() const;
    QString ratingText() const;
    bool isDefault() const { return m_isDefault; }

    // The ratings a kids profile of that age may watch (French only, in every language).
    static QString ratingForAge(int age);

    // "/profiles?manual=1", in place of the whole stack.
    Q_INVOKABLE void manageProfiles();
    // The create dialog's result: only true reads the profiles again.
    Q_INVOKABLE void profileDialogClosed(const QVariant& result);
    // On: this profile's id is stored as the default; off: no profile is the default any more.
    Q_INVOKABLE void setDefault(bool on);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    void defaultChanged();

private:
    void update();
    int kidsAge() const;
    QCoro::Task<> readDefault(QString profileId);
    QCoro::Task<> storeDefault(QString profileId, bool on);

    QPointer<Container> m_container;
    Subscription m_profile;
    QString m_readFor;
    bool m_isDefault = false;
};

}  // namespace velto
