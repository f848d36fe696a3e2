#include "CtlCommands.h"

#include "CtlConsole.h"
#include "CtlOptions.h"
#include "CtlSession.h"

#include "model/UnitInfo.h"
#include "operation/TaskPump.h"
#include "platform/ConsoleDialogs.h"
#include "platform/PortDescription.h"
#include "settings/SystemCommands.h"
#include "storage/MemoryBins.h"
#include "storage/SettingsFile.h"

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
    const QString path = session.Ports.DevicePath(session.Port.Port());
    console.Out(QStringLiteral("brand: ") + BrandName(info.BrandCode) + QStringLiteral(" (") + info.BrandCode +
                QLatin1Char(')'));
    console.Out(QStringLiteral("model: ") + info.Model);
    console.Out(QStringLiteral("serial: ") + QString::number(info.SerialNumber));
    console.Out(QStringLiteral("firmware: ") + info.FirmwareVersion);
    console.Out(QStringLiteral("fpga: ") + info.FpgaVersion);
    console.Out(QStringLiteral("family: ") + FamilyName(info.Family));
    console.Out(QStringLiteral("channels: ") + QString::number(info.ChannelCount));
    console.Out(QStringLiteral("port: COM") + QString::number(session.Port.Port()));
    console.Out(QStringLiteral("device: ") + path);
    console.Out(QStringLiteral("baud: ") + QString::number(session.Port.Baud()));
    return std::nullopt;
}

// One command line, its reply printed when it came.
Outcome SendLine(CtlConsole& console, CtlSession& session, const QByteArray& line, bool confirmOnly)
{
    session.SetActivity(QStringLiteral("at \"") + QString::fromLatin1(line) + QLatin1Char('"'));
    const QString reply = session.Comm.SendCommand(line);
    if (auto failure = session.LinkFailure())
        return failure;
    if (confirmOnly)
        console.Confirm(reply);
    else
        console.Out(reply);
    return std::nullopt;
}

Outcome Send(CtlConsole& console, CtlSession& session, const QStringList& lines)
{
    for (const QString& line : lines) {
        if (auto failure = SendLine(console, session, line.toLatin1(), true))
            return failure;
    }
    return std::nullopt;
}

Outcome Query(CtlConsole& console, CtlSession& session, const QStringList& headers)
{
    for (QString header : headers) {
        // The exchange appends the "?"; one typed out of habit is not doubled.
        if (header.endsWith(QLatin1Char('?')))
            header.chop(1);
        session.SetActivity(QStringLiteral("at \"") + header + QStringLiteral("?\""));
        const QString reply = session.Comm.QueryValue(header.toLatin1());
        if (auto failure = session.LinkFailure())
            return failure;
        console.Out(reply);
    }
    return std::nullopt;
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

// Storage › Restore Settings From File without the dialog: the panel's replay
// (comment lines skipped, the pause before every line, unreadable and
// oversized files refused) and its reading back.
Outcome Restore(const QString& path, CtlConsole& console, CtlSession& session)
{
    SettingsFileCommands commands(session.Comm, session.Port, session.Dialogs, session);
    const RestoreOutcome outcome = commands.Replay(path, [&console, &path] {
        console.Note(QStringLiteral("the file \"") + path + QStringLiteral("\" holds no line; nothing was sent"));
    });
    if (auto failure = session.LinkFailure())
        return failure;
    if (outcome.Result == RestoreOutcome::Kind::Unreadable)
        return CtlFailure{CtlExit::FileError, outcome.Error};
    return session.ReadingFailure(QStringLiteral("the reading back"));
}

Outcome RunCommand(const CtlOptions& options, CtlConsole& console, CtlSession& session)
{
    const QString& command = options.Command;
    if (command == QLatin1String("identify"))
        return Identify(console, session);
    if (command == QLatin1String("read"))
        return Read(options, console, session);
    if (command == QLatin1String("save"))
        return Save(options.Arguments.first(), session);
    if (command == QLatin1String("restore"))
        return Restore(options.Arguments.first(), console, session);
    if (command == QLatin1String("send"))
        return Send(console, session, options.Arguments);
    if (command == QLatin1String("query"))
        return Query(console, session, options.Arguments);
    if (command == QLatin1String("recall"))
        return SendLine(console, session, TaskPump::RecallLine(options.Arguments.first().toInt()), true);
    if (command == QLatin1String("store"))
        return SendLine(console, session, MemoryBins::SaveLine(options.Arguments.first().toInt()).toLatin1(), true);
    if (command == QLatin1String("run"))
        return SendLine(console, session, SystemCommands::Run().toLatin1(), true);
    if (command == QLatin1String("stop"))
        return SendLine(console, session, SystemCommands::Stop().toLatin1(), true);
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

    CtlSession session(options, ports.Directory, ports.Number, dialogs, console);
    if (auto failure = session.Connect())
        return Report(console, failure);
    Outcome outcome = RunCommand(options, console, session);
    if (!outcome)
        outcome = session.LinkFailure();
    if (!outcome)
        outcome = session.LogFailure();
    return Report(console, outcome);
}
