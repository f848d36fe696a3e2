// What the help texts and the README promise, held against what the programs
// do: pulsectl's commands and exit codes, the code a missed reply really gets,
// --baud and --log against the simulator, and the panel's switch forms.

#include "CtlRig.h"

#include "link/CommLog.h"
#include "platform/CommandLine.h"
#include "platform/SerialDevice.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString PulsectlHelp()
{
    const CtlResult help = RunCtl({QStringLiteral("--help")}, QString());
    EXPECT_EQ(help.Code, 0);
    return help.Out;
}

// The README's "pulsectl" section, up to the next heading of its level.
QString ReadmePulsectlSection()
{
    QFile file(QStringLiteral(PULSEPANEL_SOURCE_DIR "/README.md"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("\n## pulsectl\n"));
    if (start < 0)
        return QString();
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

// "recall N", "store N" → {"recall", "store"}.
QSet<QString> FirstWords(const QStringList& forms)
{
    QSet<QString> words;
    for (QString form : forms) {
        form = form.trimmed();
        if (form.startsWith(QStringLiteral("pulsectl ")))
            form = form.mid(9);
        words.insert(form.section(QLatin1Char(' '), 0, 0));
    }
    return words;
}

// The lines of one block of the help, from the line after its heading to
// the first empty line.
QStringList HelpBlock(const QString& help, const QString& heading)
{
    const QStringList lines = help.split(QLatin1Char('\n'));
    const qsizetype start = lines.indexOf(heading);
    if (start < 0)
        return {};
    QStringList block;
    for (qsizetype i = start + 1; i < lines.size() && !lines.at(i).isEmpty(); ++i)
        block.append(lines.at(i));
    return block;
}

// The commands of the help's "Commands:" block: each entry begins two spaces in.
QSet<QString> HelpCommands(const QString& help)
{
    QStringList forms;
    for (const QString& line : HelpBlock(help, QStringLiteral("Commands:"))) {
        if (line.startsWith(QStringLiteral("  ")) && line.at(2) != QLatin1Char(' '))
            forms += line.mid(2).section(QStringLiteral("  "), 0, 0).split(QStringLiteral(", "));
    }
    return FirstWords(forms);
}

// The commands of the README's table: "| `pulsectl recall N`, `store N` | ...".
QSet<QString> ReadmeCommands(const QString& section)
{
    QStringList forms;
    static const QRegularExpression cell(QStringLiteral("`([^`]+)`"));
    for (const QString& line : section.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("| `pulsectl ")))
            continue;
        const QString first = line.section(QLatin1Char('|'), 1, 1);
        for (auto it = cell.globalMatch(first); it.hasNext();)
            forms.append(it.next().captured(1));
    }
    return FirstWords(forms);
}

// Code → its text (continuation lines joined), from the help's "Exit codes:" block.
QMap<int, QString> HelpExitCodes(const QString& help)
{
    QMap<int, QString> codes;
    static const QRegularExpression entry(QStringLiteral("^  (\\d+)  (.*)$"));
    int last = -1;
    for (const QString& line : HelpBlock(help, QStringLiteral("Exit codes:"))) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch()) {
            last = match.captured(1).toInt();
            codes[last] = match.captured(2);
        } else if (last >= 0) {
            codes[last] += QLatin1Char(' ') + line.trimmed();
        }
    }
    return codes;
}

// Code → its text, from the README's table "| code | meaning |".
QMap<int, QString> ReadmeExitCodes(const QString& section)
{
    QMap<int, QString> codes;
    static const QRegularExpression row(QStringLiteral("^\\| (\\d+) \\| (.*) \\|$"));
    for (const QString& line : section.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch())
            codes[match.captured(1).toInt()] = match.captured(2);
    }
    return codes;
}

// The codes whose text says they are what a missing reply gives.
QList<int> CodesForAMissedReply(const QMap<int, QString>& codes)
{
    static const QRegularExpression noReply(QStringLiteral("no reply|without a reply"));
    QList<int> found;
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        if (noReply.match(it.value()).hasMatch())
            found.append(it.key());
    }
    return found;
}

