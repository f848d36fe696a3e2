#pragma once

#include <QtGlobal>

namespace platform {

// A millisecond count of a steady clock (never wraps, never jumps).
qint64 TickCountMs();
// Sleep the calling thread: the pause before an exchange (to the
// microsecond, as what is left of it is seldom whole milliseconds), the
// settling waits of a restart and a replay.
void SleepMs(int milliseconds);
void SleepNs(qint64 nanoseconds);

} // namespace platform
