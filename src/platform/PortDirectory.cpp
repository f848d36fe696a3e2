/*
 * Maps COM numbers to devices, either from a fixed "COMn=path" list (PULSEPANEL_PORTS or a given
 * text) or from the system's enumeration. The constructor makes that choice once, and Entries,
 * DevicePath and NumberOfUsbSerial each branch on it, with PortNumberOfData turning an entry's
 * "COMn" into its number.
 */
#include "platform/PortDirectory.h"

#include "platform/PortEnumeration.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace platform {

PortDirectory::PortDirectory()
{
    const QByteArray env = qgetenv("PULSEPANEL_PORTS");
    // isNull rather than isEmpty: a variable set but empty still fixes the list, as an empty one.
    if (!env.isNull()) {
        fFixed = true;
        fFixedEntries = ParsePortsText(QString::fromLocal8Bit(env));
    }
}

PortDirectory::PortDirectory(const QString& portsText) : fFixed(true), fFixedEntries(ParsePortsText(portsText)) {}

QList<SerialPortEntry> PortDirectory::ParsePortsText(const QString& portsText)
{
    QList<SerialPortEntry> entries;
    const QStringList parts = portsText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // Skips parts with no '=' and parts with nothing before it.
        if (eq <= 0)
            continue;
        SerialPortEntry entry;
        entry.Data = part.left(eq).trimmed();
        entry.ValueName = part.mid(eq + 1).trimmed();
        // A name part is kept as written, so "COMx" stays and later reads as number 0.
        if (!entry.ValueName.isEmpty())
            entries.append(entry);
    }
    return entries;
}

int PortDirectory::NumberOfDevice(const QString& devicePath)
{
    struct Rule {
        const char* prefix;
        int base;
    };
    static constexpr Rule kRules[] = {{"/dev/ttyS", 1}, {"/dev/ttyUSB", 33}, {"/dev/ttyACM", 65}, {"/dev/ttyAMA", 97}};
    for (const Rule& rule : kRules) {
        const QLatin1String prefix(rule.prefix);
        if (!devicePath.startsWith(prefix))
            continue;
        const QString rest = devicePath.mid(prefix.size());
        bool ok = false;
        const int k = rest.toInt(&ok, 10);
        // The round-trip test rejects forms like "07", so each device has one number: /dev/ttyUSB2
        // gives 33 + 2 = 35.
        if (ok && k >= 0 && k < 32 && rest == QString::number(k))
            return rule.base + k;
    }
    return 0;
}

QList<SerialPortEntry> PortDirectory::Entries() const
{
    if (fFixed)
        return fFixedEntries;
    return EnumerateSystemPorts();
}

QString PortDirectory::DevicePath(int number) const
{
    if (number <= 0)
        return QString();
    if (!fFixed)
        return SystemDevicePath(number);
    for (const SerialPortEntry& entry : fFixedEntries) {
        // With duplicate numbers the first entry wins.
        if (PortNumberOfData(entry.Data) == number)
            return entry.ValueName;
    }
    return QString();
}

int PortDirectory::NumberOfUsbSerial(const QString& usbSerial) const
{
    if (usbSerial.isEmpty())
        return 0;
    const QList<QSerialPortInfo> described = QSerialPortInfo::availablePorts();
    for (const SerialPortEntry& entry : Entries()) {
        const int number = PortNumberOfData(entry.Data);
        const QString path = DevicePath(number);
        if (number <= 0 || path.isEmpty())
            continue;
        const QString wanted = QFileInfo(path).canonicalFilePath();
        for (const QSerialPortInfo& info : described) {
            const QString location = info.systemLocation();
            const bool same = location == path || (!wanted.isEmpty() && QFileInfo(location).canonicalFilePath() == wanted);
            if (same && info.serialNumber().trimmed() == usbSerial)
                return number;
        }
    }
    return 0;
}

int PortNumberOfData(const QString& data)
{
    // "COM12" gives 12. The digit loop rejects signs that toInt would accept, and a number too
    // large for int fails toInt and gives 0.
    const QString digits = data.mid(3);
    if (digits.isEmpty())
        return 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const int number = digits.toInt(&ok, 10);
    return ok ? number : 0;
}

} // namespace platform
