// Start-up: checks the media engine, prepares the storage, creates the one provider container
// and loads the root view. main.cpp runs it; view tests run it with their own options.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QStringList>
#include <memory>

class QQuickWindow;

namespace velto {

struct ApplicationOptions {
    std::vector<Override> overrides;
    // The system's preferred languages; empty = the real ones.
    QStringList languages;
    // A start location handed over by the system ("/" or empty = none).
    QString startLocation;
    // Service name of the secrets in the system keyring; empty leaves TokenStorage as configured.
    QString keychainService = QStringLiteral("Velto Player");
    // An INI file for the preferences instead of the platform's store (tests).
    QString preferencesFile;
    // The response cache's folder instead of the one in the platform's cache location (tests).
    QString cacheFolder;
};

// Loads the fonts bundled with the application (once per process); start() does it.
void loadBundledFonts();

class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(ApplicationOptions options = {}, QObject* parent = nullptr);
    ~Application() override;

    // Runs the start-up sequence; throws when the application cannot start.
    QCoro::Task<> start();

    Container* container() const { return m_container.get(); }
    QQmlApplicationEngine* engine() const { return m_engine.get(); }
    QQuickWindow* window() const;

private:
    void prepareStorage();
    void announceVolatileSecrets();

    ApplicationOptions m_options;
    std::unique_ptr<Container> m_container;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    bool m_volatileAnnounced = false;
};

}  // namespace velto