TEST(CtlHelp, TheReadmeTablesAndTheHelpNameTheSameCommandsAndExitCodes)
{
    const QString help = PulsectlHelp();
    const QString readme = ReadmePulsectlSection();
    ASSERT_FALSE(readme.isEmpty()) << "README.md has no section \"## pulsectl\"";

    const QSet<QString> helpCommands = HelpCommands(help);
    EXPECT_GE(helpCommands.size(), 12) << help.toStdString();
    EXPECT_EQ(helpCommands, ReadmeCommands(readme));
    // The help names each command as its usage error does, arguments and all.
    EXPECT_TRUE(help.contains(QStringLiteral("\n  diff FILE [--json]\n"))) << help.toStdString();

    const QMap<int, QString> helpCodes = HelpExitCodes(help);
    const QMap<int, QString> readmeCodes = ReadmeExitCodes(readme);
    EXPECT_EQ(helpCodes.keys(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(readmeCodes.keys(), helpCodes.keys());
}

// Every command that talks to the generator, against one that stops
// answering once discovery is done: the code they all end with is the one,
// and the only one, the help and the README give to a missed reply.
TEST(CtlHelp, AMissedReplyEndsEveryCommandWithTheCodeTheTextsGiveIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("setup.txt"));
    QFile settings(file);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(":PULS1:DEL 0.0001\r\n:PULS1:WIDT 0.00001\r\n");
    settings.close();

    const QList<QStringList> commands = {
        {"read"},
        {"read", "--json"},
        {"save", dir.filePath(QStringLiteral("new.txt"))},
        {"restore", file},
        {"diff", file},
        {"send", ":PULS1:DEL 0.0002"},
        {"query", ":PULS1:DEL"},
        {"recall", "1"},
        {"store", "2"},
        {"run"},
        {"stop"},
    };
    QSet<int> codes;
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // The two identity queries of discovery are answered, nothing after.
        SimPeer sim(
            {QStringLiteral("--model"), QStringLiteral("M424"), QStringLiteral("--silent-after"), QStringLiteral("2")});
        const CtlResult run = RunCtl(args, PortsOf(sim));
        EXPECT_TRUE(run.Err.contains(QStringLiteral("no reply within 3 s"))) << run.Err.toStdString();
        codes.insert(run.Code);
    }
    ASSERT_EQ(codes.size(), 1) << "a missed reply ends the commands with different codes";
    const int code = *codes.cbegin();

    EXPECT_EQ(CodesForAMissedReply(HelpExitCodes(PulsectlHelp())), QList<int>{code});
    EXPECT_EQ(CodesForAMissedReply(ReadmeExitCodes(ReadmePulsectlSection())), QList<int>{code});
}

