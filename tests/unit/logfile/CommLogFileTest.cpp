// The communication log file in a real folder, fed by real exchanges with the
// simulator: its name, header, lines, switching off and on, and failures.

#include "link/CommLogFile.h"
#include "InFolder.h"
#include "QtPrinters.h"
#include "QtTestEnvironment.h"
#include "SimPeer.h"
#include "link/CommLog.h"
#include "link/Communication.h"
#include "link/LinkFlags.h"
#include "link/TLKComPort.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SystemDateTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A fixed session stamp makes every rig's file name predictable, as MxxxLogFile_, the user, an
// underscore, this stamp and .txt.
const QString kStamp = QStringLiteral("03-10-26_19-42-07");

// The log file with its switch as the window wires them: the check mark
// follows the flag, the exchange writes through the CommLog.
struct LogRig {
    // The check-mark hook is set before any toggle, so CheckMarks records every change. The port
    // is then opened on the simulator with a 2 s response time, and the pause between exchanges is
    // cut to 1 ms.
    explicit LogRig(const QString& user = QStringLiteral("operator1"))
        : Ports(QStringLiteral("COM7=") + Sim.Device()), Port(Ports, Dialogs), Comm(Port, Flags, Log, Dialogs),
          File(Flags, Log, Dialogs)
    {
        File.SetSessionValues(user, kStamp);
        File.SetCheckMarkHook([this](bool checked) { CheckMarks.append(checked); });
        Port.SetEndOfResponse(QByteArrayLiteral("\r"));
        Port.SetShowErrors(false);
        Port.SetAllowEvents(false);
        Port.SetResponseTime(2000);
        Port.SetPort(7);
        Port.SetBaud(115200);
        Port.Open();
        Comm.SetPauseMs(1);
    }

    // Sim must stay the first member. Ports is built from Sim.Device() in the initialiser list,
    // and members are built in declaration order.
    SimPeer Sim{{QStringLiteral("--model"), QStringLiteral("M422")}};
    platform::PortDirectory Ports;
    platform::ScriptedDialogs Dialogs;
    TLKComPort Port;
    LinkFlags Flags;
    CommLog Log;
    Communication Comm;
    CommLogFile File;
    QList<bool> CheckMarks;
};

// Returns the file as lines, or an empty list if it cannot be opened. It also checks that the file
// ends in CR LF and has no bare LF. The final CR LF is chopped before splitting, so a file with
// only a header gives one line and no trailing empty one.
QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    QString text = QString::fromLatin1(bytes);
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// Every time of day in a line becomes "*".
QString Masked(const QString& line)
{
    // Each hh:mm:ss.mmm stamp is replaced, so "Sent    (09:05:07.042): x" becomes "Sent    (*):
    // x".
    QString copy = line;
    return copy.replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d")), QStringLiteral("*"));
}

// The header must be the fixed title followed by a non-blank date, a comma and a non-blank time.
// The exact form depends on the locale and is checked by the locale test below.
const QRegularExpression kHeader(QStringLiteral("^Mxxx Communication Log File \\S.*,\\S.*$"));

// Every file below a folder, relative to it.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    // Hidden and system files are included so that no stray file below the folder is missed. The
    // sorted relative paths compare as one list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

