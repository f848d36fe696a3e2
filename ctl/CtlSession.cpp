/*
 * Carries one pulsectl run's link to a generator, from choosing the port to turning any failure
 * into an exit code and a line of text. ResolvePorts first reduces --port, --device or --panel to
 * a one-entry port directory. The CtlSession constructor sets the port to the panel's values and
 * routes time-outs to LinkLost. Connect then either searches for the generator or, through a
 * panel, asks the panel's &STATUS and then the identity. Afterwards the session serves as Comm's
 * host and terminal, so reading steps and echoed lines come back through StepRead and AppendLine.
 * Those record the activity named in failure lines and turn a panel's !ERR line into a lost link.
 * LinkFailure, ReadingFailure and LogFailure build the resulting CtlFailure.
 */
#include "CtlSession.h"

#include "CtlConsole.h"
#include "CtlOptions.h"

#include "CtlDeviceNumber.h"
#include "CtlPanelHint.h"

#include "operation/Startup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// A panel answers a line it passes on within its own waits: a reading or
// replay there (30 s), another client's lock (5 s), the exchange (3 s).
constexpr int kPanelResponseMs = 40000;
// It answers &STATUS? itself, at once.
constexpr int kPanelStatusMs = 1000;
// The prefix of the panel's own error lines; its size is cut from a reply before the text after it
// is quoted.
constexpr QLatin1String kPanelErrorLead("!ERR ");

// "A", "A and B", "A, B and C" (or "or").
QString Enumeration(const QStringList& items, const QString& last = QStringLiteral(" and "))
{
    // An empty list gives "" and one item gives itself. Example: {"COM3", "COM4", "COM5"} → "COM3,
    // COM4 and COM5".
    if (items.size() <= 1)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + last + items.last();
}

// Example: {9600, 4800} → "9600 or 4800".
QString RatesText(const QList<qint32>& rates)
{
    QStringList texts;
    for (const qint32 rate : rates)
        texts.append(QString::number(rate));
    return Enumeration(texts, QStringLiteral(" or "));
}

} // namespace

// Example: (3, "/dev/ttyUSB0") → "COM3 (/dev/ttyUSB0)"; with no path → "COM3". The path is shown
// with the system's native separators.
QString PortName(int number, const QString& devicePath)
{
    QString text = QStringLiteral("COM") + QString::number(number);
    if (!devicePath.isEmpty())
        text += QStringLiteral(" (") + QDir::toNativeSeparators(devicePath) + QLatin1Char(')');
    return text;
}

// The default branch covers Other and any kind not listed. The time-out's seconds use integer
// division, so a connect time-out of 2500 ms would read "2 s".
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
    case platform::SerialOpenFailure::Refused:
        return QStringLiteral("connection refused (nothing listens at that address)");
    case platform::SerialOpenFailure::Unreachable:
        return QStringLiteral("the address cannot be reached from this computer");
    case platform::SerialOpenFailure::NoSuchHost:
        return QStringLiteral("the host name is not known");
    case platform::SerialOpenFailure::TimedOut:
        return QStringLiteral("no answer to the connection within ") +
               QString::number(platform::SerialDevice::kConnectTimeoutMs / 1000) + QStringLiteral(" s");
    case platform::SerialOpenFailure::BadEndpoint:
        return QStringLiteral("not a network address (write tcp://HOST:PORT, an IPv6 address in brackets)");
    default:
        return QStringLiteral("it cannot be opened as a serial port");
    }
}

