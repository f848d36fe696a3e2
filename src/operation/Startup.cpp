#include "operation/Startup.h"

#include "link/Communication.h"
#include "link/LinkFlags.h"
#include "link/TLKComPort.h"
#include "model/UnitInfo.h"
#include "operation/PortRefusals.h"
#include "operation/UnitDiscovery.h"
#include "platform/ApplicationControl.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Dialogs.h"
#include "platform/KeyboardState.h"
#include "platform/PortHandOver.h"

#include <QCoreApplication>
#include <QLocale>

namespace Startup {

namespace {

void EnterDemoMode(StartupContext& c)
{
    c.Dialogs.ShowMessage(QStringLiteral("Entering Demo Mode"));
    c.Window.SetDemoMode();
    c.Window.StopStatusTimer();
}

bool Ending(const StartupContext& c)
{
    return c.App.QuitRequested() || c.Port.IsShutDown();
}

// The line settings of a port the operator chose in the picker.
void UsePickedPort(StartupContext& c)
{
    c.Port.SetBaud(115200);
    c.Port.SetEndOfResponse(QByteArrayLiteral("\r"));
    c.Port.SetAllowEvents(false);
    c.Port.SetShowErrors(false);
    c.Port.SetResponseTime(3000);
}

// The port chosen with File › Choose Port… before the restart. Only when it
// no longer opens (the adapter was pulled meanwhile) the ports are searched
// instead, after a word why.
bool OpenHandedPort(StartupContext& c, int number)
{
    c.Port.SetPort(number);
    const bool showErrors = c.Port.ShowErrors();
    c.Port.SetShowErrors(false);
    const bool opened = c.Port.Open();
    c.Port.SetShowErrors(showErrors);
    if (!opened)
        c.Dialogs.ShowMessage(HandedPortFailedText(number));
    return opened;
}

// The generator on the handed port is asked who it is, at each rate as
// discovery asks every port, so that the window knows its model, ranges and
// channels as after any search. Only when nothing answers is the port taken
// as one picked by hand at start, unidentified, and the operator is told.
void IdentifyHandedPort(StartupContext& c, int number)
{
    if (IdentifyUnit(c.Port, c.Comm, c.Info, c.Terminal) != 0)
        return;
    // Whatever the last reply parsed into is no identity.
    c.Info = UnitInfo();
    UsePickedPort(c);
    c.Dialogs.ShowNote(HandedPortUnidentifiedText(number));
}

// Step 3: how to connect, from the keys held at this moment. False when the
// program ends here.
bool Connect(StartupContext& c)
{
    // Taken whichever way this start goes, so that it is not handed on again.
    const int handed = platform::TakeHandedPort();
    if (c.Keyboard.IsSpaceDown()) {
        // The picker lists only the ports that open: say first why one that
        // the operator expects is missing.
        PortRefusals refusals;
        refusals.Survey(c.Port);
        if (!refusals.IsEmpty())
            c.Dialogs.ShowMessage(refusals.Hint().join(QStringLiteral("\n\n")));
        if (!c.Port.Pick()) {
            c.Window.ExitApp();
            return false;
        }
        c.Port.Open();
        UsePickedPort(c);
        return true;
    }
    if (c.Keyboard.IsLeftShiftDown()) {
        EnterDemoMode(c);
        return true;
    }
    if (handed > 0 && OpenHandedPort(c, handed)) {
        IdentifyHandedPort(c, handed);
        return true;
    }
    PortRefusals refusals;
    if (FindUnit(c.Port, c.Comm, c.Info, c.Dialogs, c.Terminal, DiscoveryBaudRates(), &refusals))
        return true;
    // Why a port stayed closed follows the prompt's own text, in its line breaks.
    QString text = NoDeviceText();
    for (const QString& paragraph : refusals.Hint())
        text += QStringLiteral("\n\r\n\r") + paragraph;
    const platform::DialogButton answer = c.Dialogs.MessageDlg(
        text, platform::DialogKind::Warning, {platform::DialogButton::Yes, platform::DialogButton::No});
    if (answer == platform::DialogButton::Yes) {
        c.Window.RestartApp();
        return false;
    }
    if (c.Keyboard.IsLeftShiftDown()) {
        EnterDemoMode(c);
        return true;
    }
    c.Window.ExitApp();
    return false;
}

} // namespace

QString HandedPortFailedText(int number)
{
    return QStringLiteral("COM") + QString::number(number) +
           QStringLiteral(", the port chosen before the restart, could not be opened. The ports are searched instead.");
}

QString HandedPortUnidentifiedText(int number)
{
    return QStringLiteral("No generator answered on COM") + QString::number(number) +
           QStringLiteral(", the port chosen before the restart, at any of its line speeds. The port is open at 115200 "
                          "baud as if picked by hand: the model is unknown, so every value is sent as set, without "
                          "the limits and steps of a model.");
}

QString NoDeviceText()
{
    return QStringLiteral("No device found. Try to reconnect?\n\r\n\rMake sure unit is fully powered on\n\rbefore "
                          "selecting Yes");
}

bool FormCreate(StartupContext& c)
{
    // One number format for every conversion between numbers and text.
    QLocale::setDefault(QLocale::c());
    c.Window.FillChannelControlLists();
    if (!Connect(c) || Ending(c))
        return false;
    c.Port.SetResponseTime(3000);
    c.Window.SetSessionValues(UserName(), StartStamp(QDateTime::currentDateTime()));
    c.Window.CreateSettingsSnapshot();
    if (platform::FindCmdLineSwitch(c.Arguments, QStringLiteral("log")))
        c.Window.ToggleLoggingState();
    c.Window.StartLaunchTimer();
    c.Window.ClearRunningShown();
    c.Port.SetAllowEvents(true);
    c.Window.SetPulseAnimationSpeed(200);
    return !Ending(c);
}

void RestartApp(StartupContext& c)
{
    // The new copy must be able to open the port. It comes back with this
    // copy's switches, so a panel that served scripts serves them again.
    c.Port.Close();
    platform::SleepMs(500);
    c.App.StartNewCopy();
    // From here on this copy sends, reads and shows nothing.
    c.Port.Shutdown();
    c.App.Quit();
}

void ExitApp(StartupContext& c)
{
    c.Window.StopTaskTimer();
    c.Window.StopStatusTimer();
    c.Window.ReleaseSettingsSnapshot();
    c.Port.SetAllowEvents(false);
    c.Port.SetShowErrors(false);
    c.Port.Close();
    if (c.Flags.LoggingEnabled)
        c.Window.CloseLogFile();
    c.Flags.LoggingEnabled = false;
    c.Port.Shutdown();
    c.App.Quit();
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
}

QString UserName()
{
    QByteArray name = qgetenv("USERNAME");
    if (name.isEmpty())
        name = qgetenv("USER");
    return QString::fromLocal8Bit(name);
}

QString StartStamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("MM-dd-yy_HH-mm-ss"));
}

} // namespace Startup
