// pulsepanel's command line: every form in which the three switches are
// taken, and what the programs answer to --help, --version and a wrong switch
// on a machine without a display, without touching a serial port. And the
// command line of `make run`: scripts/run started by root through sudo runs
// the panel as the user who called sudo.

#include "QtTestEnvironment.h"
#include "SimPeer.h"

#include "platform/CommandLine.h"
#include "platform/KeyboardState.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::PanelCommandLine;

// Puts "pulsepanel" ahead of the given items as the program's own name, so each case reads as a
// whole command line. Args({}) yields the name alone, a plain start; the items are taken as
// Latin-1.
QStringList Args(std::initializer_list<const char*> items)
{
    QStringList list{QStringLiteral("pulsepanel")};
    for (const char* item : items)
        list.append(QString::fromLatin1(item));
    return list;
}

// One accepted command line and the three flags its reading must yield; all three false is a start
// with no switch.
struct RunCase {
    QStringList Arguments;
    bool Log;
    bool Pick;
    bool Demo;
};

class AcceptedSwitches : public ::testing::TestWithParam<RunCase> {};

// Each form is read, and what start-up (the log switch) and the key switches
// (pick, demo) look for in the arguments handed on finds it.
TEST_P(AcceptedSwitches, ReachStartUpAndTheKeySwitches)
{
    // Each case runs the parser once, and the same case also checks the arguments handed on.
    const RunCase& c = GetParam();
    const QString given = c.Arguments.join(QLatin1Char(' '));
    const PanelCommandLine line = platform::ParsePanelCommandLine(c.Arguments);
    // ASSERT rather than EXPECT: unless the outcome is Run, the flags mean nothing, so the case
    // stops here with the parser's own text attached.
    ASSERT_EQ(line.What, PanelCommandLine::Outcome::Run) << given.toStdString() << "\n" << line.Text.toStdString();
    EXPECT_EQ(line.Log, c.Log) << given.toStdString();
    EXPECT_EQ(line.Pick, c.Pick) << given.toStdString();
    EXPECT_EQ(line.Demo, c.Demo) << given.toStdString();
    // The list handed on must still carry the log switch in a form FindCmdLineSwitch finds;
    // "--LoG" must still match "log" there.
    EXPECT_EQ(platform::FindCmdLineSwitch(line.Arguments, QStringLiteral("log")), c.Log) << given.toStdString();
    // Built from the handed-on arguments with a null second argument. The test expects the space
    // key to follow the pick switch and the left shift key to follow demo, whatever prefix or case
    // was typed.
    const platform::SwitchKeyboardState keys(line.Arguments, nullptr);
    EXPECT_EQ(keys.IsSpaceDown(), c.Pick) << given.toStdString();
    EXPECT_EQ(keys.IsLeftShiftDown(), c.Demo) << given.toStdString();
}

// The cases vary the prefix (-, / and --) and the letter case of each switch. A switch given twice
// is still just true, and toolkit options such as "-platform offscreen" or "-style=Fusion" ahead
// of a switch must neither be refused nor hide it.
INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedSwitches,
    ::testing::Values(RunCase{Args({}), false, false, false}, RunCase{Args({"-log"}), true, false, false},
                      RunCase{Args({"/log"}), true, false, false}, RunCase{Args({"-LOG"}), true, false, false},
                      RunCase{Args({"/LOG"}), true, false, false}, RunCase{Args({"-Log"}), true, false, false},
                      RunCase{Args({"--log"}), true, false, false}, RunCase{Args({"--LoG"}), true, false, false},
                      RunCase{Args({"-pick"}), false, true, false}, RunCase{Args({"/pick"}), false, true, false},
                      RunCase{Args({"-PICK"}), false, true, false}, RunCase{Args({"/Pick"}), false, true, false},
                      RunCase{Args({"--pick"}), false, true, false}, RunCase{Args({"-demo"}), false, false, true},
                      RunCase{Args({"/demo"}), false, false, true}, RunCase{Args({"-DEMO"}), false, false, true},
                      RunCase{Args({"/dEmO"}), false, false, true}, RunCase{Args({"--demo"}), false, false, true},
                      RunCase{Args({"/LOG", "-pick", "--Demo"}), true, true, true},
                      RunCase{Args({"-log", "-log"}), true, false, false},
                      // The toolkit's own options are left to the application object.
                      RunCase{Args({"-platform", "offscreen", "-demo"}), false, false, true},
                      RunCase{Args({"-style=Fusion", "-reverse", "/log"}), true, false, false}));