// Without --port, --device or --panel, ports is left as given. Otherwise the directory is reduced
// to one entry, so discovery can look at that port alone.
std::optional<CtlFailure> ResolvePorts(const CtlOptions& options, CtlPorts& ports)
{
    if (!options.ExplicitPort())
        return std::nullopt;
    // Through a panel, the panel's socket becomes COM1 of a one-entry directory. ConnectPanel
    // opens fNamedPort, which is therefore 1.
    if (options.ThroughPanel()) {
        ports.Number = 1;
        ports.ByPath = true;
        ports.Directory = platform::PortDirectory(QStringLiteral("COM1=tcp://") + options.Panel);
        return std::nullopt;
    }
    const platform::PortDirectory system;
    QString path;
    int number = options.PortNumber;
    if (number > 0) {
        path = system.DevicePath(number);
        // A COM number the system does not list is exit 2 (no generator), not a usage error, since
        // the text itself was a valid COMn.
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
        // Canonical paths let a link such as /dev/serial/by-id/... match the directory entry of
        // the device it points to.
        number = DeviceComNumber(path, system.Entries(),
                                 [](const QString& name) { return QFileInfo(name).canonicalFilePath(); });
        // A device with no number gets COM1 and is named by its path in every message.
        if (number <= 0) {
            ports.ByPath = true;
            number = 1;
        }
    }
    ports.Number = number;
    // Example: "COM3=/dev/ttyUSB0" for --port COM3 when the system maps COM3 to that device.
    ports.Directory =
        platform::PortDirectory(QStringLiteral("COM") + QString::number(number) + QLatin1Char('=') + path);
    return std::nullopt;
}

CtlSession::CtlSession(const CtlOptions& options, const CtlPorts& ports, platform::ConsoleDialogs& dialogs,
                       CtlConsole& console)
    : Ports(ports.Directory), Dialogs(dialogs), Port(Ports, Dialogs), LogFile(Flags, Log, Dialogs),
      Comm(Port, Flags, Log, Dialogs), fOptions(options), fConsole(console), fNamedPort(ports.Number),
      fByPath(ports.ByPath), fPanel(options.ThroughPanel())
{
    // The panel's design values of its port.
    Port.SetAllowEvents(false);
    // 115200 baud and a 3 s response time. Connect sets 3000 ms again after the search;
    // ConnectPanel changes both the terminator and the response time.
    Port.SetBaud(115200);
    Port.SetHandshaking(THandshake::hsNone);
    Port.SetParity(TParity::parNone);
    Port.SetResponseTime(3000);
    // Events stay off until Connect or ConnectPanel succeeds and turns them on.
    Port.SetPort(1);
    Port.SetShowErrors(true);
    Port.SetEndOfResponse(QByteArray());
    // No one is asked about a silence here: once the generator is found, a
    // missed reply ends the command, whatever the exchange makes of it.
    Port.SetOnTimeout([this](TLKComPort*) {
        // The exchange hears every silence. LinkLost runs only once fLinkUp is set, so the silence
        // of wrong ports and rates during discovery does not end the command.
        Comm.HandleCommTimeout();
        if (fLinkUp)
            LinkLost();
    });
    // With the session as host and terminal, reading steps and echoed lines reach StepRead and
    // AppendLine.
    Comm.SetHost(this);
    Comm.SetTerminal(this);
}

CtlSession::~CtlSession()
{
    // The log is closed only if logging was actually turned on, and it is closed before the port.
    if (Flags.LoggingEnabled)
        LogFile.Close();
    Port.SetAllowEvents(false);
    Port.Close();
}

QString CtlSession::PortText(int number) const
{
    if (fPanel)
        return QStringLiteral("the panel at ") + fOptions.Panel;
    const QString path = Ports.DevicePath(number);
    return fByPath ? QDir::toNativeSeparators(path) : PortName(number, path);
}

// The short name PortInfo reports. Through a panel it is the port= value from the panel's &STATUS,
// which is empty when the status had none.
QString CtlSession::PortLabel() const
{
    if (fPanel)
        return fFarPort.Name;
    return fByPath ? QDir::toNativeSeparators(Ports.DevicePath(Port.Port()))
                   : QStringLiteral("COM") + QString::number(Port.Port());
}

