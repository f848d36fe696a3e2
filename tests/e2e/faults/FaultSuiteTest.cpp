// The panel's status poll against a misbehaving generator: pulsegen-sim's
// faults over a real pseudo-terminal, in the real window. Each case says what
// the operator sees (the prompts, counted, and the Run/Stop button), what
// reached the wire, and that the fault cost no more than a share of the
// processor (a fault check against spinning, not a speed benchmark).

#include "ProcessUsage.h"
#include "WindowRig.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>


namespace {

const QString kLost = QStringLiteral("Communications lost. Restart?");
const QString kPortGone = QStringLiteral("Port no longer available, restart?");
const QString kStat = QStringLiteral(":PULS0:STAT?");

// This process's processor time against the wall time since construction.
class CpuShare {
public:
    CpuShare()
    {
        fCpu0 = ProcessCpuSeconds();
        fWall.start();
    }
    double Share() const
    {
        const double wall = static_cast<double>(fWall.nsecsElapsed()) / 1e9;
        return wall > 0 ? (ProcessCpuSeconds() - fCpu0) / wall : 0;
    }
    double WallSeconds() const { return static_cast<double>(fWall.nsecsElapsed()) / 1e9; }

private:
    double fCpu0 = 0;
    QElapsedTimer fWall;
};

// A reply that never ends is kept to its newest 64 KiB: a fault may cost a
// few MiB of buffers, never the size of what the generator sends.
constexpr qint64 kGrowthLimitKiB = 16 * 1024;

// Well under half a core even on a loaded machine; a spinning wait takes a
// whole one.
constexpr double kCpuLimit = 0.5;

// One poll as the status timer runs it, with the timer kept still afterwards
// (an Ignore answer starts it again, and a test counts its own polls).
bool Poll(WindowRig& rig)
{
    const bool carriedOn = rig.Form.UpdateStatus();
    rig.Link().Poll.Stop();
    return carriedOn;
}

struct FaultCase {
    QStringList SimOptions;
    QStringList Controls; // before the first poll
    int Polls = 1;        // with the fault
    QStringList Prompts;  // the operator's prompts over those polls
    QString ButtonAfter;  // "Run" or "Stop" after them
    QStringList Wire;     // lines the generator received
    QStringList Heal;     // controls that end the fault; then one more poll must show "Stop" without a prompt
};

} // namespace

Q_DECLARE_METATYPE(FaultCase)

class FaultSuiteTest : public QObject {
    Q_OBJECT

private slots:
    void PollUnderFault_data()
    {
        QTest::addColumn<FaultCase>("fault");
        const QString run = QStringLiteral("run");
        // The generator runs; a poll that cannot read its state shows it stopped.
        QTest::newRow("reply in 1-byte writes 5 ms apart")
            << FaultCase{{}, {run, QStringLiteral("split 1 5")}, 2, {}, QStringLiteral("Stop"), {kStat, kStat}, {}};
        QTest::newRow("late reply within the response time")
            << FaultCase{{}, {run, QStringLiteral("late 1500")}, 1, {}, QStringLiteral("Stop"), {kStat}, {}};
        QTest::newRow("late reply after the response time")
            << FaultCase{{},      {run, QStringLiteral("late 4000")}, 1, {kLost}, QStringLiteral("Run"),
                         {kStat}, {QStringLiteral("delay 0")}};
        QTest::newRow("garbage reply") << FaultCase{{},
                                                    {run, QStringLiteral("garbage on")},
                                                    2,
                                                    {},
                                                    QStringLiteral("Run"),
                                                    {kStat, kStat},
                                                    {QStringLiteral("garbage off")}};
        QTest::newRow("NUL and 0xFF bytes")
            << FaultCase{{}, {run, QStringLiteral("raw 00ff00ffff0d")}, 1, {}, QStringLiteral("Run"), {kStat}, {}};
        // The time-out's Ignore lets the read return what it had: the digit.
        QTest::newRow("reply without its CR") << FaultCase{{},
                                                           {run, QStringLiteral("no-cr on")},
                                                           2,
                                                           {kLost, kLost},
                                                           QStringLiteral("Stop"),
                                                           {kStat, kStat},
                                                           {QStringLiteral("no-cr off")}};
        QTest::newRow("1 MB reply") << FaultCase{
            {}, {run, QStringLiteral("long-reply 1000000")}, 1, {}, QStringLiteral("Run"), {kStat}, {}};
        // The generator's own reply ends up inside the flood: one reply, not a number.
        QTest::newRow("10 MB flood around the reply") << FaultCase{{},
                                                                   {run, QStringLiteral("flood 10000000")},
                                                                   1,
                                                                   {},
                                                                   QStringLiteral("Run"),
                                                                   {kStat},
                                                                   {QStringLiteral("flood 0")}};
        QTest::newRow("10 MB flood without any line end")
            << FaultCase{{},
                         {run, QStringLiteral("silent on"), QStringLiteral("flood 10000000")},
                         1,
                         {kLost},
                         QStringLiteral("Run"),
                         {kStat},
                         {QStringLiteral("flood 0"), QStringLiteral("silent off")}};
        QTest::newRow("generator at another speed") << FaultCase{{},
                                                                 {run, QStringLiteral("baud 9600")},
                                                                 2,
                                                                 {kLost, kLost},
                                                                 QStringLiteral("Run"),
                                                                 {kStat, kStat},
                                                                 {QStringLiteral("baud 115200")}};
        QTest::newRow("silent port") << FaultCase{{},
                                                  {run, QStringLiteral("silent on")},
                                                  2,
                                                  {kLost, kLost},
                                                  QStringLiteral("Run"),
                                                  {kStat, kStat},
                                                  {QStringLiteral("silent off")}};
    }

