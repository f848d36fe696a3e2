/*
 * Lists the serial ports that the registry's SERIALCOMM key names, and builds the Windows device
 * path for a COM number.
 */
#include "platform/PortEnumeration.h"

#include <QSettings>

namespace platform {

QList<SerialPortEntry> EnumerateSystemPorts()
{
    QList<SerialPortEntry> entries;
    const QSettings key(QStringLiteral("HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM"), QSettings::NativeFormat);
    // Each registry value name is paired with its data read as a string; a missing key gives an
    // empty list.
    for (const QString& name : key.childKeys())
        entries.append({name, key.value(name).toString()});
    return entries;
}

QString SystemDevicePath(int number)
{
    return QStringLiteral("\\\\.\\COM") + QString::number(number);
}

} // namespace platform
