/*
 * Finds a device's COM number. An entry whose name is the path, or leads to the same canonical
 * path, wins if its number is positive. Otherwise the naming rule is tried on the path, and then
 * on its canonical path.
 */
#include "CtlDeviceNumber.h"

int DeviceComNumber(const QString& path, const QList<platform::SerialPortEntry>& entries,
                    const CanonicalPathOf& canonicalOf)
{
    const QString canonical = canonicalOf(path);
    for (const platform::SerialPortEntry& entry : entries) {
        if (entry.ValueName == path || (!canonical.isEmpty() && canonicalOf(entry.ValueName) == canonical)) {
            const int number = platform::PortNumberOfData(entry.Data);
            if (number > 0)
                return number;
        }
    }
    const int number = platform::PortDirectory::NumberOfDevice(path);
    // An empty canonical path returns the path's own number, even when that number is 0.
    if (number > 0 || canonical.isEmpty())
        return number;
    return platform::PortDirectory::NumberOfDevice(canonical);
}
