#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

class Communication;
class TLKComPort;
struct PanelFlags;
struct UnitInfo;

namespace platform {
class Dialogs;
}

// What the poll shows and how it ends the program; the main window implements it.
class StatusPollHost {
public:
    virtual ~StatusPollHost() = default;
    // The "Additional Options" page (the one with the shot counter) is in front.
    virtual bool ShotCounterPageShown() const = 0;
    // Run/Stop caption and the running indicator.
    virtual void ShowRunning(bool running) = 0;
    virtual void SetShotCountText(const QString& text) = 0;
    // The generator has not answered since `since` (the operator was asked
    // once and chose to go on); the poll goes on without asking again.
    virtual void ShowSilence(const QDateTime& since) = 0;
    // The same generator answers again after a silence that began at
    // `since`: its settings may be its power-on ones, so the window reads
    // them all again and tells the operator once.
    virtual void AnswersAgain(const QDateTime& since) = 0;
    // The port is gone since `since` and the panel waits for its device to
    // come back; an invalid `since`: it is back (or the wait is over).
    virtual void ShowPortGone(const QDateTime& since) { Q_UNUSED(since) }
    virtual void RestartApp() = 0;
    virtual void ExitApp() = 0;
};

// Once a second: is the generator running, and, while the operator looks at
// the shot counter and it is on, how many shots it has counted. Every poll
// also reopens the port, which is how an unplugged adapter is noticed. A
// hang-up between polls (the port's idle watch) brings the poll at once.
//
// A port found gone (it cannot be opened, or its device hung up) is watched
// every kWatchIntervalMs until its device is back: under the same path, or,
// for a USB adapter, under its serial number. The operator is asked "Port no
// longer available, restart?" once; the question stays open while the watch
// runs and closes by itself when the device is back, and closing it without
// an answer leaves the panel waiting. The device back, its generator must say
// who it is: the same generator is read again without a restart, another one
// is the replaced-device question. Until then the port is withheld from
// everyone else (TLKComPort::Withheld).
class StatusPoll : public QObject {
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 1000;
    static constexpr int kWatchIntervalMs = 500;

    StatusPoll(PanelFlags& flags, TLKComPort& port, Communication& comm, const qint32& shotCounterEnabled,
               const UnitInfo& info, platform::Dialogs& dialogs, StatusPollHost& host, QObject* parent = nullptr);
    ~StatusPoll() override;

    // While the port is gone the watch stands in for the poll: the status
    // timer does not run.
    void Start()
    {
        if (!fGone)
            fStatusTimer.start();
    }
    void Stop() { fStatusTimer.stop(); }
    QTimer& StatusTimer() { return fStatusTimer; }
    QTimer& WatchTimer() { return fWatchTimer; }
    // The port is gone and the panel waits for its device.
    bool Gone() const { return fGone; }

    void StatusTimerTimer();
    // One poll. Returns false when it ended in a restart or an exit.
    bool UpdateStatus();

signals:
    // A poll has ended and let the port go.
    void PollEnded();

public:
    // "Count: " and the low 32 bits of the count, unsigned, right-aligned in ten places.
    static QString ShotCountText(qint64 count);

    // The port cannot be opened, or its device hung up: the watch starts and
    // the operator is asked once. False: the program ends.
    bool PortGone();
    // The port leads to another device than the one the window was read
    // from: nothing more goes to it, and the operator chooses between a
    // restart and the end. Always false: the program ends.
    bool ReplacedDevice();

private:
    bool Ending() const;
    // After a silence: the generator that answers is the one the window was
    // read from, or the port now leads to another device.
    bool SameGenerator();
    void WatchTimerTimer();
    // The port told of a hang-up: the poll now, where its timer could run it.
    void HangUpNoticed();
    void EnterGone(const QDateTime& since);
    // The port's device is back and open: who answers on it decides.
    bool DeviceBack();
    void LeaveGone();

    PanelFlags& fFlags;
    TLKComPort& fPort;
    Communication& fComm;
    // The shot counter's switch as the settings record keeps it (1: on).
    const qint32& fShotCounterEnabled;
    const UnitInfo& fInfo;
    platform::Dialogs& fDialogs;
    StatusPollHost& fHost;
    QTimer fStatusTimer;
    QTimer fWatchTimer;
    // Single shot, at once: the poll the port's hang-up asks for, out of the
    // port's own handler.
    QTimer fHangUpTimer;
    bool fGone = false;
    // The question about the gone port stands open now.
    bool fAskingGone = false;
    QDateTime fGoneSince;
};
