/*
 * Takes a typed code, checks its form locally and posts it to the backend, then leaves the page on
 * success or shows an error. confirmCode() is the gate: it drops calls while a request runs and
 * passes only a normalised code to confirmAsync(). Loading and error share one signal, so both are
 * set before it is emitted.
 */
#include "features/auth/DeviceLinkController.h"

#include "l10n/Localization.h"
#include "nav/Routes.h"
#include "net/ApiPaths.h"
#include "net/AuthInterceptor.h"
#include "net/BackendClient.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QRegularExpression>

namespace velto {

namespace {

const QRegularExpression& codePattern()
{
    // Upper-case letters and digits only, so the caller has to convert the input first.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{4,6}$"));
    return pattern;
}

}  // namespace

void DeviceLinkController::setCode(const QString& code)
{
    if (m_code == code)
        return;
    m_code = code;
    emit codeChanged();
}

void DeviceLinkController::confirmCode()
{
    if (m_loading)
        return;
    // The typed text stays as it is; only this copy is normalised. " ab12 " becomes "AB12" and
    // passes, "abc" is too short and fails without a request.
    const QString code = m_code.trimmed().toUpper();
    if (code.isEmpty())
        return;
    if (!codePattern().match(code).hasMatch()) {
        m_error = pageLocalizations().deviceLinkNotFound();
        emit stateChanged();
        return;
    }
    confirmAsync(code);
}

QCoro::Task<> DeviceLinkController::confirmAsync(QString code)
{
    if (!m_container)
        co_return;
    // The page or its container can go away during the request; both are tested before they are
    // used again.
    QPointer<DeviceLinkController> self(this);
    QPointer<Container> container(m_container);
    m_loading = true;
    m_error.clear();
    emit stateChanged();
    // Stays at -1 when the post does not throw, so any value from 0 up means failure.
    int status = -1;  // 0: no reply
    try {
        const auto client = m_container->read(dioProvider);
        co_await client->post(api::deviceConfirmPath(code));
    } catch (const HttpException& e) {
        qDebug().noquote() << "[DEVICE_LINK] confirming the code failed:" << e.message();
        status = e.status();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[DEVICE_LINK] confirming the code failed:" << e.what();
        status = 0;
    }
    if (!self || !container)
        co_return;
    const AppLocalizations t = pageLocalizations();
    if (status >= 0) {
        m_loading = false;
        m_error = status == 404 ? t.deviceLinkNotFound() : t.deviceLinkFailed();
        emit stateChanged();
        co_return;
    }
    // Done: the page goes back to the one that opened it (the button stays disabled meanwhile).
    ScaffoldMessenger::key().showSnackBar(t.deviceLinkSuccess());
    back();
}

void DeviceLinkController::back()
{
    if (!m_container)
        return;
    auto router = m_container->read(routerProvider);
    // With no page to pop to, the profiles route is opened instead.
    if (!router->pop())
        router->go(QString::fromLatin1(routes::kProfiles));
}

}  // namespace velto
