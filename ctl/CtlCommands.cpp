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
    session.SetActivity(QLatin1Char('"') + QString::fromLatin1(line) + QLatin1Char('"'));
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
        session.SetActivity(QLatin1Char('"') + header + QStringLiteral("?\""));
        const QString reply = session.Comm.QueryValue(header.toLatin1());
        if (auto failure = session.LinkFailure())
            return failure;
        console.Out(reply);
    }
    return std::nullopt;
}

Outcome RunCommand(const CtlOptions& options, CtlConsole& console, CtlSession& session)
{
    const QString& command = options.Command;
    if (command == QLatin1String("identify"))
        return Identify(console, session);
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
