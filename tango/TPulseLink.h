#pragma once

#include "TPulseSettings.h"

#include "link/Communication.h"
#include "link/TerminalEcho.h"
#include "operation/StatusPoll.h"
#include "platform/Dialogs.h"
#include "settings/KnownSettings.h"
#include "settings/TStateReader.h"
#include "storage/SettingsFileCommands.h"

#include <QDateTime>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The device's state in the control system's terms.
enum class TLinkState { Init, On, Running, Fault, Unknown };

// What the device shows, as one consistent copy: its state and status, the
// records, and which settings hold the generator's value (read as a value,
// or written and accepted since). Version grows with every change.
struct TLinkView {
    TLinkState State = TLinkState::Init;
    QString Status;
    TPulseRecords Records;
    KnownSettings Known;
    quint64 Version = 0;
};

// The one thread that owns the generator's link (the serial port component,
// the exchange, the reading, the status poll) for a device server whose
// requests come on threads of its own. Requests are jobs run here one after
// another, between polls; whoever asked waits for the outcome with a limit.
// Qt's port, timers and socket notifiers live in this thread only.
//
// It answers the questions the core asks as nobody is there to answer them:
// a silence is carried on with (the device shows FAULT and polls on), a port
// that is gone is opened again every two seconds (UNKNOWN until it answers).
class TPulseLink : public QThread,
                   public CommunicationHost,
                   public SettingsFileHost,
                   public StatusPollHost,
                   public TerminalEcho {
public:
    // `port`: "COM3", a device path, or tcp://HOST:PORT.
    explicit TPulseLink(const QString& port);
    ~TPulseLink() override;
    TPulseLink(const TPulseLink&) = delete;
    TPulseLink& operator=(const TPulseLink&) = delete;

    // Ends the thread after the job or exchange under way.
    void Finish();

    TLinkView View() const;
    // Waits until the view is newer than `version`, or `ms` have passed.
    TLinkView WaitForChange(quint64 version, int ms) const;

    // A failure to tell the client; none when the job succeeded.
    using Failure = std::optional<QString>;
    // Runs `job` in the link's thread and waits at most `ms` for it. A job
    // that has not begun by then is dropped.
    Failure Call(std::function<Failure()> job, int ms);

    // The jobs; each runs in the link's thread only.
    Failure WriteSetting(const TSettingAttribute& setting, double value);
    // One command line, judged by its reply.
    Failure SendLine(const QString& line);
    Failure Run(bool on);
    Failure Recall(int bin);
    Failure Store(int bin);
    Failure Refresh();
    Failure SaveSettings(const QString& path);
    Failure RestoreSettings(const QString& path);

    // CommunicationHost: a lost link is no reason to end a server.
    void StopStatusTimer() override {}
    void StartStatusTimer() override {}
    void RestartApp() override { PortLost(); }
    void ExitApp() override { PortLost(); }

    // SettingsFileHost
    void Initialize() override { ReadAll(); }
    QStringList& Snapshot() override { return fSnapshot; }
    const ReadingOutcome& LastReadingOutcome() const override { return fLastReading; }
    void ShowMessageWindow() override {}
    void CloseMessageWindow() override {}

    // StatusPollHost
    bool ShotCounterPageShown() const override { return false; }
    void ShowRunning(bool running) override;
    void SetShotCountText(const QString&) override {}
    void ShowSilence(const QDateTime& since) override;
    void AnswersAgain(const QDateTime& since) override;

    // TerminalEcho: nobody watches a terminal.
    void AppendLine(const QString&, TerminalColour) override {}
    void Clear() override {}

protected:
    void run() override;

private:
    struct Core;
    class Answers;

    void Connect();
    bool ReadAll();
    void Poll();
    void PortLost();
    void RunJobsUntil(qint64 deadlineMs);
    // The failure of a job on a link that cannot take one now; none when it can.
    Failure NotReady() const;
    // The failure for the reply of the line just sent; none when accepted.
    Failure Refused(const QString& line, const QString& reply) const;
    Failure ReadingFailure(const QString& what) const;
    void SetState(TLinkState state, const QString& status);
    QString PortText() const { return fPortName; }
    void Publish();

    const QString fPortName;
    std::unique_ptr<Core> fCore;

    // Owned by the link's thread.
    TPulseRecords fRecords;
    KnownSettings fKnown;
    QStringList fSnapshot;
    ReadingOutcome fLastReading;
    TLinkState fState = TLinkState::Init;
    QString fStatus;
    bool fConnected = false;
    bool fLost = false;
    bool fRunning = false;
    bool fSilent = false;
    QDateTime fSilentSince;
    qint64 fNextConnect = 0;

    mutable std::mutex fMutex;
    mutable std::condition_variable fChanged;
    std::condition_variable fJobsWaiting;
    std::deque<std::shared_ptr<struct TPulseJob>> fJobs;
    bool fFinish = false;
    TLinkView fView;
};
