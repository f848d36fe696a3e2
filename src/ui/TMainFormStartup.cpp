// The main window's start-up, launch reading, restart and exit. The order and
// the decisions live in operation/Startup; this file wires them to the window.

#include "ui/CommandTerminal.h"
#include "ui/NetworkFace.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"

#include "network/AddressRules.h"
#include "network/PanelCommands.h"
#include "operation/IdentityTexts.h"
#include "platform/ApplicationControl.h"
#include "platform/CommandLine.h"
#include "platform/Dialogs.h"
#include "platform/KeyboardState.h"
#include "platform/PortDescription.h"
#include "platform/PortDirectory.h"
#include "platform/PortHandOver.h"
#include "platform/Version.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QTabWidget>

namespace {

// The panel's own notes in the terminal, apart from the black commands and
// the green replies.
const QColor kNoteColour(0, 0, 160);

} // namespace

void TResponseListEcho::AppendLine(const QString& line, TerminalColour colour)
{
    if (fForm.Terminal == nullptr)
        return;
    if (colour == TerminalColour::Reply)
        fForm.Terminal->AppendReplyLine(line);
    else
        fForm.Terminal->AppendCommandLine(line);
}

void TResponseListEcho::AppendClientLine(const QString& line, TerminalColour colour)
{
    if (fForm.Terminal != nullptr)
        fForm.Terminal->AppendLine(line,
                                   colour == TerminalColour::Reply ? CommandTerminal::ReplyColour()
                                                                   : CommandTerminal::CommandColour(),
                                   CommandTerminal::Source::Client);
}

void TResponseListEcho::Clear()
{
    if (fForm.Terminal != nullptr)
        fForm.Terminal->ClearResponses();
}

TMainFormLink::TMainFormLink(TMainForm& form, const TStartupServices& services)
    : QObject(&form), Dialogs(*services.Dialogs), Keyboard(*services.Keyboard), App(*services.App),
      Ports(*services.Ports), ComPort(Ports, Dialogs), LogFile(Flags, Log, Dialogs), Comm(ComPort, Flags, Log, Dialogs),
      Echo(form), Pump(Flags, ComPort, Comm, Log, *this),
      Poll(Flags, ComPort, Comm, Settings.ShotCounterEnabled, Info, Dialogs, *this),
      FileCommands(Comm, ComPort, Dialogs, *this), Context{*this, ComPort, Comm,     Info, Flags,
                                                           &Echo, Dialogs, Keyboard, App,  services.Arguments},
      fForm(form)
{
    // The design values of the window's port, which replace the component's own.
    ComPort.SetAllowEvents(false);
    ComPort.SetBaud(115200);
    ComPort.SetHandshaking(THandshake::hsNone);
    ComPort.SetParity(TParity::parNone);
    ComPort.SetResponseTime(3000);
    ComPort.SetPort(1);
    ComPort.SetShowErrors(true);
    ComPort.SetEndOfResponse(QByteArray());
    ComPort.SetOnTimeout([&form](TLKComPort*) { form.ComPortTimeout(); });
    Comm.SetTerminal(&Echo);
    Comm.SetHost(this);
    Comm.SetPauseMs(services.PauseMs);
    Pump.SetTerminal(&Echo);
    // Notes that only inform go to the caption and the terminal: a box, even
    // one that waits for nothing, covers the window and asks to be closed.
    // The services outlive this link (a restart within a test makes another).
    const QPointer<TMainFormLink> self(this);
    Dialogs.SetNoteSink([self](const QString& text) {
        if (!self.isNull())
            self->ShowNote(text);
    });
    LogFile.SetCheckMarkHook([&form](bool on) {
        if (form.EnableLoggingMenu != nullptr)
            form.EnableLoggingMenu->setChecked(on);
    });

    LaunchTimer.setObjectName(QStringLiteral("LaunchTimer"));
    LaunchTimer.setInterval(500);
    LaunchTimer.setSingleShot(false);
    QObject::connect(&LaunchTimer, &QTimer::timeout, &form, &TMainForm::LaunchTimerTimer);

    QObject::connect(&Pump, &TaskPump::PassEnded, this, &TMainFormLink::PanelMayBeFree);
    QObject::connect(&Poll, &StatusPoll::PollEnded, this, &TMainFormLink::PanelMayBeFree);
}

void TMainFormLink::PanelMayBeFree()
{
    if (fWaitingFileCommands.isEmpty())
        return;
    // The work that ended may still be on the stack (a pass ends inside the
    // timer's handler): look once it has unwound.
    QMetaObject::invokeMethod(this, &TMainFormLink::RunWaitingFileCommand, Qt::QueuedConnection);
}

