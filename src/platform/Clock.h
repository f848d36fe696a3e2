#pragma once

#include <QtGlobal>

namespace platform {

// A millisecond count of a steady clock (never wraps, never jumps).
qint64 TickCountMs();
// Sleeps the calling thread; the panel's only sleep is the pause before an exchange.
void SleepMs(int milliseconds);

} // namespace platform
