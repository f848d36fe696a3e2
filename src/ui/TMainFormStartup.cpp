// The main window's start-up, launch reading, restart and exit. The order and
// the decisions live in operation/Startup; this file wires them to the window.

#include "ui/CommandTerminal.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"

#include "operation/IdentityTexts.h"
#include "platform/ApplicationControl.h"
#include "platform/Dialogs.h"
#include "platform/KeyboardState.h"
#include "platform/PortDirectory.h"
#include "platform/Version.h"

#include <QLabel>
#include <QMovie>

void TResponseListEcho::AppendLine(const QString& line, TerminalColour colour)
{
    if (fForm.Terminal == nullptr)
        return;
    if (colour == TerminalColour::Reply)
        fForm.Terminal->AppendReplyLine(line);
    else
        fForm.Terminal->AppendCommandLine(line);
}

void TResponseListEcho::Clear()
{
    if (fForm.Terminal != nullptr)
        fForm.Terminal->ClearResponses();
}

TMainFormLink::TMainFormLink(TMainForm& form, const TStartupServices& services)
    : QObject(&form), Dialogs(*services.Dialogs), Keyboard(*services.Keyboard), App(*services.App),
      Ports(*services.Ports), ComPort(Ports, Dialogs), Comm(ComPort, Flags, Log, Dialogs),
      Echo(form), Context{*this, ComPort, Comm, Info, Flags, &Echo, Dialogs, Keyboard, App, services.Arguments},
      fForm(form)
{
    // The design values of the window's port, which replace the component's own.
    ComPort.SetAllowEvents(false);
    ComPort.SetBaud(115200);
    ComPort.SetHandshaking(THandshake::hsNone);
    ComPort.SetParity(TParity::parNone);
    ComPort.SetResponseTime(3000);
    ComPort.SetPort(1);
    ComPort.SetShowErrors(true);
    ComPort.SetEndOfResponse(QByteArray());
    ComPort.SetOnTimeout([&form](TLKComPort*) { form.ComPortTimeout(); });
    Comm.SetTerminal(&Echo);
    Comm.SetHost(this);
    Comm.SetPauseMs(services.PauseMs);

    LaunchTimer.setObjectName(QStringLiteral("LaunchTimer"));
    LaunchTimer.setInterval(500);
    LaunchTimer.setSingleShot(false);
    QObject::connect(&LaunchTimer, &QTimer::timeout, &form, &TMainForm::LaunchTimerTimer);
}

void TMainFormLink::FillChannelControlLists()
{
    fForm.FillChannelLists();
}

void TMainFormLink::SetDemoMode()
{
    Flags.DemoMode = true;
}

// Call point for the status poll's timer (the poll is wired in by its own part).
void TMainFormLink::StopStatusTimer() {}

void TMainFormLink::StartStatusTimer() {}

// Call point for the task pump's timer (wired in with the pump).
void TMainFormLink::StopTaskTimer() {}

void TMainFormLink::SetSessionValues(const QString& userName, const QString& startStamp)
{
    UserName = userName;
    StartStamp = startStamp;
}

void TMainFormLink::CreateSettingsSnapshot()
{
    SettingsSnapshot.clear();
    SnapshotCreated = true;
}

void TMainFormLink::ReleaseSettingsSnapshot()
{
    SettingsSnapshot.clear();
    SnapshotCreated = false;
}

// The log file's own part switches logging through the menu entry's handler.
void TMainFormLink::ToggleLoggingState()
{
    fForm.EnableLoggingMenuClick();
}

// Call point for closing the log file (the log file's own part).
void TMainFormLink::CloseLogFile() {}

void TMainFormLink::StartLaunchTimer()
{
    LaunchTimer.start();
}

void TMainFormLink::ClearRunningShown()
{
    Flags.RunningShown = false;
}

void TMainFormLink::SetPulseAnimationSpeed(int percent)
{
    if (fForm.PulseMovie != nullptr)
        fForm.PulseMovie->setSpeed(percent);
}

void TMainFormLink::RestartApp()
{
    fForm.RestartApp();
}

void TMainFormLink::ExitApp()
{
    fForm.ExitApp();
}

bool TMainForm::FormCreate(const TStartupServices& Services)
{
    delete Link;
    Link = new TMainFormLink(*this, Services);
    // The window is drawn double-buffered by the toolkit already.
    return Startup::FormCreate(Link->Context);
}

bool TMainForm::EndRequested() const
{
    return Link != nullptr && Link->App.QuitRequested();
}

// Until the full reading of the generator exists, the launch shows the
// identity the way the reading will: caption and System Information labels.
void TMainForm::LaunchTimerTimer()
{
    if (Link == nullptr)
        return;
    Link->LaunchTimer.stop();
    Link->Flags.RefreshPending = true;
    const QString version = platform::ApplicationVersion();
    if (Link->Flags.DemoMode) {
        setWindowTitle(IdentityTexts::DemoCaption(version));
        if (SerialNumberlbl != nullptr)
            SerialNumberlbl->setText(IdentityTexts::DemoSerialNumberLabel());
        if (FWVersionlbl != nullptr)
            FWVersionlbl->setText(IdentityTexts::DemoFirmwareLabel());
        if (FPGAVersionlbl != nullptr)
            FPGAVersionlbl->setText(IdentityTexts::DemoFpgaLabel());
    } else {
        Link->Info.DeriveFamilyAndChannels();
        setWindowTitle(IdentityTexts::Caption(Link->Info, version, Link->ComPort.Port(), Link->ComPort.Baud()));
        if (SerialNumberlbl != nullptr)
            SerialNumberlbl->setText(IdentityTexts::SerialNumberLabel(Link->Info));
        if (FWVersionlbl != nullptr)
            FWVersionlbl->setText(IdentityTexts::FirmwareLabel(Link->Info));
        if (FPGAVersionlbl != nullptr) {
            FPGAVersionlbl->setText(IdentityTexts::FpgaLabel(Link->Info));
            FPGAVersionlbl->setVisible(Link->Info.Family != ModelFamily::M41);
        }
    }
    Link->Flags.RefreshPending = false;
    Link->StartStatusTimer();
    Link->Flags.RunningShown = false;
}

void TMainForm::RestartApp()
{
    if (Link != nullptr)
        Startup::RestartApp(Link->Context);
}

void TMainForm::ExitApp()
{
    if (Link != nullptr)
        Startup::ExitApp(Link->Context);
}

void TMainForm::ComPortTimeout()
{
    if (Link != nullptr)
        Link->Comm.HandleCommTimeout();
}
