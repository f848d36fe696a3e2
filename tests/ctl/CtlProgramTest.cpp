// pulsectl as a program: its help and version, the communication log it
// shares with the panel, the progress line that only a terminal gets, and
// that it needs no widgets and no display.

#include "CtlRig.h"

#include "link/CommLog.h"
#include "link/CommLogFile.h"
#include "settings/ReadingPlan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The help must name every command with its arguments, every option, the PULSEPANEL_PORTS variable
// and each of the exit codes 0 to 7 with its exact text; --version must print only the program
// name and the project's release.
TEST(CtlProgram, HelpNamesEveryCommandAndExitCodeAndVersionIsTheProjects)
{
    // No ports are given: the help is expected to end with code 0 without any generator to talk
    // to.
    const CtlResult help = RunCtl({QStringLiteral("--help")}, QString());
    EXPECT_EQ(help.Code, 0);
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Usage: "))) << help.Out.toStdString();
    for (const char* text : {"ports",
                             "identify",
                             "read [--json]",
                             "save FILE",
                             "restore FILE",
                             "diff FILE",
                             "send LINE...",
                             "query HEADER...",
                             "recall N",
                             "store N",
                             "run, stop",
                             "--port",
                             "--device",
                             "--baud",
                             "--log",
                             "--quiet",
                             "--version",
                             "PULSEPANEL_PORTS",
                             "Exit codes:",
                             "0  done",
                             "1  usage error",
                             "2  no generator found, or the port cannot be opened",
                             "3  the generator stopped answering",
                             "4  file error",
                             "5  the generator's replies to the reading were not all values",
                             "6  the generator refused a line it was sent (an error reply such as ?1)",
                             "7  diff: the generator and the file differ in at least one setting"})
        EXPECT_TRUE(help.Out.contains(QLatin1String(text))) << text;

    const CtlResult version = RunCtl({QStringLiteral("--version")}, QString());
    EXPECT_EQ(version.Code, 0);
    EXPECT_EQ(version.Out, QStringLiteral("pulsectl " PULSEPANEL_RELEASE "\n"));
}

// With --log one file appears in the folder passed to RunCtl, named after the user and a time
// stamp, holding a header line and then one sent and one received line per exchange.
TEST(CtlProgram, LogIsThePanelsCommunicationLogFile)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    QTemporaryDir dir;
    // Two lines go out: one the simulator accepts and "x", which it refuses, so the run ends with
    // code 6 and the log must still record the refused line and its reply.
    const CtlResult run = RunCtl(
        {QStringLiteral("--log"), QStringLiteral("send"), QStringLiteral(":PULS1:DEL 0.0001"), QStringLiteral("x")},
        PortsOf(sim), dir.path());
    // "x" is refused ("?1"); the log still holds it and its reply.
    ASSERT_EQ(run.Code, 6) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QStringLiteral("pulsectl: the generator on COM1 (") + sim.Device() +
                           QStringLiteral(") refused 1 of 2 lines: \"x\" (reply \"?1\")\n"));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // USERNAME is used when it is set, else USER; the expected file name carries it after
    // CommLogFile::SafeNamePart.
    const QString user =
        QString::fromLocal8Bit(qEnvironmentVariableIsSet("USERNAME") ? qgetenv("USERNAME") : qgetenv("USER"));
    const QRegularExpression name(QLatin1Char('^') +
                                  QRegularExpression::escape(QStringLiteral("MxxxLogFile_") +
                                                             CommLogFile::SafeNamePart(user) + QLatin1Char('_')) +
                                  QStringLiteral("\\d\\d-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.txt$"));
    EXPECT_TRUE(name.match(files.first()).hasMatch()) << files.first().toStdString();

    QFile file(dir.filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    // Nine lines: the header plus four exchanges of one sent and one received line each, two
    // identity queries of discovery and then the two sent lines; the split leaves an empty last
    // element, removed above.
    ASSERT_EQ(lines.size(), 9) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Mxxx Communication Log File ")));
    // Each line in the log's layout, with its own time stamp: the log starts
    // before the search, so discovery's two identity queries come first.
    const QRegularExpression stamp(QStringLiteral("\\((\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d)\\)"));
    // The expected reply to *IDN? comes from the simulator's "dump" control output, from its line
    // starting "idn ", with those four characters cut off.
    const QString identity =
        sim.ControlLines(QStringLiteral("dump")).filter(QRegularExpression(QStringLiteral("^idn "))).value(0).mid(4);
    const QStringList expected = {QStringLiteral("*IDN?"),
                                  identity,
                                  QStringLiteral("*IDN?"),
                                  identity,
                                  QStringLiteral(":PULS1:DEL 0.0001"),
                                  QStringLiteral("ok"),
                                  QStringLiteral("x"),
                                  QStringLiteral("?1")};
    // Even indexes are sent lines and odd ones replies; each expected line is rebuilt with the
    // time stamp the log line actually carries, so layout and text are compared but not the time.
    // For i = 5, lines.at(6) must equal ReceivedLine of "ok".
    for (int i = 0; i < 8; ++i) {
        const QString at = stamp.match(lines.at(i + 1)).captured(1);
        const QString want =
            i % 2 == 0 ? CommLog::SentLine(at, expected.at(i)) : CommLog::ReceivedLine(at, expected.at(i));
        EXPECT_EQ(lines.at(i + 1), want);
    }
}

