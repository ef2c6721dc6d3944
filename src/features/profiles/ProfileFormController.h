// The profile form as a page or dialog edits it: the name, the optional four-digit PIN, the
// avatar, the kids switch and the age kept between 3 and 17, and whether it is being sent. The
// first-profile page of onboarding and the create and edit dialogs build on it.
#pragma once

#include "features/profiles/ProfileForm.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velto {

class ProfileFormController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY formChanged)
    Q_PROPERTY(bool isKids READ isKids WRITE setIsKids NOTIFY formChanged)
    Q_PROPERTY(int kidsAge READ kidsAge NOTIFY formChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl WRITE setAvatarUrl NOTIFY formChanged)
    Q_PROPERTY(bool pinEnabled READ pinEnabled WRITE setPinEnabled NOTIFY formChanged)
    Q_PROPERTY(bool canLowerAge READ canLowerAge NOTIFY formChanged)
    Q_PROPERTY(bool canRaiseAge READ canRaiseAge NOTIFY formChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY submittingChanged)

public:
    explicit ProfileFormController(QObject* parent = nullptr) : QObject(parent) {}

    const ProfileForm& form() const { return m_form; }
    QString name() const { return m_form.name; }
    void setName(const QString& name);
    QString pin() const { return m_form.pin; }
    void setPin(const QString& pin);
    bool isKids() const { return m_form.isKids; }
    void setIsKids(bool kids);
    int kidsAge() const { return m_form.kidsAge; }
    QString avatarUrl() const { return m_form.avatarUrl; }
    void setAvatarUrl(const QString& value);
    bool pinEnabled() const { return m_form.pinEnabled; }
    // Turning it off also empties the PIN.
    void setPinEnabled(bool enabled);
    // An age outside the range stays as it is; only the step back into it works.
    bool canLowerAge() const { return m_form.kidsAge > ProfileForm::kMinKidsAge; }
    bool canRaiseAge() const { return m_form.kidsAge < ProfileForm::kMaxKidsAge; }
    bool isSubmitting() const { return m_isSubmitting; }

    Q_INVOKABLE void lowerAge();
    Q_INVOKABLE void raiseAge();

signals:
    void formChanged();
    void submittingChanged();

protected:
    void setForm(ProfileForm form);
    void setSubmitting(bool submitting);

private:
    ProfileForm m_form;
    bool m_isSubmitting = false;
};

}  // namespace velto
