// pulsectl when things go wrong: the exit code, exactly one line on standard
// error that names what failed, and nothing written where nothing should be.

#include "CtlRig.h"

#include "storage/SettingsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void ExpectOneLine(const CtlResult& run, int code, const QString& mentions)
{
    EXPECT_TRUE(run.Finished);
    EXPECT_EQ(run.Code, code) << run.Err.toStdString();
    const QStringList lines = run.ErrLines();
    ASSERT_EQ(lines.size(), 1) << run.Err.toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("pulsectl: "))) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(mentions))
        << lines.first().toStdString() << " should name " << mentions.toStdString();
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Waits until the simulator has received `count` lines, at most `ms`; says
// whether it did, so a test never goes on against a generator in another state
// than the one it means.
bool WaitForLines(const SimPeer& sim, qsizetype count, int ms = 5000)
{
    QElapsedTimer waited;
    waited.start();
    while (sim.TranscriptTexts().size() < count) {
        if (waited.elapsed() > ms)
            return false;
        QThread::msleep(25);
    }
    return true;
}

// Another program holding the device the way every serial program here does.
class DeviceHolder {
public:
    explicit DeviceHolder(const QString& path)
    {
        fFd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        fLocked = fFd >= 0 && ::flock(fFd, LOCK_EX | LOCK_NB) == 0;
    }
    ~DeviceHolder()
    {
        if (fFd >= 0)
            ::close(fFd);
    }
    DeviceHolder(const DeviceHolder&) = delete;
    DeviceHolder& operator=(const DeviceHolder&) = delete;
    bool Holding() const { return fLocked; }

private:
    int fFd = -1;
    bool fLocked = false;
};

TEST(CtlFailures, UsageErrorsEndWithCodeOneBeforeAnyPortIsTouched)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    struct Case {
        QStringList Args;
        QString Mentions;
    };
    const QList<Case> cases = {
        {{}, "no command"},
        {{"frobnicate"}, "\"frobnicate\""},
        {{"--frobnicate", "identify"}, "frobnicate"},
        {{"save"}, "save FILE"},
        {{"restore", "a.txt", "b.txt"}, "restore FILE"},
        {{"send"}, "send LINE"},
        {{"recall", "13"}, "\"13\""},
        {{"recall", "x"}, "\"x\""},
        {{"store", "0"}, "\"0\""},
        {{"run", "now"}, "usage: pulsectl run"},
        {{"--json", "save", "a.txt"}, "--json"},
        {{"--port", "LPT1", "identify"}, "LPT1"},
        {{"--baud", "fast", "identify"}, "fast"},
        {{"--port", "COM1", "--device", "/dev/null", "identify"}, "--device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        ExpectOneLine(RunCtl(c.Args, PortsOf(sim)), 1, c.Mentions);
    }
    EXPECT_TRUE(sim.TranscriptTexts().isEmpty());
}

