#pragma once

// What this process costs the machine: processor time and resident memory.
// The fault suite bounds them; the soak benchmark reports them over time.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

// Processor time this process has used, in seconds.
inline double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One "Vm…:" line of /proc/self/status in KiB (0 where /proc cannot tell).
inline qint64 ProcessStatusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Resident memory of this process in KiB, now.
inline qint64 ResidentKiB()
{
    return ProcessStatusKiB("VmRSS:");
}

// The most resident memory this process has had, in KiB: a buffer freed
// before anyone looked still shows here.
inline qint64 PeakResidentKiB()
{
    return ProcessStatusKiB("VmHWM:");
}

// Sets the peak back to what is resident now, so that the next peak belongs
// to what runs from here on. Linux allows it for the own process to any user
// (clear_refs value 5); false where the system does not.
inline bool ResetPeakResident()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return written;
}