// What the help must tell: every switch, the variable that replaces the port
// list, and both lines of trying the panel with the simulator instead of a
// generator (start it, then hand its device to the panel).
QStringList HelpMustName()
{
    // Checked by containment, not order. The newlines around the environment heading and the two
    // shell lines tie them to the start of a line of the help text.
    return {QStringLiteral("--log"),
            QStringLiteral("--pick"),
            QStringLiteral("--demo"),
            QStringLiteral("--version"),
            QStringLiteral("--listen"),
            QStringLiteral("--allow"),
            QStringLiteral("--read-only-clients"),
            QStringLiteral("\nEnvironment:\n  PULSEPANEL_PORTS "),
            QStringLiteral("COM7=/dev/pts/3;COM3=/dev/ttyUSB0"),
            QStringLiteral("\n    $ pulsegen-sim --model M428\n"),
            QStringLiteral("\n    $ PULSEPANEL_PORTS=COM1=/dev/pts/3 pulsepanel\n")};
}

// A command line that ends without running: Help, Version or Error. Error is empty and unused for
// the first two.
struct OtherCase {
    QStringList Arguments;
    PanelCommandLine::Outcome What;
    QString Error; // the first line, for an error
};

class OtherCommandLines : public ::testing::TestWithParam<OtherCase> {};

TEST_P(OtherCommandLines, AnswerWithoutRunning)
{
    const OtherCase& c = GetParam();
    const PanelCommandLine line = platform::ParsePanelCommandLine(c.Arguments);
    const std::string given = c.Arguments.join(QLatin1Char(' ')).toStdString();
    // ASSERT so that a wrong outcome is not followed by text checks that would only add noise.
    ASSERT_EQ(line.What, c.What) << given << "\n" << line.Text.toStdString();
    const QString usage = QStringLiteral("Usage: pulsepanel [options]\n");
    // A Version outcome is checked by its outcome alone here; the text printed for it is compared
    // in ProgramAnswers.
    if (c.What == PanelCommandLine::Outcome::Help) {
        EXPECT_TRUE(line.Text.startsWith(usage)) << line.Text.toStdString();
        for (const QString& name : HelpMustName())
            EXPECT_TRUE(line.Text.contains(name)) << name.toStdString() << "\n" << line.Text.toStdString();
    } else if (c.What == PanelCommandLine::Outcome::Error) {
        // One line saying what is wrong, then the usage.
        EXPECT_TRUE(line.Text.startsWith(c.Error + QStringLiteral("\n\n") + usage)) << line.Text.toStdString();
    }
}

// Help wins over a switch before it ("-log --help"), but an unknown option before --help makes the
// whole line an error. "-logging" does not count as log, and "log" with no prefix is an argument,
// not an option.
INSTANTIATE_TEST_SUITE_P(Forms, OtherCommandLines,
                         ::testing::Values(OtherCase{Args({"--help"}), PanelCommandLine::Outcome::Help, {}},
                                           OtherCase{Args({"-h"}), PanelCommandLine::Outcome::Help, {}},
                                           OtherCase{Args({"-?"}), PanelCommandLine::Outcome::Help, {}},
                                           OtherCase{Args({"-log", "--help"}), PanelCommandLine::Outcome::Help, {}},
                                           OtherCase{Args({"--version"}), PanelCommandLine::Outcome::Version, {}},
                                           OtherCase{Args({"-v"}), PanelCommandLine::Outcome::Version, {}},
                                           OtherCase{Args({"-x"}), PanelCommandLine::Outcome::Error,
                                                     QStringLiteral("pulsepanel: Unknown option 'x'.")},
                                           OtherCase{Args({"-logging"}), PanelCommandLine::Outcome::Error,
                                                     QStringLiteral("pulsepanel: Unknown option 'logging'.")},
                                           OtherCase{Args({"/frob"}), PanelCommandLine::Outcome::Error,
                                                     QStringLiteral("pulsepanel: Unknown option 'frob'.")},
                                           OtherCase{Args({"--help-all"}), PanelCommandLine::Outcome::Error,
                                                     QStringLiteral("pulsepanel: Unknown option 'help-all'.")},
                                           OtherCase{Args({"log"}), PanelCommandLine::Outcome::Error,
                                                     QStringLiteral("pulsepanel: Unexpected argument 'log'.")},
                                           OtherCase{Args({"-demo", "--frobnicate", "--help"}),
                                                     PanelCommandLine::Outcome::Error,
                                                     QStringLiteral("pulsepanel: Unknown option 'frobnicate'.")}));

