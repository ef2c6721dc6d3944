// What the benchmarks of the views share: running the event loop until a state holds, the
// window's frame swaps on one clock, and the statistics of their intervals.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

namespace velto::bench {

// Runs the event loop (never sleeping in it, so frames keep their pace) until the predicate holds
// or the time is up; whether it held.
inline bool runUntil(const std::function<bool()>& predicate, int timeoutMs)
{
    if (predicate())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return predicate();
}

// The moments the window swaps its frames (from the render thread), in ms on one clock.
class FrameClock {
public:
    explicit FrameClock(QQuickWindow* window)
    {
        m_clock.start();
        m_connection = QObject::connect(window, &QQuickWindow::frameSwapped, [this] {
            const double at = now();
            std::lock_guard lock(m_lock);
            m_swaps.push_back(at);
        });
    }
    ~FrameClock() { QObject::disconnect(m_connection); }
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    double now() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    // The first swap after that moment; none yet.
    std::optional<double> firstSwapAfter(double moment) const
    {
        std::lock_guard lock(m_lock);
        const auto it = std::upper_bound(m_swaps.begin(), m_swaps.end(), moment);
        return it == m_swaps.end() ? std::nullopt : std::optional(*it);
    }
    std::vector<double> swapsBetween(double from, double to) const
    {
        std::lock_guard lock(m_lock);
        std::vector<double> out;
        std::copy_if(m_swaps.begin(), m_swaps.end(), std::back_inserter(out), [&](double t) { return t >= from && t <= to; });
        return out;
    }

private:
    QElapsedTimer m_clock;
    mutable std::mutex m_lock;
    std::vector<double> m_swaps;
    QMetaObject::Connection m_connection;
};

struct FrameStats {
    int count = 0;
    double median = 0, p95 = 0, p99 = 0, max = 0;
    int over16 = 0, over33 = 0;
};

inline FrameStats statsOf(const std::vector<double>& swaps)
{
    std::vector<double> intervals;
    for (std::size_t i = 1; i < swaps.size(); ++i)
        intervals.push_back(swaps[i] - swaps[i - 1]);
    FrameStats s;
    if (intervals.empty())
        return s;
    std::sort(intervals.begin(), intervals.end());
    const auto at = [&](double q) { return intervals[std::min(intervals.size() - 1, std::size_t(q * double(intervals.size())))]; };
    s.count = int(intervals.size());
    s.median = at(0.5);
    s.p95 = at(0.95);
    s.p99 = at(0.99);
    s.max = intervals.back();
    s.over16 = int(std::count_if(intervals.begin(), intervals.end(), [](double d) { return d > 16.7; }));
    s.over33 = int(std::count_if(intervals.begin(), intervals.end(), [](double d) { return d > 33.4; }));
    return s;
}

}  // namespace velto::bench
