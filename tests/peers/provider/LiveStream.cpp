/*
 * Plays a transport stream clip over HTTP as one continuous stream. The loader checks every packet
 * and measures the length of one loop from the PTS values, which also gives the sending pace. For
 * each response a Connection keeps the packets sent and the continuity counters, and the content
 * provider asks the clip for consecutive packets, whose counters and clocks are rewritten for the
 * current loop. Events travel as counters: a connection copies them when it opens and acts once a
 * later copy differs. Packets must be produced in stream order, because each one advances the
 * counters.
 */
#include "LiveStream.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace velto::standin {

namespace {

constexpr std::size_t kPacket = 188;
constexpr std::size_t kPacketsPerWrite = 32;
constexpr std::int64_t kClockWrap = std::int64_t(1) << 33;
// Sent at once, so that a player starts without waiting for the pace.
constexpr double kLeadSeconds = 1.0;
// Also bounds how long a waiting or stalled connection takes to notice an event or the stop flag.
constexpr auto kPaceStep = std::chrono::milliseconds(15);

struct Layout {
    int pid = 0;
    bool payload = false;
    std::size_t adaptation = 0;  // offset of the adaptation field's length byte, 0 for none
    // The default, the packet's end, means that there is no payload to read.
    std::size_t payloadStart = kPacket;
};

Layout layoutOf(const std::uint8_t* p)
{
    Layout l;
    l.pid = ((p[1] & 0x1F) << 8) | p[2];
    // 1 is payload only, 2 adaptation field only, 3 both.
    const int control = (p[3] >> 4) & 3;
    l.payload = (control & 1) != 0;
    std::size_t at = 4;
    if (control & 2) {
        l.adaptation = 4;
        // The length byte does not count itself: a length of 7 puts the payload at 4 + 1 + 7 = 12.
        at += 1 + p[4];
    }
    // A length byte can be as high as 255, so the offset is held to the packet's end, where
    // pesClocks() finds no room for a header.
    l.payloadStart = std::min(at, kPacket);
    return l;
}

// The 33 bits lie in groups of 3, 15 and 15, each followed by a marker bit. For 90000 the last
// four bytes are 00 05 BF 21: 2 << 15 plus 191 << 7 plus 16.
std::int64_t readTimestamp(const std::uint8_t* p)
{
    return (std::int64_t((p[0] >> 1) & 7) << 30) | (std::int64_t(p[1]) << 22) | (std::int64_t(p[2] >> 1) << 15) |
           (std::int64_t(p[3]) << 7) | (std::int64_t(p[4]) >> 1);
}

void writeTimestamp(std::uint8_t* p, std::int64_t value)
{
    value %= kClockWrap;
    // The mask keeps the upper four bits, which tell a lone PTS from a PTS with a DTS, and the
    // marker bit.
    p[0] = std::uint8_t((p[0] & 0xF1) | (((value >> 30) & 7) << 1));
    p[1] = std::uint8_t(value >> 22);
    p[2] = std::uint8_t((((value >> 15) & 0x7F) << 1) | 1);
    p[3] = std::uint8_t(value >> 7);
    p[4] = std::uint8_t(((value & 0x7F) << 1) | 1);
}

// Where the PTS and DTS of a PES header start in the packet (0: absent).
struct PesClocks {
    std::size_t pts = 0;
    std::size_t dts = 0;
};

PesClocks pesClocks(const std::uint8_t* p, const Layout& l)
{
    PesClocks c;
    const bool unitStart = (p[1] & 0x40) != 0;
    // A clock is looked for only where a PES packet starts. The 19 bytes are the 9 fixed header
    // bytes and two stamps of 5, so reading or writing both stays inside the packet.
    const std::size_t s = l.payloadStart;
    if (!unitStart || !l.payload || s + 19 > kPacket || p[s] != 0 || p[s + 1] != 0 || p[s + 2] != 1)
        return c;
    const int streamId = p[s + 3];
    // Streams without the optional PES header (padding, private stream 2, maps).
    if (streamId == 0xBC || streamId == 0xBE || streamId == 0xBF || streamId == 0xF0 || streamId == 0xF1 || streamId == 0xFF)
        return c;
    // 2 announces a PTS alone, 3 a PTS with the DTS right behind it, five bytes later.
    const int flags = (p[s + 7] >> 6) & 3;
    if (flags & 2)
        c.pts = s + 9;
    if (flags == 3)
        c.dts = s + 14;
    return c;
}

// The PCR's position in the packet (0: none).
std::size_t pcrOffset(const std::uint8_t* p, const Layout& l)
{
    // The field must hold its flags byte and the six PCR bytes, hence at least 7; bit 0x10 says
    // that a PCR is present.
    if (!l.adaptation || p[4] < 7 || !(p[5] & 0x10))
        return 0;
    return 6;
}

#ifndef _WIN32
// The accepted socket of a connection, found by its two ports (the server library does not
// hand it to content providers).
int socketOf(int localPort, int remotePort)
{
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_storage local{}, remote{};
        socklen_t localSize = sizeof local, remoteSize = sizeof remote;
        // Descriptors that are not sockets, and the listening socket, fail one of these calls and
        // are passed over.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteSize) != 0)
            continue;
        const auto portOf = [](const sockaddr_storage& a) {
            if (a.ss_family == AF_INET)
                return int(ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port));
            if (a.ss_family == AF_INET6)
                return int(ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port));
            return -1;
        };
        // The local port is shared by all the server's connections, so the remote port is needed
        // to tell them apart.
        if (portOf(local) == localPort && portOf(remote) == remotePort)
            return fd;
    }
    return -1;
}
#endif

