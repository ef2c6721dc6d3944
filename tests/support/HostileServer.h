// An HTTP/1.1 server on 127.0.0.1 that misbehaves on purpose, one scripted behaviour per path, over
// plain sockets (a library server cannot cut a reply mid-chunk or drip its headers). Each
// connection runs on a thread of its own and every behaviour ends by itself: when its client goes,
// after 20 s at the most, or when the server is destroyed. The server records every exchange: what
// it was asked, how many body bytes it wrote, and whether (and when) it saw the client close the
// connection.
//
// Every request's body is read whole first (Content-Length or chunked). After a whole reply the
// connection waits for the next request, and a close then counts for the last exchange; a reply
// cut short or delimited by the close ends the server's side only, and it waits for the client to
// close its own. The query picks the details; `tag` names an exchange for the test to find. Paths:
//   /flood?framing=chunked|close|length[&cap=bytes]
//                                             64 KiB pieces as fast as they go, up to `cap` (2 GiB);
//                                             "close" sends no length and closes at the end
//   /endless                                  chunked without end
//   /events                                   an endless text/event-stream of small events
//   /cut?chunks=N[&size=bytes][&mid=1][&type=events]
//                                             N whole chunks (and with `mid` half of one more), then
//                                             the connection closes without the last chunk
//   /gzip?kind=damaged|truncated|bomb&framing=length|chunked
//                                             "Content-Encoding: gzip" over a member whose deflate
//                                             data is garbage, a member cut short, or 2 GiB of
//                                             zeros in 2 MiB
//   /drip?every=ms&bytes=N[&piece=bytes]      a body of N declared bytes, one byte (or `piece`)
//                                             every `every` ms
//   /drip-events?every=ms&count=N             N events, one every `every` ms, then a clean end
//   /stall?bytes=N&after=K                    a body of N declared bytes, of which K go at once,
//                                             then silence while the connection lasts
//   /slow-headers?every=ms                    header bytes one at a time, never the blank line
//   /silent                                   no reply at all while the connection lasts
//   /picture?kind=png|svg[&w=px&h=px]         a picture of w x h pixels (30,000 each unless told)
//                                             in a small body: a black PNG of one bit a pixel, or
//                                             an SVG that says that size
//   /json?bytes=N&framing=length|chunked[&item=bytes][&wrap=key]
//                                             a JSON array of small objects, N bytes exactly; with
//                                             `wrap`, the member `key` of an object
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velto::test {

class HostileServer {
public:
    using Clock = std::chrono::steady_clock;

    // One request and what the server made of it.
    struct Exchange {
        int connection = 0;  // the connection's number, from 1
        std::string method;
        std::string path;
        std::map<std::string, std::string> query;
        qint64 requestBodyBytes = 0;
        // Body bytes written: chunk payloads, never their framing.
        qint64 bodyBytesWritten = 0;
        // The behaviour wrote its whole reply.
        bool replyEnded = false;
        // The server saw the client close the connection: a write failed, or a read returned 0.
        bool clientGone = false;
        Clock::time_point startedAt;
        std::optional<Clock::time_point> goneAt;
        std::string tag() const;
    };

    // The objects of the JSON array of /json (channels: an id, a name, a group, a logo's address)
    // are this long, commas aside, unless `item` says otherwise (down to the least).
    static constexpr qint64 kJsonItemBytes = 128;
    static constexpr qint64 kLeastJsonItemBytes = 104;
    // How many objects the array of a /json body of `bytes` bytes holds.
    static qint64 jsonItemCount(qint64 bytes, qint64 itemBytes = kJsonItemBytes);
    // The plain size of the gzip bomb.
    static constexpr qint64 kBombBytes = qint64(2) << 30;

    HostileServer();
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    int port() const { return m_port; }
    QString url(const QString& path = {}) const;

    std::vector<Exchange> exchanges() const;
    // The exchanges whose query carries tag=`tag`, in the order they came.
    std::vector<Exchange> tagged(const std::string& tag) const;
    // The last exchange tagged `tag`.
    std::optional<Exchange> exchange(const std::string& tag) const;
    // No connection is open.
    bool idle() const;

private:
    class Connection;

    void acceptLoop();
    // Joins the threads of the connections that ended.
    void reapFinished();

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<Exchange> m_exchanges;
    std::vector<std::unique_ptr<Connection>> m_connections;
    int m_nextConnection = 1;
};

}  // namespace velto::test
