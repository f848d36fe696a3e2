// pulsectl --panel: every command through a running panel's socket gives what
// it gives on the generator's own port (output, files, exit codes), a
// read-only panel's and another client's refusals end a command with the
// right code and the panel's words, and a pulsectl that finds the port held
// by a listening panel names --panel.

#include "CtlRig.h"
#include "PanelProcess.h"

#include "platform/SerialDevice.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything after the first line (the settings file's date, or the date
// line that read prints first).
QByteArray AfterFirstLine(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    return end < 0 ? QByteArray() : bytes.mid(end + 1);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The folder a panel writes its listen record to, and pulsectl reads it from.
class RuntimeFolder {
public:
    RuntimeFolder() : fOld(qgetenv("XDG_RUNTIME_DIR")) { qputenv("XDG_RUNTIME_DIR", Dir.path().toLocal8Bit()); }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", fOld); }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;
    QString Path() const { return Dir.path(); }
    QTemporaryDir Dir;

private:
    QByteArray fOld;
};

struct CtlRun {
    QStringList Args;
    int Code;
};

} // namespace

TEST(CtlThroughPanel, EveryCommandGivesWhatItGivesOnTheGeneratorsPort)
{
    RuntimeFolder runtime;
    QTemporaryDir dir;
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M428")});
    const QString direct = PortsOf(sim);
    const QString file = dir.filePath(QStringLiteral("setup.txt"));

    // The file the other commands use: the present settings, one delay
    // changed and a line the generator refuses at the end.
    ASSERT_EQ(RunCtl({QStringLiteral("save"), file}, direct).Code, 0);
    QByteArray changed = ReadBytes(file);
    const qsizetype delay = changed.indexOf(":PULS2:DEL ");
    ASSERT_GE(delay, 0);
    changed.replace(delay, changed.indexOf('\r', delay) - delay, ":PULS2:DEL 0.0000125");
    WriteFile(file, changed + ":PULS9:FOO 1\r\n");

    const QList<CtlRun> runs = {
        {{"identify"}, 0},
        {{"read"}, 0},
        {{"read", "--json"}, 0},
        {{"diff", file}, 7},
        {{"diff", file, "--json"}, 7},
        {{"query", ":PULS2:DEL", ":PULS1:WIDT"}, 0},
        {{"restore", file}, 6},
        {{"read"}, 0},
        {{"send", ":PULS3:DEL 0.000002", ":PULS9:FOO 2"}, 6},
        {{"store", "3"}, 0},
        {{"recall", "0"}, 0},
        {{"run"}, 0},
        {{"stop"}, 0},
    };
    // Direct first, then the same through the panel from the same state: the
    // state every run leaves is the same either way.
    QList<CtlResult> directResults;
    for (const CtlRun& run : runs)
        directResults.append(RunCtl(run.Args, direct));
    ASSERT_EQ(RunCtl({QStringLiteral("restore"), file}, direct).Code, 6);
    ASSERT_EQ(RunCtl({QStringLiteral("recall"), QStringLiteral("0")}, direct).Code, 0);
    const QString directSave = dir.filePath(QStringLiteral("direct.txt"));
    ASSERT_EQ(RunCtl({QStringLiteral("save"), directSave}, direct).Code, 0);

    PanelProcess panel(sim, runtime.Path());
    ASSERT_TRUE(panel.WaitReady());
    const QStringList through = {QStringLiteral("--panel"), QString::number(panel.Port)};
    ASSERT_EQ(RunCtl(through + QStringList{QStringLiteral("restore"), file}, QString()).Code, 6);
    ASSERT_EQ(RunCtl(through + QStringList{QStringLiteral("recall"), QStringLiteral("0")}, QString()).Code, 0);
    const QString panelSave = dir.filePath(QStringLiteral("panel.txt"));
    ASSERT_EQ(RunCtl(through + QStringList{QStringLiteral("save"), panelSave}, QString()).Code, 0);
    EXPECT_EQ(AfterFirstLine(ReadBytes(panelSave)), AfterFirstLine(ReadBytes(directSave)));
    EXPECT_FALSE(AfterFirstLine(ReadBytes(panelSave)).isEmpty());

    const QString directName = QStringLiteral("COM1 (") + sim.Device() + QLatin1Char(')');
    const QString panelName = QStringLiteral("the panel at ") + panel.Endpoint();
    for (qsizetype i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs.at(i).Args.join(' ').toStdString());
        const CtlResult viaPanel = RunCtl(through + runs.at(i).Args, QString());
        const CtlResult& onPort = directResults.at(i);
        EXPECT_EQ(onPort.Code, runs.at(i).Code) << onPort.Err.toStdString();
        EXPECT_EQ(viaPanel.Code, onPort.Code) << viaPanel.Err.toStdString();
        const bool dated = runs.at(i).Args == QStringList{QStringLiteral("read")};
        EXPECT_EQ(dated ? AfterFirstLine(viaPanel.Out.toUtf8()) : viaPanel.Out.toUtf8(),
                  dated ? AfterFirstLine(onPort.Out.toUtf8()) : onPort.Out.toUtf8());
        // The failure line names where the generator was reached, and says
        // the same about it.
        EXPECT_EQ(QString(viaPanel.Err).replace(panelName, QStringLiteral("PORT")),
                  QString(onPort.Err).replace(directName, QStringLiteral("PORT")));
    }
}

