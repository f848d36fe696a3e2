#include "CtlSession.h"

#include "CtlConsole.h"
#include "CtlOptions.h"

#include "CtlDeviceNumber.h"

#include "operation/Startup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// "A", "A and B", "A, B and C" (or "or").
QString Enumeration(const QStringList& items, const QString& last = QStringLiteral(" and "))
{
    if (items.size() <= 1)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + last + items.last();
}

QString RatesText(const QList<qint32>& rates)
{
    QStringList texts;
    for (const qint32 rate : rates)
        texts.append(QString::number(rate));
    return Enumeration(texts, QStringLiteral(" or "));
}

} // namespace

QString PortName(int number, const QString& devicePath)
{
    QString text = QStringLiteral("COM") + QString::number(number);
    if (!devicePath.isEmpty())
        text += QStringLiteral(" (") + QDir::toNativeSeparators(devicePath) + QLatin1Char(')');
    return text;
}

QString RefusalReason(platform::SerialOpenFailure kind)
{
    switch (kind) {
    case platform::SerialOpenFailure::InUse:
        return QStringLiteral("in use by another program");
    case platform::SerialOpenFailure::PermissionDenied:
        return QStringLiteral("permission denied (to use serial ports the user must be in the dialout group: "
                              "sudo adduser $USER dialout, then log out and log in again)");
    case platform::SerialOpenFailure::Missing:
        return QStringLiteral("no such device");
    default:
        return QStringLiteral("it cannot be opened as a serial port");
    }
}

std::optional<CtlFailure> ResolvePorts(const CtlOptions& options, CtlPorts& ports)
{
    if (!options.ExplicitPort())
        return std::nullopt;
    const platform::PortDirectory system;
    QString path;
    int number = options.PortNumber;
    if (number > 0) {
        path = system.DevicePath(number);
        if (path.isEmpty())
            return CtlFailure{CtlExit::NoGenerator, QStringLiteral("COM") + QString::number(number) +
                                                        QStringLiteral(" is not a serial port of this system "
                                                                       "(see pulsectl ports)")};
    } else {
        // The device keeps the COM number the panel gives it, so both name it
        // alike. One without a number is named by its path; the link still
        // holds it under a number of its own, which nothing shows but the
        // identity line of a settings file.
        path = options.Device;
        number = DeviceComNumber(path, system.Entries(),
                                 [](const QString& name) { return QFileInfo(name).canonicalFilePath(); });
        if (number <= 0) {
            ports.ByPath = true;
            number = 1;
        }
    }
    ports.Number = number;
    ports.Directory =
        platform::PortDirectory(QStringLiteral("COM") + QString::number(number) + QLatin1Char('=') + path);
    return std::nullopt;
}

CtlSession::CtlSession(const CtlOptions& options, const CtlPorts& ports, platform::ConsoleDialogs& dialogs,
                       CtlConsole& console)
    : Ports(ports.Directory), Dialogs(dialogs), Port(Ports, Dialogs), LogFile(Flags, Log, Dialogs),
      Comm(Port, Flags, Log, Dialogs), fOptions(options), fConsole(console), fNamedPort(ports.Number),
      fByPath(ports.ByPath)
{
    // The panel's design values of its port.
    Port.SetAllowEvents(false);
    Port.SetBaud(115200);
    Port.SetHandshaking(THandshake::hsNone);
    Port.SetParity(TParity::parNone);
    Port.SetResponseTime(3000);
    Port.SetPort(1);
    Port.SetShowErrors(true);
    Port.SetEndOfResponse(QByteArray());
    Port.SetOnTimeout([this](TLKComPort*) { Comm.HandleCommTimeout(); });
    Comm.SetHost(this);
    Comm.SetTerminal(this);
}

CtlSession::~CtlSession()
{
    if (Flags.LoggingEnabled)
        LogFile.Close();
    Port.SetAllowEvents(false);
    Port.Close();
}

QString CtlSession::PortText(int number) const
{
    const QString path = Ports.DevicePath(number);
    return fByPath ? QDir::toNativeSeparators(path) : PortName(number, path);
}

QString CtlSession::PortLabel() const
{
    return fByPath ? QDir::toNativeSeparators(Ports.DevicePath(Port.Port()))
                   : QStringLiteral("COM") + QString::number(Port.Port());
}

