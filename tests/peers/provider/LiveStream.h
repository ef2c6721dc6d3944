// The stand-in provider's real live stream: an MPEG transport stream clip sent again and again
// at its own pace, its clocks (PCR, PTS, DTS) and continuity counters carried on across the
// loops, so that players decode one endless stream.
//
// Tests act on the live connections through LiveControl: end the open ones cleanly, reset them
// (TCP RST), stall them (connection kept, no more data), or make new ones fail with a status.
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velto::standin {

class TransportClip {
public:
    // Reads the clip; none when it is not a transport stream with timestamps.
    static std::shared_ptr<const TransportClip> load(const std::string& path);

    const std::string& bytes() const { return m_bytes; }
    std::size_t packetCount() const { return m_bytes.size() / 188; }
    // Length of one loop in 90 kHz ticks.
    std::int64_t loopTicks() const { return m_loopTicks; }
    // Bytes per second at the clip's own pace.
    double byteRate() const;

    // Packet `index` of loop `loop`, with its clocks moved by `loop` loops and its continuity
    // counter carried on from `counters` (one per PID, updated).
    void packet(std::size_t index, std::int64_t loop, std::uint8_t* counters, char* out) const;

private:
    std::string m_bytes;
    std::int64_t m_loopTicks = 0;
};

// What the tests ask of the live connections. Events apply to the connections open when they
// are given; a failure applies to the requests that come while it is set.
class LiveControl {
public:
    enum class Event { Close, Reset, Stall };

    void raise(Event event);
    void setFailure(std::optional<int> status);
    std::optional<int> failure() const;
    int openConnections() const { return m_open.load(); }
    void connectionOpened() { ++m_open; }
    void connectionClosed() { --m_open; }
    // The open connections that have stalled, and the bytes of clip they had sent by then: a
    // test knows what is still to arrive and that nothing follows.
    int stalledConnections() const { return m_stalled.load(); }
    std::uint64_t bytesBeforeStalls() const { return m_bytesBeforeStalls.load(); }
    void connectionStalled(std::uint64_t bytesSent)
    {
        m_bytesBeforeStalls += bytesSent;
        ++m_stalled;
    }
    void stalledConnectionClosed() { --m_stalled; }

    struct Marks {
        std::uint64_t close = 0;
        std::uint64_t reset = 0;
        std::uint64_t stall = 0;
    };
    Marks marks() const;

private:
    mutable std::mutex m_mutex;
    Marks m_marks;
    std::optional<int> m_failure;
    std::atomic<int> m_open{0};
    std::atomic<int> m_stalled{0};
    std::atomic<std::uint64_t> m_bytesBeforeStalls{0};
};

// Serves the clip on a response: endless for a live channel (`control` given), or `seconds`
// long for a replay.
void sendLoopedClip(httplib::Response& res, const httplib::Request& req, int serverPort,
                    std::shared_ptr<const TransportClip> clip, std::shared_ptr<LiveControl> control,
                    std::optional<double> seconds, std::shared_ptr<std::atomic<bool>> stopping);

}  // namespace velto::standin
