// The three ways the panel connects at start (found, picked, demo), the retry
// prompt, restart and exit, with the real window, the real X key map and
// simulators on pseudo-terminals; only message-box answers are scripted.

#include "GuiTestEnvironment.h"
#include "SimPeer.h"

#include "operation/IdentityTexts.h"
#include "operation/Startup.h"
#include "platform/ApplicationControl.h"
#include "platform/KeyboardState.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Version.h"
#include "platform/gui/SystemKeyboard.h"
#include "ui/SpinEditEntry.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"
#include "ui/TPlusSpinEdit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the event loop until `condition` holds, returning true at once if it already does and false
// once `timeoutMs` passes with it still false; the condition is checked before the deadline, so
// one met at the last moment still counts.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Events are handled here so that the window's timers, polls and dialog hooks go on while
        // the test waits; each round handles events for at most 20 ms, then sleeps 10 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Restart and exit as the program does them, except that "the program's own
// file" is a small script that notes its arguments.
struct RecordingStarter {
    // Members are initialised in declaration order, so Dir must stay above Script and Record,
    // which take their paths from it; the directory and both files go with the starter.
    QTemporaryDir Dir;
    QString Script = Dir.filePath(QStringLiteral("panel-copy.sh"));
    QString Record = Dir.filePath(QStringLiteral("started.txt"));
    RecordingStarter()
    {
        QFile file(Script);
        file.open(QIODevice::WriteOnly);
        // The script writes its argument count and its arguments joined by blanks into the record:
        // started with none it writes "0:", which the restart test expects.
        file.write("#!/bin/sh\necho \"$#:$*\" > '" + Record.toLocal8Bit() + "'\n");
        file.close();
        // Owner-only rights, execute among them, so that the application control can start the
        // script as it would the program's own file.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Empty until the script has run, because a record that does not exist cannot be opened;
    // trimmed so that echo's closing newline is dropped.
    QString Started() const
    {
        QFile file(Record);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
    }
};

// One start of the window.
struct PanelStart {
    // Only the tests about held keys read the X server's key map: the key
    // state is shared by every test that runs on the same display at once.
    explicit PanelStart(const QString& portsText, const QStringList& switches = {}, bool physicalKeys = false)
        : Ports(portsText), Arguments(QStringList{QStringLiteral("pulsepanel")} + switches),
          Keyboard(Arguments, physicalKeys ? platform::CreateSystemKeyboardState() : nullptr), App(Starter.Script)
    {}

    // Hands the rig's dialogs, keyboard, application control and port directory to the startup by
    // pointer; Form is the last member, so it is destroyed before everything it points at.
    bool Run()
    {
        TStartupServices services;
        services.Dialogs = &Dialogs;
        services.Keyboard = &Keyboard;
        services.App = &App;
        services.Ports = &Ports;
        services.Arguments = Arguments;
        services.PauseMs = 5;
        // The startup's verdict: these tests expect true when a generator is found, a port is
        // picked or demo mode is entered, and false when the picker is cancelled or the no-device
        // question ends the run.
        return Form.FormCreate(services);
    }

