/*
 * Builds the rig. It sends log lines to LogLines and wires the window into the link and the pump.
 * It then gives the port CR-ended replies, a 2000 ms reply time and a timeout that goes to Comm,
 * and opens it.
 */
#include "OperationRig.h"
#include "QtTestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

OperationRig::OperationRig(const QStringList& simOptions)
    : Sim(simOptions), Ports(QStringLiteral("COM4=") + Sim.Device()), Port(Ports, Dialogs),
      Comm(Port, Flags, Log, Dialogs), Window(Port), Pump(Flags, Port, Comm, Log, Window),
      Poll(Flags, Port, Comm, Settings.ShotCounterEnabled, Info, Dialogs, Window)
{
    Log.SetWriter([this](const QString& line) { LogLines.append(line); });
    Comm.SetTerminal(&Window);
    Comm.SetHost(&Window);
    Comm.SetPauseMs(1);
    Pump.SetTerminal(&Window);
    Port.SetEndOfResponse(QByteArrayLiteral("\r"));
    Port.SetShowErrors(false);
    Port.SetResponseTime(2000);
    // Port 4 is found through Ports, which maps COM4 to the simulator's device.
    Port.SetPort(4);
    Port.SetBaud(115200);
    Port.SetAllowEvents(true);
    Port.SetOnTimeout([this](TLKComPort*) { Comm.HandleCommTimeout(); });
    Port.Open();
}