// Standard error on a terminal: the pseudo-terminal's other side collects it.
class ErrorTerminal {
public:
    // The master is opened non-blocking and without becoming the controlling terminal; the slave
    // path is set only when grantpt and unlockpt both succeed, so an empty Slave() means no
    // terminal was had.
    ErrorTerminal()
    {
        fMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fMaster >= 0 && ::grantpt(fMaster) == 0 && ::unlockpt(fMaster) == 0)
            fSlave = QString::fromLocal8Bit(::ptsname(fMaster));
    }
    ~ErrorTerminal()
    {
        if (fMaster >= 0)
            ::close(fMaster);
    }
    ErrorTerminal(const ErrorTerminal&) = delete;
    ErrorTerminal& operator=(const ErrorTerminal&) = delete;

    const QString& Slave() const { return fSlave; }
    // Everything written so far.
    QByteArray Drain()
    {
        // Reads until poll sees nothing for 50 ms or read returns zero or an error; the master is
        // non-blocking, so read does not hang.
        QByteArray bytes;
        char buffer[4096];
        for (;;) {
            pollfd p{fMaster, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                break;
            const ssize_t n = ::read(fMaster, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
        return bytes;
    }

private:
    // Stays -1 when posix_openpt fails; the destructor closes it only when it was opened.
    int fMaster = -1;
    QString fSlave;
};

// restore reports progress on standard error only when that is a terminal: first over the file's
// lines, three here since the comment line is not counted, then over the reading's queries.
TEST(CtlProgram, RestoreShowsAProgressLineOnlyOnATerminal)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M422")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("// comment\r\n:PULS1:DEL 0.00001\r\n:PULS2:DEL 0.00002\r\n:PULS0:PER 0.002\r\n");
    file.close();

    ErrorTerminal terminal;
    ASSERT_FALSE(terminal.Slave().isEmpty());
    QProcess ctl;
    ctl.setProcessEnvironment(CtlEnvironment(PortsOf(sim)));
    // The program's standard error is the slave side, so it sees a terminal there.
    ctl.setStandardErrorFile(terminal.Slave());
    QByteArray shown;
    ctl.start(QStringLiteral(PULSECTL_PATH), {QStringLiteral("restore"), path});
    ASSERT_TRUE(ctl.waitForStarted(10000));
    // The master is drained while the program runs, so the pseudo-terminal's buffer cannot fill
    // and block the program's writes; the drain after the loop collects what came after the last
    // wait.
    while (!ctl.waitForFinished(100))
        shown += terminal.Drain();
    shown += terminal.Drain();
    EXPECT_EQ(ctl.exitCode(), 0);
    // The total is taken from FullReadingQueries for the M42 family, so the expected progress
    // lines follow the reading plan rather than a fixed count.
    const QByteArray total = QByteArray::number(FullReadingQueries(ModelFamily::M42, 2).size());
    // Each progress update begins with a carriage return, so it overwrites the one before on the
    // same terminal line.
    for (const QByteArray& line :
         {QByteArray("\rpulsectl: restore: line 1 of 3"), QByteArray("\rpulsectl: restore: line 3 of 3"),
          "\rpulsectl: reading: 1 of " + total + " queries", "\rpulsectl: reading: " + total + " of " + total})
        EXPECT_TRUE(shown.contains(line)) << line.toStdString() << " in " << shown.toStdString();
    // The line goes away at the end: the terminal is left as it was.
    EXPECT_TRUE(shown.endsWith("\r\x1b[K")) << shown.right(40).toStdString();

    // The same restore through RunCtl is expected to end with code 0 and write nothing at all to
    // standard error.
    const CtlResult quiet = RunCtl({QStringLiteral("restore"), path}, PortsOf(sim));
    EXPECT_EQ(quiet.Code, 0);
    EXPECT_EQ(quiet.Err, QString());
}

// ldd lists the shared libraries the pulsectl binary needs; Qt Core must be among them and neither
// Qt Widgets nor Qt Gui, so the program can run without a display.
TEST(CtlProgram, LinksNeitherWidgetsNorTheGuiLibrary)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(PULSECTL_PATH)});
    ASSERT_TRUE(ldd.waitForFinished(10000));
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    EXPECT_TRUE(libraries.contains(QStringLiteral("libQt6Core"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6Widgets"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6Gui"))) << libraries.toStdString();
}

} // namespace
