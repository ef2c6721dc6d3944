// The transfers of one HTTP client on libcurl's multi interface, driven by the Qt event loop of
// the client's thread: curl names the sockets to watch and when to call it back, Qt tells it when
// they are ready. Internal to the client (HttpTransfer is its only user).
//
// Why curl and not Qt's own network client: Qt 6.4 cannot tell a chunked reply cut before its last
// chunk from a whole one, reads ahead of any bound we set, and aborts only once the sender stops.
// Curl reads 16 KiB at a time into our callbacks, so a limit, a pause or an abort takes effect at
// once, and it reports a cut reply (CURLE_PARTIAL_FILE) whatever its framing.
#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>
#include <deque>

#include <curl/curl.h>

class QSocketNotifier;

namespace velto {

// One request on the wire, as the session sees it.
class CurlTransfer {
public:
    virtual ~CurlTransfer() = default;
    virtual CURL* easyHandle() const = 0;
    // Curl is done with it (the reply is in, or it failed): the handle is out of the session.
    virtual void curlDone(CURLcode result) = 0;
    // The session let it onto the wire (it had waited for a free connection to its server).
    virtual void curlStarted() = 0;
};

class CurlSession : public QObject {
    Q_OBJECT
public:
    // As many connections to one server as browsers and Qt open.
    static constexpr int kConnectionsPerServer = 6;

    explicit CurlSession(QObject* parent = nullptr);
    ~CurlSession() override;

    // Goes on the wire when its server has a free connection; an urgent one waits ahead of the others.
    void add(CurlTransfer* transfer, const QString& server, bool urgent);
    // Takes it off the wire (or out of the queue) without telling it; a transfer cut mid-reply
    // closes its connection.
    void remove(CurlTransfer* transfer);

private:
    struct Waiting {
        CurlTransfer* transfer;
        QString server;
        bool urgent;
    };
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* self);
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void collectDone();
    void startWaiting(const QString& server);
    void begin(CurlTransfer* transfer, const QString& server);

    CURLM* m_multi;
    QTimer m_timer;
    QHash<curl_socket_t, Watch> m_watches;
    QHash<CurlTransfer*, QString> m_running;
    QHash<QString, int> m_connections;
    std::deque<Waiting> m_waiting;
};

}  // namespace velto
