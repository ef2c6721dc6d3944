// Start-up: prepares the storage, creates the one provider container, shows the window, builds
// the root view once the window has drawn its background, and once the first page is on screen
// lets the response cache read its key and the background work start, then checks the media
// engine. main.cpp runs it; view tests run it with their own options.
#pragma once

#include "state/Container.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QStringList>
#include <memory>
#include <optional>

class QQuickWindow;

namespace velto {

class SecureStore;

struct ApplicationOptions {
    std::vector<Override> overrides;
    // The system's preferred languages; empty = the real ones.
    QStringList languages;
    // A start location handed over by the system ("/" or empty = none).
    QString startLocation;
    // Service name of the secrets in the system keyring; empty leaves the container's token storage
    // as the overrides give it.
    QString keychainService = QStringLiteral("Velto Player");
    // The secure storage instead of the system keyring (tests); keychainService is then unused.
    std::shared_ptr<SecureStore> secureStore;
    // An INI file for the preferences instead of the platform's store (tests).
    QString preferencesFile;
    // The response cache's folder instead of the one in the platform's cache location (tests).
    QString cacheFolder;
};

// Loads the fonts bundled with the application (once per process) and makes Plus Jakarta Sans the
// application's font; start() does it.
void loadBundledFonts();

class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(ApplicationOptions options = {}, QObject* parent = nullptr);
    ~Application() override;

    // Runs the start-up sequence; throws when the application cannot start. The window shows (and
    // the first page as soon as it is known) before it completes.
    QCoro::Task<> start();

    Container* container() const { return m_container.get(); }
    QQmlApplicationEngine* engine() const { return m_engine.get(); }
    QQuickWindow* window() const;

private:
    // The container's token storage over the options' backends; none when they name none.
    std::optional<Override> prepareStorage();
    QCoro::Task<> openCache(QFuture<void> keyAfter);
    void buildRootView();
    void announceVolatileSecrets();

    ApplicationOptions m_options;
    std::unique_ptr<Container> m_container;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    bool m_volatileAnnounced = false;
};

}  // namespace velto
