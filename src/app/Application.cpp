#include "app/Application.h"

#include "app/AppRoot.h"
#include "app/AppRouter.h"
#include "app/StartupTrace.h"
#include "features/auth/AuthProvider.h"
#include "features/auth/DisclaimerController.h"
#include "features/library/WatchNextProvider.h"
#include "features/player/engine/MediaEngine.h"
#include "features/sync/AutoSyncProvider.h"
#include "l10n/Localization.h"
#include "net/CacheService.h"
#include "platform/PlatformUtils.h"
#include "storage/SecureStore.h"
#include "storage/TokenStorage.h"
#include "ui/images/NetworkImages.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPromise>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtConcurrent>
#include <atomic>

#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

// When the window draws nothing (it is not shown), the start goes on after these.
constexpr int kFirstFrameWaitMs = 2000;
constexpr int kFirstPageWaitMs = 5000;

// The bundled fonts added to the font database (thread-safe) on a worker, once per process: Plus
// Jakarta Sans for every text, Material Icons.
QFuture<void> bundledFontsAdded()
{
    static const QFuture<void> added = QtConcurrent::run([] {
        const startup_trace::Span span("fonts");
        const QDir dir(QStringLiteral(":/qt/qml/Velto/ui/theme/fonts"));
        for (const QString& file : dir.entryList({QStringLiteral("*.ttf")}))
            if (QFontDatabase::addApplicationFont(dir.filePath(file)) < 0)
                qWarning().noquote() << "[APP] could not load the font" << file;
    });
    return added;
}

void useBundledFont()
{
    QGuiApplication::setFont(QFont(QStringLiteral("Plus Jakarta Sans")));
}

// The path of the page the page stack shows, empty while it shows none.
QString shownPage(QQuickWindow* window)
{
    auto* stack = window ? window->findChild<QQuickItem*>(QStringLiteral("routerStack")) : nullptr;
    auto* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    auto* entry = page ? page->property("route").value<QObject*>() : nullptr;
    return entry ? entry->property("path").toString() : QString();
}

enum class Drawn { AnyFrame, Page };

// Resumes once the window has put on screen a frame of that kind (a page shown: checked on the UI
// thread before each frame), or after fallbackMs when it draws none. Only plain arguments: g++ 12
// destroys some temporaries of a co_await expression twice.
QCoro::Task<> frameDrawn(QQuickWindow* window, Drawn kind, int fallbackMs)
{
    struct Watch {
        QPromise<void> drawn;
        std::atomic_bool held{false};
        std::atomic_bool done{false};
        void finish()
        {
            if (!done.exchange(true))
                drawn.finish();
        }
    };
    auto watch = std::make_shared<Watch>();
    watch->drawn.start();
    const QFuture<void> future = watch->drawn.future();
    const auto checked = QObject::connect(window, &QQuickWindow::afterAnimating, window, [watch, window, kind] {
        if (kind == Drawn::AnyFrame || !shownPage(window).isEmpty())
            watch->held = true;
    });
    // On the render thread.
    const auto swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [watch] {
            if (watch->held)
                watch->finish();
        },
        Qt::DirectConnection);
    QTimer::singleShot(fallbackMs, window, [watch] { watch->finish(); });
    window->update();  // a scene that drew already draws once more
    co_await future;
    QObject::disconnect(checked);
    QObject::disconnect(swapped);
}

