/*
 * Wraps a steady millisecond clock and two thread sleeps, one in milliseconds and one in
 * nanoseconds.
 */
#include "platform/Clock.h"

#include <QThread>

#include <chrono>
#include <thread>

namespace platform {

qint64 TickCountMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int milliseconds)
{
    // A zero or negative wait returns at once instead of reaching the sleep call.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void SleepNs(qint64 nanoseconds)
{
    if (nanoseconds > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}

} // namespace platform
