#pragma once

#include "link/CommLog.h"
#include "link/CommLogFile.h"
#include "link/Communication.h"
#include "link/TLKComPort.h"
#include "link/TerminalEcho.h"
#include "model/ModelRanges.h"
#include "model/UnitInfo.h"
#include "operation/PanelFlags.h"
#include "operation/Startup.h"
#include "operation/StatusPoll.h"
#include "operation/TaskPump.h"
#include "settings/KnownSettings.h"
#include "settings/RereadSchedule.h"
#include "settings/SystemSettings.h"
#include "settings/TStateReader.h"
#include "settings/TChannelState.h"
#include "storage/SettingsFileCommands.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class TMainForm;
class CommandTerminal;

namespace platform {
class ApplicationControl;
class Dialogs;
class KeyboardState;
class PortDirectory;
} // namespace platform

// What the program hands the window for its creation handler: the modal
// questions, the keyboard at start, restart and exit, the port list, and the
// command line. Tests hand scripted answers and their own application control.
struct TStartupServices {
    platform::Dialogs* Dialogs = nullptr;
    platform::KeyboardState* Keyboard = nullptr;
    platform::ApplicationControl* App = nullptr;
    platform::PortDirectory* Ports = nullptr;
    QStringList Arguments;
    // The pause before every exchange (tests shorten it).
    int PauseMs = Communication::kDefaultPauseMs;
};

// The command terminal's display as the exchange sees it.
class TResponseListEcho : public TerminalEcho {
public:
    explicit TResponseListEcho(TMainForm& form) : fForm(form) {}
    void AppendLine(const QString& line, TerminalColour colour) override;
    void AppendClientLine(const QString& line, TerminalColour colour) override;
    void Clear() override;

private:
    TMainForm& fForm;
};

// The instrument link of the main window and the window's side of start-up,
// restart and exit: the serial port ComPort with its exchange and log, the
// identity, the state flags, the cached settings, the launch timer, the task
// pump and the status poll. Created by FormCreate, a child of the window for
// the rest of the run.
class TMainFormLink : public QObject,
                      public StartupWindow,
                      public CommunicationHost,
                      public TaskPumpHost,
                      public StatusPollHost,
                      public SettingsFileHost {
    Q_OBJECT

public:
    TMainFormLink(TMainForm& form, const TStartupServices& services);

    platform::Dialogs& Dialogs;
    platform::KeyboardState& Keyboard;
    platform::ApplicationControl& App;
    platform::PortDirectory& Ports;
    TLKComPort ComPort;
    PanelFlags Flags;
    CommLog Log;
    CommLogFile LogFile;
    Communication Comm;
    TResponseListEcho Echo;
    UnitInfo Info;
    SystemSettings Settings;
    TChannelStateArray ChannelState{};
    ModelRanges Ranges;
    QTimer LaunchTimer;
    TaskPump Pump;
    StatusPoll Poll;
    SettingsFileCommands FileCommands;
    QStringList SettingsSnapshot;
    // What the last reading of the generator brought.
    ReadingOutcome LastReading;
    // Which of the records above hold the generator's value.
    KnownSettings Known;
    // When the settings the readings left unread are asked again.
    RereadSchedule Reread;
    // The lines of the window's setting handlers in the queue, oldest first:
    // the generator's answer to each tells whether its setting is known.
    QStringList HandlerLines;
    bool SnapshotCreated = false;
    QString UserName;
    QString StartStamp;
    StartupContext Context;

    // StartupWindow
    void FillChannelControlLists() override;
    void SetDemoMode() override;
    void StopStatusTimer() override;
    void StopTaskTimer() override;
    void SetSessionValues(const QString& userName, const QString& startStamp) override;
    void CreateSettingsSnapshot() override;
    void ReleaseSettingsSnapshot() override;
    void ToggleLoggingState() override;
    void CloseLogFile() override;
    void StartLaunchTimer() override;
    void ClearRunningShown() override;
    void SetPulseAnimationSpeed(int percent) override;
    void RestartApp() override;
    void ExitApp() override;
    // CommunicationHost (and TaskPumpHost)
    void StartStatusTimer() override;
    // TaskPumpHost and SettingsFileHost
    void Initialize() override;
    // TaskPumpHost
    void ReadUnread() override;
    // SettingsFileHost
    QStringList& Snapshot() override { return SettingsSnapshot; }
    const ReadingOutcome& LastReadingOutcome() const override { return LastReading; }
    void ShowMessageWindow() override;
    void CloseMessageWindow() override;
    void ReplayProgress(int line, int lines) override;
    bool ReplayCancelled() override;
    void ShowReadingWindow() override;
    bool ReadingCancelled() override;
    // StatusPollHost
    bool ShotCounterPageShown() const override;
    void ShowRunning(bool running) override;
    void SetShotCountText(const QString& text) override;
    void ShowSilence(const QDateTime& since) override;
    void AnswersAgain(const QDateTime& since) override;
    void ShowPortGone(const QDateTime& since) override;

    // The note of the reading that follows a silence.
    static QString AnswersAgainNote(const QDateTime& since);
    // Told once, after the reading that a generator answering again asked for.
    QString NoteAfterReading;

    // The window's caption: the generator's identity, then the notes of what
    // goes on that the operator must know (a silent generator, a command
    // that waits), each under its own key; an empty note goes.
    void SetCaptionNote(const QString& key, const QString& note);
    void ShowCaption();
    static QString SilenceNote(const QDateTime& since);
    static QString PortGoneNote(int port, const QDateTime& since);
    // A note that only informs (Dialogs::ShowNote), as the window shows it:
    // its first sentence in the caption, the whole text in the command
    // terminal. A reading's note stands until the next reading begins.
    void ShowNote(const QString& text);
    static QString CaptionOfNote(const QString& text);

    // The Storage menu's settings-file commands need the generator to
    // themselves: chosen while the panel is busy (a reading, a pump pass, a
    // poll, another save or restore, an open box), a command waits, once,
    // until the panel says it is free; chosen again meanwhile it is not
    // queued a second time. Returns false when it was waiting already.
    // Compare asks for a file and compares it with a fresh reading;
    // RestoreNamed restores `path` without the dialog (a recent file, the
    // compare window's Restore File). Of named restores the last choice counts.
    enum class FileCommand : quint8 { Save, Restore, Compare, RestoreNamed };
    bool RunFileCommandWhenFree(FileCommand command, const QString& path = QString());
    bool BusyForFileCommands() const;
    const QList<FileCommand>& WaitingFileCommands() const { return fWaitingFileCommands; }
    static QString WaitingNote(const QList<FileCommand>& commands);

signals:
    // The cached settings may have changed: a setting handler ran, or a
    // reading ended. Raised often; a listener that draws coalesces.
    void SettingsChanged();

private:
    // Runs the first waiting file command once the panel is free; called
    // (queued, after the work that ended has unwound) whenever a reading, a
    // pump pass, a poll or a file command ends.
    void RunWaitingFileCommand();
    void PanelMayBeFree();
    void RunFileCommand(FileCommand command);

    TMainForm& fForm;
    QList<FileCommand> fWaitingFileCommands;
    QString fNamedRestorePath;
    QMap<QString, QString> fCaptionNotes;
    // The notes as they stand at the end of the caption now.
    QString fShownNotes;
    // A reading of the whole state runs (its note goes with the next one).
    bool fReadingNow = false;
};
