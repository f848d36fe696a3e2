// pulsepanel's command line: every form in which the three switches are
// taken, and what the programs answer to --help, --version and a wrong switch
// on a machine without a display, without touching a serial port.

#include "QtTestEnvironment.h"
#include "SimPeer.h"

#include "platform/CommandLine.h"
#include "platform/KeyboardState.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using platform::PanelCommandLine;

QStringList Args(std::initializer_list<const char*> items)
{
    QStringList list{QStringLiteral("pulsepanel")};
    for (const char* item : items)
        list.append(QString::fromLatin1(item));
    return list;
}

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
    const RunCase& c = GetParam();
    const QString given = c.Arguments.join(QLatin1Char(' '));
    const PanelCommandLine line = platform::ParsePanelCommandLine(c.Arguments);
    ASSERT_EQ(line.What, PanelCommandLine::Outcome::Run) << given.toStdString() << "\n" << line.Text.toStdString();
    EXPECT_EQ(line.Log, c.Log) << given.toStdString();
    EXPECT_EQ(line.Pick, c.Pick) << given.toStdString();
    EXPECT_EQ(line.Demo, c.Demo) << given.toStdString();
    EXPECT_EQ(platform::FindCmdLineSwitch(line.Arguments, QStringLiteral("log")), c.Log) << given.toStdString();
    const platform::SwitchKeyboardState keys(line.Arguments, nullptr);
    EXPECT_EQ(keys.IsSpaceDown(), c.Pick) << given.toStdString();
    EXPECT_EQ(keys.IsLeftShiftDown(), c.Demo) << given.toStdString();
}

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
    ASSERT_EQ(line.What, c.What) << given << "\n" << line.Text.toStdString();
    const QString usage = QStringLiteral("Usage: pulsepanel [options]\n");
    if (c.What == PanelCommandLine::Outcome::Help) {
        EXPECT_TRUE(line.Text.startsWith(usage)) << line.Text.toStdString();
        for (const QString& name : HelpMustName())
            EXPECT_TRUE(line.Text.contains(name)) << name.toStdString() << "\n" << line.Text.toStdString();
    } else if (c.What == PanelCommandLine::Outcome::Error) {
        // One line saying what is wrong, then the usage.
        EXPECT_TRUE(line.Text.startsWith(c.Error + QStringLiteral("\n\n") + usage)) << line.Text.toStdString();
    }
}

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
    const QString release = QStringLiteral(PULSEPANEL_RELEASE);
    const QString usage = QStringLiteral("Usage: pulsepanel [options]\n");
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

    std::unique_ptr<SimPeer> generator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (GetParam() == Place::OffscreenWithGenerator) {
        generator = std::make_unique<SimPeer>(QStringList{QStringLiteral("--model"), QStringLiteral("M424")});
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PULSEPANEL_PORTS"), QStringLiteral("COM1=") + generator->Device());
    }

    for (const ProgramCase& c : cases) {
        const QString program = QString::fromLocal8Bit(c.Program);
        SCOPED_TRACE((program.section(QLatin1Char('/'), -1) + QLatin1Char(' ') + c.Arguments.join(QLatin1Char(' ')))
                         .toStdString());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, c.Arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
            ADD_FAILURE() << "still running after 10 s";
            continue;
        }
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(process.exitCode(), c.ExitCode) << err.toStdString();
        if (c.Prefix) {
            EXPECT_TRUE(out.startsWith(c.Out)) << out.toStdString();
        } else {
            EXPECT_EQ(out, c.Out);
        }
        for (const QString& text : c.Holds)
            EXPECT_TRUE(out.contains(text)) << text.toStdString() << "\n" << out.toStdString();
        if (c.ErrStart.isEmpty()) {
            EXPECT_EQ(err, QString());
        } else {
            EXPECT_TRUE(err.startsWith(c.ErrStart)) << err.toStdString();
        }
    }
    if (generator) {
        EXPECT_EQ(generator->TranscriptTexts(), QStringList()) << "a program asked the generator something";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ProgramAnswers, ::testing::Values(Place::NoDisplay, Place::OffscreenWithGenerator),
                         [](const ::testing::TestParamInfo<Place>& info) {
                             return info.param == Place::NoDisplay ? "NoDisplay" : "OffscreenWithGenerator";
                         });

} // namespace