// A save or restore needs the generator to itself: a save during a reading
// would write the half-built snapshot, and a restore would have every line
// dropped while commands are disabled. Chosen inside an exchange (every reply's
// wait lets the menu work), its own reading or replay would find the port
// taken. And while a box is open, its answer comes first.
bool TMainFormLink::BusyForFileCommands() const
{
    return Flags.CommandsDisabled || Flags.PumpBusy || Flags.StatusPollBusy || ComPort.InUse() ||
           FileCommands.Running() || QApplication::activeModalWidget() != nullptr;
}

bool TMainFormLink::RunFileCommandWhenFree(FileCommand command, const QString& path)
{
    if (ComPort.IsShutDown())
        return true;
    if (command == FileCommand::RestoreNamed)
        fNamedRestorePath = path;
    if (fWaitingFileCommands.contains(command))
        return false;
    if (fWaitingFileCommands.isEmpty() && !BusyForFileCommands()) {
        RunFileCommand(command);
        return true;
    }
    fWaitingFileCommands.append(command);
    SetCaptionNote(QStringLiteral("waiting"), WaitingNote(fWaitingFileCommands));
    return true;
}

void TMainFormLink::RunWaitingFileCommand()
{
    if (fWaitingFileCommands.isEmpty() || ComPort.IsShutDown() || BusyForFileCommands())
        return;
    const FileCommand command = fWaitingFileCommands.takeFirst();
    SetCaptionNote(QStringLiteral("waiting"), WaitingNote(fWaitingFileCommands));
    RunFileCommand(command);
}

void TMainFormLink::RunFileCommand(FileCommand command)
{
    switch (command) {
    case FileCommand::Save:
        fForm.NoteSettingsFile(FileCommands.SaveToFile());
        break;
    case FileCommand::Restore:
        fForm.NoteSettingsFile(FileCommands.RestoreFromFile());
        break;
    case FileCommand::Compare:
        fForm.CompareWithFileNow();
        break;
    case FileCommand::RestoreNamed: {
        // A copy: another file chosen while this one is replayed waits with
        // its own path.
        const QString path = fNamedRestorePath;
        fForm.RestoreNamedFileNow(path);
        break;
    }
    }
    PanelMayBeFree();
}

QString TMainFormLink::WaitingNote(const QList<FileCommand>& commands)
{
    QStringList names;
    for (const FileCommand command : commands) {
        switch (command) {
        case FileCommand::Save:
            names << QStringLiteral("Save Settings To File");
            break;
        case FileCommand::Restore:
            names << QStringLiteral("Restore Settings From File");
            break;
        case FileCommand::Compare:
            names << QStringLiteral("Compare with File");
            break;
        case FileCommand::RestoreNamed:
            names << QStringLiteral("Restore File");
            break;
        }
    }
    if (names.isEmpty())
        return QString();
    return names.join(QStringLiteral(" and ")) + QStringLiteral(" waits for the panel to be free");
}

void TMainFormLink::SetCaptionNote(const QString& key, const QString& note)
{
    if (fCaptionNotes.value(key) == note)
        return;
    if (note.isEmpty())
        fCaptionNotes.remove(key);
    else
        fCaptionNotes.insert(key, note);
    ShowCaption();
}

void TMainFormLink::ShowCaption()
{
    // Other notes (the network face's) may stand in the caption as well:
    // only what this link added is taken out and written anew.
    QString caption = fForm.windowTitle();
    if (!fShownNotes.isEmpty())
        caption.remove(fShownNotes);
    fShownNotes.clear();
    for (const QString& note : std::as_const(fCaptionNotes))
        fShownNotes += QStringLiteral(" - ") + note;
    fForm.setWindowTitle(caption + fShownNotes);
}

void TMainFormLink::FillChannelControlLists()
{
    fForm.FillChannelLists();
}

void TMainFormLink::SetDemoMode()
{
    Flags.DemoMode = true;
}

void TMainFormLink::StopStatusTimer()
{
    Poll.Stop();
}

void TMainFormLink::StartStatusTimer()
{
    Poll.Start();
    // The status timer restarts after every reading: the cache is complete again.
    emit SettingsChanged();
}

void TMainFormLink::StopTaskTimer()
{
    Pump.StopTaskTimer();
}

