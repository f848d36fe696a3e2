#include "operation/UnitDiscovery.h"

#include "link/Communication.h"
#include "link/TLKComPort.h"
#include "link/TerminalEcho.h"
#include "model/UnitInfo.h"
#include "operation/PortRefusals.h"
#include "platform/Dialogs.h"

QList<qint32> DiscoveryBaudRates()
{
    return {115200, 57600, 38400, 19200, 9600, 4800};
}

void ParseIDN(Communication& communication, UnitInfo& info)
{
    ParseIdentityReply(communication.QueryValue(QByteArrayLiteral("*IDN")), info);
}

bool FindUnit(TLKComPort& port, Communication& communication, UnitInfo& info, platform::Dialogs& dialogs,
              TerminalEcho* terminal, const QList<qint32>& rates, PortRefusals* refusals)
{
    port.SetEndOfResponse(QByteArrayLiteral("\r"));
    port.SetAllowEvents(false);
    port.SetShowErrors(false);
    port.SetResponseTime(100);

    const QList<int> ports = port.GetValidSerialPorts();
    if (ports.isEmpty()) {
        dialogs.ShowMessage(QStringLiteral("No available ports."));
        return false;
    }

    bool found = false;
    for (const int number : ports) {
        port.SetPort(number);
        if (port.Open()) {
            for (const qint32 baud : rates) {
                port.SetBaud(baud);
                // The first answer after a change of rate may be garbled by
                // what the line held before; only the second one counts.
                ParseIDN(communication, info);
                ParseIDN(communication, info);
                if (IsDiscoverableModel(info.Model)) {
                    if (terminal != nullptr)
                        terminal->Clear();
                    found = true;
                    break;
                }
            }
        } else if (refusals != nullptr) {
            refusals->Note(port);
        }
        if (found)
            break;
        port.Close();
    }
    // Past a hundred ports the list is not believable (a misconfigured
    // system), so no generator counts as found.
    if (ports.size() > 100)
        return false;
    return found;
}
