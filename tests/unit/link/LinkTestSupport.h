#pragma once

#include "link/CommLog.h"
#include "link/Communication.h"
#include "link/LinkFlags.h"
#include "link/TLKComPort.h"
#include "link/TerminalEcho.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"

#include <QStringList>

#include <memory>

// Terminal lines as the window would show them.
class RecordingTerminal : public TerminalEcho {
public:
    struct Line {
        QString Text;
        TerminalColour Colour;
    };
    void AppendLine(const QString& line, TerminalColour colour) override { Lines.append({line, colour}); }
    void Clear() override
    {
        Lines.clear();
        ++Clears;
    }
    QList<Line> Lines;
    int Clears = 0;
};

// What the lost-communication prompt reaches outside the link.
class RecordingHost : public CommunicationHost {
public:
    explicit RecordingHost(TLKComPort& port) : fPort(port) {}
    void StopStatusTimer() override { Calls.append(QStringLiteral("StopStatusTimer")); }
    void StartStatusTimer() override { Calls.append(QStringLiteral("StartStatusTimer")); }
    // The program ends: the port goes quiet for good, as the window's
    // restart and exit make it.
    void RestartApp() override
    {
        Calls.append(QStringLiteral("RestartApp"));
        fPort.Shutdown();
    }
    void ExitApp() override
    {
        Calls.append(QStringLiteral("ExitApp"));
        fPort.Shutdown();
    }
    QStringList Calls;

private:
    TLKComPort& fPort;
};

// One port, its exchange and the recorders around it, on a fixed port list.
struct LinkRig {
    explicit LinkRig(const QString& portsText);

    platform::PortDirectory Ports;
    platform::ScriptedDialogs Dialogs;
    TLKComPort Port;
    LinkFlags Flags;
    CommLog Log;
    QStringList LogLines;
    RecordingTerminal Terminal;
    Communication Comm;
    RecordingHost Host;

    // The port as discovery leaves it: CR ends a reply, no message boxes.
    void OpenLikeDiscovery(int number, qint32 baud, quint32 responseTime = 1000);
};

QString PortsText(const QList<QPair<int, QString>>& ports);
// Processor time of this process in milliseconds.
double ProcessCpuMs();