TEST(CtlFailures, NoGeneratorOrAPortThatCannotBeOpenedEndWithCodeTwo)
{
    SimPeer silent({QStringLiteral("--model"), QStringLiteral("M424"), QStringLiteral("--silent")});
    SimPeer held({QStringLiteral("--model"), QStringLiteral("M424")});
    DeviceHolder holder(held.Device());
    ASSERT_TRUE(holder.Holding());

    struct Case {
        QStringList Args;
        QString Ports;
        QString Mentions;
    };
    const QList<Case> cases = {
        {{"identify"}, QString(), "no serial ports"},
        {{"identify"}, PortsOf(silent, 4), "COM4 (" + silent.Device() + ")"},
        {{"--port", "COM4", "read"}, PortsOf(silent, 4), "no generator answered on COM4"},
        {{"--port", "COM6", "identify"}, PortsOf(held, 6), "in use by another program"},
        {{"--device", held.Device(), "identify"}, PortsOf(silent, 4), held.Device()},
        {{"--port", "COM9", "identify"}, PortsOf(silent, 4), "COM9"},
        {{"--device", "/dev/no-such-serial-device", "identify"}, PortsOf(silent, 4), "no such device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        ExpectOneLine(RunCtl(c.Args, c.Ports), 2, c.Mentions);
    }
    EXPECT_TRUE(held.TranscriptTexts().isEmpty());
    for (const QString& line : silent.TranscriptTexts())
        EXPECT_EQ(line, QStringLiteral("*IDN?")) << "only identity queries go to a port that never answers";
}

// The search and a named port say alike why a port could not be opened, from
// what the device reported: in use by another program here.
TEST(CtlFailures, APortHeldByAnotherProgramIsNamedAsInUseBySearchAndByName)
{
    SimPeer silent({QStringLiteral("--model"), QStringLiteral("M424"), QStringLiteral("--silent")});
    SimPeer held({QStringLiteral("--model"), QStringLiteral("M424")});
    DeviceHolder holder(held.Device());
    ASSERT_TRUE(holder.Holding());
    const QString inUse =
        QStringLiteral("cannot open COM6 (") + held.Device() + QStringLiteral("): in use by another program");
    const QString both = PortsOf(silent, 4) + QLatin1Char(';') + PortsOf(held, 6);

    struct Case {
        QStringList Args;
        QString Ports;
        QString Line; // the whole line after "pulsectl: "
    };
    const QList<Case> cases = {
        {{"identify"}, PortsOf(held, 6), QStringLiteral("no generator found: ") + inUse},
        {{"identify"},
         both,
         QStringLiteral("no generator answered on COM4 (") + silent.Device() +
             QStringLiteral(") at 115200, 57600, 38400, 19200, 9600 or 4800 baud; ") + inUse},
        {{"--baud", "9600", "read"},
         both,
         QStringLiteral("no generator answered on COM4 (") + silent.Device() + QStringLiteral(") at 9600 baud; ") +
             inUse},
        {{"--port", "COM6", "identify"}, both, inUse},
        {{"--device", held.Device(), "identify"}, both, inUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const CtlResult run = RunCtl(c.Args, c.Ports);
        EXPECT_EQ(run.Code, 2) << run.Err.toStdString();
        EXPECT_EQ(run.Err, QStringLiteral("pulsectl: ") + c.Line + QLatin1Char('\n'));
        EXPECT_EQ(run.Out, QString());
    }
    EXPECT_TRUE(held.TranscriptTexts().isEmpty());
}

// pulsectl as a user who may not open the device. As root, which opens
// everything, it runs as nobody (through setpriv, from a copy in a folder
// open to all); otherwise the device's mode is 000.
class Unprivileged {
public:
    Unprivileged()
    {
        if (::geteuid() != 0) {
            fProgram = QStringLiteral(PULSECTL_PATH);
            return;
        }
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            fWhyNot = QStringLiteral("running as root and setpriv is not installed: no unprivileged user to run as");
            return;
        }
        const QString copy = fDir.filePath(QStringLiteral("pulsectl"));
        if (!QFile::copy(QStringLiteral(PULSECTL_PATH), copy) || ::chmod(QFile::encodeName(fDir.path()), 0755) != 0 ||
            ::chmod(QFile::encodeName(copy), 0755) != 0) {
            fWhyNot = QStringLiteral("cannot lay out a copy of pulsectl that nobody may run");
            return;
        }
        fProgram = setpriv;
        fPrefix = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                   QStringLiteral("--"), copy};
        // nobody must be able to start it at all, or every row would fail for another reason.
        const CtlResult version = RunProgram(fProgram, fPrefix + QStringList{QStringLiteral("--version")}, QString());
        if (version.Code != 0)
            fWhyNot = QStringLiteral("user 65534 cannot run pulsectl here: ") + version.Err;
    }
    const QString& WhyNot() const { return fWhyNot; }
    // Makes `device` one this user may not open.
    static bool Forbid(const QString& device)
    {
        return ::chmod(QFile::encodeName(device), ::geteuid() == 0 ? 0600 : 0) == 0;
    }
    CtlResult Run(const QStringList& arguments, const QString& ports) const
    {
        return RunProgram(fProgram, fPrefix + arguments, ports, fDir.path());
    }

private:
    QTemporaryDir fDir;
    QString fProgram;
    QStringList fPrefix;
    QString fWhyNot;
};

