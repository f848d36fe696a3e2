#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class Communication;
class PortRefusals;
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

// Finds the generator: every valid port in ascending order at each of the six
// baud rates, two identity queries each (the second counts), until a model of
// the accepted list answers. The port is then left open at that number and
// rate and the terminal is cleared; otherwise it is closed again. `rates`
// narrows the search when the line speed is known (pulsectl --baud). Ports
// that could not be opened for want of permission or because another program
// holds them are noted in `refusals` when given; the scan goes on past them.
bool FindUnit(TLKComPort& port, Communication& communication, UnitInfo& info, platform::Dialogs& dialogs,
              TerminalEcho* terminal, const QList<qint32>& rates = DiscoveryBaudRates(),
              PortRefusals* refusals = nullptr);