CtlFailure CtlSession::NotFound(const DiscoveryOutcome& outcome, const QList<qint32>& rates) const
{
    if (outcome.Result == DiscoveryOutcome::Kind::NoPorts)
        return {CtlExit::NoGenerator,
                QStringLiteral("no serial ports to search: name the generator's device with --device or list "
                               "the ports in PULSEPANEL_PORTS")};
    if (outcome.Result == DiscoveryOutcome::Kind::TooManyPorts)
        return {CtlExit::NoGenerator, QString::number(Port.GetValidSerialPorts().size()) +
                                          QStringLiteral(" serial ports are listed, more than a system has: name "
                                                         "the generator's port with --port or --device")};
    QStringList parts;
    if (!outcome.Searched.isEmpty()) {
        QStringList names;
        for (const int number : outcome.Searched)
            names.append(PortText(number));
        parts.append(QStringLiteral("no generator answered on ") + names.join(QStringLiteral(", ")) +
                     QStringLiteral(" at ") + RatesText(rates) + QStringLiteral(" baud"));
    }
    // The ports that could not be opened, grouped by why, as the device told it.
    using platform::SerialOpenFailure;
    for (const SerialOpenFailure kind : {SerialOpenFailure::InUse, SerialOpenFailure::PermissionDenied,
                                         SerialOpenFailure::Missing, SerialOpenFailure::Other}) {
        QStringList names;
        for (const PortRefusal& refusal : outcome.Refused) {
            const SerialOpenFailure shown = refusal.Kind == SerialOpenFailure::InUse ||
                                                    refusal.Kind == SerialOpenFailure::PermissionDenied ||
                                                    refusal.Kind == SerialOpenFailure::Missing
                                                ? refusal.Kind
                                                : SerialOpenFailure::Other;
            if (shown == kind)
                names.append(PortText(refusal.Number));
        }
        if (!names.isEmpty())
            parts.append(QStringLiteral("cannot open ") + Enumeration(names) + QStringLiteral(": ") +
                         RefusalReason(kind));
    }
    if (parts.isEmpty())
        return {CtlExit::NoGenerator, QStringLiteral("no generator found")};
    // A search names what it looked for; a named port that cannot be opened
    // is the whole story.
    if (outcome.Searched.isEmpty() && fNamedPort == 0)
        parts.first().prepend(QStringLiteral("no generator found: "));
    return {CtlExit::NoGenerator, parts.join(QStringLiteral("; "))};
}

std::optional<CtlFailure> CtlSession::Connect()
{
    // The log starts before the search: the identity queries are the whole
    // exchange of identify, and they tell at which port and rate the
    // generator answered. A log that cannot be written stops the run before
    // anything is sent.
    if (fOptions.Log) {
        LogFile.SetSessionValues(Startup::UserName(), Startup::StartStamp(QDateTime::currentDateTime()));
        LogFile.ToggleLoggingState();
        if (!Flags.LoggingEnabled)
            return CtlFailure{CtlExit::FileError,
                              QStringLiteral("cannot write the communication log ") +
                                  QDir::toNativeSeparators(QDir::current().filePath(LogFile.FileName()))};
    }
    const QList<qint32> rates = fOptions.Baud > 0 ? QList<qint32>{fOptions.Baud} : DiscoveryBaudRates();
    const DiscoveryOutcome search = SearchUnit(Port, Comm, Info, nullptr, rates);
    if (!search.Found())
        return NotFound(search, rates);
    Port.SetResponseTime(3000);
    // From here on a time-out reaches the exchange's lost-link handling.
    Port.SetAllowEvents(true);
    return std::nullopt;
}

void CtlSession::LinkLost()
{
    if (fLost)
        return;
    fLost = true;
    fVanished = !Port.State();
    // Nothing more is sent or read: every exchange still running unwinds.
    Port.Shutdown();
}

std::optional<CtlFailure> CtlSession::LinkFailure() const
{
    if (!fLost)
        return std::nullopt;
    QString line = fVanished ? QStringLiteral("the device of ") + PortText() + QStringLiteral(" vanished")
                             : QStringLiteral("the generator on ") + PortText() +
                                   QStringLiteral(" stopped answering (no reply within ") +
                                   QString::number(Port.ResponseTime() / 1000.0) + QStringLiteral(" s)");
    if (!fActivity.isEmpty())
        line += QLatin1Char(' ') + fActivity;
    return CtlFailure{CtlExit::StoppedAnswering, line};
}

