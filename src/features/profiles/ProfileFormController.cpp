/*
 * Edits one ProfileForm and tells the bindings through a single formChanged, so a change to one
 * value makes them read all the form's properties again. Setters that compare first stay silent
 * when nothing changes.
 */
#include "features/profiles/ProfileFormController.h"

namespace velto {

void ProfileFormController::setForm(ProfileForm form)
{
    m_form = std::move(form);
    emit formChanged();
}

void ProfileFormController::setName(const QString& name)
{
    if (m_form.name == name)
        return;
    m_form.name = name;
    emit formChanged();
}

void ProfileFormController::setPin(const QString& pin)
{
    if (m_form.pin == pin)
        return;
    m_form.pin = pin;
    emit formChanged();
}

void ProfileFormController::setIsKids(bool kids)
{
    if (m_form.isKids == kids)
        return;
    m_form.isKids = kids;
    emit formChanged();
}

void ProfileFormController::setAvatarUrl(const QString& value)
{
    if (m_form.avatarUrl == value)
        return;
    m_form.avatarUrl = value;
    emit formChanged();
}

void ProfileFormController::setPinEnabled(bool enabled)
{
    m_form.pinEnabled = enabled;
    // body() already leaves out a PIN that is off; clearing it also keeps the old digits from
    // returning when the switch goes on again.
    if (!enabled)
        m_form.pin.clear();
    emit formChanged();
}

void ProfileFormController::lowerAge()
{
    // From 4 the age steps to 3, and the next call returns here.
    if (!canLowerAge())
        return;
    --m_form.kidsAge;
    emit formChanged();
}

void ProfileFormController::raiseAge()
{
    if (!canRaiseAge())
        return;
    ++m_form.kidsAge;
    emit formChanged();
}

void ProfileFormController::setSubmitting(bool submitting)
{
    if (m_isSubmitting == submitting)
        return;
    m_isSubmitting = submitting;
    emit submittingChanged();
}

}  // namespace velto
