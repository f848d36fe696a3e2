/*
 * Lists the /dev nodes whose names match the serial tty prefixes, keeps those with a positive port
 * number and a device behind them, and sorts them by that number. Each entry pairs the device path
 * with a name made of COM and the number; SystemDevicePath finds a number's path by enumerating
 * afresh.
 */
#include "platform/PortEnumeration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace platform {

namespace {

// A ttyS node exists for every UART slot the kernel reserves; only those
// whose port type is known (not 0) have a UART behind them.
bool DevicePresent(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    const QString name = QFileInfo(path).fileName();
    // Nodes with the other prefixes count as present once they exist.
    if (!name.startsWith(QLatin1String("ttyS")))
        return true;
    QFile type(QStringLiteral("/sys/class/tty/") + name + QStringLiteral("/type"));
    // An unreadable type file counts as no UART.
    if (!type.open(QIODevice::ReadOnly))
        return false;
    const QByteArray value = type.readAll().trimmed();
    return !value.isEmpty() && value != "0";
}

} // namespace

QList<SerialPortEntry> EnumerateSystemPorts()
{
    QList<SerialPortEntry> entries;
    const QStringList filters = {QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"),
                                 QStringLiteral("ttyAMA*")};
    const QStringList names = QDir(QStringLiteral("/dev")).entryList(filters, QDir::System | QDir::Files);
    for (const QString& name : names) {
        const QString path = QStringLiteral("/dev/") + name;
        const int number = PortDirectory::NumberOfDevice(path);
        // Nodes without a positive port number are skipped.
        if (number <= 0 || !DevicePresent(path))
            continue;
        entries.append({path, QStringLiteral("COM") + QString::number(number)});
    }
    // Ordered by port number, so COM2 comes before COM10 whatever order the names came in.
    std::sort(entries.begin(), entries.end(), [](const SerialPortEntry& a, const SerialPortEntry& b) {
        return PortNumberOfData(a.Data) < PortNumberOfData(b.Data);
    });
    return entries;
}

QString SystemDevicePath(int number)
{
    // The first entry with that number gives its path; none gives an empty string.
    for (const SerialPortEntry& entry : EnumerateSystemPorts()) {
        if (PortNumberOfData(entry.Data) == number)
            return entry.ValueName;
    }
    return QString();
}

} // namespace platform