// Where the real programs run: no display at all (a program that created its
// window would fail there), or the offscreen platform with a simulated
// generator as the only serial port (a program that went on would find it).
enum class Place { NoDisplay, OffscreenWithGenerator };

// One run of a real program. Program is a path fixed at build time. An error case expects empty
// standard output (Out empty, Prefix false) and its message on standard error.
struct ProgramCase {
    const char* Program;
    QStringList Arguments;
    int ExitCode;
    QString Out; // standard output exactly, or its beginning when Prefix
    bool Prefix;
    QString ErrStart;  // the beginning of standard error ("" : empty)
    QStringList Holds; // texts standard output must hold besides
};

class ProgramAnswers : public ::testing::TestWithParam<Place> {};

TEST_P(ProgramAnswers, PrintAndEndWithoutAWindowOrAPort)
{
    // The release text both programs print after their name for --version.
    const QString release = QStringLiteral(PULSEPANEL_RELEASE);
    const QString usage = QStringLiteral("Usage: pulsepanel [options]\n");
    // All cases run one after another in the same environment. Help is matched by its beginning
    // plus the names it must hold, version exactly, and the wrong switch by exit code 1, with
    // empty standard output and the error line followed by the usage on standard error.
    const QList<ProgramCase> cases = {
        {PULSEPANEL_PATH, {QStringLiteral("--help")}, 0, usage, true, {}, HelpMustName()},
        {PULSEPANEL_PATH, {QStringLiteral("/LOG"), QStringLiteral("-h")}, 0, usage, true, {}, HelpMustName()},
        {PULSEPANEL_PATH,
         {QStringLiteral("--version")},
         0,
         QStringLiteral("pulsepanel ") + release + '\n',
         false,
         {},
         {}},
        {PULSEPANEL_PATH, {QStringLiteral("-v")}, 0, QStringLiteral("pulsepanel ") + release + '\n', false, {}, {}},
        {PULSEPANEL_PATH,
         {QStringLiteral("-log"), QStringLiteral("--frobnicate")},
         1,
         {},
         false,
         QStringLiteral("pulsepanel: Unknown option 'frobnicate'.\n\n") + usage,
         {}},
        {PULSEGEN_SIM_PATH,
         {QStringLiteral("--version")},
         0,
         QStringLiteral("pulsegen-sim ") + release + '\n',
         false,
         {},
         {}},
    };

    // Made only in the offscreen place; it stays null with no display, and then the final
    // transcript check is skipped.
    std::unique_ptr<SimPeer> generator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these three variables no display is reachable, so a program that went on to create
    // its window would fail instead of printing.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (GetParam() == Place::OffscreenWithGenerator) {
        generator = std::make_unique<SimPeer>(QStringList{QStringLiteral("--model"), QStringLiteral("M424")});
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The simulator as COM1, so a program that went past its command line and opened a port
        // would leave lines in the transcript.
        env.insert(QStringLiteral("PULSEPANEL_PORTS"), QStringLiteral("COM1=") + generator->Device());
    }

    for (const ProgramCase& c : cases) {
        const QString program = QString::fromLocal8Bit(c.Program);
        // Failures are labelled with the program's file name (the last path section) and its
        // arguments, for example "pulsepanel -log --frobnicate".
        SCOPED_TRACE((program.section(QLatin1Char('/'), -1) + QLatin1Char(' ') + c.Arguments.join(QLatin1Char(' ')))
                         .toStdString());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, c.Arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
        // A program still running after 10 s is killed and counted as one failure. continue moves
        // to the next case rather than reading the output of a killed process.
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
            ADD_FAILURE() << "still running after 10 s";
            continue;
        }
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // NormalExit rules out a crash or a signal; standard error is attached because it usually
        // says why.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(process.exitCode(), c.ExitCode) << err.toStdString();
        if (c.Prefix) {
            EXPECT_TRUE(out.startsWith(c.Out)) << out.toStdString();
        } else {
            EXPECT_EQ(out, c.Out);
        }
        for (const QString& text : c.Holds)
            EXPECT_TRUE(out.contains(text)) << text.toStdString() << "\n" << out.toStdString();
        // An empty ErrStart demands a wholly empty standard error, so any warning a program prints
        // fails the case.
        if (c.ErrStart.isEmpty()) {
            EXPECT_EQ(err, QString());
        } else {
            EXPECT_TRUE(err.startsWith(c.ErrStart)) << err.toStdString();
        }
    }
    // Over all cases together, nothing may have reached the generator: not one query, not even an
    // identity question.
    if (generator) {
        EXPECT_EQ(generator->TranscriptTexts(), QStringList()) << "a program asked the generator something";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ProgramAnswers, ::testing::Values(Place::NoDisplay, Place::OffscreenWithGenerator),
                         [](const ::testing::TestParamInfo<Place>& info) {
                             // Names the two instances by place instead of by index in the test
                             // output.
                             return info.param == Place::NoDisplay ? "NoDisplay" : "OffscreenWithGenerator";
                         });