void TMainFormLink::Initialize()
{
    // What the last reading told stands until this one tells its own; a
    // reading nested in one that runs reads nothing.
    const bool outer = fReadingNow;
    if (!outer && !Flags.CommandsDisabled)
        SetCaptionNote(QStringLiteral("reading"), QString());
    fReadingNow = true;
    fForm.Initialize();
    fReadingNow = outer;
    // A reading sets the identity's caption afresh, without the notes.
    if (!fForm.windowTitle().contains(fShownNotes))
        fShownNotes.clear();
    if (!fCaptionNotes.isEmpty())
        ShowCaption();
    PanelMayBeFree();
}

bool TMainFormLink::ShotCounterPageShown() const
{
    return fForm.SystemPageControl != nullptr && fForm.SystemPageControl->currentIndex() == 1;
}

void TMainFormLink::ShowRunning(bool running)
{
    fForm.ShowRunState(running);
}

void TMainFormLink::SetShotCountText(const QString& text)
{
    if (fForm.ShotCountlbl != nullptr)
        fForm.ShotCountlbl->setText(text);
}

QString TMainFormLink::SilenceNote(const QDateTime& since)
{
    return QStringLiteral("the generator has not answered since ") + since.toString(QStringLiteral("HH:mm:ss"));
}

QString TMainFormLink::AnswersAgainNote(const QDateTime& since)
{
    return QStringLiteral("The generator answers again (it had not answered since ") +
           since.toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral("). It may have been switched off and on, so all its settings have been read again: the "
                          "window shows what it holds now.");
}

QString TMainFormLink::PortGoneNote(int port, const QDateTime& since)
{
    return QStringLiteral("COM") + QString::number(port) + QStringLiteral(" is gone (no answer since ") +
           since.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("): waiting for the generator to come back");
}

void TMainFormLink::ShowSilence(const QDateTime& since)
{
    // A new silence outdates what the last reading told ("answers again").
    SetCaptionNote(QStringLiteral("reading"), QString());
    SetCaptionNote(QStringLiteral("silence"), SilenceNote(since));
}

void TMainFormLink::AnswersAgain(const QDateTime& since)
{
    SetCaptionNote(QStringLiteral("silence"), QString());
    SetCaptionNote(QStringLiteral("gone"), QString());
    NoteAfterReading = AnswersAgainNote(since);
    Pump.RequestRefresh();
}

void TMainFormLink::ShowPortGone(const QDateTime& since)
{
    if (!since.isValid()) {
        SetCaptionNote(QStringLiteral("gone"), QString());
        return;
    }
    // A gone port says more than a silence, and outdates the last reading's note.
    SetCaptionNote(QStringLiteral("reading"), QString());
    SetCaptionNote(QStringLiteral("silence"), QString());
    SetCaptionNote(QStringLiteral("gone"), PortGoneNote(ComPort.Port(), since));
}

// The first sentence: up to the first full stop, colon or line end that ends
// one (a decimal point or a time of day does not).
QString TMainFormLink::CaptionOfNote(const QString& text)
{
    const QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        const bool end = i + 1 == line.size() || line.at(i + 1).isSpace();
        if (end && (c == QLatin1Char('.') || c == QLatin1Char(':')))
            return line.left(i);
    }
    return line;
}

void TMainFormLink::ShowNote(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    // The whole text, line by line, where the operator reads the exchange.
    const QString stamp = QStringLiteral("(") + CommLog::Now() + QStringLiteral(") ");
    if (fForm.Terminal != nullptr) {
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            fForm.Terminal->AppendLine(stamp + line.trimmed(), kNoteColour);
    }
    // A reading cut short by a silence or a lost port: the caption tells
    // that already (at once, not at the next poll), and the reading that
    // follows once the generator is back brings its own note. One fault,
    // one note.
    if (fReadingNow && (ComPort.DeviceGone() || Poll.Gone())) {
        if (!Poll.Gone())
            SetCaptionNote(QStringLiteral("gone"), PortGoneNote(ComPort.Port(), Comm.QuietSince()));
        return;
    }
    if (fReadingNow && Comm.Silent()) {
        ShowSilence(Comm.SilentSince());
        return;
    }
    // A reading's note goes with the next reading; any other stays until
    // another note takes its place.
    SetCaptionNote(fReadingNow ? QStringLiteral("reading") : QStringLiteral("note"),
                   CaptionOfNote(text) + QStringLiteral(" (more in the terminal)"));
}

void TMainFormLink::SetSessionValues(const QString& userName, const QString& startStamp)
{
    UserName = userName;
    StartStamp = startStamp;
    LogFile.SetSessionValues(userName, startStamp);
}