TEST(CommLogFile, SwitchedOnItHoldsTheHeaderAndEveryExchangeInTheCurrentFolder)
{
    QTemporaryDir dir;
    InFolder in(dir.path());
    ASSERT_TRUE(in.Entered());
    LogRig rig;
    const QString name = QStringLiteral("MxxxLogFile_operator1_03-10-26_19-42-07.txt");
    EXPECT_EQ(rig.File.FileName(), name);

    // Toggling from off creates the file in the current folder, writes only the header and sends a
    // single true check mark.
    rig.File.ToggleLoggingState();
    EXPECT_TRUE(rig.Flags.LoggingEnabled);
    EXPECT_EQ(rig.CheckMarks, QList<bool>({true}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({name}));
    QStringList lines = FileLines(dir.filePath(name));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(kHeader.match(lines.at(0)).hasMatch()) << lines.at(0).toStdString();

    EXPECT_EQ(rig.Comm.QueryValue(":PULS0:STAT"), QStringLiteral("0"));
    rig.Comm.SendCommand(":PULS0:BCO 5");
    rig.Flags.CommandsDisabled = true;
    rig.Comm.SendCommand(":PULS0:BCO 6");
    lines = FileLines(dir.filePath(name));
    // Five lines follow the header. They are the query and its reply, the command and its reply,
    // and then the disabled command, which is logged but not sent.
    ASSERT_EQ(lines.size(), 6);
    QStringList masked;
    for (const QString& line : lines.mid(1))
        masked.append(Masked(line));
    EXPECT_EQ(masked, QStringList({"Sent    (*): :PULS0:STAT?", "Received(*): 0", "Sent    (*): :PULS0:BCO 5",
                                   "Received(*): ok", "Command Disabled:    (*): :PULS0:BCO 6"}));
    EXPECT_TRUE(rig.Dialogs.Questions().isEmpty());

    // Exit closes it; what was logged is on the disk.
    rig.File.Close();
    EXPECT_FALSE(rig.Flags.LoggingEnabled);
    EXPECT_FALSE(rig.File.IsOpen());
    EXPECT_EQ(FileLines(dir.filePath(name)).size(), 6);
}

TEST(CommLogFile, OffAndOnAgainEmptiesTheSameFileAndOffWritesNothing)
{
    QTemporaryDir dir;
    InFolder in(dir.path());
    ASSERT_TRUE(in.Entered());
    LogRig rig;
    // With logging off no file is made and nothing is written anywhere.
    rig.Comm.QueryValue(":PULS0:STAT");
    // With logging off, the query creates no file at all.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    rig.File.ToggleLoggingState();
    rig.Comm.QueryValue(":PULS0:STAT");
    rig.File.ToggleLoggingState();
    EXPECT_FALSE(rig.Flags.LoggingEnabled);
    EXPECT_FALSE(rig.File.IsOpen());
    rig.Comm.QueryValue(":PULS0:STAT");
    const QString path = dir.filePath(rig.File.FileName());
    // The file holds the header plus the sent and received lines of the one query made while
    // logging was on, 3 lines in all. The query made after switching off added nothing.
    EXPECT_EQ(FileLines(path).size(), 3);

    // Switching on again reopens the same name and starts it over. Only a fresh header remains,
    // and no second file appears.
    rig.File.ToggleLoggingState();
    const QStringList lines = FileLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(kHeader.match(lines.at(0)).hasMatch());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    // Every toggle sends its check mark, in the order on, off, on.
    EXPECT_EQ(rig.CheckMarks, QList<bool>({true, false, true}));
}

TEST(CommLogFile, AnUnwritableFolderGivesTheMessageAndLoggingStaysOff)
{
    QTemporaryDir dir;
    // Each case prepares a folder where the file cannot be made. RemoveAfterEntering deletes the
    // folder after it has become current, so the process sits in a removed directory.
    struct Case {
        const char* Name;
        std::function<QString()> Prepare; // returns the folder to run in
        bool RemoveAfterEntering = false;
    };
    QList<Case> cases = {
        {"a folder holds the log's name",
         [&]() {
             // A directory that already has the log file's exact name blocks creating the file.
             const QString folder = dir.filePath(QStringLiteral("taken"));
             QDir().mkpath(folder + QStringLiteral("/") +
                           CommLogFile::LogFileName(QStringLiteral("operator1"), kStamp));
             return folder;
         }},
        {"the current folder was removed",
         [&]() {
             const QString folder = dir.filePath(QStringLiteral("gone"));
             QDir().mkpath(folder);
             return folder;
         },
         true},
    };
    // Permissions bind everyone but root.
    if (::geteuid() != 0)
        cases.append({"a read-only folder", [&]() {
                          const QString folder = dir.filePath(QStringLiteral("readonly"));
                          QDir().mkpath(folder);
                          // Read and execute for the owner but no write: the folder can be
                          // entered, but no file can be created in it.
                          QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                          return folder;
                      }});
    for (const Case& c : cases) {
        const QString folder = c.Prepare();
        InFolder in(folder);
        ASSERT_TRUE(in.Entered()) << c.Name;
        if (c.RemoveAfterEntering) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        // A fresh rig is built for each case after entering the folder, so any file it made would
        // land there.
        LogRig rig;
        rig.File.ToggleLoggingState();
        // The failure gives exactly one message, and the last check mark is false, so the menu
        // does not show logging as on.
        EXPECT_EQ(rig.Dialogs.Texts(), QStringList({CommLogFile::FailureText()})) << c.Name;
        EXPECT_EQ(CommLogFile::FailureText(), QStringLiteral("Log file cannot be written to. Please run program from "
                                                             "writable location. Logging will be disabled."));
        EXPECT_FALSE(rig.Flags.LoggingEnabled) << c.Name;
        EXPECT_EQ(rig.CheckMarks.last(), false) << c.Name;
        EXPECT_FALSE(rig.File.IsOpen()) << c.Name;
        // A query after the failure must still create nothing. FilesBelow checks this over all the
        // cases at the end.
        rig.Comm.QueryValue(":PULS0:STAT");
    }
    const QStringList files = FilesBelow(dir.path());
    EXPECT_TRUE(files.isEmpty()) << files.join(QLatin1Char(' ')).toStdString();
}

TEST(CommLogFile, AHostileUserNameStaysInTheCurrentFolder)
{
    // Each pair is a user name and the part it must become in the file name. Separators and
    // characters reserved in file names become one '_' each, as "a*b?c\"d<e>f|g" shows. Dots
    // survive inside an ordinary name, but "../../" becomes six underscores. Accented letters are
    // kept, and an empty name stays empty.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("operator1"), QStringLiteral("operator1")},
        {QStringLiteral("jean.dupont"), QStringLiteral("jean.dupont")},
        {QStringLiteral("J\u00f6rg M\u00fcller"), QStringLiteral("J\u00f6rg M\u00fcller")},
        {QStringLiteral("../../etc/x"), QStringLiteral("______etc_x")},
        {QStringLiteral("a/b"), QStringLiteral("a_b")},
        {QStringLiteral(".."), QStringLiteral("__")},
        {QStringLiteral("..\\..\\win"), QStringLiteral("______win")},
        {QStringLiteral("c:x"), QStringLiteral("c_x")},
        {QStringLiteral("a*b?c\"d<e>f|g"), QStringLiteral("a_b_c_d_e_f_g")},
        {QStringLiteral("line\nbreak\t"), QStringLiteral("line_break_")},
        {QString(), QString()},
    };
    QTemporaryDir dir;
    // The run folder sits two levels deep, so a name that escaped upward would leave a file in a/b
    // or above. FilesBelow over the whole temporary folder would reveal it.
    const QString folder = dir.filePath(QStringLiteral("a/b/run"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& c : cases) {
        InFolder in(folder);
        ASSERT_TRUE(in.Entered());
        LogRig rig(c.first);
        const QString expected =
            QStringLiteral("MxxxLogFile_") + c.second + QLatin1Char('_') + kStamp + QStringLiteral(".txt");
        EXPECT_EQ(rig.File.FileName(), expected) << c.first.toStdString();
        rig.File.ToggleLoggingState();
        EXPECT_TRUE(rig.Flags.LoggingEnabled) << c.first.toStdString();
        EXPECT_EQ(FilesBelow(dir.path()), QStringList({QStringLiteral("a/b/run/") + expected}))
            << c.first.toStdString();
        rig.File.Close();
        // Removing the file gives the next case an empty tree. A failed remove means the file was
        // not where it was expected.
        ASSERT_TRUE(QFile::remove(QDir(folder).filePath(expected)));
    }
}

TEST(CommLogFile, ADiskThatFillsUpLaterSwitchesLoggingOffVisibly)
{
    QTemporaryDir dir;
    InFolder in(dir.path());
    ASSERT_TRUE(in.Entered());
    LogRig rig;
    rig.File.ToggleLoggingState();
    const QString path = dir.filePath(rig.File.FileName());
    // The header's size is the baseline for the file-size limit set below.
    const qint64 headerSize = QFile(path).size();
    ASSERT_GT(headerSize, 0);
    {
        // Writes past the header fail for this process, as on a full disk.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // The file-size limit is set ten bytes past the header, so the first logged line goes over
        // it. SIGXFSZ is ignored so that the over-limit write fails instead of ending the process.
        // The limit and the handler are restored right after the query, so later writes behave
        // normally.
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited = old;
        limited.rlim_cur = static_cast<rlim_t>(headerSize + 10);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        rig.Comm.QueryValue(":PULS0:STAT");
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    // The failed write alone switched logging off. The flag, the check mark and the file's open
    // state all follow it.
    EXPECT_FALSE(rig.Flags.LoggingEnabled);
    EXPECT_EQ(rig.CheckMarks, QList<bool>({true, false}));
    EXPECT_FALSE(rig.File.IsOpen());
    // The exchange itself went on; no box opened inside it.
    EXPECT_EQ(rig.Sim.TranscriptTexts(), QStringList({":PULS0:STAT?"}));
    EXPECT_TRUE(rig.Dialogs.Questions().isEmpty());
}

namespace {

// A locale name and the exact date-and-time text expected for it.
struct StampCase {
    const char* Locale;
    const char* Text;
};

} // namespace

// The header's date and time: the locale's short date, ",", its long time
// without the time-zone name, whatever the program's own number format.
TEST(CommLogFile, HeaderDateAndTimeFollowTheLocaleWithoutATimeZone)
{
    // 14:07 in the afternoon shows both the 12-hour and the 24-hour forms, giving 2:07:09 PM under
    // en_US.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    const StampCase cases[] = {
        {"en_US", "3/5/24,2:07:09 PM"}, {"de_DE", "05.03.24,14:07:09"}, {"en_GB", "05/03/2024,14:07:09"},
        {"es_ES", "5/3/24,14:07:09"},   {"zh_CN", "2024/3/5,14:07:09"}, {"fi_FI", "5.3.2024,14.07.09"},
        {"C", "5 Mar 2024,14:07:09"},
    };
    for (const StampCase& c : cases) {
        const QLocale locale{QString::fromLatin1(c.Locale)};
        // With an explicit locale, SystemDateTimeText gives the short date, a comma with no blank,
        // and the long time. fi_FI shows that locale's own time separator.
        EXPECT_EQ(platform::SystemDateTimeText(when, locale), QString::fromUtf8(c.Text)) << c.Locale;
    }
    // The header takes the system's formats, not the fixed C number format:
    // no time-zone name in it.
    const QString header = CommLogFile::HeaderLine(when);
    // HeaderLine takes the system locale, so the expected text is built with the one-argument form
    // rather than fixed.
    EXPECT_EQ(header, QStringLiteral("Mxxx Communication Log File ") + platform::SystemDateTimeText(when));
    EXPECT_FALSE(header.contains(QStringLiteral("UTC"))) << header.toStdString();
}

TEST(CommLogFile, TheTimeZoneFieldLeavesTheTimeFormatWithItsBlanksAndBrackets)
{
    // Each pair is a time format and what WithoutTimeZone leaves of it. The 't' zone field of any
    // length is removed, wherever it stands, together with its adjoining blank and any brackets
    // around it. A 't' inside single quotes is literal text and stays, as "HH 'at' mm t" shows.
    const std::pair<const char*, const char*> cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},     {"h:mm:ss AP t", "h:mm:ss AP"},     {"H:mm:ss (t)", "H:mm:ss"},
        {"t HH:mm:ss", "HH:mm:ss"},     {"AP h:mm:ss t", "AP h:mm:ss"},     {"HH:mm:ss tttt", "HH:mm:ss"},
        {"HH 'at' mm t", "HH 'at' mm"}, {"H:mm:ss 'ч'. t", "H:mm:ss 'ч'."}, {"HH:mm:ss", "HH:mm:ss"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(platform::WithoutTimeZone(QString::fromUtf8(format)), QString::fromUtf8(expected)) << format;
}
