// The panel's status poll against a misbehaving generator: pulsegen-sim's
// faults over a real pseudo-terminal, in the real window. Each case says what
// the operator sees (the prompts, counted, and the Run/Stop button), what
// reached the wire, and that the fault cost no more than a share of the
// processor and a few MiB of memory at its peak (fault checks against
// spinning and unbounded buffers, not speed benchmarks).

#include "ProcessUsage.h"
#include "WindowRig.h"

#include "operation/StatusPoll.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kLost = QStringLiteral("Communications lost. Restart?");
const QString kPortGone = QStringLiteral("Port no longer available, restart?");
const QString kStat = QStringLiteral(":PULS0:STAT?");

// A reply that never ends is kept to its newest 64 KiB: a fault may cost a
// few MiB of buffers, never the size of what the generator sends.
constexpr qint64 kGrowthLimitKiB = 16 * 1024;

// Well under half a core even on a loaded machine; a spinning wait takes a
// whole one.
constexpr double kCpuLimit = 0.5;

// Processor share and memory are judged over seconds: over a few
// milliseconds one scheduler tick of real work is a share of 0.5 already.
constexpr double kWindowSeconds = 3.0;

// What this process cost from construction on: processor time against wall
// time, and the growth of its peak resident memory (a buffer freed before
// the end still counts).
class UsageWindow {
public:
    UsageWindow()
    {
        // Where the peak cannot be set back, only a new peak above the old
        // one shows; the growth is then measured from that old peak.
        fPeakReset = ResetPeakResident();
        fResident0 = ResidentKiB();
        fBaseKiB = fPeakReset ? fResident0 : PeakResidentKiB();
        fCpu0 = ProcessCpuSeconds();
        fWall.start();
    }
    double WallSeconds() const { return static_cast<double>(fWall.nsecsElapsed()) / 1e9; }
    double CpuShare() const
    {
        const double wall = WallSeconds();
        return wall > 0 ? (ProcessCpuSeconds() - fCpu0) / wall : 0;
    }
    qint64 PeakGrowthKiB() const { return qMax<qint64>(0, PeakResidentKiB() - fBaseKiB); }
    QString Text() const
    {
        return QStringLiteral("processor share %1 over %2 s; peak resident memory grew by %3 KiB (%4), resident "
                              "memory now by %5 KiB")
            .arg(CpuShare(), 0, 'f', 3)
            .arg(WallSeconds(), 0, 'f', 2)
            .arg(PeakGrowthKiB())
            .arg(fPeakReset ? QStringLiteral("peak set back at the start") : QStringLiteral("against the old peak"))
            .arg(ResidentKiB() - fResident0);
    }

private:
    bool fPeakReset = false;
    qint64 fResident0 = 0;
    qint64 fBaseKiB = 0;
    double fCpu0 = 0;
    QElapsedTimer fWall;
};

// Waits in the event loop, as the window does between polls, until the
// window has lasted kWindowSeconds.
void IdleUntilWindowEnds(const UsageWindow& window)
{
    const double left = kWindowSeconds - window.WallSeconds();
    if (left > 0)
        QTest::qWait(static_cast<int>(left * 1000) + 1);
}

} // namespace

#define VERIFY_USAGE(window)                                                                                           \
    do {                                                                                                               \
        qInfo("%s", qPrintable((window).Text()));                                                                      \
        QVERIFY2((window).WallSeconds() >= kWindowSeconds, qPrintable((window).Text()));                               \
        QVERIFY2((window).CpuShare() < kCpuLimit, qPrintable((window).Text()));                                        \
        QVERIFY2((window).PeakGrowthKiB() < kGrowthLimitKiB, qPrintable((window).Text()));                             \
    } while (false)

namespace {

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
    QStringList Controls;  // before the first poll, and again before every later one
    int Polls = 1;         // with the fault
    QStringList Prompts;   // the operator's prompts over those polls
    QString ButtonAfter;   // "Run" or "Stop" after them
    QStringList Wire;      // lines the generator received
    QStringList Heal;      // controls that end the fault; then one more poll must show "Stop" without a prompt
    QStringList Dump = {}; // "name value" lines of the simulator's dump after those polls
    bool Again = true;     // the controls again before every later poll
};

} // namespace

Q_DECLARE_METATYPE(FaultCase)

class FaultSuiteTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The peak is what the memory check looks at; set back, it starts
        // each case afresh.
        if (!ResetPeakResident())
            qWarning("the peak resident memory cannot be set back here; each case is measured against the old peak");
    }

    void PollUnderFault_data()
    {
        QTest::addColumn<FaultCase>("fault");
        const QString run = QStringLiteral("run");
        // The generator runs; the button moves to "Stop" only on an answer.
        QTest::newRow("reply in 1-byte writes 5 ms apart")
            << FaultCase{{}, {run, QStringLiteral("split 1 5")}, 2, {}, QStringLiteral("Stop"), {kStat, kStat}, {}};
        QTest::newRow("late reply within the response time")
            << FaultCase{{}, {run, QStringLiteral("late 1500")}, 1, {}, QStringLiteral("Stop"), {kStat}, {}};
        // A reply that comes after its time-out is a glitch: the caption says
        // the generator is silent, no question.
        QTest::newRow("late reply after the response time") << FaultCase{
            {}, {run, QStringLiteral("late 4000")}, 1, {}, QStringLiteral("Run"), {kStat}, {QStringLiteral("delay 0")}};
        QTest::newRow("garbage reply") << FaultCase{{},
                                                    {run, QStringLiteral("garbage on")},
                                                    2,
                                                    {},
                                                    QStringLiteral("Run"),
                                                    {kStat, kStat},
                                                    {QStringLiteral("garbage off")}};
        QTest::newRow("NUL and 0xFF bytes")
            << FaultCase{{}, {run, QStringLiteral("raw 00ff00ffff0d")}, 1, {}, QStringLiteral("Run"), {kStat}, {}};
        QTest::newRow("reply without its CR") << FaultCase{{},
                                                           {run, QStringLiteral("no-cr on")},
                                                           2,
                                                           {},
                                                           QStringLiteral("Run"),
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
                         {},
                         QStringLiteral("Run"),
                         {kStat},
                         {QStringLiteral("flood 0"), QStringLiteral("silent off")}};
        // The panel at 115200 baud, the generator at 9600: what reaches the
        // panel is noise (NULs of framing errors, no CR), never a state.
        QTest::newRow("generator at another speed")
            << FaultCase{{},
                         {run, QStringLiteral("wrong-speed garbled"), QStringLiteral("baud 9600")},
                         2,
                         {},
                         QStringLiteral("Run"),
                         {kStat, kStat},
                         {QStringLiteral("baud 115200")},
                         {QStringLiteral("garbled_sent 2")}};
        // A silence is asked about once it has lasted
        // Communication::kQuestionAfterMs: at the fourth time-out in a row.
        QTest::newRow("silent port") << FaultCase{{},
                                                  {run, QStringLiteral("silent on")},
                                                  4,
                                                  {kLost},
                                                  QStringLiteral("Run"),
                                                  {kStat, kStat, kStat, kStat},
                                                  {QStringLiteral("silent off")},
                                                  {QStringLiteral("garbled_sent 0")}};
        // A glitch: the generator stops answering after the next line and
        // answers again two seconds later. The second poll's line falls into
        // the silence; the polls after it are answered, and none asks.
        QTest::newRow("silence after a line, for 2 s") << FaultCase{
            {},   {run, QStringLiteral("silent-after 1 2000")}, 2, {}, QStringLiteral("Stop"), {kStat, kStat}, {}, {},
            false};
    }

    // A time-out costs no question until the silence has lasted
    // Communication::kQuestionAfterMs; unanswered, a "Communications lost"
    // prompt counts as closed: Ignore.
    void PollUnderFault()
    {
        QFETCH(FaultCase, fault);
        WindowRig rig(QStringLiteral("M424"), fault.SimOptions);
        QVERIFY(rig.Start());
        QVERIFY(Poll(rig));
        QCOMPARE(rig.Form.RunStopbtn->text(), QStringLiteral("Run"));
        const auto applyFault = [&rig, &fault]() {
            for (const QString& control : fault.Controls)
                QCOMPARE(rig.Sim.Control(control), QStringLiteral("ok"));
        };
        applyFault();
        rig.Mark();

        const UsageWindow window;
        for (int i = 0; i < fault.Polls; ++i)
            QVERIFY(Poll(rig));
        const QStringList prompts = rig.Dialogs.Texts();
        const QString button = rig.Form.RunStopbtn->text();
        const QStringList wire = rig.SinceMark();
        const QStringList dump = rig.Sim.ControlLines(QStringLiteral("dump"));
        // The fault stays on (one-shot faults armed again) while the panel
        // polls at the status timer's pace until the window is seconds long.
        while (window.WallSeconds() < kWindowSeconds) {
            QTest::qWait(StatusPoll::kIntervalMs);
            if (fault.Again)
                applyFault();
            QVERIFY(Poll(rig));
        }
        VERIFY_USAGE(window);

        QVERIFY2(prompts == fault.Prompts, qPrintable(prompts.join(QStringLiteral(" | "))));
        QCOMPARE(button, fault.ButtonAfter);
        QCOMPARE(wire, fault.Wire);
        for (const QString& line : fault.Dump)
            QVERIFY2(dump.contains(line), qPrintable(line));
        for (const TranscriptLine& line : rig.Sim.Transcript())
            QCOMPARE(line.Baud, 115200);
        QCOMPARE(rig.App.NewCopies, 0);
        QVERIFY(!rig.App.QuitRequested());

        // Once the generator behaves again, the next poll is right and quiet
        // (whatever of the fault was still on the line has been purged).
        const qsizetype promptsBeforeHealing = rig.Dialogs.Texts().size();
        for (const QString& control : fault.Heal)
            QCOMPARE(rig.Sim.Control(control), QStringLiteral("ok"));
        if (fault.ButtonAfter == QLatin1String("Run") || !fault.Heal.isEmpty() || !fault.Prompts.isEmpty()) {
            QTest::qWait(fault.Heal.isEmpty() ? 100 : 1500);
            QVERIFY(Poll(rig));
            QVERIFY(Poll(rig));
            QCOMPARE(rig.Form.RunStopbtn->text(), QStringLiteral("Stop"));
            QCOMPARE(rig.Dialogs.Texts().size(), promptsBeforeHealing);
        }
    }

    // The device goes while the panel waits for the next poll, or in the
    // middle of the reply to a poll: one prompt, the one about the port (a
    // hang-up is no silence to ask about), and nothing spins meanwhile.
    // Closing the prompt without an answer leaves the panel watching for the
    // port, with no restart and no exit.
    void VanishedDevice_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("wire");
        QTest::newRow("while idle") << QStringLiteral("vanish") << QStringList{kPortGone} << QStringList{};
        // The half reply ends the read at once; the same poll finds the port
        // gone.
        QTest::newRow("in the middle of a reply")
            << QStringLiteral("vanish-mid") << QStringList{kPortGone} << QStringList{kStat};
    }

    void VanishedDevice()
    {
        QFETCH(QString, control);
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, wire);
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        QVERIFY(Poll(rig));
        QCOMPARE(rig.Sim.Control(QStringLiteral("run")), QStringLiteral("ok"));
        rig.Mark();
        const UsageWindow window;
        QCOMPARE(rig.Sim.Control(control), QStringLiteral("ok"));
        // Polls at the timer's pace until one of them finds the port gone;
        // then the watch looks for it while the window idles.
        for (int polls = 0; !rig.Link().Poll.Gone() && polls < 5; ++polls) {
            QTest::qWait(StatusPoll::kIntervalMs);
            QVERIFY(Poll(rig));
        }
        QVERIFY(rig.Link().Poll.Gone());
        QVERIFY(rig.Link().Poll.WatchTimer().isActive());
        IdleUntilWindowEnds(window);
        VERIFY_USAGE(window);

        QVERIFY2(rig.Dialogs.Texts() == prompts, qPrintable(rig.Dialogs.Texts().join(QStringLiteral(" | "))));
        QVERIFY(!rig.App.QuitRequested());
        QCOMPARE(rig.App.NewCopies, 0);
        QVERIFY2(rig.Form.windowTitle().contains(QStringLiteral("COM1 is gone")), qPrintable(rig.Form.windowTitle()));
        QCOMPARE(rig.SinceMark(), wire);
        QCOMPARE(rig.Form.RunStopbtn->text(), QStringLiteral("Run")); // half a reply is no state
    }

    // Another generator under the same name between two polls: the window
    // was read from the first one, so the poll takes it for a lost port.
    // Either the first is still there (another device number), and the
    // newcomer gets nothing, or it went first (a hang-up, even where the
    // system hands the newcomer the same number), and the newcomer is only
    // asked who it is, as the same generator plugged back would be.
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

        const UsageWindow window;
        QVERIFY(!form.UpdateStatus());
        IdleUntilWindowEnds(window);
        VERIFY_USAGE(window);
        QCOMPARE(dialogs.Texts().size(), 1);
        QVERIFY(dialogs.Texts().first().startsWith(kPortGone));
        QVERIFY(dialogs.Texts().first().contains(QStringLiteral("now leads to another device")));
        QCOMPARE(second.TranscriptTexts(), firstVanishes ? QStringList{QStringLiteral("*IDN?")} : QStringList{});
        QCOMPARE(int(first.TranscriptTexts().size()), firstLines);
        QVERIFY(app.QuitRequested());
    }
};

QTEST_MAIN(FaultSuiteTest)
#include "FaultSuiteTest.moc"