// scripts/run as `sudo make run` starts it (root, SUDO_USER set) and as plain
// root (a container, CI). The panel runs offscreen against the script's own
// simulator; the test finds the panel among the script's descendants, reads
// whose it is, and closes it as a user would, which ends the script.

struct ProcessInfo {
    // Filled from /proc/<pid>/status and the exe link. The zero defaults stay when a line is
    // missing.
    qint64 Pid = 0;
    qint64 ParentPid = 0;
    uint RealUid = 0;
    uint EffectiveUid = 0;
    QString Exe;
};

// Lists every process from /proc. Entries that are not numbers are skipped, and so is a process
// whose status cannot be opened, such as one that ended between the listing and the read.
QList<ProcessInfo> AllProcesses()
{
    QList<ProcessInfo> list;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        ProcessInfo info;
        info.Pid = pid;
        for (const QByteArray& line : status.readAll().split('\n')) {
            // simplified() turns tabs and runs of blanks into single spaces, so "Uid:" splits into
            // words whose next two are the real and then the effective uid.
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 3 && fields.at(0) == "Uid:") {
                info.RealUid = fields.at(1).toUInt();
                info.EffectiveUid = fields.at(2).toUInt();
            } else if (fields.size() >= 2 && fields.at(0) == "PPid:") {
                info.ParentPid = fields.at(1).toLongLong();
            }
        }
        // The program's path as the kernel resolves it; empty when the link cannot be read.
        info.Exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        list.append(info);
    }
    return list;
}

// Every process below `root`, however deep.
QList<ProcessInfo> Descendants(qint64 root)
{
    // Breadth-first over one snapshot. Each process whose parent is a queued pid is kept and
    // queued in turn, so children, grandchildren and deeper all come out; the root itself does
    // not. A process started after the snapshot is not seen.
    const QList<ProcessInfo> all = AllProcesses();
    QList<ProcessInfo> found;
    QList<qint64> parents{root};
    while (!parents.isEmpty()) {
        const qint64 parent = parents.takeFirst();
        for (const ProcessInfo& p : all) {
            if (p.ParentPid == parent) {
                found.append(p);
                parents.append(p.Pid);
            }
        }
    }
    return found;
}

// Reads the source tree's path from the CMake cache of the build folder. It returns an empty
// string when the cache or the CMAKE_HOME_DIRECTORY line is missing; the script path is then
// "/scripts/run", and the executable check below fails on it.
QString SourceDirOf(const QString& buildDir)
{
    QFile cache(buildDir + QStringLiteral("/CMakeCache.txt"));
    if (!cache.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : cache.readAll().split('\n')) {
        if (line.startsWith("CMAKE_HOME_DIRECTORY:INTERNAL="))
            return QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1)).trimmed();
    }
    return {};
}