// Builds one line from parts joined with "; ". The parts are the ports searched and the rates
// tried, one group per reason a port could not be opened, and a panel hint for ports that were in
// use.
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
    // This list fixes the order of the groups. A refusal of a kind outside it is shown under
    // Other, so no refused port drops out of the line.
    const QList<SerialOpenFailure> kinds = {
        SerialOpenFailure::InUse,    SerialOpenFailure::PermissionDenied, SerialOpenFailure::Missing,
        SerialOpenFailure::Refused,  SerialOpenFailure::Unreachable,      SerialOpenFailure::NoSuchHost,
        SerialOpenFailure::TimedOut, SerialOpenFailure::BadEndpoint,      SerialOpenFailure::Other};
    for (const SerialOpenFailure kind : kinds) {
        QStringList names;
        for (const PortRefusal& refusal : outcome.Refused) {
            const SerialOpenFailure shown = kinds.contains(refusal.Kind) ? refusal.Kind : SerialOpenFailure::Other;
            if (shown == kind)
                names.append(PortText(refusal.Number));
        }
        if (!names.isEmpty())
            parts.append(QStringLiteral("cannot open ") + Enumeration(names) + QStringLiteral(": ") +
                         RefusalReason(kind));
    }
    // A port held by a panel that listens is reached through the panel.
    QStringList inUse;
    // Only ports refused as in use are offered to PanelHint, which may name a listening panel that
    // holds one of them.
    for (const PortRefusal& refusal : outcome.Refused) {
        if (refusal.Kind == platform::SerialOpenFailure::InUse)
            inUse.append(Ports.DevicePath(refusal.Number));
    }
    if (!inUse.isEmpty()) {
        const QString hint = PanelHint(inUse, ListeningPanels(ListenRecordFolder()));
        if (!hint.isEmpty())
            parts.append(hint);
    }
    // Nothing was searched and nothing was refused, so there is no detail to give.
    if (parts.isEmpty())
        return {CtlExit::NoGenerator, QStringLiteral("no generator found")};
    // A search names what it looked for; a named port that cannot be opened
    // is the whole story.
    if (outcome.Searched.isEmpty() && fNamedPort == 0)
        parts.first().prepend(QStringLiteral("no generator found: "));
    return {CtlExit::NoGenerator, parts.join(QStringLiteral("; "))};
}