std::optional<CtlFailure> CtlSession::LogFailure() const
{
    if (!fOptions.Log || Flags.LoggingEnabled)
        return std::nullopt;
    return CtlFailure{CtlExit::FileError, QStringLiteral("the communication log ") +
                                              QDir::toNativeSeparators(QDir::current().filePath(LogFile.FileName())) +
                                              QStringLiteral(" could not be written to the end")};
}

CtlPortInfo CtlSession::PortInfo() const
{
    return {PortLabel(), Ports.DevicePath(Port.Port()), Port.Baud()};
}

bool CtlSession::ReadState()
{
    fReadSteps.clear();
    fReadingNote.clear();
    TStateReader reader(Comm, Port, Info, Settings, ChannelState, Ranges);
    reader.SetHost(this);
    reader.SetProgress([this](int done, int total) {
        SetActivity(QStringLiteral("during the reading, after ") + QString::number(done) + QStringLiteral(" of ") +
                    QString::number(total) + QStringLiteral(" queries"));
        fConsole.Progress(QStringLiteral("reading: ") + QString::number(done) + QStringLiteral(" of ") +
                          QString::number(total) + QStringLiteral(" queries"));
    });
    SetActivity(QStringLiteral("at the start of the reading"));
    // As in the window: nothing goes out but the reading's queries.
    Flags.CommandsDisabled = true;
    const bool complete = reader.Read();
    Flags.CommandsDisabled = false;
    fConsole.EndProgress();
    fLastReading = reader.Outcome();
    // An incomplete reading is no state of the generator: nothing of it may
    // reach a settings file or standard output.
    SettingsSnapshot = complete ? reader.Snapshot() : QStringList();
    fReadingNote = reader.Report();
    // A word of the generator's that pulsectl has no list entry for is still
    // its value (the snapshot carries it): one line says so, and the command
    // goes on to its own end.
    if (complete && !fLastReading.UnknownWords.isEmpty()) {
        QStringList named;
        for (const UnknownWord& unknown : fLastReading.UnknownWords)
            named << unknown.Header + QLatin1Char(' ') + unknown.Word;
        const qsizetype count = named.size();
        fConsole.Note(QStringLiteral("the generator on ") + PortText() + QStringLiteral(" named ") +
                      QString::number(count) +
                      (count == 1 ? QStringLiteral(" setting with a word pulsectl does not know, kept as received: ")
                                  : QStringLiteral(" settings with words pulsectl does not know, kept as received: ")) +
                      named.join(QStringLiteral(", ")));
    }
    return complete;
}

std::optional<CtlFailure> CtlSession::ReadingFailure(const QString& what) const
{
    if (fLastReading.Complete())
        return std::nullopt;
    if (fLastReading.Stopped != ReadingOutcome::Stop::None)
        return CtlFailure{CtlExit::StoppedAnswering, what + QStringLiteral(" of the generator on ") + PortText() +
                                                         QStringLiteral(" did not complete")};
    QStringList named;
    for (const UnreadableReply& reply : fLastReading.Unreadable)
        named << reply.Shown();
    return CtlFailure{CtlExit::InvalidReplies, what + QStringLiteral(" of the generator on ") + PortText() +
                                                   QStringLiteral(" is incomplete: ") + QString::number(named.size()) +
                                                   (named.size() == 1 ? QStringLiteral(" reply was no value: ")
                                                                      : QStringLiteral(" replies were no values: ")) +
                                                   named.join(QStringLiteral(", "))};
}

void CtlSession::Initialize()
{
    ReadState();
}

void CtlSession::StepRead(const ReadStep& step, int channel, const QString&)
{
    if (!step.Query.isEmpty())
        fReadSteps.append({step, channel});
}

void CtlSession::CloseMessageWindow()
{
    fConsole.EndProgress();
}

void CtlSession::ReplayProgress(int line, int lines)
{
    fConsole.Progress(QStringLiteral("restore: line ") + QString::number(line) + QStringLiteral(" of ") +
                      QString::number(lines));
}

void CtlSession::AppendLine(const QString& line, TerminalColour colour)
{
    if (colour != TerminalColour::Command)
        return;
    // The echo is "(hh:nn:ss.zzz) " and the line.
    const qsizetype start = line.indexOf(QStringLiteral(") "));
    SetActivity(QStringLiteral("at \"") + line.mid(start >= 0 ? start + 2 : 0) + QLatin1Char('"'));
}
