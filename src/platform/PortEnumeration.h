#pragma once

#include "platform/PortDirectory.h"

namespace platform {

// The operating system's own list of serial ports (one implementation per system).
QList<SerialPortEntry> EnumerateSystemPorts();
// The device of COM number `number` on this system; empty when there is none.
QString SystemDevicePath(int number);

} // namespace platform
