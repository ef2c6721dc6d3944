// What a benchmark reads of its own process: resident sizes from /proc/self/status, the peak set
// back to the current size, and the CPU time of every thread.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/resource.h>

namespace velto::bench {

// A field of /proc/self/status ("VmHWM", "VmRSS", "RssFile") in MB.
inline double statusMb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The high-water mark starts again from the current resident size.
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The CPU seconds the process has used, every thread's.
inline double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace velto::bench
