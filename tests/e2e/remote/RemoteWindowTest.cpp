// The real window with its port on a network endpoint: pulsegen-sim behind
// ser2net on loopback, the port list "COM9=tcp://127.0.0.1:PORT" as
// PULSEPANEL_PORTS gives it. The window finds the generator there and reads
// it whole; a server that stops is a hang-up the window notices within a
// second; and a server that starts again brings the window back without a
// restart.

#include "GuiTestEnvironment.h"
#include "QtPrinters.h"
#include "RemoteRig.h"
#include "WindowRig.h"

#include "operation/StatusPoll.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kPortGone = QStringLiteral("Port no longer available, restart?");

// Lets the window run (its timers, its polls) for `ms`.
void Idle(int ms)
{
    WindowRig::WaitFor([]() { return false; }, ms);
}

// What the launch reading of an M428 asks last.
const QString kLastQuery = QStringLiteral(":PULS8:MUX?");

// Lines the test sends before the reading, so that it meets values other
// than the simulator's defaults.
const QStringList kPresets = {
    QStringLiteral(":PULS0:PER 0.00005"),   QStringLiteral(":PULS1:DEL 0.000000125"),
    QStringLiteral(":PULS2:SYNC CHA"),      QStringLiteral(":PULS2:CMOD BURS"),
    QStringLiteral(":PULS2:BCO 7"),         QStringLiteral(":PULS3:OUTP:MOD ADJ"),
    QStringLiteral(":PULS3:OUTP:AMPL 2.5"),
};

// The window as the program makes it, its ports those of PULSEPANEL_PORTS
// with the one endpoint.
class RemoteWindowRig {
public:
    RemoteWindowRig()
        : Sim({QStringLiteral("--model"), QStringLiteral("M428")}), Server(std::make_unique<Ser2net>(Sim.Device())),
          Ports(QStringLiteral("COM9=") + Server->Endpoint()),
          Keyboard(QStringList{QStringLiteral("pulsepanel")}, nullptr)
    {
        QStandardPaths::setTestModeEnabled(true);
    }

    bool Start()
    {
        if (!Server->Start())
            return false;
        if (!CreateWindowStopped(Form, Dialogs, Keyboard, App, Ports))
            return false;
        return true;
    }

    TMainFormLink& Link() { return *Form.Link; }

    // The presets through the window's own queue, then the launch reading.
    void PresetAndRead()
    {
        for (const QString& line : kPresets)
            Form.QueuedCommandToPort(line);
        QDeadlineTimer deadline(10000);
        do {
            Form.ProcessTasks();
        } while (!Link().Pump.CommandQueue().isEmpty() && !deadline.hasExpired());
        Form.LaunchTimerTimer();
    }

    // A server in place of the stopped one, at the same address.
    bool RestartServer()
    {
        const quint16 port = Server->Port();
        Server = std::make_unique<Ser2net>(Sim.Device(), port);
        return Server->Start();
    }

    SimPeer Sim;
    std::unique_ptr<Ser2net> Server;
    platform::PortDirectory Ports;
    platform::ScriptedDialogs Dialogs;
    platform::SwitchKeyboardState Keyboard;
    TRigApplicationControl App;
    TMainForm Form;
};

TEST(RemoteWindow, FindsTheGeneratorAtTheEndpointAndReadsItWhole)
{
    RemoteWindowRig rig;
    ASSERT_TRUE(rig.Start()) << rig.Server->Output().toStdString();
    EXPECT_EQ(rig.Link().ComPort.Port(), 9);
    EXPECT_TRUE(rig.Link().ComPort.LineSpeedFixed());

    rig.PresetAndRead();

    const QStringList snapshot = rig.Link().SettingsSnapshot;
    ASSERT_GT(snapshot.size(), 2);
    EXPECT_TRUE(snapshot.at(1).endsWith(QStringLiteral(" ComPort: 9 Baud: 115200"))) << snapshot.at(1).toStdString();
    EXPECT_EQ(DifferencesFromDump(snapshot, DumpSettings(rig.Sim)), QStringList());
    EXPECT_TRUE(rig.Dialogs.Texts().isEmpty()) << rig.Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
}