// Connects through a panel in four steps: open its socket, confirm it is a panel with &STATUS,
// parse the status, then ask the identity through it. Every failure here is exit 2.
std::optional<CtlFailure> CtlSession::ConnectPanel()
{
    const QString panel = PortText();
    Port.SetPort(fNamedPort);
    // Open errors are not shown here because they are reported in the returned failure; errors are
    // shown again once the connection succeeds.
    Port.SetShowErrors(false);
    if (!Port.Open())
        return CtlFailure{CtlExit::NoGenerator, QStringLiteral("cannot reach ") + panel + QStringLiteral(": ") +
                                                    RefusalReason(Port.OpenFailure())};
    // The panel paces the generator's line; a second pause here would only
    // slow every line down. Its replies end with LF.
    Comm.SetPauseMs(0);
    Port.SetEndOfResponse(QByteArrayLiteral("\n"));
    // The panel answers &STATUS itself, so a 1 s wait is enough; the longer panel wait is set only
    // for the identity.
    Port.SetResponseTime(kPanelStatusMs);
    const QString status = Comm.QueryValue(QByteArrayLiteral("&STATUS"));
    const bool answered = Comm.LastReply() == ReplyStatus::Answered;
    // An !ERR reply means a panel answered but refused this client; its reason is quoted without
    // the prefix.
    if (answered && IsPanelError(status))
        return CtlFailure{CtlExit::NoGenerator,
                          panel + QStringLiteral(" turned pulsectl away: ") + status.mid(kPanelErrorLead.size())};
    if (!answered || !status.startsWith(QLatin1String("&STATUS "))) {
        const QString said =
            Comm.LastReplyText().isEmpty()
                ? QStringLiteral("it did not answer &STATUS? within ") + QString::number(kPanelStatusMs / 1000) +
                      QStringLiteral(" s")
                : QStringLiteral("it answered \"") + Comm.LastReplyText() + QStringLiteral("\" to &STATUS?");
        return CtlFailure{CtlExit::NoGenerator, fOptions.Panel + QStringLiteral(" is no panel's socket: ") + said +
                                                    QStringLiteral(" (a generator behind a serial device server is "
                                                                   "reached with --device tcp://") +
                                                    fOptions.Panel + QLatin1Char(')')};
    }
    // "&STATUS listening=... read-only=no port=COM3 baud=115200 device=/dev/ttyUSB0";
    // the device takes the rest of the line.
    const qsizetype device = status.indexOf(QLatin1String(" device="));
    // Only the text before " device=" is split on spaces, because the device path may itself
    // contain spaces.
    const QStringList fields = status.left(device < 0 ? status.size() : device).split(QLatin1Char(' '));
    // Starts from defaults, so a status missing port= or baud= leaves an empty name or a baud of
    // 0. A baud= value that is not a number also gives 0.
    fFarPort = {QStringLiteral("tcp://") + fOptions.Panel, QString(), 0};
    for (const QString& field : fields) {
        if (field == QLatin1String("read-only=yes"))
            fPanelReadOnly = true;
        else if (field.startsWith(QLatin1String("port=")))
            fFarPort.Name = field.mid(5);
        else if (field.startsWith(QLatin1String("baud=")))
            fFarPort.Baud = field.mid(5).toInt();
    }
    if (device >= 0)
        fFarPort.Device = status.mid(device + 8);

    // Its line speed is the panel's: the identity is asked once.
    Port.SetResponseTime(kPanelResponseMs);
    ParseIDN(Comm, Info);
    const QString identity = Comm.LastReplyText();
    // The checks run in order: a panel error, then no reply at all, then a reply that is not a
    // known model. Each case gets its own failure text.
    if (Comm.LastReply() == ReplyStatus::Answered && IsPanelError(identity))
        return CtlFailure{CtlExit::NoGenerator, panel + QStringLiteral(" did not pass on the identity query: ") +
                                                    identity.mid(kPanelErrorLead.size())};
    if (Comm.LastReply() != ReplyStatus::Answered)
        return CtlFailure{CtlExit::NoGenerator,
                          QStringLiteral("no generator answered through ") + panel +
                              (Port.DeviceGone() ? QStringLiteral(" (it closed the connection)") : QString())};
    if (!IsDiscoverableModel(Info.Model))
        return CtlFailure{CtlExit::NoGenerator, QStringLiteral("no generator answered through ") + panel +
                                                    QStringLiteral(": the identity reply was \"") + identity +
                                                    QLatin1Char('"')};
    // From here on errors are shown and a time-out ends the command through LinkLost.
    Port.SetShowErrors(true);
    Port.SetAllowEvents(true);
    fLinkUp = true;
    return std::nullopt;
}

// Does nothing on a direct link or on a read-only panel. Otherwise it asks for the panel's lock
// and accepts only a reply beginning "&LOCK OK".
std::optional<CtlFailure> CtlSession::LockPanel()
{
    if (!fPanel || fPanelReadOnly)
        return std::nullopt;
    const QString reply = Comm.QueryValue(QByteArrayLiteral("&LOCK"));
    // A lost link is reported first, as exit 3, rather than as a refused lock.
    if (auto failure = LinkFailure())
        return failure;
    if (reply.startsWith(QLatin1String("&LOCK OK")))
        return std::nullopt;
    // A refused lock is exit 2 and means nothing was sent. The panel's !ERR reason is shown
    // without the prefix; any other reply is quoted whole.
    return CtlFailure{
        CtlExit::NoGenerator,
        PortText() + QStringLiteral(" did not give pulsectl its lock, nothing was sent: ") +
            (IsPanelError(reply) ? reply.mid(kPanelErrorLead.size()) : QLatin1Char('"') + reply + QLatin1Char('"'))};
}