    platform::PortDirectory Ports;
    QStringList Arguments;
    platform::ScriptedDialogs Dialogs;
    // Built from Arguments, so it must come after them; it reads the X server's keys only when the
    // test asked for physical keys.
    platform::SwitchKeyboardState Keyboard;
    // Declared before App because App's initialiser reads Starter.Script, and members are
    // initialised in the order they are declared.
    RecordingStarter Starter;
    platform::SystemApplicationControl App;
    TMainForm Form;
};

// For example, 2 and "/dev/pts/5" give "COM2=/dev/pts/5", one entry in the port list's form.
QString PortsOf(int number, const QString& device)
{
    return QStringLiteral("COM") + QString::number(number) + QLatin1Char('=') + device;
}

// Holds left Shift on the X server through XTEST until the returned process ends.
std::unique_ptr<QProcess> HoldLeftShift(int seconds)
{
    auto xdotool = std::make_unique<QProcess>();
    xdotool->start(QStringLiteral("xdotool"),
                   {QStringLiteral("keydown"), QStringLiteral("Shift_L"), QStringLiteral("sleep"),
                    QString::number(seconds), QStringLiteral("keyup"), QStringLiteral("Shift_L")});
    // Waits only for xdotool to start, not for the key to be down; callers poll the keyboard state
    // for that, and they wait for the process to finish so that Shift is released before the test
    // ends.
    xdotool->waitForStarted(5000);
    return xdotool;
}

TEST(StartupPaths, FoundGeneratorLeavesThePortReadyAndTheLaunchShowsItsIdentity)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424"), QStringLiteral("--baud"), QStringLiteral("38400")});
    PanelStart start(PortsOf(2, sim.Device()));
    ASSERT_TRUE(start.Run());
    TMainFormLink& link = *start.Form.Link;
    EXPECT_TRUE(link.ComPort.Opened());
    EXPECT_EQ(link.ComPort.Port(), 2);
    EXPECT_EQ(link.ComPort.Baud(), 38400);
    EXPECT_EQ(link.ComPort.EndOfResponseRaw(), QByteArray("\r"));
    EXPECT_EQ(link.ComPort.ResponseTime(), 3000u);
    EXPECT_FALSE(link.ComPort.ShowErrors());
    EXPECT_TRUE(link.ComPort.AllowEvents());
    EXPECT_FALSE(link.Flags.DemoMode);
    EXPECT_TRUE(link.LaunchTimer.isActive());
    EXPECT_TRUE(link.SnapshotCreated);
    EXPECT_FALSE(link.StartStamp.isEmpty());
    EXPECT_TRUE(start.Dialogs.Texts().isEmpty());

    // Showing the window lets the launch timer fire; the launch then puts the identity, port and
    // baud in the caption and the timer is no longer active.
    start.Form.show();
    const QString caption = QStringLiteral("Larkspire Model M424  SW Version: ") + platform::ApplicationVersion() +
                            QStringLiteral(" ComPort: 2 Baud: 38400");
    EXPECT_TRUE(WaitFor([&]() { return start.Form.windowTitle() == caption; }))
        << start.Form.windowTitle().toStdString();
    EXPECT_FALSE(link.LaunchTimer.isActive());
    EXPECT_TRUE(start.Form.windowTitle().startsWith(QStringLiteral("Larkspire Model M424  SW Version: ")));
}

TEST(StartupPaths, LeftShiftHeldEntersDemoModeWithoutOpeningAPort)
{
    SimPeer sim;
    auto shift = HoldLeftShift(4);
    const auto keys = platform::CreateSystemKeyboardState();
    // XTEST presses are asynchronous, so the panel starts only once the X server itself reports
    // left Shift down.
    ASSERT_TRUE(WaitFor([&]() { return keys->IsLeftShiftDown(); })) << "the X server never showed left Shift down";
    EXPECT_FALSE(keys->IsSpaceDown());

    PanelStart start(PortsOf(1, sim.Device()), {}, true);
    ASSERT_TRUE(start.Run());
    EXPECT_EQ(start.Dialogs.Texts(), QStringList{QStringLiteral("Entering Demo Mode")});
    EXPECT_TRUE(start.Form.Link->Flags.DemoMode);
    EXPECT_FALSE(start.Form.Link->ComPort.Opened());
    // Demo mode opens no port, so the simulator received nothing at all.
    EXPECT_TRUE(sim.Transcript().isEmpty());
    start.Form.show();
    EXPECT_TRUE(WaitFor([&]() {
        return start.Form.windowTitle() == IdentityTexts::DemoCaption(platform::ApplicationVersion());
    })) << start.Form.windowTitle().toStdString();
    ASSERT_NE(start.Form.SerialNumberlbl, nullptr);
    EXPECT_EQ(start.Form.SerialNumberlbl->text(), QStringLiteral("Serial Number: 1234"));
    shift->waitForFinished(10000);
}

