/*
 * Declares a rig that runs the pump and the status poll against a simulated generator through a
 * TLKComPort opened on it. RecordingWindow stands in for the main window behind all four host
 * interfaces. It keeps calls as text in Calls, terminal lines in TerminalLines and the shot count
 * text, so tests can compare plain values. OperationRig owns every part. Its members start in
 * declaration order, so each is declared after the members its constructor uses.
 */
#pragma once

#include "SimPeer.h"
#include "link/CommLog.h"
#include "link/Communication.h"
#include "link/TLKComPort.h"
#include "link/TerminalEcho.h"
#include "model/UnitInfo.h"
#include "operation/PanelFlags.h"
#include "operation/StatusPoll.h"
#include "operation/TaskPump.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"
#include "settings/SystemSettings.h"

#include <QStringList>

#include <functional>

// The window's side of the pump and the poll, recorded.
class RecordingWindow : public TaskPumpHost, public StatusPollHost, public CommunicationHost, public TerminalEcho {
public:
    explicit RecordingWindow(TLKComPort& port) : fPort(port) {}

    void StopStatusTimer() override { Calls.append(QStringLiteral("StopStatusTimer")); }
    void StartStatusTimer() override { Calls.append(QStringLiteral("StartStatusTimer")); }
    void Initialize() override
    {
        Calls.append(QStringLiteral("Initialize"));
        if (OnInitialize)
            OnInitialize();
    }
    bool ShotCounterPageShown() const override { return CounterPageShown; }
    // Recorded as "Stop" when running and "Run" when stopped, the strings the poll tests expect.
    void ShowRunning(bool running) override { Calls.append(running ? QStringLiteral("Stop") : QStringLiteral("Run")); }
    void SetShotCountText(const QString& text) override { ShotCount = text; }
    void ShowSilence(const QDateTime& since) override
    {
        Calls.append(QStringLiteral("Silent since ") + since.toString(Qt::ISODate));
    }
    void AnswersAgain(const QDateTime& since) override
    {
        Calls.append(QStringLiteral("Answers again after ") + since.toString(Qt::ISODate));
    }
    void RestartApp() override
    {
        Calls.append(QStringLiteral("RestartApp"));
        // Besides recording, shuts the port down, as ExitApp does too.
        fPort.Shutdown();
    }
    void ExitApp() override
    {
        Calls.append(QStringLiteral("ExitApp"));
        fPort.Shutdown();
    }
    void AppendLine(const QString& line, TerminalColour) override { TerminalLines.append(line); }
    void Clear() override { TerminalLines.clear(); }

    QStringList Calls;
    QStringList TerminalLines;
    QString ShotCount;
    bool CounterPageShown = false;
    // Run from Initialize when set, so a test can act at that point.
    std::function<void()> OnInitialize;

private:
    TLKComPort& fPort;
};

// A simulator, the port open on it as start-up leaves it, and the pump and the
// poll wired to a recording window.
struct OperationRig {
    explicit OperationRig(const QStringList& simOptions = {});

    // Declared first, because Ports is built from Sim.Device() and Port from Ports.
    SimPeer Sim;
    platform::PortDirectory Ports;
    platform::ScriptedDialogs Dialogs;
    TLKComPort Port;
    PanelFlags Flags;
    CommLog Log;
    QStringList LogLines;
    Communication Comm;
    RecordingWindow Window;
    SystemSettings Settings;
    UnitInfo Info;
    TaskPump Pump;
    StatusPoll Poll;

    // Lines the simulator received, in order.
    QStringList Received() const { return Sim.TranscriptTexts(); }
};