    // Unanswered, a "Communications lost" prompt counts as closed: Ignore.
    void PollUnderFault()
    {
        QFETCH(FaultCase, fault);
        WindowRig rig(QStringLiteral("M424"), fault.SimOptions);
        QVERIFY(rig.Start());
        QVERIFY(Poll(rig));
        QCOMPARE(rig.Form.RunStopbtn->text(), QStringLiteral("Run"));
        for (const QString& control : fault.Controls)
            QCOMPARE(rig.Sim.Control(control), QStringLiteral("ok"));
        rig.Mark();

        const qint64 resident = ResidentKiB();
        const CpuShare cpu;
        for (int i = 0; i < fault.Polls; ++i)
            QVERIFY(Poll(rig));
        const double share = cpu.Share();
        QVERIFY2(ResidentKiB() - resident < kGrowthLimitKiB,
                 qPrintable(QStringLiteral("resident memory grew by %1 KiB").arg(ResidentKiB() - resident)));

        QCOMPARE(rig.Dialogs.Texts(), fault.Prompts);
        QCOMPARE(rig.Form.RunStopbtn->text(), fault.ButtonAfter);
        QCOMPARE(rig.SinceMark(), fault.Wire);
        for (const TranscriptLine& line : rig.Sim.Transcript())
            QCOMPARE(line.Baud, 115200);
        QVERIFY2(share < kCpuLimit, qPrintable(QStringLiteral("processor share %1 over %2 s")
                                                   .arg(share, 0, 'f', 3)
                                                   .arg(cpu.WallSeconds(), 0, 'f', 2)));
        QCOMPARE(rig.App.NewCopies, 0);
        QVERIFY(!rig.App.QuitRequested());

        // Once the generator behaves again, the next poll is right and quiet
        // (whatever of the fault was still on the line has been purged).
        for (const QString& control : fault.Heal)
            QCOMPARE(rig.Sim.Control(control), QStringLiteral("ok"));
        if (fault.ButtonAfter == QLatin1String("Run") || !fault.Heal.isEmpty()) {
            QTest::qWait(fault.Heal.isEmpty() ? 100 : 1500);
            QVERIFY(Poll(rig));
            QVERIFY(Poll(rig));
            QCOMPARE(rig.Form.RunStopbtn->text(), QStringLiteral("Stop"));
            QCOMPARE(rig.Dialogs.Texts(), fault.Prompts);
        }
    }

    // The device goes while the panel waits for the next poll: one prompt,
    // nothing spins meanwhile, and closing the prompt ends the program as
    // its two answers both would (restart or exit).
    void VanishWhileIdle()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        QVERIFY(Poll(rig));
        rig.Mark();
        const CpuShare cpu;
        QCOMPARE(rig.Sim.Control(QStringLiteral("vanish")), QStringLiteral("ok"));
        QTest::qWait(1500);
        QVERIFY(!Poll(rig));
        const double share = cpu.Share();

        QCOMPARE(rig.Dialogs.Texts(), QStringList{kPortGone});
        QVERIFY(rig.App.QuitRequested());
        QCOMPARE(rig.App.NewCopies, 0);
        QVERIFY(rig.SinceMark().isEmpty());
        QVERIFY2(share < kCpuLimit, qPrintable(QStringLiteral("processor share %1").arg(share, 0, 'f', 3)));
    }

    // Another generator under the same name between two polls: the window
    // was read from the first one, so the poll takes it for a lost port and
    // sends the newcomer nothing. Either the first is still there (another
    // device number) or it went first (a hang-up, even where the system
    // hands the newcomer the same number).
    void ReplacedDeviceIsALostPort_data()
    {
        QTest::addColumn<bool>("firstVanishes");
        QTest::newRow("first still present") << false;
        QTest::newRow("first vanished") << true;
    }

    void ReplacedDeviceIsALostPort()
    {
        QFETCH(bool, firstVanishes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("generator"));
        SimPeer first({QStringLiteral("--model"), QStringLiteral("M424"), QStringLiteral("--serial"),
                       QStringLiteral("1111"), QStringLiteral("--link"), link});
        platform::PortDirectory ports(QStringLiteral("COM1=") + link);
        platform::ScriptedDialogs dialogs;
        platform::SwitchKeyboardState keyboard(QStringList{QStringLiteral("pulsepanel")}, nullptr);
        TRigApplicationControl app;
        TMainForm form;
        TStartupServices services;
        services.Dialogs = &dialogs;
        services.Keyboard = &keyboard;
        services.App = &app;
        services.Ports = &ports;
        services.Arguments = QStringList{QStringLiteral("pulsepanel")};
        services.PauseMs = 2;
        QVERIFY(form.FormCreate(services));
        form.Link->LaunchTimer.stop();
        QVERIFY(form.UpdateStatus());
        form.Link->Poll.Stop();
        QVERIFY(dialogs.Texts().isEmpty());

        if (firstVanishes)
            QCOMPARE(first.Control(QStringLiteral("vanish")), QStringLiteral("ok"));
        SimPeer second({QStringLiteral("--model"), QStringLiteral("M428"), QStringLiteral("--serial"),
                        QStringLiteral("2222"), QStringLiteral("--link"), link});
        const int firstLines = int(first.TranscriptTexts().size());

        QVERIFY(!form.UpdateStatus());
        QCOMPARE(dialogs.Texts().size(), 1);
        QVERIFY(dialogs.Texts().first().startsWith(kPortGone));
        QVERIFY(second.TranscriptTexts().isEmpty());
        QCOMPARE(int(first.TranscriptTexts().size()), firstLines);
        QVERIFY(app.QuitRequested());
    }
};

QTEST_MAIN(FaultSuiteTest)
#include "FaultSuiteTest.moc"
