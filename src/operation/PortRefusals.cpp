#include "operation/PortRefusals.h"

#include "link/TLKComPort.h"

namespace {

// "COM3  /dev/ttyS2" (the picker's entry) reads "COM3 (/dev/ttyS2)" in a sentence.
QString DeviceText(const QString& entry)
{
    const qsizetype gap = entry.indexOf(QStringLiteral("  "));
    if (gap < 0)
        return entry;
    return entry.left(gap) + QStringLiteral(" (") + entry.mid(gap + 2) + QLatin1Char(')');
}

// "A", "A and B", "A, B and C".
QString Enumeration(const QStringList& items)
{
    if (items.size() <= 1)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

} // namespace

void PortRefusals::Note(const TLKComPort& port)
{
    Note(port, {port.Port(), port.OpenFailure()});
}

void PortRefusals::Note(const TLKComPort& port, const PortRefusal& refusal)
{
    const platform::SerialOpenFailure kind = refusal.Kind;
    if (kind != platform::SerialOpenFailure::PermissionDenied && kind != platform::SerialOpenFailure::InUse)
        return;
    const QString device = DeviceText(port.PortEntryText(refusal.Number));
    for (const Refusal& noted : fRefusals) {
        if (noted.Device == device)
            return;
    }
    fRefusals.append({device, kind});
}

void PortRefusals::Survey(TLKComPort& port)
{
    const bool showErrors = port.ShowErrors();
    const int number = port.Port();
    port.SetShowErrors(false);
    for (const int candidate : port.GetValidSerialPorts()) {
        port.SetPort(candidate);
        if (port.Open())
            port.Close();
        else
            Note(port);
    }
    port.SetPort(number);
    port.SetShowErrors(showErrors);
}

QStringList PortRefusals::DevicesOf(platform::SerialOpenFailure kind) const
{
    QStringList devices;
    for (const Refusal& refusal : fRefusals) {
        if (refusal.Kind == kind)
            devices.append(refusal.Device);
    }
    return devices;
}

QStringList PortRefusals::Hint() const
{
    QStringList hint;
    const QStringList denied = DevicesOf(platform::SerialOpenFailure::PermissionDenied);
    if (!denied.isEmpty()) {
        hint.append(QStringLiteral("No permission to open ") + Enumeration(denied) +
                    QStringLiteral(". To use serial ports your user must be in the dialout group "
                                   "(sudo adduser $USER dialout), then log out and log in again."));
    }
    const QStringList busy = DevicesOf(platform::SerialOpenFailure::InUse);
    if (!busy.isEmpty()) {
        hint.append(Enumeration(busy) + (busy.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) +
                    QStringLiteral(" in use by another program. Close that program, then try again."));
    }
    return hint;
}