void TMainFormLink::CreateSettingsSnapshot()
{
    SettingsSnapshot.clear();
    SnapshotCreated = true;
}

void TMainFormLink::ReleaseSettingsSnapshot()
{
    SettingsSnapshot.clear();
    SnapshotCreated = false;
}

void TMainFormLink::ToggleLoggingState()
{
    LogFile.ToggleLoggingState();
}

void TMainFormLink::CloseLogFile()
{
    LogFile.Close();
}

void TMainFormLink::ShowMessageWindow()
{
    fForm.ShowMessageWindow();
}

void TMainFormLink::CloseMessageWindow()
{
    fForm.CloseMessageWindow();
}

void TMainFormLink::StartLaunchTimer()
{
    LaunchTimer.start();
}

void TMainFormLink::ClearRunningShown()
{
    Flags.RunningShown = false;
}

void TMainFormLink::SetPulseAnimationSpeed(int percent)
{
    if (fForm.PulseMovie != nullptr)
        fForm.PulseMovie->setSpeed(percent);
}

void TMainFormLink::RestartApp()
{
    fForm.RestartApp();
}

void TMainFormLink::ExitApp()
{
    fForm.ExitApp();
}

bool TMainForm::FormCreate(const TStartupServices& Services)
{
    delete Link;
    Link = new TMainFormLink(*this, Services);
    if (Terminal != nullptr)
        connect(Terminal, &CommandTerminal::LineEntered, this, &TMainForm::QueuedCommandToPort);
    // The window is drawn double-buffered by the toolkit already.
    const bool created = Startup::FormCreate(Link->Context);
    // The identity says which generator; the hint of System Information also
    // says on which device, for a panel among several adapters.
    if (created && !Link->Flags.DemoMode && SystemInfoGrp != nullptr) {
        const int port = Link->ComPort.Port();
        const QString path = Link->Ports.DevicePath(port);
        const QString description = path.isEmpty() ? QString() : platform::PortDescription(path);
        QString hint = SystemInfoGrp->property("Hint").toString() + QLatin1Char('\n') +
                       TLKComPort::EntryText(port, path, QString());
        if (!description.isEmpty())
            hint += QLatin1Char('\n') + description;
        SystemInfoGrp->setToolTip(hint);
    }
    return created;
}

bool TMainForm::EndRequested() const
{
    return Link != nullptr && Link->App.QuitRequested();
}

void TMainForm::LaunchTimerTimer()
{
    if (Link == nullptr)
        return;
    Link->LaunchTimer.stop();
    Link->Flags.RefreshPending = true;
    Link->Initialize();
    if (EndRequested() || Link->ComPort.IsShutDown())
        return;
    Link->Flags.RefreshPending = false;
    Link->StartStatusTimer();
    Link->Flags.RunningShown = false;
}

namespace {

// --listen's value for the fresh copy: where this copy listens now, with the
// port it was given when the system chose one, so that clients find the new
// copy where they found this one. Empty when it does not listen: the
// operator switched listening off in the Network Access window.
QString ListenSwitchNow(const CommandListener& listener)
{
    if (!listener.Listening())
        return QString();
    const ListenAddresses& where = listener.Options().Where;
    const quint16 port = where.Port != 0 ? where.Port : listener.Port();
    if (where.DefaultAddresses || where.Addresses.isEmpty())
        return QString::number(port);
    return EndpointText(where.Addresses.constFirst(), port);
}

} // namespace

void TMainForm::RestartApp()
{
    if (Link == nullptr)
        return;
    QStringList carried = Link->App.NewCopyArguments();
    // A port chosen with File › Choose Port… is the operator's pick: -pick
    // would only ask again and undo it.
    if (qEnvironmentVariableIsSet(platform::HandOverVariable().constData()))
        carried.removeAll(QStringLiteral("-pick"));
    if (TNetworkFace* face = TNetworkFace::Of(*this)) {
        carried = platform::WithListenSwitch(carried, ListenSwitchNow(face->Listener));
        // Clients learn why their connection ends, before the port closes
        // under a line of theirs that may be on its way.
        face->Listener.Close(ErrorLine(ClientError::Restarting));
    }
    Link->App.SetNewCopyArguments(carried);
    Startup::RestartApp(Link->Context);
}

void TMainForm::ExitApp()
{
    if (Link != nullptr)
        Startup::ExitApp(Link->Context);
}

void TMainForm::ComPortTimeout()
{
    if (Link != nullptr)
        Link->Comm.HandleCommTimeout();
}
