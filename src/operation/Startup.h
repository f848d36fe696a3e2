#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Communication;
class TLKComPort;
class TerminalEcho;
struct LinkFlags;
struct UnitInfo;

namespace platform {
class ApplicationControl;
class Dialogs;
class KeyboardState;
} // namespace platform

// What start-up and the two ways of ending need from the main window. The
// window implements it; the order and the decisions live here.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    // The eighteen per-channel control lists, looked up by name.
    virtual void FillChannelControlLists() = 0;
    virtual void SetDemoMode() = 0;
    virtual void StopStatusTimer() = 0;
    virtual void StopTaskTimer() = 0;
    virtual void SetSessionValues(const QString& userName, const QString& startStamp) = 0;
    virtual void CreateSettingsSnapshot() = 0;
    virtual void ReleaseSettingsSnapshot() = 0;
    virtual void ToggleLoggingState() = 0;
    virtual void CloseLogFile() = 0;
    virtual void StartLaunchTimer() = 0;
    virtual void ClearRunningShown() = 0;
    virtual void SetPulseAnimationSpeed(int percent) = 0;
    virtual void RestartApp() = 0;
    virtual void ExitApp() = 0;
};

// Everything start-up works with.
struct StartupContext {
    StartupWindow& Window;
    TLKComPort& Port;
    Communication& Comm;
    UnitInfo& Info;
    LinkFlags& Flags;
    TerminalEcho* Terminal = nullptr;
    platform::Dialogs& Dialogs;
    platform::KeyboardState& Keyboard;
    platform::ApplicationControl& App;
    QStringList Arguments;
};

namespace Startup {

// The retry prompt after a scan that found nothing (lines broken by LF CR).
QString NoDeviceText();

// Said when the port chosen with File › Choose Port… no longer opens after
// the restart.
QString HandedPortFailedText(int number);
// Noted when nothing on the port chosen with File › Choose Port… answers who
// it is: the panel goes on with it unidentified.
QString HandedPortUnidentifiedText(int number);

// The main window's creation handler, in its order. Returns false when the
// program ends during it (picker cancelled, no generator and No, restart):
// the window must then never be shown.
bool FormCreate(StartupContext& context);

// Restart: close the port, wait, start a fresh copy with the switches the
// application control hands on (NewCopyArguments), end.
void RestartApp(StartupContext& context);
// Exit: stop the timers, release the snapshot, close port and log, end.
void ExitApp(StartupContext& context);

QString UserName();
// "mm-dd-yy_hh-nn-ss"
QString StartStamp(const QDateTime& time);

} // namespace Startup
