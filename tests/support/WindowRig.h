#pragma once

// A whole main window connected through its creation handler to a
// pulsegen-sim of one model, for tests that work the window's controls and
// look at what reached the simulator. Header-only; needs PULSEGEN_SIM_PATH
// (SimPeer.h) and links pulseui.
//
//   WindowRig rig(QStringLiteral("M424"));
//   QVERIFY(rig.Start());          // found on COM1, launch timer stopped
//   rig.UseFamily();               // family, channel count and ranges as the reading derives them
//   rig.Mark();
//   rig.Form.SysBurstAdj->setValue(250);
//   QCOMPARE(rig.Send(), QStringList{":PULS0:BCO 250"});

#include "SimPeer.h"

#include "model/ModelRanges.h"
#include "platform/ApplicationControl.h"
#include "platform/KeyboardState.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <functional>

// Restart and exit are only noted: a test never starts a second program or
// ends its own event loop.
class TRigApplicationControl : public platform::ApplicationControl {
public:
    bool StartNewCopy() override
    {
        ++NewCopies;
        return true;
    }
    void Quit() override { fQuit = true; }
    bool QuitRequested() const override { return fQuit; }
    int NewCopies = 0;

private:
    bool fQuit = false;
};

// The creation handler against the simulator with the test's services and a
// 2 ms pause; the launch timer is stopped, so that no reading runs behind the
// test's back. False when no generator was found.
inline bool CreateWindowStopped(TMainForm& form, platform::Dialogs& dialogs, platform::KeyboardState& keyboard,
                                platform::ApplicationControl& app, platform::PortDirectory& ports)
{
    TStartupServices services;
    services.Dialogs = &dialogs;
    services.Keyboard = &keyboard;
    services.App = &app;
    services.Ports = &ports;
    services.Arguments = QStringList{QStringLiteral("pulsepanel")};
    services.PauseMs = 2;
    if (!form.FormCreate(services) || form.Link == nullptr || form.Link->Flags.DemoMode)
        return false;
    form.Link->LaunchTimer.stop();
    return true;
}

class WindowRig {
public:
    explicit WindowRig(const QString& model, const QStringList& simOptions = {})
        : Sim(QStringList{QStringLiteral("--model"), model} + simOptions),
          Ports(QStringLiteral("COM1=") + Sim.Device()), Keyboard(QStringList{QStringLiteral("pulsepanel")}, nullptr)
    {
        // The program's settings (the recent files a save or restore notes,
        // the timing diagram's place) go to a test folder, never the user's.
        // Nothing reads them before a menu command, so this is soon enough.
        QStandardPaths::setTestModeEnabled(true);
    }

    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    // The creation handler against the simulator. The launch timer is stopped
    // so that no reading runs behind the test's back; a test that wants the
    // reading calls RunLaunchReading().
    bool Start()
    {
        if (!CreateWindowStopped(Form, Dialogs, Keyboard, App, Ports))
            return false;
        return true;
    }

    TMainFormLink& Link() { return *Form.Link; }

    // What the reading derives before it fills the window: family and channel
    // count from the identity, and the family's row of the range table. The
    // spin edits keep their design limits until SetResolutionRanges().
    void UseFamily()
    {
        Link().Info.DeriveFamilyAndChannels();
        FillModelRanges(Link().Ranges, Link().Info.Family);
    }

    // The launch reading, as the launch timer would run it.
    void RunLaunchReading() { Form.LaunchTimerTimer(); }

    // Lines received from here on are what Send() returns.
    void Mark() { fMark = int(Sim.TranscriptTexts().size()); }

    QStringList SinceMark() const { return Sim.TranscriptTexts().mid(fMark); }

    // Passes of the task pump until the queue is empty, then the lines the
    // simulator has received since Mark(). Every exchange has had its reply
    // before its pass returns and the transcript is flushed per line; the
    // bounded wait only covers a file system that shows a write late.
    QStringList Send(int expectedAtLeast = 0)
    {
        QDeadlineTimer deadline(10000);
        do {
            Form.ProcessTasks();
        } while (!Link().Pump.CommandQueue().isEmpty() && !deadline.hasExpired());
        while (SinceMark().size() < expectedAtLeast && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
        return SinceMark();
    }

    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        return true;
    }

    SimPeer Sim;
    platform::PortDirectory Ports;
    platform::ScriptedDialogs Dialogs;
    platform::SwitchKeyboardState Keyboard;
    TRigApplicationControl App;
    TMainForm Form;

private:
    int fMark = 0;
};