bool CtlSession::IsPanelError(const QString& reply)
{
    return reply.startsWith(kPanelErrorLead);
}

// "!ERR read only…" is a refusal: it is reported with the other refused lines at the end, not as a
// lost link.
bool CtlSession::IsPanelRefusal(const QString& reply)
{
    return reply.startsWith(kPanelErrorLead + QLatin1String("read only"));
}

// Acts only through a panel, only when a reply arrived, and only on an !ERR line that is not a
// read-only refusal.
void CtlSession::CheckPanelReply()
{
    if (fPanel && Comm.LastReply() != ReplyStatus::NoReply && IsPanelError(Comm.LastReplyText()) &&
        !IsPanelRefusal(Comm.LastReplyText()))
        PanelFailed(Comm.LastReplyText());
}

// Keeps only the first panel error, so LinkFailure names the line that ended the command.
void CtlSession::PanelFailed(const QString& reply)
{
    if (fLost)
        return;
    fPanelError = reply;
    LinkLost();
}

// Opens the log, then finds the generator. On success it turns on events and fLinkUp, so a missed
// reply from here on ends the command.
std::optional<CtlFailure> CtlSession::Connect()
{
    // The log starts before the search: the identity queries are the whole
    // exchange of identify, and they tell at which port and rate the
    // generator answered. A log that cannot be written stops the run before
    // anything is sent.
    if (fOptions.Log) {
        LogFile.SetSessionValues(Startup::UserName(), Startup::StartStamp(QDateTime::currentDateTime()));
        // A log that could not be opened leaves LoggingEnabled false; that is exit 4, returned
        // before anything is sent.
        LogFile.ToggleLoggingState();
        if (!Flags.LoggingEnabled)
            return CtlFailure{CtlExit::FileError,
                              QStringLiteral("cannot write the communication log ") +
                                  QDir::toNativeSeparators(QDir::current().filePath(LogFile.FileName()))};
    }
    if (fPanel)
        return ConnectPanel();
    // --baud limits the search to that one rate; otherwise every discovery rate is tried.
    const QList<qint32> rates = fOptions.Baud > 0 ? QList<qint32>{fOptions.Baud} : DiscoveryBaudRates();
    const DiscoveryOutcome search = SearchUnit(Port, Comm, Info, nullptr, rates);
    if (!search.Found())
        return NotFound(search, rates);
    // The 3 s response time holds for every exchange after the search.
    Port.SetResponseTime(3000);
    // From here on a time-out reaches the exchange's lost-link handling.
    Port.SetAllowEvents(true);
    fLinkUp = true;
    return std::nullopt;
}

// Runs at most once. After Shutdown, every exchange still in progress unwinds without sending or
// reading.
void CtlSession::LinkLost()
{
    if (fLost)
        return;
    fLost = true;
    // A port whose State is false at the time of the loss is reported as a vanished device or a
    // closed connection.
    fVanished = !Port.State();
    // Nothing more is sent or read: every exchange still running unwinds.
    Port.Shutdown();
}

