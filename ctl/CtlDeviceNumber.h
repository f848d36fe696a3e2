#pragma once

#include "platform/PortDirectory.h"

#include <QList>
#include <QString>

#include <functional>

// The path a link or a relative name leads to; empty when there is nothing
// there. The program asks the file system; tests give a table.
using CanonicalPathOf = std::function<QString(const QString& path)>;

// The COM number of the serial device at `path` as the panel numbers it: the
// number of the entry of `entries` (the system's list, or PULSEPANEL_PORTS)
// that leads to the same device, else the fixed numbering rule for its name or
// for the name its link leads to (/dev/serial/by-id/... → /dev/ttyUSB0 → 33).
// 0 when the device has none: it is then named by its path.
int DeviceComNumber(const QString& path, const QList<platform::SerialPortEntry>& entries,
                    const CanonicalPathOf& canonicalOf);