TEST(CtlThroughPanel, AReadOnlyPanelRefusesWhatWouldChangeTheGenerator)
{
    RuntimeFolder runtime;
    QTemporaryDir dir;
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    const QString file = dir.filePath(QStringLiteral("setup.txt"));
    ASSERT_EQ(RunCtl({QStringLiteral("save"), file}, PortsOf(sim)).Code, 0);

    PanelProcess panel(sim, runtime.Path(), {QStringLiteral("--read-only-clients")});
    ASSERT_TRUE(panel.WaitReady());
    const QStringList through = {QStringLiteral("--panel"), QString::number(panel.Port)};
    struct Case {
        QStringList Args;
        int Code;
        QString Says; // on standard error
    };
    const QList<Case> cases = {
        {{"send", ":PULS1:DEL 0.000001", ":PULS1:DEL?"},
         6,
         "refused 1 of 2 lines: \":PULS1:DEL 0.000001\" (reply \"!ERR read only: "},
        {{"run"}, 6, "refused 1 of 1 line: \":PULS0:STAT ON\" (reply \"!ERR read only: "},
        {{"restore", file}, 6, "takes only queries (--read-only-clients): nothing of"},
        {{"read"}, 0, ""},
        {{"query", ":PULS1:DEL"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const qsizetype before = sim.TranscriptTexts().size();
        const CtlResult run = RunCtl(through + c.Args, QString());
        EXPECT_EQ(run.Code, c.Code) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err.toStdString();
        // Nothing that sets reached the generator.
        EXPECT_EQ(SetLines(ReceivedSince(sim, before)), QStringList());
    }
}

// Another client holds the panel's lock: even the identity query waits for
// it, at most the panel's wait, and then the command stops with the panel's
// words before anything reached the generator.
TEST(CtlThroughPanel, AnotherClientsLockStopsTheCommandWithThePanelsWords)
{
    RuntimeFolder runtime;
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    PanelProcess panel(sim, runtime.Path());
    ASSERT_TRUE(panel.WaitReady());

    QTcpSocket holder;
    holder.connectToHost(QHostAddress::LocalHost, panel.Port);
    ASSERT_TRUE(holder.waitForConnected(5000));
    holder.write("&LOCK\n");
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_TRUE(holder.readLine().startsWith("&LOCK OK"));

    const qsizetype before = sim.TranscriptTexts().size();
    const CtlResult read =
        RunCtl({QStringLiteral("--panel"), QString::number(panel.Port), QStringLiteral("read")}, QString());
    EXPECT_EQ(read.Code, 2) << read.Err.toStdString();
    EXPECT_TRUE(read.Err.contains(QStringLiteral("the panel at ") + panel.Endpoint() +
                                  QStringLiteral(" did not pass on the identity query: locked: another client "
                                                 "holds the generator")))
        << read.Err.toStdString();
    EXPECT_TRUE(read.Out.isEmpty());
    // Only the panel's own status poll went on meanwhile.
    QStringList received = ReceivedSince(sim, before);
    received.removeAll(QStringLiteral(":PULS0:STAT?"));
    EXPECT_EQ(received, QStringList());
}

// A line the panel does not pass on, once the generator was found, ends the
// command as a missed reply does, with the panel's words and the line.
TEST(CtlThroughPanel, ALineThePanelDoesNotPassOnEndsTheCommand)
{
    RuntimeFolder runtime;
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    PanelProcess panel(sim, runtime.Path());
    ASSERT_TRUE(panel.WaitReady());
    struct Case {
        QString Line;
        QString Says;
    };
    const QString tooLong = QStringLiteral(":PULS1:DEL ") + QString(5000, QLatin1Char('1'));
    const QList<Case> cases = {
        {tooLong, "did not pass the line on (too long: a line may hold at most 4096 bytes) at \":PULS1:DEL 111"},
        {":PULS1:DEL\x01 1", "did not pass the line on (bad line: control characters) at \":PULS1:DEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Says.toStdString());
        const qsizetype before = sim.TranscriptTexts().size();
        const CtlResult run = RunCtl({QStringLiteral("--panel"), QString::number(panel.Port), QStringLiteral("send"),
                                      c.Line, QStringLiteral(":PULS1:WIDT 0.000002")},
                                     QString());
        EXPECT_EQ(run.Code, 3) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("the panel at ") + panel.Endpoint() + QLatin1Char(' ') + c.Says))
            << run.Err.toStdString();
        // The panel's error line is no reply of the generator's, and nothing
        // after it was sent.
        EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
        EXPECT_EQ(SetLines(ReceivedSince(sim, before)), QStringList());
    }
}

// A restore holds the panel's lock: another client's line waits until the
// file is replayed and read back.
TEST(CtlThroughPanel, NoOtherClientsLineComesBetweenTheLinesOfARestore)
{
    RuntimeFolder runtime;
    QTemporaryDir dir;
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    const QString file = dir.filePath(QStringLiteral("setup.txt"));
    ASSERT_EQ(RunCtl({QStringLiteral("save"), file}, PortsOf(sim)).Code, 0);
    PanelProcess panel(sim, runtime.Path());
    ASSERT_TRUE(panel.WaitReady());

    const qsizetype before = sim.TranscriptTexts().size();
    QProcess restore;
    restore.setProcessEnvironment(CtlEnvironment(QString()));
    restore.start(QStringLiteral(PULSECTL_PATH),
                  {QStringLiteral("--panel"), QString::number(panel.Port), QStringLiteral("restore"), file});
    // Once the replay has begun, another client sends a line of its own.
    QDeadlineTimer begun(30000);
    while (SetLines(ReceivedSince(sim, before)).size() < 3 && !begun.hasExpired())
        QThread::msleep(10);
    ASSERT_FALSE(begun.hasExpired());
    QTcpSocket other;
    other.connectToHost(QHostAddress::LocalHost, panel.Port);
    ASSERT_TRUE(other.waitForConnected(5000));
    // The panel says who holds the generator: the restore's connection.
    other.write("&STATUS?\n");
    ASSERT_TRUE(other.waitForReadyRead(5000));
    const QByteArray status = other.readLine();
    EXPECT_TRUE(status.contains(" lock=client-")) << status.toStdString();
    other.write("&WAIT 600000\n:PULS1:WIDT 0.0000033\n");
    ASSERT_TRUE(restore.waitForFinished(120000));
    EXPECT_EQ(restore.exitCode(), 0) << restore.readAllStandardError().toStdString();
    QDeadlineTimer answered(10000);
    while (!answered.hasExpired()) {
        other.waitForReadyRead(100);
        if (other.bytesAvailable() > 0 && other.peek(4096).count('\n') >= 2)
            break;
    }
    EXPECT_EQ(other.readAll(), QByteArray("&WAIT 600000\nok\n"));

    // The file's lines, then its reading back, then the other client's line.
    QStringList received = ReceivedSince(sim, before);
    received.removeAll(QStringLiteral(":PULS0:STAT?"));
    const qsizetype others = received.indexOf(QStringLiteral(":PULS1:WIDT 0.0000033"));
    ASSERT_GE(others, 0);
    EXPECT_EQ(others, received.size() - 1) << received.join('\n').toStdString();
    const QStringList sets = SetLines(received.mid(0, others));
    EXPECT_FALSE(sets.isEmpty());
    EXPECT_TRUE(received.at(others - 1).endsWith(QLatin1Char('?'))) << "the reading back came before it";
}

TEST(CtlThroughPanel, AHeldPortNamesTheListeningPanelThatHoldsIt)
{
    RuntimeFolder runtime;
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    {
        PanelProcess panel(sim, runtime.Path());
        ASSERT_TRUE(panel.WaitReady());
        for (const QStringList& args :
             {QStringList{QStringLiteral("read")},
              QStringList{QStringLiteral("--device"), sim.Device(), QStringLiteral("read")}}) {
            SCOPED_TRACE(args.join(' ').toStdString());
            const CtlResult run = RunCtl(args, PortsOf(sim));
            EXPECT_EQ(run.Code, 2);
            EXPECT_TRUE(run.Err.contains(QStringLiteral("in use by another program; the panel listening at ") +
                                         panel.Endpoint() + QStringLiteral(" holds ") + sim.Device() +
                                         QStringLiteral(": reach the generator through it with pulsectl --panel ") +
                                         QString::number(panel.Port)))
                << run.Err.toStdString();
        }
        // A panel that ends without a word leaves its record behind.
        panel.Kill();
    }
    // The port held by another program now: the dead panel's record names nothing.
    platform::SerialDevice other;
    ASSERT_TRUE(other.Open(sim.Device(), platform::SerialLineSettings()));
    const CtlResult run = RunCtl({QStringLiteral("read")}, PortsOf(sim));
    EXPECT_EQ(run.Code, 2);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("in use by another program"))) << run.Err.toStdString();
    EXPECT_FALSE(run.Err.contains(QStringLiteral("--panel"))) << run.Err.toStdString();
}

TEST(CtlThroughPanel, NothingListeningAndWrongValuesAreToldAtOnce)
{
    struct Case {
        QStringList Args;
        int Code;
        QString Says;
    };
    const QString free = QString::number(FreePanelPort());
    const QList<Case> cases = {
        {{"--panel", free, "identify"}, 2, "cannot reach the panel at 127.0.0.1:" + free + ": connection refused"},
        {{"--panel", "[::1]:" + free, "identify"}, 2, "cannot reach the panel at [::1]:" + free + ": "},
        {{"--panel", "70000", "identify"}, 1, "--panel expects the port a panel listens on"},
        {{"--panel", "::1:5025", "identify"}, 1, "--panel expects the port a panel listens on"},
        {{"--panel", "5025", "--device", "/dev/null", "identify"}, 1, "give no --port, --device or --baud with it"},
        {{"--panel", "5025", "--baud", "9600", "read"}, 1, "give no --port, --device or --baud with it"},
        {{"--panel", "5025", "ports"}, 1, "ports takes no --port, --device, --panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const CtlResult run = RunCtl(c.Args, QString());
        EXPECT_EQ(run.Code, c.Code) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err.toStdString();
    }
}