// Through a panel, the panel's "!ERR no reply…" means the generator went silent behind it. Any
// other kept !ERR means the panel did not pass the line on. Without a kept error, the panel either
// closed or went silent. The seconds come from ResponseTime / 1000.0: 3000 → "3", 40000 → "40".
std::optional<CtlFailure> CtlSession::LinkFailure() const
{
    if (!fLost)
        return std::nullopt;
    QString line;
    if (fPanel) {
        const QString what = fPanelError.mid(kPanelErrorLead.size());
        if (what.startsWith(QLatin1String("no reply")))
            line = QStringLiteral("the generator on ") + PortText() +
                   QStringLiteral(" stopped answering (the panel had no reply to the line within its response time)");
        else if (!fPanelError.isEmpty())
            line = PortText() + QStringLiteral(" did not pass the line on (") + what + QLatin1Char(')');
        else if (fVanished)
            line = PortText() + QStringLiteral(" closed the connection");
        else
            line = PortText() + QStringLiteral(" stopped answering (no reply within ") +
                   QString::number(Port.ResponseTime() / 1000.0) + QStringLiteral(" s)");
        // The last activity is appended, e.g. "during the reading, after 12 of 80 queries".
        if (!fActivity.isEmpty())
            line += QLatin1Char(' ') + fActivity;
        return CtlFailure{CtlExit::StoppedAnswering, line};
    }
    line = fVanished ? QStringLiteral("the device of ") + PortText() + QStringLiteral(" vanished")
                     : QStringLiteral("the generator on ") + PortText() +
                           QStringLiteral(" stopped answering (no reply within ") +
                           QString::number(Port.ResponseTime() / 1000.0) + QStringLiteral(" s)");
    if (!fActivity.isEmpty())
        line += QLatin1Char(' ') + fActivity;
    return CtlFailure{CtlExit::StoppedAnswering, line};
}

std::optional<CtlFailure> CtlSession::LogFailure() const
{
    // Logging that was asked for but turned off during the run means the log ended early: exit 4.
    if (!fOptions.Log || Flags.LoggingEnabled)
        return std::nullopt;
    return CtlFailure{CtlExit::FileError, QStringLiteral("the communication log ") +
                                              QDir::toNativeSeparators(QDir::current().filePath(LogFile.FileName())) +
                                              QStringLiteral(" could not be written to the end")};
}

CtlPortInfo CtlSession::PortInfo() const
{
    if (fPanel)
        return fFarPort;
    // A direct link reports the label, the device path and the baud the port runs at now, which
    // after discovery is the rate the generator answered at.
    return {PortLabel(), Ports.DevicePath(Port.Port()), Port.Baud()};
}

bool CtlSession::ReadState()
{
    fReadSteps.clear();
    fReadingNote.clear();
    TStateReader reader(Comm, Port, Info, Settings, ChannelState, Ranges);
    reader.SetHost(this);
    // Each step updates the activity, so a time-out line says how far the reading got, and also
    // moves the progress line.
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

// `what` begins the line, e.g. "the reading". A stopped reading is exit 3; replies that were not
// values are exit 5, with their count and each reply listed.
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
    // The result is not returned here; it stays in fLastReading and SettingsSnapshot for
    // ReadingFailure and the command.
    ReadState();
}

void CtlSession::StepRead(const ReadStep& step, int channel, const QString&)
{
    // Steps without a query send nothing, so they are neither checked for a panel error nor
    // recorded.
    if (!step.Query.isEmpty())
        CheckPanelReply();
    // Recorded steps pair each step with its channel, 0 for the system, as a CtlReadStep list
    // does.
    if (!step.Query.isEmpty())
        fReadSteps.append({step, channel});
}

void CtlSession::CloseMessageWindow()
{
    // Ends the progress line; pulsectl has no message window to close.
    fConsole.EndProgress();
}

void CtlSession::ReplayProgress(int line, int lines)
{
    fConsole.Progress(QStringLiteral("restore: line ") + QString::number(line) + QStringLiteral(" of ") +
                      QString::number(lines));
}

void CtlSession::AppendLine(const QString& line, TerminalColour colour)
{
    // A line that is not a command echo is a reply, so it is only checked for a panel error.
    if (colour != TerminalColour::Command) {
        // A read-only panel's refusal is told with the others at the end;
        // any other error line of the panel's ends the command here.
        CheckPanelReply();
        return;
    }
    // The echo is "(hh:nn:ss.zzz) " and the line.
    const qsizetype start = line.indexOf(QStringLiteral(") "));
    SetActivity(QStringLiteral("at \"") + line.mid(start >= 0 ? start + 2 : 0) + QLatin1Char('"'));
}
