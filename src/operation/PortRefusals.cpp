/*
 * Collects the ports that failed to open for a reason the operator can act on, and turns them into
 * plain-language paragraphs. Note keeps a failure only if IsMendable accepts its kind, and drops
 * it when its device text is already listed. Survey runs Note over every valid port on the
 * caller's TLKComPort. Hint groups the stored refusals by kind through DevicesOf, in a fixed
 * order: permission first, then in-use, then the network kinds in table order.
 */
#include "operation/PortRefusals.h"

#include "link/TLKComPort.h"

namespace {

// "COM3  /dev/ttyS2" (the picker's entry) reads "COM3 (/dev/ttyS2)" in a sentence.
QString DeviceText(const QString& entry)
{
    // The picker separates the name from the device with two spaces. For "COM3  /dev/ttyS2" the
    // gap is at 4, so left(4) gives "COM3" and mid(6) gives "/dev/ttyS2". An entry without two
    // spaces comes back unchanged.
    const qsizetype gap = entry.indexOf(QStringLiteral("  "));
    if (gap < 0)
        return entry;
    return entry.left(gap) + QStringLiteral(" (") + entry.mid(gap + 2) + QLatin1Char(')');
}

// "A", "A and B", "A, B and C".
QString Enumeration(const QStringList& items)
{
    // No items joins to an empty string, and one item stands alone. Three items join the first two
    // with ", " and add " and C".
    if (items.size() <= 1)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

// A network endpoint's reasons, for one endpoint and for several, each with
// what to look at.
struct EndpointText {
    platform::SerialOpenFailure Kind;
    const char* One;
    const char* Many;
    const char* Remedy;
};

// The order of this table is the order of the network paragraphs in Hint. One or Many is chosen by
// how many devices share the kind.
constexpr EndpointText kEndpointTexts[] = {
    {platform::SerialOpenFailure::Refused, " refused the connection: nothing listens there.",
     " refused the connection: nothing listens there.",
     " Start the serial device server (such as ser2net) or correct the port number, then try again."},
    {platform::SerialOpenFailure::Unreachable, " cannot be reached from this computer.",
     " cannot be reached from this computer.", " Check the network and the address, then try again."},
    {platform::SerialOpenFailure::NoSuchHost, " names a host that is not known.", " name hosts that are not known.",
     " Check the host name or give its IP address, then try again."},
    {platform::SerialOpenFailure::TimedOut, " did not take the connection within %1 s.",
     " did not take the connection within %1 s.",
     " Check that the serial device server is on and reachable, then try again."},
    {platform::SerialOpenFailure::BadEndpoint, " is not written as a network address.",
     " are not written as network addresses.",
     " Write it as tcp://HOST:PORT, an IPv6 address in brackets (tcp://[::1]:4001)."},
};

} // namespace

void PortRefusals::Note(const TLKComPort& port)
{
    // The refusal is built from the port's current number and its last open failure, so this must
    // follow the failed Open directly.
    Note(port, {port.Port(), port.OpenFailure()});
}

void PortRefusals::Note(const TLKComPort& port, const PortRefusal& refusal)
{
    const platform::SerialOpenFailure kind = refusal.Kind;
    if (!IsMendable(kind))
        return;
    const QString device = DeviceText(port.PortEntryText(refusal.Number));
    // Duplicates are judged by device text, so a device noted twice keeps the kind it was first
    // noted with.
    for (const Refusal& noted : fRefusals) {
        if (noted.Device == device)
            return;
    }
    fRefusals.append({device, kind});
}

void PortRefusals::Survey(TLKComPort& port)
{
    // Saved first so the caller's settings come back after the loop; errors stay hidden while each
    // candidate is tried.
    const bool showErrors = port.ShowErrors();
    const int number = port.Port();
    port.SetShowErrors(false);
    for (const int candidate : port.GetValidSerialPorts()) {
        port.SetPort(candidate);
        // A port that opens is closed again at once, so the survey leaves none open.
        if (port.Open())
            port.Close();
        else
            Note(port);
    }
    port.SetPort(number);
    port.SetShowErrors(showErrors);
}

bool PortRefusals::IsMendable(platform::SerialOpenFailure kind)
{
    using platform::SerialOpenFailure;
    switch (kind) {
    case SerialOpenFailure::PermissionDenied:
    case SerialOpenFailure::InUse:
    case SerialOpenFailure::Refused:
    case SerialOpenFailure::Unreachable:
    case SerialOpenFailure::NoSuchHost:
    case SerialOpenFailure::TimedOut:
    case SerialOpenFailure::BadEndpoint:
        return true;
    default:
        // Other, None and any kind not listed above give no hint.
        return false;
    }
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
        // The verb agrees with the count: "COM3 is" but "COM3 and COM4 are".
        hint.append(Enumeration(busy) + (busy.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) +
                    QStringLiteral(" in use by another program. Close that program, then try again."));
    }
    for (const EndpointText& text : kEndpointTexts) {
        const QStringList devices = DevicesOf(text.Kind);
        if (devices.isEmpty())
            continue;
        QString reason = QLatin1String(devices.size() == 1 ? text.One : text.Many);
        // Only the TimedOut texts contain %1. Integer division truncates, so 2500 ms would read "2
        // s".
        reason.replace(QStringLiteral("%1"), QString::number(platform::SerialDevice::kConnectTimeoutMs / 1000));
        hint.append(Enumeration(devices) + reason + QLatin1String(text.Remedy));
    }
    return hint;
}
