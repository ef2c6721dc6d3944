#include "features/settings/AccountSectionController.h"

#include "features/auth/AuthProvider.h"
#include "l10n/Localization.h"
#include "nav/Routes.h"
#include "ui/snackbar/ScaffoldMessenger.h"

namespace velto {

namespace {

// The page is gone by the time the logout ends: the message goes to the app-wide host, over the
// login page that the sign-out leads to.
QCoro::Task<> logoutEverywhere(QPointer<Container> app)
{
    const bool everywhere = co_await app->notifier(authProvider).logoutAllDevices();
    if (!everywhere)
        ScaffoldMessenger::key().showSnackBar(pageLocalizations().settingsLogoutAllFailed());
}

}  // namespace

void AccountSectionController::linkDevice()
{
    if (m_container)
        m_container->read(routerProvider)->push(QLatin1String(routes::kLinkDevice));
}

void AccountSectionController::logout()
{
    if (m_container)
        m_container->notifier(authProvider).logout();
}

void AccountSectionController::logoutAllDevices()
{
    if (m_container)
        logoutEverywhere(m_container);
}

}  // namespace velto
