#include "CtlSession.h"

#include "CtlConsole.h"
#include "CtlOptions.h"

#include "operation/Startup.h"
#include "operation/UnitDiscovery.h"
#include "platform/SerialDevice.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// Why a device cannot be opened, in the words of a failure line: a second
// open of our own asks the system.
QString OpenFailureReason(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("no such port");
    if (!QFileInfo::exists(path))
        return QStringLiteral("no such device");
    platform::SerialDevice probe;
    if (probe.Open(path, platform::SerialLineSettings{})) {
        probe.Close();
        return QStringLiteral("it could not be opened");
    }
    const QString error = probe.LastError();
    if (error.startsWith(QLatin1String("lock")) || error.contains(QLatin1String("busy"), Qt::CaseInsensitive))
        return QStringLiteral("it is in use by another program");
    if (error.contains(QLatin1String("ermission")))
        return QStringLiteral("permission denied (is the user in the dialout group?)");
    return error;
}

QString RatesText(const QList<qint32>& rates)
{
    QStringList texts;
    for (const qint32 rate : rates)
        texts.append(QString::number(rate));
    if (texts.size() > 1)
        return texts.mid(0, texts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + texts.last();
    return texts.join(QString());
}

// Dialog texts are written for a box; on one line their line breaks become blanks.
QString OneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).simplified();
}

} // namespace

QString PortName(int number, const QString& devicePath)
{
    QString text = QStringLiteral("COM") + QString::number(number);
    if (!devicePath.isEmpty())
        text += QStringLiteral(" (") + QDir::toNativeSeparators(devicePath) + QLatin1Char(')');
    return text;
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
        // The device keeps the COM number the system gives it, so the panel
        // and pulsectl name it alike; a device outside the list counts as COM1.
        path = options.Device;
        const QString canonical = QFileInfo(path).canonicalFilePath();
        for (const platform::SerialPortEntry& entry : system.Entries()) {
            if (entry.ValueName == path ||
                (!canonical.isEmpty() && QFileInfo(entry.ValueName).canonicalFilePath() == canonical)) {
                number = platform::PortNumberOfData(entry.Data);
                break;
            }
        }
        if (number <= 0)
            number = platform::PortDirectory::NumberOfDevice(path);
        if (number <= 0)
            number = 1;
    }
    ports.Number = number;
    ports.Directory =
        platform::PortDirectory(QStringLiteral("COM") + QString::number(number) + QLatin1Char('=') + path);
    return std::nullopt;
}

CtlSession::CtlSession(const CtlOptions& options, const platform::PortDirectory& ports, int portNumber,
                       platform::ConsoleDialogs& dialogs, CtlConsole& console)
    : Ports(ports), Dialogs(dialogs), Port(Ports, Dialogs), LogFile(Flags, Log, Dialogs),
      Comm(Port, Flags, Log, Dialogs), fOptions(options), fConsole(console), fNamedPort(portNumber)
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

QString CtlSession::PortText() const
{
    return PortName(Port.Port(), Ports.DevicePath(Port.Port()));
}

std::optional<CtlFailure> CtlSession::OpenNamedPort()
{
    Port.SetShowErrors(false);
    Port.SetPort(fNamedPort);
    if (Port.Open())
        return std::nullopt;
    const QString path = Ports.DevicePath(fNamedPort);
    return CtlFailure{CtlExit::NoGenerator, QStringLiteral("cannot open ") + PortName(fNamedPort, path) +
                                                QStringLiteral(": ") + OpenFailureReason(path)};
}

CtlFailure CtlSession::NotFound() const
{
    const QList<qint32> rates = fOptions.Baud > 0 ? QList<qint32>{fOptions.Baud} : DiscoveryBaudRates();
    const QList<int> numbers = Port.GetValidSerialPorts();
    if (numbers.isEmpty())
        return {CtlExit::NoGenerator,
                QStringLiteral("no serial ports to search: name the generator's device with --device or list "
                               "the ports in PULSEPANEL_PORTS")};
    QStringList names;
    for (const int number : numbers)
        names.append(PortName(number, Ports.DevicePath(number)));
    QString line = QStringLiteral("no generator answered on ") + names.join(QStringLiteral(", ")) +
                   QStringLiteral(" at ") + RatesText(rates) + QStringLiteral(" baud");
    // What discovery told the operator beyond that (ports in use, permissions).
    QStringList told;
    for (const QString& text : Dialogs.TextsSinceMark()) {
        if (text != QLatin1String("No available ports."))
            told.append(OneLine(text));
    }
    if (!told.isEmpty())
        line += QStringLiteral("; ") + told.join(QLatin1Char(' '));
    return {CtlExit::NoGenerator, line};
}

std::optional<CtlFailure> CtlSession::Connect()
{
    if (fNamedPort > 0) {
        if (auto failure = OpenNamedPort())
            return failure;
    }
    const QList<qint32> rates = fOptions.Baud > 0 ? QList<qint32>{fOptions.Baud} : DiscoveryBaudRates();
    Dialogs.Mark();
    if (!FindUnit(Port, Comm, Info, Dialogs, nullptr, rates))
        return NotFound();
    Port.SetResponseTime(3000);
    if (fOptions.Log) {
        LogFile.SetSessionValues(Startup::UserName(), Startup::StartStamp(QDateTime::currentDateTime()));
        LogFile.ToggleLoggingState();
        if (!Flags.LoggingEnabled)
            return CtlFailure{CtlExit::FileError,
                              QStringLiteral("cannot write the communication log ") +
                                  QDir::toNativeSeparators(QDir::current().filePath(LogFile.FileName()))};
    }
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
    return {Port.Port(), Ports.DevicePath(Port.Port()), Port.Baud()};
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
    return complete;
}

std::optional<CtlFailure> CtlSession::ReadingFailure(const QString& what) const
{
    if (fLastReading.Complete())
        return std::nullopt;
    if (fLastReading.Stopped != ReadingOutcome::Stop::None)
        return CtlFailure{CtlExit::StoppedAnswering,
                          what + QStringLiteral(" of the generator on ") + PortText() + QStringLiteral(" did not complete")};
    QStringList named;
    for (const UnreadableReply& reply : fLastReading.Unreadable)
        named << reply.Shown();
    return CtlFailure{CtlExit::InvalidReplies, what + QStringLiteral(" of the generator on ") + PortText() +
                                                   QStringLiteral(" is incomplete: ") +
                                                   QString::number(named.size()) +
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
