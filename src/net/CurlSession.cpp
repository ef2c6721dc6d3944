/*
 * Runs curl transfers from the Qt event loop and limits how many go on at once per server. Curl
 * names its sockets and its next deadline through two callbacks, which become socket notifiers and
 * one timer; when either fires, curl is called again and finished transfers are collected. A
 * transfer is queued or running, decided by the running count of its server, and taking a running
 * one out gives the queue a turn. The session holds bare pointers, so a transfer must be removed
 * before it is destroyed.
 */
#include "net/CurlSession.h"

#include <QSocketNotifier>
#include <algorithm>
#include <mutex>

namespace velto {

CurlSession::CurlSession(QObject* parent) : QObject(parent)
{
    // Curl's global set-up runs once per process, however many sessions are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlSession::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlSession::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlSession::~CurlSession()
{
    // The transfers took themselves out before; what is left is the connection cache.
    for (auto it = m_running.keyBegin(); it != m_running.keyEnd(); ++it)
        curl_multi_remove_handle(m_multi, (*it)->easyHandle());
    // Closing the cached connections can still call onSocket, so m_watches must be intact here;
    // the notifiers left over are deleted afterwards.
    curl_multi_cleanup(m_multi);
    for (const Watch& w : std::as_const(m_watches)) {
        delete w.read;
        delete w.write;
    }
}

void CurlSession::add(CurlTransfer* transfer, const QString& server, bool urgent)
{
    if (m_connections.value(server) < kConnectionsPerServer) {
        begin(transfer, server);
        return;
    }
    // An urgent transfer goes behind the urgent ones already waiting: with U1, U2, N1 queued, U3
    // lands just before N1.
    const auto at = urgent ? std::find_if(m_waiting.begin(), m_waiting.end(), [](const Waiting& w) { return !w.urgent; })
                           : m_waiting.end();
    m_waiting.insert(at, {transfer, server, urgent});
}

void CurlSession::begin(CurlTransfer* transfer, const QString& server)
{
    // Entered and counted before curl gets the handle, since adding it can already call back to
    // set the timer.
    m_running.insert(transfer, server);
    ++m_connections[server];
    transfer->curlStarted();
    curl_multi_add_handle(m_multi, transfer->easyHandle());
}

void CurlSession::remove(CurlTransfer* transfer)
{
    const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Waiting& w) { return w.transfer == transfer; });
    if (waiting != m_waiting.end()) {
        m_waiting.erase(waiting);
        return;
    }
    const auto it = m_running.find(transfer);
    if (it == m_running.end())
        return;
    // Copied, because the erase destroys the value that the iterator points to.
    const QString server = *it;
    m_running.erase(it);
    --m_connections[server];
    curl_multi_remove_handle(m_multi, transfer->easyHandle());
    // Not now: the caller may be inside a transfer's own signal, or this session's.
    QMetaObject::invokeMethod(this, [this, server] { startWaiting(server); }, Qt::QueuedConnection);
}

void CurlSession::startWaiting(const QString& server)
{
    // Counted anew each round: an add() made before this queued call ran may have taken the free
    // place.
    while (m_connections.value(server) < kConnectionsPerServer) {
        const auto next = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Waiting& w) { return w.server == server; });
        if (next == m_waiting.end())
            return;
        CurlTransfer* transfer = next->transfer;
        m_waiting.erase(next);
        begin(transfer, server);
    }
}

int CurlSession::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*)
{
    static_cast<CurlSession*>(self)->watch(socket, what);
    return 0;
}

int CurlSession::onTimer(CURLM*, long timeoutMs, void* self)
{
    auto* session = static_cast<CurlSession*>(self);
    // Curl passes -1 to drop its timer. The cap of one day, 86,400,000 ms, keeps the value within
    // an int.
    if (timeoutMs < 0)
        session->m_timer.stop();
    else
        session->m_timer.start(int(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

void CurlSession::watch(curl_socket_t socket, int what)
{
    Watch& w = m_watches[socket];
    if (what == CURL_POLL_REMOVE) {
        // Curl may close the socket right after this and reuse its number: the notifiers go now,
        // unless one is delivering its signal, which deleteLater waits for.
        for (QSocketNotifier* n : {w.read, w.write}) {
            if (n) {
                n->setEnabled(false);
                n->deleteLater();
            }
        }
        m_watches.remove(socket);
        return;
    }
    const auto notifier = [&](QSocketNotifier*& n, QSocketNotifier::Type type, int event) {
        if (!n) {
            n = new QSocketNotifier(qintptr(socket), type, this);
            connect(n, &QSocketNotifier::activated, this, [this, socket, event] { act(socket, event); });
        }
        return n;
    };
    const bool reads = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool writes = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    // A notifier once made is switched, not deleted: going from INOUT to IN leaves the write one
    // in place but disabled, so a socket that is merely writable does not keep waking the loop.
    if (reads || w.read)
        notifier(w.read, QSocketNotifier::Read, CURL_CSELECT_IN)->setEnabled(reads);
    if (writes || w.write)
        notifier(w.write, QSocketNotifier::Write, CURL_CSELECT_OUT)->setEnabled(writes);
}

void CurlSession::act(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(m_multi, socket, events, &running);
    collectDone();
}

void CurlSession::collectDone()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Read out now, as the message does not outlive the handle's removal from the session.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        CurlTransfer* transfer = nullptr;
        // Relies on the handle's private data having been set to a CurlTransfer pointer.
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        // Told before it leaves: its connection is still its own (it may close it).
        transfer->curlDone(result);
        remove(transfer);
    }
}

}  // namespace velto