// Lives as long as the content provider that holds it, so its destructor marks the end of the
// response however that came about.
struct Connection {
    std::shared_ptr<const TransportClip> clip;
    std::shared_ptr<LiveControl> control;
    std::shared_ptr<std::atomic<bool>> stopping;
    // The event counters as they stood on opening; only a difference from these concerns this
    // connection.
    LiveControl::Marks marks;
    std::optional<std::size_t> packetLimit;
    int localPort = -1;
    int remotePort = -1;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // Counted in packets, not bytes.
    std::size_t sent = 0;
    bool stalled = false;
    // The next continuity counter of each PID; a PID has 13 bits, hence 8192 entries.
    std::uint8_t counters[8192] = {};

    ~Connection()
    {
        if (!control)
            return;
        if (stalled)
            control->stalledConnectionClosed();
        control->connectionClosed();
    }

    // Aborts the connection with a TCP reset: the client sees "connection reset", not an end.
    void reset() const
    {
#ifndef _WIN32
        const int fd = socketOf(localPort, remotePort);
        if (fd < 0)
            return;
        // Lingering for zero seconds drops unsent data and makes the close a reset.
        linger abort{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        // Disconnecting a connected TCP socket sends the reset at once; the server library
        // closes the descriptor itself afterwards.
        sockaddr unspecified{};
        unspecified.sa_family = AF_UNSPEC;
        connect(fd, &unspecified, sizeof unspecified);
#endif
    }

    // Whether the client still holds the connection open.
    bool clientConnected() const
    {
#ifndef _WIN32
        const int fd = socketOf(localPort, remotePort);
        if (fd < 0)
            return false;
        char byte;
        // Peeking leaves the byte for the server library. A result of 0 means that the client
        // closed its side; "would block" means an open connection with nothing to read.
        const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
#else
        return true;
#endif
    }
};

}  // namespace