TEST(StartupPaths, DemoSwitchDoesWhatLeftShiftDoes)
{
    // No ports are listed: the switch alone leads to demo mode, and the port keeps an empty end of
    // response and 115200 baud.
    PanelStart start(QString{}, {QStringLiteral("/Demo")});
    ASSERT_TRUE(start.Run());
    EXPECT_EQ(start.Dialogs.Texts(), QStringList{QStringLiteral("Entering Demo Mode")});
    EXPECT_TRUE(start.Form.Link->Flags.DemoMode);
    EXPECT_EQ(start.Form.Link->ComPort.EndOfResponse(), QByteArray());
    EXPECT_EQ(start.Form.Link->ComPort.Baud(), 115200);
    EXPECT_TRUE(start.Form.Link->ComPort.ShowErrors());
    EXPECT_TRUE(start.Form.Link->ComPort.AllowEvents());
}

TEST(StartupPaths, PickerCancelledEndsWithoutShowingTheWindow)
{
    SimPeer sim;
    PanelStart start(PortsOf(4, sim.Device()), {QStringLiteral("-pick")});
    EXPECT_FALSE(start.Run());
    EXPECT_TRUE(start.Form.EndRequested());
    EXPECT_FALSE(start.Form.isVisible());
    EXPECT_FALSE(start.Form.Link->ComPort.Opened());
    EXPECT_FALSE(start.Form.Link->LaunchTimer.isActive());
    ASSERT_EQ(start.Dialogs.Questions().size(), 1);
    // The picker's single entry is the port name and its device, separated by two blanks.
    EXPECT_EQ(start.Dialogs.Questions().at(0).Entries, QStringList{QStringLiteral("COM4  ") + sim.Device()});
    // Nothing was asked of the generator.
    EXPECT_TRUE(sim.Transcript().isEmpty());
}

TEST(StartupPaths, PickedPortIsOpenedWithoutIdentification)
{
    SimPeer sim;
    PanelStart start(PortsOf(4, sim.Device()), {QStringLiteral("-PICK")});
    // The answer is scripted before Run so that the picker takes the first entry when it is shown.
    start.Dialogs.AnswerPick(0);
    ASSERT_TRUE(start.Run());
    TMainFormLink& link = *start.Form.Link;
    EXPECT_TRUE(link.ComPort.Opened());
    EXPECT_EQ(link.ComPort.Port(), 4);
    EXPECT_EQ(link.ComPort.Baud(), 115200);
    EXPECT_EQ(link.ComPort.EndOfResponseRaw(), QByteArray("\r"));
    EXPECT_FALSE(link.ComPort.ShowErrors());
    EXPECT_TRUE(link.ComPort.AllowEvents());
    EXPECT_EQ(link.ComPort.ResponseTime(), 3000u);
    EXPECT_EQ(link.Info.Model, QString());
    EXPECT_TRUE(sim.Transcript().isEmpty());
    // Identification is skipped, yet queries still reach the simulator and come back with its
    // value.
    EXPECT_EQ(link.Comm.QueryValue(":PULS0:STAT"), QStringLiteral("0"));
}

// The number a spin edit shows, read back from its text (group separators
// and all): what the operator sees, not the value it keeps.
double Shown(const TPlusSpinEdit* spin)
{
    // Keeps only digits, points and minus signs, so "1,234.5 s" reads as 1234.5; letters such as a
    // unit suffix are dropped.
    QString digits;
    for (const QChar c : spin->Text()) {
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'))
            digits += c;
    }
    return digits.toDouble();
}

