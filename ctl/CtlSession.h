#pragma once

#include "CtlExit.h"
#include "CtlJson.h"

#include "link/CommLog.h"
#include "link/CommLogFile.h"
#include "link/Communication.h"
#include "link/LinkFlags.h"
#include "link/TLKComPort.h"
#include "link/TerminalEcho.h"
#include "model/ModelRanges.h"
#include "model/UnitInfo.h"
#include "operation/UnitDiscovery.h"
#include "platform/ConsoleDialogs.h"
#include "platform/PortDirectory.h"
#include "settings/SystemSettings.h"
#include "settings/TChannelState.h"
#include "settings/TStateReader.h"
#include "storage/SettingsFileCommands.h"

#include <QStringList>

#include <optional>

struct CtlOptions;
class CtlConsole;

// The ports a run of pulsectl may use: the system's list (or PULSEPANEL_PORTS)
// when the options name none, otherwise just the one they name.
struct CtlPorts {
    platform::PortDirectory Directory;
    int Number = 0;      // the named port's COM number; 0 when searching
    bool ByPath = false; // the named device has no COM number: it is named by its path
};
std::optional<CtlFailure> ResolvePorts(const CtlOptions& options, CtlPorts& ports);

// "COM3 (/dev/ttyUSB0)".
QString PortName(int number, const QString& devicePath);
// The words for why a port could not be opened, after "cannot open COM3 (...): ".
QString RefusalReason(platform::SerialOpenFailure kind);

// The generator's link as the panel holds it (the serial port component, the
// exchange, the communication log, the identity and the cached settings),
// with the console's answers where the window would ask: a lost link ends the
// command with the generator-stopped-answering code instead of a prompt.
class CtlSession : public CommunicationHost, public SettingsFileHost, public TerminalEcho, public StateReaderHost {
public:
    CtlSession(const CtlOptions& options, const CtlPorts& ports, platform::ConsoleDialogs& dialogs,
               CtlConsole& console);
    ~CtlSession() override;
    CtlSession(const CtlSession&) = delete;
    CtlSession& operator=(const CtlSession&) = delete;

    // Starts the log when asked for, then finds the generator (or opens the
    // named port and identifies it there) as start-up does.
    std::optional<CtlFailure> Connect();
    // Set once the link was lost inside an exchange; everything after it
    // returned at once without touching the port.
    std::optional<CtlFailure> LinkFailure() const;
    // What is going on, for the failure line of a lost link: it follows
    // "stopped answering" or "vanished" ("at \":PULS1:DEL?\"").
    void SetActivity(const QString& what) { fActivity = what; }
    // A log that stopped during the run (a full disk) is a file error.
    std::optional<CtlFailure> LogFailure() const;

    // The port in a failure line: "COM3 (/dev/ttyUSB0)", or the path alone
    // for a named device without a COM number.
    QString PortText() const { return PortText(Port.Port()); }
    QString PortText(int number) const;
    // The port's name on its own: "COM3", or that path; through a panel,
    // the name the panel gives its port.
    QString PortLabel() const;

    // Through a panel's socket (--panel): the panel paces the generator and
    // answers a line it does not pass on with an error line of its own.
    bool ThroughPanel() const { return fPanel; }
    // A panel's error line ("!ERR ..."), which no generator sends.
    static bool IsPanelError(const QString& reply);
    // The error line of a read-only panel for a line that is no query: a
    // refusal, as a generator's error reply is.
    static bool IsPanelRefusal(const QString& reply);
    // After a query: a panel's error line as its reply ends the command as a
    // missed reply does (nothing more is sent), with the panel's words.
    void CheckPanelReply();
    // Holds the panel's lock for the rest of the run, so that no other
    // client's line comes between this command's lines; nothing on a
    // read-only panel, where nothing can be changed. The failure when
    // another client keeps the lock longer than the panel lets a line wait.
    std::optional<CtlFailure> LockPanel();
    // The panel takes only queries.
    bool PanelReadOnly() const { return fPanelReadOnly; }

    platform::PortDirectory Ports;
    platform::ConsoleDialogs& Dialogs;
    TLKComPort Port;
    LinkFlags Flags;
    CommLog Log;
    CommLogFile LogFile;
    Communication Comm;
    UnitInfo Info;
    SystemSettings Settings;
    TChannelStateArray ChannelState{};
    ModelRanges Ranges;
    QStringList SettingsSnapshot;

    // The whole state through the panel's reading: true when it is complete
    // (every query answered with a value); the snapshot then holds the
    // settings file's lines.
    bool ReadState();
    const ReadingOutcome& LastReading() const { return fLastReading; }
    // The failure of an incomplete last reading (`what` names it: "the
    // reading", "the reading back"); none when it was complete.
    std::optional<CtlFailure> ReadingFailure(const QString& what) const;
    // The steps the last reading asked, for the JSON document.
    const QList<CtlReadStep>& ReadSteps() const { return fReadSteps; }
    // What the last reading has to tell beyond its values (values that did not
    // convert); empty when nothing.
    const QString& ReadingNote() const { return fReadingNote; }
    CtlPortInfo PortInfo() const;

    // CommunicationHost: there is no status timer; a restart or an exit
    // chosen at a lost link both end the command.
    void StopStatusTimer() override {}
    void StartStatusTimer() override {}
    void RestartApp() override { LinkLost(); }
    void ExitApp() override { LinkLost(); }

    // SettingsFileHost
    void Initialize() override;
    QStringList& Snapshot() override { return SettingsSnapshot; }
    const ReadingOutcome& LastReadingOutcome() const override { return fLastReading; }
    void ShowMessageWindow() override {}
    void CloseMessageWindow() override;
    // The replay's progress line, "restore: line k of n".
    void ReplayProgress(int line, int lines) override;

    // TerminalEcho: nobody watches a terminal; sent lines name the activity.
    void AppendLine(const QString& line, TerminalColour colour) override;
    void Clear() override {}

    // StateReaderHost
    void StepRead(const ReadStep& step, int channel, const QString& reply) override;

private:
    void LinkLost();
    std::optional<CtlFailure> ConnectPanel();
    // A panel's error line for one of the lines: nothing more is sent.
    void PanelFailed(const QString& reply);
    CtlFailure NotFound(const DiscoveryOutcome& outcome, const QList<qint32>& rates) const;

    const CtlOptions& fOptions;
    CtlConsole& fConsole;
    int fNamedPort = 0;
    bool fByPath = false;
    bool fLost = false;
    // The generator was found: from now on a missed reply ends the command.
    bool fLinkUp = false;
    bool fVanished = false;
    QString fActivity;
    bool fPanel = false;
    bool fPanelReadOnly = false;
    // The generator's port as the panel names it, for identify and the JSON document.
    CtlPortInfo fFarPort;
    QString fPanelError;
    QList<CtlReadStep> fReadSteps;
    QString fReadingNote;
    ReadingOutcome fLastReading;
};