TEST(CtlFailures, APortWithoutPermissionIsNamedWithTheDialoutAdviceBySearchAndByName)
{
    const Unprivileged user;
    if (!user.WhyNot().isEmpty())
        GTEST_SKIP() << user.WhyNot().toStdString();
    SimPeer forbidden({QStringLiteral("--model"), QStringLiteral("M424")});
    ASSERT_TRUE(Unprivileged::Forbid(forbidden.Device()));
    const QString denied = QStringLiteral("cannot open COM5 (") + forbidden.Device() +
                           QStringLiteral("): permission denied (to use serial ports the user must be in the dialout "
                                          "group: sudo adduser $USER dialout, then log out and log in again)");

    struct Case {
        QStringList Args;
        QString Line;
    };
    const QList<Case> cases = {
        {{"identify"}, QStringLiteral("no generator found: ") + denied},
        {{"--port", "COM5", "identify"}, denied},
        {{"--device", forbidden.Device(), "read"}, denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const CtlResult run = user.Run(c.Args, PortsOf(forbidden, 5));
        EXPECT_EQ(run.Code, 2) << run.Err.toStdString();
        EXPECT_EQ(run.Err, QStringLiteral("pulsectl: ") + c.Line + QLatin1Char('\n'));
    }
    EXPECT_TRUE(forbidden.TranscriptTexts().isEmpty());
}

// A generator that answers, but with replies that are no values, from the
// 40th query of the reading on (two identity queries come first): save and
// read end with code 5 naming the replies, print nothing and keep the old file.
TEST(CtlFailures, RepliesThatAreNoValuesEndWithCodeFiveAndNoFile)
{
    // The 96 queries from the 40th on; an output type is any text but an
    // empty or an error reply, so "xyz" leaves the six types of channels C
    // to H read.
    const QList<QPair<const char*, int>> cases = {{"?1", 96}, {"xyz", 90}};
    for (const auto& [garbage, count] : cases) {
        SCOPED_TRACE(garbage);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("setup.txt"));
        const QByteArray old = QByteArrayLiteral("// an older file\r\n:PULS1:DEL 0.001\r\n");
        ASSERT_TRUE(WriteBytes(target, old));
        const QStringList options = {QStringLiteral("--model"), QStringLiteral("M428"),
                                     QStringLiteral("--garbage-after"), QStringLiteral("41:") + QLatin1String(garbage)};

        SimPeer forSave(options);
        const CtlResult save = RunCtl({QStringLiteral("save"), target}, PortsOf(forSave, 3));
        ExpectOneLine(save, 5, QStringLiteral(":PULS2:POL? \"") + QLatin1String(garbage) + QLatin1Char('"'));
        EXPECT_TRUE(save.Err.contains(QString::number(count) + QStringLiteral(" replies were no values")))
            << save.Err.toStdString();
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), old) << "the older file is left as it was";
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("setup.txt")});

        SimPeer forRead(options);
        const CtlResult read = RunCtl({QStringLiteral("read"), QStringLiteral("--json")}, PortsOf(forRead, 3));
        ExpectOneLine(read, 5, QStringLiteral("replies were no values"));
        EXPECT_EQ(read.Out, QString()) << "no value is printed from an incomplete reading";
    }
}