// Types `text` into the control's whole-value entry and presses Enter once,
// then hands the queued lines to the port.
void TypeWhole(TMainForm& form, TPlusSpinEdit* spin, const QString& text)
{
    // Open gives null for a control that takes no entry; the ASSERT then returns from this helper
    // only.
    SpinEditEntry* entry = SpinEditEntry::Open(spin);
    ASSERT_NE(entry, nullptr) << spin->objectName().toStdString() << " takes no entry";
    entry->Editor()->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(entry->Editor(), &enter);
    // After one Enter the entry must have closed; if it still waits, its note says why.
    EXPECT_EQ(SpinEditEntry::OpenIn(&form), nullptr) << "the entry waits: " << entry->Note()->text().toStdString();
    QDeadlineTimer deadline(10000);
    // Runs the tasks at least once, then until the command queue is empty or ten seconds have
    // passed.
    do {
        form.ProcessTasks();
    } while (!form.Link->Pump.CommandQueue().isEmpty() && !deadline.hasExpired());
}

// A port picked by hand is never asked who is there, so no range of a model
// is known: every value the generator holds is shown as it is (no count
// clamped to 0, no time shown without its decimals), and a value typed goes
// out as typed, not rounded to a whole second.
TEST(StartupPaths, PickedPortShowsAndSendsEveryValueWithoutTheRangesOfAModel)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    PanelStart start(PortsOf(4, sim.Device()), {QStringLiteral("-pick")});
    start.Dialogs.AnswerPick(0);
    ASSERT_TRUE(start.Run());
    TMainFormLink& link = *start.Form.Link;
    // Stopped so that the launch reading runs only at the explicit call below, after the two
    // values have been set directly.
    link.LaunchTimer.stop();
    ASSERT_EQ(link.Comm.SendCommand(":PULS0:BCO 250"), QStringLiteral("ok"));
    ASSERT_EQ(link.Comm.SendCommand(":PULS1:WIDT 0.0000025"), QStringLiteral("ok"));
    start.Form.show();
    start.Form.LaunchTimerTimer();
    // With the poll stopped, no status queries land in the transcript between the mark and the
    // typing.
    link.Poll.Stop();
    ASSERT_EQ(link.Info.Model, QString());

    EXPECT_EQ(start.Form.SysBurstAdj->Value(), 250.0);
    EXPECT_EQ(Shown(start.Form.SysBurstAdj), 250.0);
    EXPECT_EQ(start.Form.PeriodAdj->Value(), 0.001);
    EXPECT_EQ(Shown(start.Form.PeriodAdj), 0.001);
    EXPECT_EQ(start.Form.ChWidthAdj[1]->Value(), 0.0000025);
    EXPECT_EQ(Shown(start.Form.ChWidthAdj[1]), 0.0000025);

    const qsizetype mark = sim.TranscriptTexts().size();
    TypeWhole(start.Form, start.Form.ChDelayAdj[1], QStringLiteral("12.5u"));
    // "12.5u" goes out as 12.5 microseconds written with eleven decimals, not rounded to a whole
    // second.
    EXPECT_EQ(sim.TranscriptTexts().mid(mark), QStringList{QStringLiteral(":PULS1:DEL 0.00001250000")});
    EXPECT_EQ(start.Form.ChDelayAdj[1]->Value(), 0.0000125);
}

