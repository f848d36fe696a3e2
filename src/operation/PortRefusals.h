#pragma once

#include "platform/SerialDevice.h"

#include <QList>
#include <QString>
#include <QStringList>

class TLKComPort;

// One port that could not be opened, and why, in the device's own terms
// (SerialDevice::OpenFailure): a face words the kind itself and never reads
// the system's error text.
struct PortRefusal {
    int Number = 0;
    platform::SerialOpenFailure Kind = platform::SerialOpenFailure::Other;
    bool operator==(const PortRefusal&) const = default;
};

// The ports that a scan or the picker could not open for a reason the
// operator can mend: no permission for the device, another program holding
// it, or a network endpoint that refused, cannot be reached, has a host name
// nobody knows, did not answer in time or is not written as an address.
// Discovery notes them as it goes on; the operator is told once, after the
// message that no generator was found.
class PortRefusals {
public:
    // After `port` failed to open at its current number: keeps the port when
    // the failure is one the operator can do something about.
    void Note(const TLKComPort& port);
    // The same for a refusal taken earlier; `port` names its device.
    void Note(const TLKComPort& port, const PortRefusal& refusal);
    // Opens each valid port once, as the picker is about to, and notes the
    // ones that refuse. The port is left closed, with its number and its
    // ShowErrors as they were.
    void Survey(TLKComPort& port);
    bool IsEmpty() const { return fRefusals.isEmpty(); }
    // The hint in plain words, one paragraph per kind of failure; empty when
    // nothing was noted.
    QStringList Hint() const;

private:
    struct Refusal {
        QString Device;
        platform::SerialOpenFailure Kind = platform::SerialOpenFailure::None;
    };
    QStringList DevicesOf(platform::SerialOpenFailure kind) const;
    static bool IsMendable(platform::SerialOpenFailure kind);

    QList<Refusal> fRefusals;
};