// SudoUser is what SUDO_USER is set to, and PanelUser is whose uid the panel must run under.
struct RunScriptCase {
    const char* Name;
    const char* SudoUser; // null: SUDO_USER not set
    const char* PanelUser;
    QString Says;  // a line the script writes, on standard output
    QString Warns; // a text on standard error ("" : none)
};

class RunScript : public ::testing::TestWithParam<RunScriptCase> {};

TEST_P(RunScript, StartsThePanelAsTheRightUser)
{
    const RunScriptCase& c = GetParam();
    // Skipped unless the test itself runs with effective uid 0.
    if (::geteuid() != 0)
        GTEST_SKIP() << "scripts/run hands the panel to another user only when it runs as root";
    // The expected user must exist on this machine; its uid is what the panel and the simulator
    // must carry.
    const passwd* panelUser = ::getpwnam(c.PanelUser);
    ASSERT_NE(panelUser, nullptr) << c.PanelUser;
    const uint expectedUid = panelUser->pw_uid;

    const QString builtPanel = QFileInfo(QString::fromLocal8Bit(PULSEPANEL_PATH)).canonicalFilePath();
    // The build folder is the panel's folder's parent (build/app/..); SourceDirOf finds the cache
    // there.
    const QString builtDir = QFileInfo(builtPanel).dir().absolutePath() + QStringLiteral("/..");
    const QString builtScript = SourceDirOf(builtDir) + QStringLiteral("/scripts/run");
    ASSERT_TRUE(QFileInfo(builtScript).isExecutable()) << builtScript.toStdString();

    // The script and the two programs run from a copy in a folder every user
    // may enter: the checkout itself may lie where only root can reach it
    // (a CI clone under /root), and the user the panel is handed to must be
    // able to start it.
    QTemporaryDir copy(QDir::tempPath() + QStringLiteral("/pp-runscript-XXXXXX"));
    ASSERT_TRUE(copy.isValid());
    const QString root = copy.path();
    // Each folder is made and then given 0755 explicitly, so any user can pass through it whatever
    // the umask was.
    const QStringList folders = {root, root + QStringLiteral("/scripts"), root + QStringLiteral("/build"),
                                 root + QStringLiteral("/build/app"), root + QStringLiteral("/build/sim")};
    // The copies keep the layout the script expects: scripts/run beside build/app/pulsepanel and
    // build/sim/pulsegen-sim.
    const QList<std::pair<QString, QString>> files = {
        {builtScript, root + QStringLiteral("/scripts/run")},
        {builtPanel, root + QStringLiteral("/build/app/pulsepanel")},
        {QFileInfo(builtDir + QStringLiteral("/sim/pulsegen-sim")).canonicalFilePath(),
         root + QStringLiteral("/build/sim/pulsegen-sim")}};
    for (const QString& folder : folders) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0) << folder.toStdString();
    }
    for (const auto& [from, to] : files) {
        ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(to).constData(), 0755), 0) << to.toStdString();
    }
    // Resolved the same way /proc/<pid>/exe is, so the two paths compare equal for the copied
    // panel only.
    const QString panel = QFileInfo(root + QStringLiteral("/build/app/pulsepanel")).canonicalFilePath();
    const QString buildDir = root + QStringLiteral("/build");
    const QString script = root + QStringLiteral("/scripts/run");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("PULSEPANEL_PORTS"));
    // SUDO_USER is removed first and set only by the case, so a value inherited from the test's
    // own sudo cannot leak in. PULSEPANEL_PORTS is removed so that no inherited port list reaches
    // the script.
    env.remove(QStringLiteral("SUDO_USER"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (c.SudoUser != nullptr)
        env.insert(QStringLiteral("SUDO_USER"), QString::fromLatin1(c.SudoUser));

    QProcess run;
    run.setProcessEnvironment(env);
    // A folder every user may enter: the script and the panel work in it.
    run.setWorkingDirectory(QDir::tempPath());
    // The copied build folder, resolved, is the script's only argument.
    run.start(script, {QDir(buildDir).canonicalPath()});
    ASSERT_TRUE(run.waitForStarted(10000));
    const qint64 runPid = run.processId();

    // A panel is recognised only by its exe being the copy, so a pulsepanel started from elsewhere
    // on the machine does not count.
    const auto findPanel = [&]() -> std::optional<ProcessInfo> {
        for (const ProcessInfo& p : Descendants(runPid)) {
            if (p.Exe == panel)
                return p;
        }
        return std::nullopt;
    };
    std::optional<ProcessInfo> found;
    const QDeadlineTimer deadline(20000);
    // Polls every 50 ms until the panel appears, 20 s pass, or the script ends on its own.
    while (!(found = findPanel()) && !deadline.hasExpired() && run.state() == QProcess::Running)
        QThread::msleep(50);
    // Taken while the panel runs, so the last check can tell whether each of these processes
    // outlived the script.
    const QList<ProcessInfo> started = Descendants(runPid);

    if (found) {
        // Both uids are compared: the real and the effective uid must each be the expected user's.
        EXPECT_EQ(found->RealUid, expectedUid);
        EXPECT_EQ(found->EffectiveUid, expectedUid);
        // The simulator too: its pseudo-terminal belongs to whoever made it,
        // and the panel must be able to open it.
        for (const ProcessInfo& p : started) {
            if (p.Exe.endsWith(QStringLiteral("/pulsegen-sim"))) {
                EXPECT_EQ(p.EffectiveUid, expectedUid) << "pulsegen-sim";
            }
        }
        // Closing the panel ends the script (and its simulator).
        ::kill(static_cast<pid_t>(found->Pid), SIGTERM);
    } else {
        ADD_FAILURE() << "no panel below scripts/run within 20 s\n"
                      << run.readAllStandardOutput().toStdString() << run.readAllStandardError().toStdString();
    }
    // On a timeout, every descendant found now is sent SIGKILL, then the script itself, so no
    // process outlives the test.
    if (!run.waitForFinished(10000)) {
        ADD_FAILURE() << "scripts/run still running 10 s after its panel was closed";
        for (const ProcessInfo& p : Descendants(runPid))
            ::kill(static_cast<pid_t>(p.Pid), SIGKILL);
        run.kill();
        run.waitForFinished(5000);
    }
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(run.readAllStandardError());
    // Warns empty means the word WARNING may not appear on standard error at all.
    EXPECT_TRUE(out.contains(c.Says)) << out.toStdString();
    if (c.Warns.isEmpty()) {
        EXPECT_FALSE(err.contains(QStringLiteral("WARNING"))) << err.toStdString();
    } else {
        EXPECT_TRUE(err.contains(c.Warns)) << err.toStdString();
    }
    for (const ProcessInfo& p : started) {
        // A pid that still exists but now runs another program counts as ended; comparing the exe
        // path allows for a pid taken up again.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(p.Pid)) &&
                     QFileInfo(QStringLiteral("/proc/%1/exe").arg(p.Pid)).symLinkTarget() == p.Exe)
            << "left running: " << p.Exe.toStdString();
    }
}

// Through sudo from nobody the panel runs as nobody with no warning. Plain root, and sudo with
// SUDO_USER=root, both leave it as root and warn.
INSTANTIATE_TEST_SUITE_P(
    Users, RunScript,
    ::testing::Values(RunScriptCase{"ThroughSudo",
                                    "nobody",
                                    "nobody",
                                    QStringLiteral("started as root through sudo; the panel runs as nobody"),
                                    {}},
                      RunScriptCase{"PlainRoot", nullptr, "root", QStringLiteral("pulsegen-sim (M428) on /dev/"),
                                    QStringLiteral("WARNING: the panel runs as root")},
                      RunScriptCase{"SudoFromRoot", "root", "root", QStringLiteral("pulsegen-sim (M428) on /dev/"),
                                    QStringLiteral("WARNING: the panel runs as root")}),
    [](const ::testing::TestParamInfo<RunScriptCase>& info) { return std::string(info.param.Name); });

} // namespace