std::shared_ptr<const TransportClip> TransportClip::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    auto clip = std::make_shared<TransportClip>();
    clip->m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Drops a cut packet at the end: 200,000 bytes become 1063 packets, 199,844 bytes.
    clip->m_bytes.resize(clip->m_bytes.size() / kPacket * kPacket);
    // One loop lasts from the earliest timestamp to the end of the latest frame.
    struct Track {
        // -1 means that no timestamp has been seen on this PID yet.
        std::int64_t first = -1;
        std::int64_t last = -1;
        std::int64_t step = 0;
    };
    std::map<int, Track> tracks;
    const auto* data = reinterpret_cast<const std::uint8_t*>(clip->m_bytes.data());
    for (std::size_t i = 0; i < clip->packetCount(); ++i) {
        const std::uint8_t* p = data + i * kPacket;
        if (p[0] != 0x47)
            return nullptr;
        const Layout l = layoutOf(p);
        const PesClocks c = pesClocks(p, l);
        if (!c.pts)
            continue;
        const std::int64_t pts = readTimestamp(p + c.pts);
        Track& t = tracks[l.pid];
        if (t.first < 0 || pts < t.first)
            t.first = pts;
        // Only a new highest PTS counts, as frames may be stored out of display order. The step is
        // the gap between the last two highest values and serves as the length of the final frame.
        if (pts > t.last) {
            if (t.last >= 0)
                t.step = pts - t.last;
            t.last = pts;
        }
    }
    if (tracks.empty())
        return nullptr;
    std::int64_t first = -1, end = 0;
    for (const auto& [pid, t] : tracks) {
        first = first < 0 ? t.first : std::min(first, t.first);
        // PTS 0, 3600 and 7200 give a step of 3600 and an end of 10800, so the next loop starts
        // one frame after the last.
        end = std::max(end, t.last + t.step);
    }
    clip->m_loopTicks = end - first;
    if (clip->m_loopTicks <= 0)
        return nullptr;
    return clip;
}

double TransportClip::byteRate() const
{
    // 1,880,000 bytes over 900,000 ticks (10 seconds) give 188,000 bytes per second. load()
    // refuses clips with no positive length, so the divisor is not zero.
    return double(m_bytes.size()) * 90000.0 / double(m_loopTicks);
}

void TransportClip::packet(std::size_t index, std::int64_t loop, std::uint8_t* counters, char* out) const
{
    std::copy_n(m_bytes.data() + index * kPacket, kPacket, out);
    auto* p = reinterpret_cast<std::uint8_t*>(out);
    const Layout l = layoutOf(p);
    // Null packets carry no clocks, and their counter has no meaning.
    if (l.pid == 0x1FFF)
        return;
    // The counter advances only on packets with payload; one without repeats the last value used
    // on its PID.
    if (l.payload) {
        p[3] = std::uint8_t((p[3] & 0xF0) | (counters[l.pid] & 0x0F));
        counters[l.pid] = std::uint8_t((counters[l.pid] + 1) & 0x0F);
    } else {
        p[3] = std::uint8_t((p[3] & 0xF0) | ((counters[l.pid] - 1) & 0x0F));
    }
    if (loop == 0)
        return;
    const std::int64_t shift = loop * m_loopTicks;
    if (const std::size_t at = pcrOffset(p, l)) {
        std::uint8_t* q = p + at;
        // The PCR base fills four bytes and the top bit of the fifth. The other bits of that byte
        // are kept, since a shift in whole 90 kHz ticks leaves the finer part unchanged.
        std::int64_t base = (std::int64_t(q[0]) << 25) | (std::int64_t(q[1]) << 17) | (std::int64_t(q[2]) << 9) |
                            (std::int64_t(q[3]) << 1) | (q[4] >> 7);
        base = (base + shift) % kClockWrap;
        q[0] = std::uint8_t(base >> 25);
        q[1] = std::uint8_t(base >> 17);
        q[2] = std::uint8_t(base >> 9);
        q[3] = std::uint8_t(base >> 1);
        q[4] = std::uint8_t(((base & 1) << 7) | (q[4] & 0x7F));
    }
    const PesClocks c = pesClocks(p, l);
    if (c.pts)
        writeTimestamp(p + c.pts, readTimestamp(p + c.pts) + shift);
    if (c.dts)
        writeTimestamp(p + c.dts, readTimestamp(p + c.dts) + shift);
}

