// What the benchmarks of the views share: running the event loop until a state holds, scrolling a
// list back and forth, the window's frame swaps on one clock, and the statistics of their
// intervals.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cmath>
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

// Animates the list's contentY to its end and back at `pxPerSecond` until `seconds` are spent;
// false when the list does not scroll.
inline bool scrollBackAndForth(QQuickItem* list, double seconds, double pxPerSecond)
{
    QElapsedTimer spent;
    spent.start();
    const qint64 total = qint64(seconds * 1000);
    bool down = true;
    while (spent.elapsed() < total) {
        const double top = list->property("originY").toDouble();
        const double end = top + list->property("contentHeight").toDouble() - list->height();
        if (end <= top)
            return false;
        const double from = list->property("contentY").toDouble();
        const double to = down ? end : top;
        QPropertyAnimation animation(list, "contentY");
        animation.setStartValue(from);
        animation.setEndValue(to);
        animation.setDuration(std::max(1, int(std::abs(to - from) / pxPerSecond * 1000)));
        animation.start();
        runUntil([&] { return animation.state() == QAbstractAnimation::Stopped; }, int(std::max<qint64>(1, total - spent.elapsed())));
        animation.stop();
        // A list's content height is an estimate that grows as rows are made: a pass may stop short.
        if (list->property(down ? "atYEnd" : "atYBeginning").toBool())
            down = !down;
    }
    return true;
}

// The moments the window swaps its frames (from the render thread), in ms on one clock, and the
// application's own share of each frame: from the animations' step on the UI thread through the
// polish to the end of the scene's synchronisation, the time the UI thread holds the frame. Under
// a software rasteriser the swaps are paced by drawing; this share is what the code controls.
class FrameClock {
public:
    explicit FrameClock(QQuickWindow* window)
    {
        m_clock.start();
        m_connections.push_back(QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            const double at = now();
            std::lock_guard lock(m_lock);
            m_swaps.push_back(at);
        }, Qt::DirectConnection));
        m_connections.push_back(QObject::connect(window, &QQuickWindow::afterAnimating, window, [this] {
            const double at = now();
            std::lock_guard lock(m_lock);
            m_animatedAt = at;
        }, Qt::DirectConnection));
        m_connections.push_back(QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [this] {
            const double at = now();
            std::lock_guard lock(m_lock);
            if (m_animatedAt) {
                m_work.push_back({*m_animatedAt, at - *m_animatedAt});
                m_animatedAt.reset();
            }
        }, Qt::DirectConnection));
    }
    ~FrameClock()
    {
        for (const auto& c : m_connections)
            QObject::disconnect(c);
    }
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

    // The UI thread's share of each frame begun between the two moments, in ms.
    std::vector<double> uiWorkBetween(double from, double to) const
    {
        std::lock_guard lock(m_lock);
        std::vector<double> out;
        for (const auto& [at, length] : m_work)
            if (at >= from && at <= to)
                out.push_back(length);
        return out;
    }

private:
    QElapsedTimer m_clock;
    mutable std::mutex m_lock;
    std::vector<double> m_swaps;
    std::optional<double> m_animatedAt;
    std::vector<std::pair<double, double>> m_work;
    std::vector<QMetaObject::Connection> m_connections;
};

struct FrameStats {
    int count = 0;
    double median = 0, p95 = 0, p99 = 0, max = 0;
    int over16 = 0, over33 = 0;
};

// The statistics of durations (frame intervals, or the UI thread's share of frames).
inline FrameStats statsOfDurations(std::vector<double> intervals)
{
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

// The statistics of the intervals between swaps.
inline FrameStats statsOf(const std::vector<double>& swaps)
{
    std::vector<double> intervals;
    for (std::size_t i = 1; i < swaps.size(); ++i)
        intervals.push_back(swaps[i] - swaps[i - 1]);
    return statsOfDurations(std::move(intervals));
}

}  // namespace velto::bench
