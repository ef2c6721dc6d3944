/*
 * Serves the settings page's navigation, its version line and its community link. Navigation goes
 * through the router of the container found in componentComplete(); until then canGoBack() answers
 * false and the calls that go back or open a page do nothing. The version text and the community
 * address need no container: they come from build-time macros, the address with an environment
 * override.
 */
#include "features/settings/SettingsController.h"

#include "l10n/Localization.h"
#include "nav/Routes.h"

#include "SettingsBuildConfig.h"

#include <QDesktopServices>
#include <QUrl>

namespace velto {

void SettingsController::componentComplete()
{
    m_container = Container::of(this);
    // canGoBack() answered false while there was no container, so a binding evaluated earlier has
    // to read it again.
    emit canGoBackChanged();
}

bool SettingsController::canGoBack() const
{
    return m_container && m_container->read(routerProvider)->canPop();
}

void SettingsController::goBack()
{
    if (m_container)
        m_container->read(routerProvider)->pop();
}

QString SettingsController::versionText() const
{
    return versionText(QStringLiteral(VELTO_VERSION), QStringLiteral(VELTO_BUILD_NUMBER));
}

QString SettingsController::versionText(const QString& version, const QString& buildNumber)
{
    return pageLocalizations().settingsVersion() + QLatin1Char(' ') + version + QStringLiteral(" (") + buildNumber +
           QLatin1Char(')');
}

void SettingsController::openStats()
{
    if (m_container)
        m_container->read(routerProvider)->push(QLatin1String(routes::kStats));
}

void SettingsController::openLists()
{
    if (m_container)
        m_container->read(routerProvider)->push(QLatin1String(routes::kLists));
}

QUrl SettingsController::communityUrl()
{
    // A variable that is set but empty counts as unset, so it cannot switch the build's link off.
    const QString overridden = qEnvironmentVariable("VELTO_COMMUNITY_URL");
    return QUrl(overridden.isEmpty() ? QStringLiteral(VELTO_COMMUNITY_URL) : overridden);
}

void SettingsController::openCommunity()
{
    const QUrl url = communityUrl();
    // Only a web address goes to the browser.
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        QDesktopServices::openUrl(url);
}

}  // namespace velto
