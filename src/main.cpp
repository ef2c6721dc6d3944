// The executable: the platform set-up that must precede everything, then the application.
#include "app/Application.h"
#include "app/StartupTrace.h"
#include "base/Memory.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <clocale>
#include <cstdio>

int main(int argc, char* argv[])
{
    velto::startup_trace::begin();
    velto::startup_trace::mark("main");
    velto::limitAllocatorArenas();
    // The video view draws through libmpv's OpenGL render API.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    velto::startup_trace::mark("gui");
    // libmpv refuses to start under a numeric locale other than "C"; Qt set the user's.
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setOrganizationName(QStringLiteral("Velto"));
    QGuiApplication::setApplicationName(QStringLiteral("Velto Player"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velto Player"));

    velto::Application application;
    int exitCode = 0;
    auto started = [&]() -> QCoro::Task<> {
        try {
            co_await application.start();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Velto Player could not start: %s\n", e.what());
            exitCode = 1;
            QCoreApplication::exit(1);
        }
    };
    auto running = started();
    if (exitCode)
        return exitCode;  // failed before the event loop ran
    const int code = app.exec();
    return exitCode ? exitCode : code;
}
