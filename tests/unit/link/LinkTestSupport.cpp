/*
 * Builds the shared link test rig and two helpers. The rig wires one port to its port list and
 * dialogs, and the exchange to that port and its flags, log, dialogs, terminal and host.
 * OpenLikeDiscovery then configures and opens the port, and PortsText writes the port list text
 * that the directory reads.
 */
#include "LinkTestSupport.h"
#include "QtTestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ctime>

LinkRig::LinkRig(const QString& portsText)
    : Ports(portsText), Port(Ports, Dialogs), Comm(Port, Flags, Log, Dialogs), Host(Port)
{
    Log.SetWriter([this](const QString& line) { LogLines.append(line); });
    Comm.SetTerminal(&Terminal);
    Comm.SetHost(&Host);
}

void LinkRig::OpenLikeDiscovery(int number, qint32 baud, quint32 responseTime)
{
    Port.SetEndOfResponse(QByteArrayLiteral("\r"));
    Port.SetShowErrors(false);
    Port.SetAllowEvents(false);
    Port.SetResponseTime(responseTime);
    Port.SetPort(number);
    Port.SetBaud(baud);
    Port.Open();
}

QString PortsText(const QList<QPair<int, QString>>& ports)
{
    QStringList parts;
    for (const auto& port : ports)
        parts.append(QStringLiteral("COM") + QString::number(port.first) + QLatin1Char('=') + port.second);
    return parts.join(QLatin1Char(';'));
}

// Adds the seconds and nanoseconds of this process's CPU time as milliseconds, so 2 s and 500000
// ns give 2000.5.
double ProcessCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}
