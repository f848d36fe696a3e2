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

namespace {

// The line settings of the search: a generator answers its identity at once,
// so a port that stays quiet for 100 ms is passed over.
void UseSearchSettings(TLKComPort& port)
{
    port.SetEndOfResponse(QByteArrayLiteral("\r"));
    port.SetAllowEvents(false);
    port.SetShowErrors(false);
    port.SetResponseTime(100);
}

// Each rate in turn on the open port; the rate a model of the accepted list
// answered at, or 0.
qint32 AskAtEachRate(TLKComPort& port, Communication& communication, UnitInfo& info, TerminalEcho* terminal,
                     const QList<qint32>& rates)
{
    // Behind a serial device server the line runs at the server's speed,
    // whatever the port is told, and a new rate would only cost a new
    // connection: the generator is asked at the port's current rate alone,
    // as at one rate of the scan (the server has just opened the line, and
    // what it held may garble the first answer). One that does not answer
    // there would not answer at any other.
    if (port.LineSpeedFixed()) {
        ParseIDN(communication, info);
        ParseIDN(communication, info);
        if (!IsDiscoverableModel(info.Model))
            return 0;
        if (terminal != nullptr)
            terminal->Clear();
        return port.Baud();
    }
    for (const qint32 baud : rates) {
        port.SetBaud(baud);
        // The first answer after a change of rate may be garbled by what the
        // line held before; only the second one counts.
        ParseIDN(communication, info);
        ParseIDN(communication, info);
        if (IsDiscoverableModel(info.Model)) {
            if (terminal != nullptr)
                terminal->Clear();
            return baud;
        }
    }
    return 0;
}

} // namespace

qint32 IdentifyUnit(TLKComPort& port, Communication& communication, UnitInfo& info, TerminalEcho* terminal,
                    const QList<qint32>& rates)
{
    UseSearchSettings(port);
    return AskAtEachRate(port, communication, info, terminal, rates);
}

DiscoveryOutcome SearchUnit(TLKComPort& port, Communication& communication, UnitInfo& info, TerminalEcho* terminal,
                            const QList<qint32>& rates)
{
    UseSearchSettings(port);

    DiscoveryOutcome outcome;
    const QList<int> ports = port.GetValidSerialPorts();
    if (ports.isEmpty()) {
        outcome.Result = DiscoveryOutcome::Kind::NoPorts;
        return outcome;
    }

    bool found = false;
    for (const int number : ports) {
        port.SetPort(number);
        if (port.Open()) {
            outcome.Searched.append(number);
            const qint32 baud = AskAtEachRate(port, communication, info, terminal, rates);
            if (baud != 0) {
                found = true;
                outcome.Port = number;
                outcome.Baud = baud;
            }
        } else {
            // Why, as the device tells it: the operator can mend a permission
            // or close the other program, but only if told which.
            outcome.Refused.append({number, port.OpenFailure()});
        }
        if (found)
            break;
        port.Close();
    }
    // Past a hundred ports the list is not believable (a misconfigured
    // system), so no generator counts as found.
    if (ports.size() > 100)
        outcome.Result = DiscoveryOutcome::Kind::TooManyPorts;
    else
        outcome.Result = found ? DiscoveryOutcome::Kind::Found : DiscoveryOutcome::Kind::NotFound;
    return outcome;
}

bool FindUnit(TLKComPort& port, Communication& communication, UnitInfo& info, platform::Dialogs& dialogs,
              TerminalEcho* terminal, const QList<qint32>& rates, PortRefusals* refusals)
{
    const DiscoveryOutcome outcome = SearchUnit(port, communication, info, terminal, rates);
    if (outcome.Result == DiscoveryOutcome::Kind::NoPorts)
        dialogs.ShowMessage(QStringLiteral("No available ports."));
    if (refusals != nullptr) {
        for (const PortRefusal& refusal : outcome.Refused)
            refusals->Note(port, refusal);
    }
    return outcome.Found();
}