// The log's lines after its header; empty when there is not exactly one log file.
QStringList LogLines(const QString& folder)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("MxxxLogFile_*.txt")}, QDir::Files);
    if (files.size() != 1)
        return {};
    QFile file(QDir(folder).filePath(files.first()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (lines.isEmpty() || !lines.first().startsWith(QStringLiteral("Mxxx Communication Log File ")))
        return {};
    lines.removeFirst();
    return lines;
}

// --baud and --log as the help states them: a rate is used as given or
// refused, never reported while the line runs at another; the log holds every
// line the generator received, each with its reply.
TEST(CtlHelp, BaudAndLogDoWhatTheHelpSays)
{
    struct Case {
        QStringList Args;
        QStringList SimOptions;
        int Code;
        QString Says; // on standard output for code 0, else on standard error
        int LineBaud; // the speed of every line the generator received; 0: none may reach it
        bool Log;
    };
    const QString rates = [] {
        QStringList texts;
        for (const qint32 rate : platform::SerialDevice::BaudRates())
            texts.append(QString::number(rate));
        return texts.join(QStringLiteral(", "));
    }();
    const QList<Case> cases = {
        {{"--baud", "12345", "identify"}, {}, 1, "--baud 12345 is no line speed", 0, false},
        {{"--baud", "12345", "read"}, {}, 1, rates, 0, false},
        {{"--baud", "9600", "identify"}, {"--baud", "9600"}, 0, "baud: 9600\n", 9600, false},
        {{"--baud", "230400", "identify"}, {}, 2, "at 230400 baud", 230400, false},
        {{"--log", "identify"}, {}, 0, "baud: 115200\n", 115200, true},
        {{"--log", "--baud", "9600", "identify"}, {"--baud", "9600"}, 0, "baud: 9600\n", 9600, true},
        {{"--log", "query", ":PULS1:DEL"}, {}, 0, "\n", 115200, true},
    };
    ASSERT_FALSE(platform::SerialDevice::BaudRates().contains(12345));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        SimPeer sim(QStringList{QStringLiteral("--model"), QStringLiteral("M424")} + c.SimOptions);
        QTemporaryDir dir;
        const CtlResult run = RunCtl(c.Args, PortsOf(sim), dir.path());
        EXPECT_EQ(run.Code, c.Code) << run.Err.toStdString();
        const QString& said = c.Code == 0 ? run.Out : run.Err;
        EXPECT_TRUE(said.contains(c.Says)) << said.toStdString() << " should hold " << c.Says.toStdString();

        const QList<TranscriptLine> received = sim.Transcript();
        if (c.LineBaud == 0) {
            EXPECT_TRUE(received.isEmpty());
        }
        for (const TranscriptLine& line : received)
            EXPECT_EQ(line.Baud, c.LineBaud) << line.Line.toStdString();

        if (!c.Log) {
            EXPECT_TRUE(QDir(dir.path()).isEmpty());
            continue;
        }
        // Each line the generator received is in the log as sent, followed
        // by its reply, in the order they went out.
        const QStringList log = LogLines(dir.path());
        EXPECT_FALSE(received.isEmpty());
        if (log.size() != 2 * received.size()) {
            ADD_FAILURE() << "the log holds " << log.size() << " lines for " << received.size() << " lines received:\n"
                          << log.join('\n').toStdString();
            continue;
        }
        static const QRegularExpression stamp(QStringLiteral("\\((\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d)\\)"));
        for (qsizetype i = 0; i < received.size(); ++i) {
            const QString at = stamp.match(log.at(2 * i)).captured(1);
            EXPECT_EQ(log.at(2 * i), CommLog::SentLine(at, received.at(i).Line));
            EXPECT_TRUE(log.at(2 * i + 1).contains(QStringLiteral("Received("))) << log.at(2 * i + 1).toStdString();
            EXPECT_FALSE(log.at(2 * i + 1).endsWith(QStringLiteral("Received()"))) << "a reply came to every line";
        }
    }
}

// The panel's usage says which switches also take a slash and any letter
// case: each switch it lists is taken as "/NAME" exactly when the sentence
// about the slash names it.
TEST(CtlHelp, ThePanelsHelpNamesTheSwitchesThatTakeASlashAndAnyCase)
{
    const QString usage = platform::PanelUsageText();
    const qsizetype options = usage.indexOf(QStringLiteral("\nOptions:\n"));
    ASSERT_GT(options, 0) << usage.toStdString();
    QString sentence;
    for (const QString& part : usage.left(options).split(QLatin1Char('.'))) {
        if (part.contains(QStringLiteral("slash")))
            sentence = part;
    }
    ASSERT_FALSE(sentence.isEmpty()) << usage.toStdString();

    static const QRegularExpression listed(QStringLiteral("^  (?:-\\w, )?--([a-z-]+)"),
                                           QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = listed.globalMatch(usage.mid(options)); it.hasNext();)
        names.append(it.next().captured(1));
    ASSERT_TRUE(names.contains(QStringLiteral("log")) && names.contains(QStringLiteral("listen")))
        << usage.toStdString();

    for (const QString& name : std::as_const(names)) {
        if (name == QLatin1String("help") || name == QLatin1String("version"))
            continue;
        SCOPED_TRACE(name.toStdString());
        const bool named =
            QRegularExpression(QStringLiteral("[-/]") + QRegularExpression::escape(name) + QStringLiteral("\\b(?!-)"),
                               QRegularExpression::CaseInsensitiveOption)
                .match(sentence)
                .hasMatch();
        for (const QString& form : {QStringLiteral("/") + name.toUpper(), QStringLiteral("--") + name.toUpper()}) {
            // A value switch takes its value after it.
            QStringList args = {QStringLiteral("pulsepanel"), form};
            if (name == QLatin1String("listen") || name == QLatin1String("allow"))
                args << QStringLiteral("5025");
            const bool taken = platform::ParsePanelCommandLine(args).What == platform::PanelCommandLine::Outcome::Run;
            EXPECT_EQ(taken, named) << form.toStdString() << " in: " << sentence.toStdString();
        }
    }
}

} // namespace
