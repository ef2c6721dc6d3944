#include "features/player/engine/MediaEngine.h"

#include <QDebug>
#include <clocale>
#include <cstring>
#include <mpv/client.h>

namespace velto {

void initializeMediaEngine()
{
    const unsigned long version = mpv_client_api_version();
    QString problem;
    if ((version >> 16) != MPV_CLIENT_API_VERSION >> 16) {
        problem = QStringLiteral("libmpv client API %1.%2 does not match the build's %3.%4")
                      .arg(version >> 16).arg(version & 0xffff)
                      .arg(MPV_CLIENT_API_VERSION >> 16).arg(MPV_CLIENT_API_VERSION & 0xffff);
    } else if (mpv_handle* probe = mpv_create()) {
        mpv_destroy(probe);
    } else {
        // libmpv refuses to start under a numeric locale other than "C".
        const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
        problem = QStringLiteral("mpv_create() failed (LC_NUMERIC is \"%1\")").arg(QString::fromLatin1(numeric ? numeric : "?"));
    }
    if (problem.isEmpty())
        return;
    qCritical().noquote() << "==== Velto Player cannot start ====\n"
                          << "The media engine (libmpv) could not be initialised:" << problem << "\n"
                          << "Reinstall the application or the libmpv library.\n"
                          << "===================================";
    throw MediaEngineError(problem);
}

}  // namespace velto