// The media engine's check on a worker, as loading libmpv takes a while; its failure is raised here.
QCoro::Task<> mediaEngineChecked()
{
    const std::exception_ptr failure = co_await QtConcurrent::run([]() -> std::exception_ptr {
        const startup_trace::Span span("media engine");
        try {
            initializeMediaEngine();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

void loadBundledFonts()
{
    bundledFontsAdded().waitForFinished();
    useBundledFont();
}

Application::Application(ApplicationOptions options, QObject* parent) : QObject(parent), m_options(std::move(options)) {}

Application::~Application()
{
    // No item keeps the active focus into the window's destruction: an item destroyed there with
    // it makes Qt announce the focus change on the half-destroyed window, which crashes.
    if (QQuickWindow* shown = window()) {
        for (int depth = 0; depth < 64 && shown->activeFocusItem(); ++depth) {
            QQuickItem* focused = shown->activeFocusItem();
            focused->setFocus(false);
            if (shown->activeFocusItem() == focused)
                break;
        }
    }
    // Views first: they hold adapters onto the container's cells.
    m_engine.reset();
    m_container.reset();
}

QQuickWindow* Application::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
}

std::optional<Override> Application::prepareStorage()
{
    std::shared_ptr<SecureStore> secure = m_options.secureStore;
    if (!secure) {
        if (m_options.keychainService.isEmpty())
            return std::nullopt;
        auto keychain = std::make_shared<KeychainSecureStore>(m_options.keychainService);
        connect(keychain.get(), &KeychainSecureStore::persistenceUnavailable, this, &Application::announceVolatileSecrets);
        secure = std::move(keychain);
    }
    TokenStorage::PreferenceFactory preferences;
    if (!m_options.preferencesFile.isEmpty())
        preferences = [file = m_options.preferencesFile] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
    return tokenStorageWith(std::move(secure), preferences);
}

// Said once per run: the sign-in lasts only until the application closes.
void Application::announceVolatileSecrets()
{
    if (m_volatileAnnounced)
        return;
    auto& messenger = ScaffoldMessenger::key();
    if (!messenger.hasMessenger()) {
        connect(&messenger, &ScaffoldMessenger::hostChanged, this, &Application::announceVolatileSecrets, Qt::SingleShotConnection);
        return;
    }
    m_volatileAnnounced = true;
    messenger.showSnackBar(contextlessLocalizations().signInNotRemembered(), 6000);
}

QCoro::Task<> Application::start()
{
    QPointer<Application> self(this);
    setSystemLanguages(m_options.languages);
    bundledFontsAdded();
    std::vector<Override> overrides;
    if (std::optional<Override> storage = prepareStorage())
        overrides.push_back(std::move(*storage));
    co_await PlatformUtils::isTV();  // fills the profile cache

    overrides.insert(overrides.end(), m_options.overrides.begin(), m_options.overrides.end());
    if (!m_options.startLocation.isEmpty())
        overrides.push_back(Override::value(startLocationProvider, m_options.startLocation));
    m_container = std::make_unique<Container>(std::move(overrides));
    // Kept built by the root while no player shows.
    static const bool registered = [] {
        AppRoot::keepAliveWhileNoPlayer(autoSyncProvider);
        AppRoot::keepAliveWhileNoPlayer(watchNextSyncProvider);
        return true;
    }();
    Q_UNUSED(registered);
    // What decides the first page (the accepted notice, the stored sign-in) is read while the
    // window is made. The keyring runs one job after another: the cache's key waits until the
    // first page is on screen, as only failed replies wait for it, and so does the background work,
    // so that the page's own requests (and their tokens) go first.
    m_container->notifier(startupHoldProvider).setHeld(true);
    m_container->read(disclaimerAcceptedProvider);
    m_container->read(authProvider);
    QPromise<void> firstPageShown;
    firstPageShown.start();
    QCoro::Task<> cacheOpened = openCache(firstPageShown.future());

    // Our controls draw themselves; the rest (scroll bars) take the plain style. Once per process.
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        return true;
    }();
    Q_UNUSED(styled);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->addImageProvider(QStringLiteral("net"), new NetworkImageProvider);
    m_container->attachTo(m_engine.get());
    {
        const startup_trace::Span span("window");
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Velto/app/Main.qml")));
    }
    QQuickWindow* shown = window();
    if (!shown)
        throw AppException(QStringLiteral("The main view could not be loaded"));
    const QPointer<QQuickWindow> watched(shown);
    startup_trace::watchFrames(shown, [watched] { return shownPage(watched); });
    co_await frameDrawn(shown, Drawn::AnyFrame, kFirstFrameWaitMs);
    co_await bundledFontsAdded();
    if (!self)
        co_return;
    useBundledFont();
    {
        const startup_trace::Span span("root view");
        buildRootView();
    }
    // Loading libmpv holds the dynamic loader, which the first page's frame needs too.
    co_await frameDrawn(shown, Drawn::Page, kFirstPageWaitMs);
    firstPageShown.finish();
    if (!self)
        co_return;
    m_container->notifier(startupHoldProvider).setHeld(false);
    co_await std::move(cacheOpened);
    if (!self)
        co_return;
    co_await mediaEngineChecked();
}

QCoro::Task<> Application::openCache(QFuture<void> keyAfter)
{
    const QString folder = m_options.cacheFolder.isEmpty() ? CacheService::defaultFolder() : m_options.cacheFolder;
    const auto cache = m_container->read(cacheServiceProvider);
    // Begun now, so that the backend client has its cache from its first request on.
    QCoro::Task<> opened = cache->init(folder, m_container->read(tokenStorageProvider)->secureHandle(), keyAfter);
    co_await keyAfter;
    const startup_trace::Span span("cache key");
    co_await std::move(opened);
}

void Application::buildRootView()
{
    auto* loader = window()->findChild<QObject*>(QStringLiteral("rootViewLoader"));
    loader->setProperty("active", true);
    if (!loader->property("item").value<QObject*>())
        throw AppException(QStringLiteral("The main view could not be loaded"));
}

}  // namespace velto
