#pragma once

#include <QString>

namespace platform {

// What the system says about the serial device at `devicePath`: for a USB
// adapter its product and maker and its serial number,
// "FT232R USB UART (FTDI), serial A12345"; empty when it says nothing, as for
// a pseudo-terminal or a network endpoint.
QString PortDescription(const QString& devicePath);

// The same text from the parts the system gives; empty parts are left out.
QString DescribePort(const QString& product, const QString& manufacturer, const QString& serialNumber);

} // namespace platform
