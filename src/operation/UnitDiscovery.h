#pragma once

#include "operation/PortRefusals.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Communication;
class TLKComPort;
class TerminalEcho;
struct UnitInfo;

namespace platform {
class Dialogs;
}

// The baud rates discovery tries on each port, in this order.
QList<qint32> DiscoveryBaudRates();

// Asks the generator who it is ("*IDN" with the query's "?") and splits the
// reply into `info`.
void ParseIDN(Communication& communication, UnitInfo& info);

// What a search for the generator came to. Each face decides by Result and
// names the ports from the two lists: the window's prompt, pulsectl's exit
// code and its line.
struct DiscoveryOutcome {
    enum class Kind : quint8 {
        Found,        // a model of the accepted list answered on Port at Baud; the port is left open there
        NoPorts,      // the system lists no serial port: nothing was searched
        NotFound,     // no generator answered on the ports of Searched, and those of Refused could not be opened
        TooManyPorts, // over a hundred ports listed: a misconfigured system, so nothing counts as found
    };
    Kind Result = Kind::NotFound;
    int Port = 0;
    qint32 Baud = 0;
    QList<int> Searched;        // the ports that opened and were asked, in order
    QList<PortRefusal> Refused; // the ports that could not be opened, in order, each with why

    bool Found() const { return Result == Kind::Found; }
};

// Who answers on the port already open (File › Choose Port…'s choice): the
// six rates in turn, two identity queries each, as the search asks every
// port. Returns the rate a model of the accepted list answered at, with the
// port left there and the terminal cleared, or 0 when none did (the port
// stays open, at the last rate tried, and `info` holds the last reply's parse).
// A network endpoint whose server fixes the line speed (tcp://) is asked at
// the port's current rate only.
qint32 IdentifyUnit(TLKComPort& port, Communication& communication, UnitInfo& info, TerminalEcho* terminal,
                    const QList<qint32>& rates = DiscoveryBaudRates());

// The search itself, as FindUnit makes it, showing nothing: what came of it
// is the value.
DiscoveryOutcome SearchUnit(TLKComPort& port, Communication& communication, UnitInfo& info, TerminalEcho* terminal,
                            const QList<qint32>& rates = DiscoveryBaudRates());

// Finds the generator: every valid port in ascending order at each of the six
// baud rates, two identity queries each (the second counts), until a model of
// the accepted list answers. The port is then left open at that number and
// rate and the terminal is cleared; otherwise it is closed again. `rates`
// narrows the search when the line speed is known (pulsectl --baud); a port
// whose server fixes the line speed (tcp://) is asked at its current rate
// alone. Ports
// that could not be opened for a reason the operator can mend (PortRefusals)
// are noted in `refusals` when given; the scan goes on past them.
// A system without ports is told in a box ("No available ports.").
bool FindUnit(TLKComPort& port, Communication& communication, UnitInfo& info, platform::Dialogs& dialogs,
              TerminalEcho* terminal, const QList<qint32>& rates = DiscoveryBaudRates(),
              PortRefusals* refusals = nullptr);