TEST(CtlFailures, AGeneratorLostDuringTheReadingEndsWithCodeThreeAndNoFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("setup.txt"));
    const QByteArray old = QByteArrayLiteral("// an older file\r\n:PULS1:DEL 0.001\r\n");
    ASSERT_TRUE(WriteBytes(target, old));

    // Vanishes a little after the two identity queries and 40 of the
    // reading's (once its last reply was taken, at most 2 s later).
    SimPeer vanishing(
        {QStringLiteral("--model"), QStringLiteral("M428"), QStringLiteral("--vanish-after"), QStringLiteral("42")});
    const CtlResult save = RunCtl({QStringLiteral("save"), target}, PortsOf(vanishing, 3));
    ExpectOneLine(save, 3, QStringLiteral("COM3 (") + vanishing.Device() + QStringLiteral(") vanished"));
    const QRegularExpressionMatch after =
        QRegularExpression(QStringLiteral("during the reading, after (\\d+) of 135 queries$"))
            .match(save.Err.trimmed());
    ASSERT_TRUE(after.hasMatch()) << save.Err.toStdString();
    EXPECT_GE(after.captured(1).toInt(), 40);
    EXPECT_LT(after.captured(1).toInt(), 135);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("setup.txt")});
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old) << "the older file is left as it was";

    SimPeer silencing(
        {QStringLiteral("--model"), QStringLiteral("M428"), QStringLiteral("--vanish-after"), QStringLiteral("12")});
    const CtlResult read = RunCtl({QStringLiteral("read")}, PortsOf(silencing, 3));
    ExpectOneLine(read, 3, QStringLiteral("vanished"));
    EXPECT_EQ(read.Out, QString()) << "an incomplete reading prints no settings";

    // Silent after discovery: a time-out, not a vanished device.
    SimPeer mute({QStringLiteral("--model"), QStringLiteral("M424")});
    const QString fresh = dir.filePath(QStringLiteral("fresh.txt"));
    QProcess ctl;
    ctl.setProcessEnvironment(CtlEnvironment(PortsOf(mute, 8)));
    ctl.start(QStringLiteral(PULSECTL_PATH), {QStringLiteral("save"), fresh});
    ASSERT_TRUE(ctl.waitForStarted(10000));
    // Once the reading runs, the generator stops answering.
    ASSERT_TRUE(WaitForLines(mute, 6)) << "fewer than 6 lines reached the generator in 5 s: "
                                       << mute.TranscriptTexts().join(' ').toStdString();
    ASSERT_EQ(mute.Control(QStringLiteral("silent on")), QStringLiteral("ok"));
    ASSERT_TRUE(ctl.waitForFinished(60000));
    CtlResult stopped;
    stopped.Finished = true;
    stopped.Code = ctl.exitCode();
    stopped.Err = QString::fromLocal8Bit(ctl.readAllStandardError());
    ExpectOneLine(stopped, 3,
                  QStringLiteral("the generator on COM8 (") + mute.Device() +
                      QStringLiteral(") stopped answering (no reply within 3 s)"));
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("setup.txt")});
}

// A restore into a generator that falls silent part-way through the file:
// the failure line names the line that went unanswered and every line of the
// file that had gone out by then, by its number in the file (comment lines
// are not sent, so the numbers are not just 1 to N).
TEST(CtlFailures, ARestoreThatMeetsSilenceNamesTheLinesThatWentOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.txt"));
    QByteArray bytes = "// saved by hand\r\n";
    for (int n = 1; n <= 20; ++n)
        bytes += ":PULS1:WCO " + QByteArray::number(n) + "\r\n";
    ASSERT_TRUE(WriteBytes(path, bytes));
    // Discovery's two identity queries and five lines of the file are answered.
    SimPeer sim(
        {QStringLiteral("--model"), QStringLiteral("M424"), QStringLiteral("--silent-after"), QStringLiteral("7")});

    const CtlResult run = RunCtl({QStringLiteral("restore"), path}, PortsOf(sim, 3));

    ExpectOneLine(run, 3,
                  QStringLiteral("the generator on COM3 (") + sim.Device() +
                      QStringLiteral(") stopped answering (no reply within 3 s) at \":PULS1:WCO 6\"; 6 of the 20 "
                                     "lines of \"") +
                      QDir::toNativeSeparators(path) + QStringLiteral("\" had been sent: lines 2 to 7"));
    QStringList sent;
    for (int n = 1; n <= 6; ++n)
        sent << QStringLiteral(":PULS1:WCO ") + QString::number(n);
    EXPECT_EQ(ReceivedSince(sim, 2), sent);
}

