#include "app/AppRoot.h"

#include "app/AppRouter.h"
#include "app/StartupTrace.h"
#include "features/auth/DisclaimerController.h"
#include "platform/AppLifecycleTracker.h"
#include "platform/ConnectivityProvider.h"
#include "platform/PlayerActivityProvider.h"
#include "platform/SystemTheme.h"
#include "ui/theme/ThemeModeProvider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

namespace velto {

namespace {

std::vector<const ProviderBase*>& backgroundProviders()
{
    static std::vector<const ProviderBase*> providers;
    return providers;
}

}  // namespace

RootDecision decideRoot(const QString& path, const AsyncValue<bool>& playerActivity, bool trackerFlag,
                        const AsyncValue<bool>& connectivity)
{
    bool player = path.startsWith(QLatin1String(routes::kPlayer)) || path.startsWith(QLatin1String(routes::kLiveTv));
    if (!player)
        player = playerActivity.hasValue() && !playerActivity.hasError() ? playerActivity.value() : trackerFlag;
    bool online = true;
    if (!player && connectivity.hasValue() && !connectivity.hasError())
        online = connectivity.value();
    return {player, online};
}

bool isFirstPageKnown(const AsyncValue<bool>& disclaimerAccepted, AuthStatus auth)
{
    if (disclaimerAccepted.hasError())
        return true;
    if (disclaimerAccepted.isLoading())
        return false;
    return !disclaimerAccepted.value() || auth != AuthStatus::Loading;
}

AppRoot::AppRoot(QObject* parent) : QObject(parent) {}

AppRoot::~AppRoot()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

const NotifierProvider<StartupHold> startupHoldProvider(QStringLiteral("startupHoldProvider"));

void AppRoot::keepAliveWhileNoPlayer(const ProviderBase& provider)
{
    backgroundProviders().push_back(&provider);
}

void AppRoot::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_router = m_container->read(routerProvider);
    connect(m_router.get(), &Router::locationChanged, this, &AppRoot::update);
    emit routerChanged();
    for (const ProviderBase* p : {static_cast<const ProviderBase*>(&themeModeProvider),
                                  static_cast<const ProviderBase*>(&playerActivityProvider),
                                  static_cast<const ProviderBase*>(&connectivityProvider),
                                  static_cast<const ProviderBase*>(&disclaimerAcceptedProvider),
                                  static_cast<const ProviderBase*>(&authProvider),
                                  static_cast<const ProviderBase*>(&startupHoldProvider)})
        m_subscriptions.push_back(m_container->listen(*p, [this] { update(); }));
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppRoot::onApplicationStateChanged);
    // Back in the foreground: renew the access token when it is about to run out.
    connect(this, &AppRoot::resumed, this, [this] {
        if (m_container)
            m_container->notifier(authProvider).proactivelyRefreshIfNeeded();
    });
    qApp->installEventFilter(this);  // the system's light or dark setting arrives as a palette change
    update();
}

bool AppRoot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void AppRoot::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive || !m_container)
        return;
    emit resumed();
}

void AppRoot::update()
{
    if (!m_container)
        return;
    const auto decision = decideRoot(m_router ? m_router->path() : QString(), m_container->read(playerActivityProvider),
                                     AppLifecycleTracker::isPlayerActive(), m_container->read(connectivityProvider));
    const bool player = decision.playerActive;
    const bool online = decision.online;
    const ThemeMode mode = m_container->read(themeModeProvider);
    const bool dark = mode == ThemeMode::System ? systemPrefersDark() : mode == ThemeMode::Dark;

    if (!player && !m_backgroundWatched && !m_container->notifier(startupHoldProvider).held()) {
        m_backgroundWatched = true;
        for (const ProviderBase* p : backgroundProviders())
            m_background.push_back(m_container->listen(*p, [] {}));
    } else if (player && m_backgroundWatched) {
        m_backgroundWatched = false;
        m_background.clear();
    }
    // Once known it stays so. The redirect runs first, whichever listener is told first, so the
    // page the stack starts with is the one it leads to.
    bool pageKnown = m_firstPageKnown;
    if (!pageKnown && isFirstPageKnown(m_container->read(disclaimerAcceptedProvider), m_container->read(authProvider).status())) {
        m_router->refresh();
        pageKnown = true;
        startup_trace::mark("first page known");
    }
    if (player == m_playerActive && online == m_online && dark == m_darkTheme && pageKnown == m_firstPageKnown)
        return;
    m_firstPageKnown = pageKnown;
    m_playerActive = player;
    m_online = online;
    m_darkTheme = dark;
    emit stateChanged();
}

}  // namespace velto