void LiveControl::raise(Event event)
{
    // Counting instead of setting a flag lets one event reach every open connection without any of
    // them having to clear it.
    std::lock_guard lock(m_mutex);
    switch (event) {
    case Event::Close:
        ++m_marks.close;
        break;
    case Event::Reset:
        ++m_marks.reset;
        break;
    case Event::Stall:
        ++m_marks.stall;
        break;
    }
}

void LiveControl::setFailure(std::optional<int> status)
{
    std::lock_guard lock(m_mutex);
    m_failure = status;
}

std::optional<int> LiveControl::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

LiveControl::Marks LiveControl::marks() const
{
    std::lock_guard lock(m_mutex);
    return m_marks;
}

void sendLoopedClip(httplib::Response& res, const httplib::Request& req, int serverPort,
                    std::shared_ptr<const TransportClip> clip, std::shared_ptr<LiveControl> control,
                    std::optional<double> seconds, std::shared_ptr<std::atomic<bool>> stopping)
{
    auto connection = std::make_shared<Connection>();
    connection->clip = std::move(clip);
    connection->control = std::move(control);
    connection->stopping = std::move(stopping);
    connection->localPort = req.local_port > 0 ? req.local_port : serverPort;
    connection->remotePort = req.remote_port;
    if (connection->control) {
        // The marks are copied before the connection is counted as open, so an event raised by a
        // test that waited for the count is seen as new.
        connection->marks = connection->control->marks();
        connection->control->connectionOpened();
    }
    // Rounded down to whole packets: 60 seconds at 188,000 bytes per second are 60,000 packets.
    if (seconds)
        connection->packetLimit = std::size_t(*seconds * connection->clip->byteRate() / double(kPacket));

    res.status = 200;
    // The library calls this again after each chunk. Returning false breaks the connection off,
    // while done() ends the body properly.
    res.set_chunked_content_provider("video/mp2t", [connection](std::size_t, httplib::DataSink& sink) {
        Connection& c = *connection;
        const TransportClip& clip = *c.clip;
        for (;;) {
            if (c.stopping && c.stopping->load())
                return false;
            if (c.control) {
                const LiveControl::Marks now = c.control->marks();
                // When several events are pending, a reset goes before a close, and a close before
                // a stall.
                if (now.reset != c.marks.reset) {
                    c.reset();
                    return false;
                }
                if (now.close != c.marks.close) {
                    sink.done();
                    return true;
                }
                if (now.stall != c.marks.stall && !c.stalled) {
                    c.stalled = true;
                    c.control->connectionStalled(std::uint64_t(c.sent) * kPacket);
                }
            }
            if (c.stalled) {
                // Nothing more is sent; the connection stays until the client lets it go.
                if (!c.clientConnected())
                    return false;
                // Going back to the top keeps a stalled connection open to a stop, reset or close.
                std::this_thread::sleep_for(kPaceStep);
                continue;
            }
            if (c.packetLimit && c.sent >= *c.packetLimit) {
                sink.done();
                return true;
            }
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - c.started).count();
            // The byte budget so far: at 188,000 bytes per second, half a second after the start,
            // 282,000 bytes may have gone out.
            const double allowed = (elapsed + kLeadSeconds) * clip.byteRate();
            if (double((c.sent + kPacketsPerWrite) * kPacket) > allowed) {
                std::this_thread::sleep_for(kPaceStep);
                continue;
            }
            std::size_t count = kPacketsPerWrite;
            // The last chunk of a replay may be shorter; the check above guarantees that at least
            // one packet is left.
            if (c.packetLimit)
                count = std::min(count, *c.packetLimit - c.sent);
            std::vector<char> chunk(count * kPacket);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t n = c.sent + i;
                // With a clip of 1000 packets, packet 2500 of the stream is packet 500 of loop 2.
                clip.packet(n % clip.packetCount(), std::int64_t(n / clip.packetCount()), c.counters, chunk.data() + i * kPacket);
            }
            c.sent += count;
            return sink.write(chunk.data(), chunk.size());
        }
    });
}

}  // namespace velto::standin