TEST(StartupPaths, NoDeviceAndYesRestartsANewCopyWithoutTheLogSwitch)
{
    SimPeer other({QStringLiteral("--model"), QStringLiteral("M312")});
    PanelStart start(PortsOf(3, other.Device()), {QStringLiteral("-log")});
    // The answer Yes is scripted; a generator of another model does not count as found, so the
    // no-device question is shown.
    start.Dialogs.AnswerButton(platform::DialogButton::Yes);
    EXPECT_FALSE(start.Run());
    ASSERT_EQ(start.Dialogs.Questions().size(), 1);
    EXPECT_EQ(start.Dialogs.Questions().at(0).Text, Startup::NoDeviceText());
    EXPECT_EQ(
        start.Dialogs.Questions().at(0).Text,
        QStringLiteral(
            "No device found. Try to reconnect?\n\r\n\rMake sure unit is fully powered on\n\rbefore selecting Yes"));
    EXPECT_EQ(start.Dialogs.Questions().at(0).Buttons,
              (QList<platform::DialogButton>{platform::DialogButton::Yes, platform::DialogButton::No}));
    // The restart starts the script as a separate process, so the test waits until its record
    // appears.
    EXPECT_TRUE(WaitFor([&]() { return !start.Starter.Started().isEmpty(); }));
    // "0:" means the new copy was started with no arguments at all, the -log switch left out.
    EXPECT_EQ(start.Starter.Started(), QStringLiteral("0:"));
    EXPECT_TRUE(start.Form.EndRequested());
    EXPECT_FALSE(start.Form.Link->ComPort.Opened());
    EXPECT_FALSE(start.Form.Link->LaunchTimer.isActive());
    // This copy sends nothing more.
    const qsizetype lines = other.Transcript().size();
    // After the run has ended, a query comes back empty and nothing reaches the simulator.
    EXPECT_EQ(start.Form.Link->Comm.QueryValue("*IDN"), QString());
    EXPECT_EQ(other.Transcript().size(), lines);
}

TEST(StartupPaths, NoDeviceAndNoExitsOrEntersDemoModeWhileLeftShiftIsHeld)
{
    {
        // Scoped so that this first start and its window are gone before the second one is made.
        PanelStart start(QStringLiteral("COM3=/dev/no-such-port"));
        start.Dialogs.AnswerButton(platform::DialogButton::No);
        EXPECT_FALSE(start.Run());
        EXPECT_TRUE(start.Form.EndRequested());
        EXPECT_TRUE(start.Starter.Started().isEmpty());
    }
    PanelStart start(QStringLiteral("COM3=/dev/no-such-port"), {}, true);
    std::unique_ptr<QProcess> shift;
    const auto keys = platform::CreateSystemKeyboardState();
    // The operator holds left Shift while answering No.
    start.Dialogs.OnQuestion([&](const platform::ScriptedDialogs::Shown& shown) {
        if (shown.Text != Startup::NoDeviceText())
            return;
        shift = HoldLeftShift(3);
        WaitFor([&]() { return keys->IsLeftShiftDown(); });
    });
    start.Dialogs.AnswerButton(platform::DialogButton::No);
    EXPECT_TRUE(start.Run());
    EXPECT_EQ(start.Dialogs.Texts(), (QStringList{Startup::NoDeviceText(), QStringLiteral("Entering Demo Mode")}));
    EXPECT_TRUE(start.Form.Link->Flags.DemoMode);
    EXPECT_FALSE(start.Form.EndRequested());
    // shift is set only if the no-device question was shown and the hook ran.
    if (shift)
        shift->waitForFinished(10000);
}

TEST(StartupPaths, ExitClosesThePortAndEndsTheRun)
{
    SimPeer sim;
    PanelStart start(PortsOf(2, sim.Device()));
    ASSERT_TRUE(start.Run());
    // Turned on here so that the test can see ExitApp turn logging off.
    start.Form.Link->Flags.LoggingEnabled = true;
    start.Form.ExitApp();
    EXPECT_TRUE(start.Form.EndRequested());
    EXPECT_FALSE(start.Form.Link->ComPort.Opened());
    EXPECT_FALSE(start.Form.Link->ComPort.AllowEvents());
    EXPECT_FALSE(start.Form.Link->ComPort.ShowErrors());
    EXPECT_FALSE(start.Form.Link->Flags.LoggingEnabled);
    EXPECT_FALSE(start.Form.Link->SnapshotCreated);
    const qsizetype lines = sim.Transcript().size();
    // A command after exit must not reach the simulator: the transcript stays the same length.
    start.Form.Link->Comm.SendCommand(":PULS0:STAT 1");
    EXPECT_EQ(sim.Transcript().size(), lines);
}

} // namespace
