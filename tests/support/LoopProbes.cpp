/*
 * Measures what one request costs the process, from the kernel's /proc figures and the calling
 * thread's CPU clock. A RequestWatch takes the peak just after its restart as the baseline and
 * starts the ticks; its stop() takes the closing figures, so growth and stalls are to be read
 * after that. A probe is started, ticked and stopped on one thread, since the clock belongs to
 * whichever thread asks.
 */
#include "support/LoopProbes.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <ctime>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velto::test {

namespace {

std::chrono::nanoseconds threadCpuTime()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace

void PeakMemory::restart()
{
    // "5" resets the high-water mark to the present resident size (Linux 4.0 and later).
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The kernel gives the mark in kB: "VmHWM: 2048 kB" becomes 2097152 bytes. The result is -1 when
// the file cannot be opened or has no such line.
qint64 PeakMemory::peakBytes() const
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const auto m = hwm.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
}

bool PeakMemory::meaningful()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

EventLoopProbe::EventLoopProbe()
{
    m_timer.setInterval(5);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &EventLoopProbe::tick);
}

void EventLoopProbe::start()
{
    m_longest = {};
    m_last = threadCpuTime();
    m_timer.start();
}

void EventLoopProbe::stop()
{
    // A last tick by hand counts the busy stretch since the timer last fired, which would
    // otherwise be lost.
    tick();
    m_timer.stop();
}

void EventLoopProbe::tick()
{
    const auto now = threadCpuTime();
    // CPU readings of 12 ms and then 90 ms make a stretch of 78 ms; time spent waiting in the
    // event loop adds next to nothing.
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
}

RequestWatch::RequestWatch()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    m_memory.restart();
    m_start = m_memory.peakBytes();
    m_loop.start();
}

void RequestWatch::stop()
{
    m_loop.stop();
    m_peak = m_memory.peakBytes();
}

QString RequestWatch::brokenBounds(qint64 memoryBound, std::chrono::milliseconds stallBound) const
{
    constexpr qint64 kMiB = 1 << 20;
    QStringList broken;
    // longestStall() drops the fraction, so a stall of 50.9 ms still passes a bound of 50 ms.
    if (EventLoopProbe::meaningful() && longestStall() > stallBound)
        broken << QStringLiteral("the event loop stalled for %1 ms").arg(longestStall().count());
    if (PeakMemory::meaningful() && grownBytes() > memoryBound)
        broken << QStringLiteral("memory grew by %1 MiB, more than %2 MiB").arg(grownBytes() / kMiB).arg(memoryBound / kMiB);
    return broken.join(QStringLiteral("; "));
}

}  // namespace velto::test