// The window idles with its status poll running when the server stops: the
// closed connection is a hang-up, and the window knows the port is gone
// within a second. The server stops just after a poll has ended, the
// moment farthest from the next poll.
TEST(RemoteWindow, AServerThatStopsIsAHangUpNoticedWithinASecond)
{
    RemoteWindowRig rig;
    ASSERT_TRUE(rig.Start()) << rig.Server->Output().toStdString();
    rig.PresetAndRead();
    ASSERT_TRUE(rig.Link().Poll.StatusTimer().isActive());

    QElapsedTimer clock;
    qint64 noticedMs = -1;
    rig.Dialogs.OnQuestion([&](const platform::ScriptedDialogs::Shown& shown) {
        if (shown.Text.startsWith(kPortGone) && noticedMs < 0)
            noticedMs = clock.elapsed();
    });
    bool stopped = false;
    bool goneBeforeStop = true;
    QObject::connect(&rig.Link().Poll, &StatusPoll::PollEnded, &rig.Form, [&]() {
        if (stopped)
            return;
        stopped = true;
        // Looked at here: once the server is down, the window may know at once.
        goneBeforeStop = rig.Link().Poll.Gone() || rig.Link().ComPort.DeviceGone();
        clock.start();
        rig.Server->Stop();
    });
    ASSERT_TRUE(WindowRig::WaitFor([&]() { return stopped; }, 3 * StatusPoll::kIntervalMs));
    ASSERT_FALSE(goneBeforeStop);
    EXPECT_TRUE(WindowRig::WaitFor(
        [&]() { return noticedMs >= 0 || rig.Link().Poll.Gone() || rig.Link().ComPort.DeviceGone(); }, 5000));
    if (noticedMs < 0)
        noticedMs = clock.elapsed();
    qInfo("hang-up noticed %lld ms after the server stopped", noticedMs);
    EXPECT_LE(noticedMs, 1000) << "the hang-up was noticed " << noticedMs << " ms after the server stopped";
}

// The server starts again while the window waits for its port: the window
// takes its question back by itself, reads the generator again and goes on,
// with no restart.
TEST(RemoteWindow, AServerThatStartsAgainBringsTheWindowBackWithoutARestart)
{
    RemoteWindowRig rig;
    ASSERT_TRUE(rig.Start()) << rig.Server->Output().toStdString();
    rig.PresetAndRead();
    ASSERT_TRUE(rig.Link().Poll.StatusTimer().isActive());
    Idle(StatusPoll::kIntervalMs + 300);

    int restarted = 0;
    qsizetype mark = -1;
    // An operator who leaves the question open: the server comes back
    // meanwhile, and the window must close the question itself.
    rig.Dialogs.OnQuestion([&](const platform::ScriptedDialogs::Shown& shown) {
        if (!shown.Text.startsWith(kPortGone) || restarted != 0)
            return;
        mark = rig.Sim.TranscriptTexts().size();
        restarted = rig.RestartServer() ? 1 : -1;
        WindowRig::WaitFor([&]() { return rig.Dialogs.Withdrawing(); }, 15000);
    });
    rig.Server->Stop();
    // Either the question comes (and the hook starts the server) or the
    // window waits for its port without one.
    ASSERT_TRUE(WindowRig::WaitFor([&]() { return restarted != 0 || rig.Link().Poll.Gone(); }, 5000))
        << rig.Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    if (restarted == 0) {
        mark = rig.Sim.TranscriptTexts().size();
        restarted = rig.RestartServer() ? 1 : -1;
    }
    ASSERT_EQ(restarted, 1) << rig.Server->Output().toStdString();

    // Read again, whole: the identity asked, then the reading to its end.
    EXPECT_TRUE(WindowRig::WaitFor(
        [&]() { return mark >= 0 && rig.Sim.TranscriptTexts().mid(mark).contains(kLastQuery); }, 20000))
        << rig.Sim.TranscriptTexts().mid(qMax<qsizetype>(0, mark)).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rig.App.NewCopies, 0);
    EXPECT_FALSE(rig.App.QuitRequested());
    EXPECT_FALSE(rig.Link().Poll.Gone());
    EXPECT_FALSE(rig.Link().ComPort.DeviceGone());
    // At most the one question, and that one taken back.
    int questions = 0;
    for (const platform::ScriptedDialogs::Shown& shown : rig.Dialogs.Questions())
        questions += shown.Note ? 0 : 1;
    EXPECT_LE(questions, 1) << rig.Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(rig.Dialogs.WithdrawnQuestions(), questions);
    EXPECT_EQ(DifferencesFromDump(rig.Link().SettingsSnapshot, DumpSettings(rig.Sim)), QStringList());
}

} // namespace
