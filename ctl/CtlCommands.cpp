#include "CtlCommands.h"

#include "CtlConsole.h"
#include "CtlDiff.h"
#include "CtlOptions.h"
#include "CtlSession.h"

#include "link/CommLog.h"
#include "model/UnitInfo.h"
#include "operation/TaskPump.h"
#include "platform/ConsoleDialogs.h"
#include "platform/PortDescription.h"
#include "settings/SystemCommands.h"
#include "storage/MemoryBins.h"
#include "storage/SettingsFile.h"

#include <QDir>
#include <QJsonDocument>

namespace {

using Outcome = std::optional<CtlFailure>;

Outcome Ports(CtlConsole& console, platform::PortDirectory& directory, platform::ConsoleDialogs& dialogs)
{
    // The ports discovery searches, in its order.
    const TLKComPort port(directory, dialogs);
    const QList<int> numbers = port.GetValidSerialPorts();
    if (numbers.isEmpty())
        console.Note(QStringLiteral("no serial ports (PULSEPANEL_PORTS lists them where the system does not)"));
    for (const int number : numbers) {
        const QString path = directory.DevicePath(number);
        console.Out(QStringLiteral("COM") + QString::number(number) + QLatin1Char('\t') + path + QLatin1Char('\t') +
                    platform::PortDescription(path));
    }
    return std::nullopt;
}

Outcome Identify(CtlConsole& console, CtlSession& session)
{
    UnitInfo& info = session.Info;
    info.DeriveFamilyAndChannels();
    // Through a panel: the port, device and rate the panel holds the generator at.
    const CtlPortInfo port = session.PortInfo();
    console.Out(QStringLiteral("brand: ") + BrandName(info.BrandCode) + QStringLiteral(" (") + info.BrandCode +
                QLatin1Char(')'));
    console.Out(QStringLiteral("model: ") + info.Model);
    console.Out(QStringLiteral("serial: ") + QString::number(info.SerialNumber));
    console.Out(QStringLiteral("firmware: ") + info.FirmwareVersion);
    console.Out(QStringLiteral("fpga: ") + info.FpgaVersion);
    console.Out(QStringLiteral("family: ") + FamilyName(info.Family));
    console.Out(QStringLiteral("channels: ") + QString::number(info.ChannelCount));
    console.Out(QStringLiteral("port: ") + session.PortLabel());
    console.Out(QStringLiteral("device: ") + port.Device);
    console.Out(QStringLiteral("baud: ") + QString::number(port.Baud));
    return std::nullopt;
}

// The one line for the refused lines of `sent` lines: each line and its reply,
// with its number in the file for a restore (`file` names it).
std::optional<CtlFailure> RefusalFailure(const CtlSession& session, const QList<RefusedLine>& refused, int sent,
                                         const QString& file = QString())
{
    if (refused.isEmpty())
        return std::nullopt;
    QStringList named;
    for (const RefusedLine& line : refused) {
        QString text =
            file.isEmpty() ? QString() : QStringLiteral("line ") + QString::number(line.Number) + QLatin1Char(' ');
        text += QLatin1Char('"') + line.Line + QLatin1Char('"');
        // An error reply begins with "?", so only a line without a reply has none.
        text += line.Reply.isEmpty()
                    ? QStringLiteral(" (no reply)")
                    : QStringLiteral(" (reply \"") + CommLog::ShownReply(line.Reply) + QStringLiteral("\")");
        named.append(text);
    }
    QString line = QStringLiteral("the generator on ") + session.PortText() + QStringLiteral(" refused ") +
                   QString::number(refused.size()) + QStringLiteral(" of ") + QString::number(sent) +
                   (sent == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
    if (!file.isEmpty())
        line += QStringLiteral(" of \"") + file + QLatin1Char('"');
    return CtlFailure{CtlExit::Refused, line + QStringLiteral(": ") + named.join(QStringLiteral(", "))};
}

// Command lines one after the other, each reply printed where it only
// confirms and the program is not quiet. A refused line does not stop the
// rest, as in a restore; the refusals are told at the end.
Outcome SendLines(CtlConsole& console, CtlSession& session, const QStringList& lines)
{
    QList<RefusedLine> refused;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        session.SetActivity(QStringLiteral("at \"") + line + QLatin1Char('"'));
        const QString reply = session.Comm.SendCommand(line.toLatin1());
        if (auto failure = session.LinkFailure())
            return failure;
        console.Confirm(reply);
        SettingsFileCommands::NoteRefusal(session.Comm, int(i) + 1, line, reply, refused);
        if (session.ThroughPanel() && CtlSession::IsPanelRefusal(reply))
            refused.append({int(i) + 1, line, reply});
    }
    return RefusalFailure(session, refused, int(lines.size()));
}

Outcome Query(CtlConsole& console, CtlSession& session, const QStringList& headers)
{
    QList<RefusedLine> refused;
    for (qsizetype i = 0; i < headers.size(); ++i) {
        QString header = headers.at(i);
        // The exchange appends the "?"; one typed out of habit is not doubled.
        if (header.endsWith(QLatin1Char('?')))
            header.chop(1);
        const QString sent = header + QLatin1Char('?');
        session.SetActivity(QStringLiteral("at \"") + sent + QLatin1Char('"'));
        const QString reply = session.Comm.QueryValue(header.toLatin1());
        session.CheckPanelReply();
        if (auto failure = session.LinkFailure())
            return failure;
        console.Out(reply);
        SettingsFileCommands::NoteRefusal(session.Comm, int(i) + 1, sent, reply, refused);
    }
    return RefusalFailure(session, refused, int(headers.size()));
}

// The whole state, or the failure that stopped the reading.
Outcome ReadAll(CtlSession& session)
{
    session.ReadState();
    if (auto failure = session.LinkFailure())
        return failure;
    return session.ReadingFailure(QStringLiteral("the reading"));
}

Outcome Read(const CtlOptions& options, CtlConsole& console, CtlSession& session)
{
    if (auto failure = ReadAll(session))
        return failure;
    if (options.Json) {
        const QJsonObject document = ReadingDocument(session.Info, session.PortInfo(), session.Settings,
                                                     session.ChannelState, session.ReadSteps());
        console.Out(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed());
        return std::nullopt;
    }
    for (const QString& line : std::as_const(session.SettingsSnapshot))
        console.Out(line);
    return std::nullopt;
}

// Storage › Save Settings To File without the dialog: a fresh reading, then
// the snapshot through the panel's own writer, all or nothing.
Outcome Save(const QString& path, CtlSession& session)
{
    if (auto failure = ReadAll(session))
        return failure;
    QString error;
    if (!SettingsFile::Save(path, session.SettingsSnapshot, &error))
        return CtlFailure{CtlExit::FileError, error};
    return std::nullopt;
}

// A restore that ended early says which of the file's lines the generator
// had been sent by then: a script can tell what it holds and go on from there.
CtlFailure WithLinesSent(CtlFailure failure, const RestoreOutcome& outcome, const QString& file)
{
    failure.Line += QStringLiteral("; ") + QString::number(outcome.Sent) + QStringLiteral(" of the ") +
                    QString::number(outcome.Lines) + QStringLiteral(" lines of \"") + file +
                    QStringLiteral("\" had been sent");
    if (!outcome.SentLines.isEmpty())
        failure.Line += QStringLiteral(": ") + SettingsFileCommands::LineNumbersText(outcome.SentLines);
    return failure;
}

// Storage › Restore Settings From File without the dialog: the panel's replay
// (comment lines skipped, the pause before every line, unreadable and
// oversized files refused) and its reading back.
Outcome Restore(const QString& path, CtlConsole& console, CtlSession& session)
{
    // A read-only panel would refuse every line of the file, one by one.
    if (session.PanelReadOnly())
        return CtlFailure{CtlExit::Refused, session.PortText() +
                                                QStringLiteral(" takes only queries (--read-only-clients): nothing "
                                                               "of \"") +
                                                QDir::toNativeSeparators(path) + QStringLiteral("\" was sent")};
    SettingsFileCommands commands(session.Comm, session.Port, session.Dialogs, session);
    const RestoreOutcome outcome = commands.Replay(path, [&console, &path] {
        console.Note(QStringLiteral("the file \"") + path + QStringLiteral("\" holds no line; nothing was sent"));
    });
    const QString file = QDir::toNativeSeparators(path);
    if (auto failure = session.LinkFailure())
        return WithLinesSent(*failure, outcome, file);
    if (outcome.Result == RestoreOutcome::Kind::Unreadable)
        return CtlFailure{CtlExit::FileError, outcome.Error};
    // A reading back that did not complete leaves the generator's state
    // unknown, which weighs more than the lines it refused.
    if (auto failure = session.ReadingFailure(QStringLiteral("the reading back")))
        return WithLinesSent(*failure, outcome, file);
    return RefusalFailure(session, outcome.Refused, outcome.Sent, file);
}

// The commands whose lines make one whole: a reading that is one state of
// the generator, a file replayed with nothing of others between its lines.
bool HoldsThePanelsLock(const QString& command)
{
    for (const char* name : {"read", "save", "diff", "restore"}) {
        if (command == QLatin1String(name))
            return true;
    }
    return false;
}

Outcome RunCommand(const CtlOptions& options, CtlConsole& console, CtlSession& session)
{
    const QString& command = options.Command;
    if (HoldsThePanelsLock(command)) {
        if (auto failure = session.LockPanel())
            return failure;
    }
    if (command == QLatin1String("identify"))
        return Identify(console, session);
    if (command == QLatin1String("read"))
        return Read(options, console, session);
    if (command == QLatin1String("save"))
        return Save(options.Arguments.first(), session);
    if (command == QLatin1String("restore"))
        return Restore(options.Arguments.first(), console, session);
    if (command == QLatin1String("diff"))
        return CtlDiff(options.Arguments.first(), options.Json, console, session);
    if (command == QLatin1String("send"))
        return SendLines(console, session, options.Arguments);
    if (command == QLatin1String("query"))
        return Query(console, session, options.Arguments);
    if (command == QLatin1String("recall"))
        return SendLines(console, session,
                         {QString::fromLatin1(TaskPump::RecallLine(options.Arguments.first().toInt()))});
    if (command == QLatin1String("store"))
        return SendLines(console, session, {MemoryBins::SaveLine(options.Arguments.first().toInt())});
    if (command == QLatin1String("run"))
        return SendLines(console, session, {SystemCommands::Run()});
    if (command == QLatin1String("stop"))
        return SendLines(console, session, {SystemCommands::Stop()});
    return CtlFailure{CtlExit::Usage, QStringLiteral("unknown command \"") + command + QLatin1Char('"')};
}

CtlExit Report(CtlConsole& console, const Outcome& outcome)
{
    if (!outcome)
        return CtlExit::Done;
    console.Failure(outcome->Line);
    return outcome->Code;
}

} // namespace

CtlExit RunCtl(const CtlOptions& options)
{
    CtlConsole console(options.Quiet);
    platform::ConsoleDialogs dialogs;
    CtlPorts ports;
    if (auto failure = ResolvePorts(options, ports))
        return Report(console, failure);
    if (options.Command == QLatin1String("ports"))
        return Report(console, Ports(console, ports.Directory, dialogs));

    CtlSession session(options, ports, dialogs, console);
    if (auto failure = session.Connect())
        return Report(console, failure);
    Outcome outcome = RunCommand(options, console, session);
    if (!outcome)
        outcome = session.LinkFailure();
    if (!outcome)
        outcome = session.LogFailure();
    return Report(console, outcome);
}
