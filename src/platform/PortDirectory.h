#pragma once

#include <QList>
#include <QString>

namespace platform {

// One entry of the system's list of serial ports, in the shape of the Windows
// registry key HARDWARE\DEVICEMAP\SERIALCOMM: the value name (a device name;
// a path elsewhere) and its data, the port's name "COMn".
struct SerialPortEntry {
    QString ValueName;
    QString Data;
};

// The serial ports the system offers and the device behind each COM number.
//
// Windows: the registry key itself, and "\\.\COMn".
// Elsewhere, when the environment variable PULSEPANEL_PORTS is set it replaces
// the list: "COM7=/dev/pts/3;COM3=/dev/ttyUSB0" (entries separated by ';',
// each "COMn=path"; the path is the value name). A path may be a network
// endpoint, "COM9=tcp://192.168.1.20:4001" (platform/Endpoint.h), for a
// generator behind a serial device server. Otherwise the serial devices
// present are numbered by a fixed rule, so a device keeps its number:
//   /dev/ttyS<k>   -> COM<k+1>     (k 0..31, like COM1 = the first UART)
//   /dev/ttyUSB<k> -> COM<k+33>    (k 0..31)
//   /dev/ttyACM<k> -> COM<k+65>    (k 0..31)
//   /dev/ttyAMA<k> -> COM<k+97>    (k 0..31)
// Devices of other names are not listed; name them in PULSEPANEL_PORTS.
class PortDirectory {
public:
    // The system's list (environment or enumeration).
    PortDirectory();
    // A fixed list in the PULSEPANEL_PORTS form.
    explicit PortDirectory(const QString& portsText);

    QList<SerialPortEntry> Entries() const;
    // The device to open for COM number `number`; empty when there is none.
    QString DevicePath(int number) const;
    // The COM number whose device sits on the USB adapter of serial number
    // `usbSerial`, as the system describes it now; 0 when none does.
    int NumberOfUsbSerial(const QString& usbSerial) const;

    static QList<SerialPortEntry> ParsePortsText(const QString& portsText);
    // The fixed numbering rule for enumerated devices; 0 when the name has none.
    static int NumberOfDevice(const QString& devicePath);

private:
    bool fFixed = false;
    QList<SerialPortEntry> fFixedEntries;
};

// The entries' data "COMn" as a number: the first three characters are
// dropped and the rest must be a decimal number; 0 when it is not.
int PortNumberOfData(const QString& data);

} // namespace platform
