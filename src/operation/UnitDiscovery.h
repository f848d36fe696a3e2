#pragma once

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

// Finds the generator: every valid port in ascending order at each of the six
// baud rates, two identity queries each (the second counts), until a model of
// the accepted list answers. The port is then left open at that number and
// rate and the terminal is cleared; otherwise it is closed again. `rates`
// narrows the search when the line speed is known (pulsectl --baud).
bool FindUnit(TLKComPort& port, Communication& communication, UnitInfo& info, platform::Dialogs& dialogs,
              TerminalEcho* terminal, const QList<qint32>& rates = DiscoveryBaudRates());
