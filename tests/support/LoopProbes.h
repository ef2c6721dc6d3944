// What a test measures of its own process while a request runs: the peak of its resident memory
// and the longest stretch the thread's event loop spent busy between two turns.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

namespace velto::test {

// The resident memory's high-water mark, restarted from the present size.
class PeakMemory {
public:
    PeakMemory() { restart(); }
    void restart();
    // The most the process held since the restart, in bytes.
    qint64 peakBytes() const;
    // The memory figures of a sanitized build are the sanitizer's, not the program's.
    static bool meaningful();
};

// Ticks every few milliseconds on the thread it lives on and keeps the longest stretch of that
// thread's CPU time between two ticks. CPU time, not wall time: a busy machine that preempts the
// process is not a stall of ours, a long parse on the thread is.
class EventLoopProbe : public QObject {
    Q_OBJECT
public:
    EventLoopProbe();
    void start();
    void stop();
    std::chrono::milliseconds longestStall() const { return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest); }
    // A sanitized build's CPU time is the sanitizer's too (every access checked, every large
    // block poisoned as it is taken): its stalls say nothing of the program's.
    static bool meaningful() { return PeakMemory::meaningful(); }

private:
    void tick();
    QTimer m_timer;
    std::chrono::nanoseconds m_last{};
    std::chrono::nanoseconds m_longest{};
};

// Both while a request runs: the memory it grows by and the event loop's longest stall, and which
// of their bounds it broke.
class RequestWatch {
public:
    // Memory freed by earlier cases is handed back first: kept by the allocator, it would be
    // reused unseen, and the peak would tell less than the request held.
    RequestWatch();
    void stop();
    qint64 grownBytes() const { return m_peak - m_start; }
    std::chrono::milliseconds longestStall() const { return m_loop.longestStall(); }
    // None, or which bound the request broke and by how much (only those the build can measure).
    QString brokenBounds(qint64 memoryBound, std::chrono::milliseconds stallBound = std::chrono::milliseconds(50)) const;

private:
    PeakMemory m_memory;
    EventLoopProbe m_loop;
    qint64 m_start = 0;
    qint64 m_peak = 0;
};

}  // namespace velto::test
