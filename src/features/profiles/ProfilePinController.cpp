/*
 * Checks a typed PIN locally, then has the backend unlock the profile, and reports the outcome as
 * state or as the unlocked signal. submit() lets one request run at a time and starts unlock(), a
 * coroutine that owns the wait. reset() cancels through the token both share, and the coroutine
 * then ends without touching the state.
 */
#include "features/profiles/ProfilePinController.h"

#include "features/profiles/ProfileForm.h"
#include "l10n/Localization.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"

#include <QDebug>
#include <QJsonObject>
#include <utility>

namespace velto {

namespace {

constexpr int kUnauthorized = 401;

QJsonObject unlockBody(const QString& pin)
{
    return QJsonObject{{QStringLiteral("pin"), pin}};
}

}  // namespace

void ProfilePinController::setProfileId(const QString& id)
{
    if (m_profileId == id)
        return;
    m_profileId = id;
    emit profileIdChanged();
}

void ProfilePinController::setState(bool submitting, QString error)
{
    if (m_isSubmitting == submitting && m_errorText == error)
        return;
    m_isSubmitting = submitting;
    m_errorText = std::move(error);
    emit stateChanged();
}

void ProfilePinController::submit(const QString& pin)
{
    if (m_isSubmitting)
        return;
    const AppLocalizations t = pageLocalizations();
    const QString digits = pin.trimmed();
    if (!isValidProfilePin(digits)) {
        setState(false, t.profilesPinInvalid());
        return;
    }
    if (!m_container || m_profileId.isEmpty())
        return;
    unlock(digits);
}

void ProfilePinController::reset()
{
    // The member is already null when cancel() runs, so anything that call sets off finds no
    // request here.
    if (m_request)
        std::exchange(m_request, nullptr)->cancel();
    setState(false, QString());
}

QCoro::Task<> ProfilePinController::unlock(QString pin)
{
    // Set before the first suspension, so a second submit() during the wait returns at its guard.
    setState(true, QString());
    QPointer<ProfilePinController> self(this);
    const auto client = m_container->read(dioProvider);
    const auto token = CancelToken::create();
    // The local copy outlives reset(), so this run still sees its own cancellation even after a
    // newer request has taken the member's place.
    m_request = token;
    HttpRequest request;
    request.method = "POST";
    request.path = api::profilePath(m_profileId, "/unlock");
    request.json = unlockBody(pin);
    request.cancelToken = token;
    // Stays -1 when fetch() returns normally; 0 marks a failure without an HTTP status. So 401
    // gives the wrong-PIN text, while 0 or 500 gives the general one.
    int status = -1;
    try {
        co_await client->fetch(std::move(request));
    } catch (const HttpException& e) {
        status = e.status();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[PROFILE] unlocking failed:" << e.what();
        status = 0;
    }
    // Left meanwhile (reset): whatever came back is for nobody.
    if (!self || token->isCancelled())
        co_return;
    m_request.reset();
    if (status < 0) {
        setState(false, QString());
        emit unlocked();
        co_return;
    }
    const AppLocalizations t = pageLocalizations();
    setState(false, status == kUnauthorized ? t.profilesPinWrong() : t.profilesUnlockFailed());
}

}  // namespace velto
