// What a test measures of its own process while a request runs: the peak of its resident memory
// and the longest stretch the thread's event loop spent busy between two turns.
#pragma once

#include <QObject>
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

}  // namespace velto::test
