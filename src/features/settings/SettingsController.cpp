#include "features/settings/SettingsController.h"

#include "nav/Routes.h"

namespace velto {

void SettingsController::componentComplete()
{
    m_container = Container::of(this);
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

}  // namespace velto
