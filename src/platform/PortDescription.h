#pragma once

#include <QString>

namespace platform {

// What the system says about the serial device at `devicePath` (the adapter's
// description and maker, "FT232R USB UART (FTDI)"); empty when it says
// nothing, as for a pseudo-terminal.
QString PortDescription(const QString& devicePath);

} // namespace platform