// The generator vanishes while pulsectl waits for one of the reading's
// replies (held back by the simulator): the command ends at once with the
// lost generator's code, not when the 3 s response time has passed.
TEST(CtlFailures, AGeneratorThatVanishesWhileAReplyIsAwaitedEndsTheCommandAtOnce)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    QProcess ctl;
    ctl.setProcessEnvironment(CtlEnvironment(PortsOf(sim, 3)));
    ctl.start(QStringLiteral(PULSECTL_PATH), {QStringLiteral("read")});
    ASSERT_TRUE(ctl.waitForStarted(10000));
    ASSERT_TRUE(WaitForLines(sim, 6)) << "fewer than 6 lines reached the generator in 5 s: "
                                      << sim.TranscriptTexts().join(' ').toStdString();
    ASSERT_EQ(sim.Control(QStringLiteral("silent on")), QStringLiteral("ok"));
    QThread::msleep(300);
    QElapsedTimer sinceVanish;
    sinceVanish.start();
    ASSERT_EQ(sim.Control(QStringLiteral("vanish")), QStringLiteral("ok"));
    ASSERT_TRUE(ctl.waitForFinished(60000));
    const qint64 endedAfterMs = sinceVanish.elapsed();
    CtlResult run;
    run.Finished = true;
    run.Code = ctl.exitCode();
    run.Out = QString::fromLocal8Bit(ctl.readAllStandardOutput());
    run.Err = QString::fromLocal8Bit(ctl.readAllStandardError());
    ExpectOneLine(run, 3, QStringLiteral("COM3 (") + sim.Device() + QStringLiteral(") vanished during the reading"));
    EXPECT_EQ(run.Out, QString()) << "an incomplete reading prints no settings";
    EXPECT_LT(endedAfterMs, 1000) << "pulsectl waited out the response time after the hang-up";
}

TEST(CtlFailures, FilesThatCannotBeReadOrWrittenEndWithCodeFourAndSendNothing)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.txt"));
    ASSERT_TRUE(WriteBytes(big, QByteArray(SettingsFile::kMaxBytes + 1, 'x')));
    const QString folder = dir.filePath(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));

    struct Case {
        QStringList Args;
        QString Mentions;
        bool ReadsFirst; // a save reads the generator before it writes
    };
    const QList<Case> cases = {
        {{"restore", missing}, QDir::toNativeSeparators(missing), false},
        {{"restore", big}, "too large", false},
        {{"restore", folder}, "folder", false},
        {{"save", dir.filePath(QStringLiteral("no/such/folder/setup.txt"))}, "no/such/folder/setup.txt", true},
        {{"save", folder}, QDir::toNativeSeparators(folder), true},
    };
    const QStringList before = Entries(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const qsizetype mark = sim.TranscriptTexts().size();
        ExpectOneLine(RunCtl(c.Args, PortsOf(sim)), 4, c.Mentions);
        const QStringList sent = ReceivedSince(sim, mark);
        if (c.ReadsFirst)
            EXPECT_GT(sent.size(), 2);
        else
            EXPECT_EQ(sent, QStringList({"*IDN?", "*IDN?"})) << "nothing of a refused file is sent";
    }
    EXPECT_EQ(Entries(dir.path()), before) << "no partial or temporary file is left";
    EXPECT_TRUE(Entries(folder).isEmpty());
}

TEST(CtlFailures, ALogThatCannotBeCreatedEndsWithCodeFourBeforeTheCommand)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    // No one, not even root, creates files in /proc.
    const CtlResult run =
        RunCtl({QStringLiteral("--log"), QStringLiteral("run")}, PortsOf(sim), QStringLiteral("/proc"));
    ExpectOneLine(run, 4, QStringLiteral("/proc/MxxxLogFile_"));
    // The log starts before the search, so not even an identity query went out.
    EXPECT_EQ(sim.TranscriptTexts(), QStringList());
}

} // namespace
