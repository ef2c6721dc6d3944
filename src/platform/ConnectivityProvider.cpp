#include "platform/ConnectivityProvider.h"

#include <QDebug>
#include <QNetworkInformation>

namespace velto {

namespace {

// The platform's connectivity service; the default backend needs NetworkManager on Linux, the
// "glib" one does not. None at all means we never learn of a change (and count as online).
QNetworkInformation* networkInformation()
{
    static QNetworkInformation* info = [] {
        if (!QNetworkInformation::loadDefaultBackend())
            QNetworkInformation::loadBackendByName(u"glib");
        auto* i = QNetworkInformation::instance();
        if (!i)
            qDebug() << "[NETWORK] no connectivity backend: assuming online";
        return i;
    }();
    return info;
}

bool isConnected(QNetworkInformation::Reachability r)
{
    return r != QNetworkInformation::Reachability::Disconnected;
}

}  // namespace

const StreamProvider<bool> connectivityProvider(QStringLiteral("connectivityProvider"), [](StreamRef<bool> ref) {
    auto* info = networkInformation();
    if (!info)
        return;
    if (info->reachability() != QNetworkInformation::Reachability::Unknown)
        ref.emitValue(isConnected(info->reachability()));
    auto conn = QObject::connect(info, &QNetworkInformation::reachabilityChanged,
                                 [ref](QNetworkInformation::Reachability r) { ref.emitValue(isConnected(r)); });
    ref.onDispose([conn] { QObject::disconnect(conn); });
});

}  // namespace velto
