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
    virtual void RestartApp() = 0;
    virtual void ExitApp() = 0;
};

// Once a second: is the generator running, and, while the operator looks at
// the shot counter and it is on, how many shots it has counted. Every poll
// also reopens the port, which is how an unplugged adapter is noticed.
class StatusPoll : public QObject {
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 1000;

    StatusPoll(PanelFlags& flags, TLKComPort& port, Communication& comm, const qint32& shotCounterEnabled,
               const UnitInfo& info, platform::Dialogs& dialogs, StatusPollHost& host, QObject* parent = nullptr);

    void Start() { fStatusTimer.start(); }
    void Stop() { fStatusTimer.stop(); }
    QTimer& StatusTimer() { return fStatusTimer; }

    void StatusTimerTimer();
    // One poll. Returns false when it ended in a restart or an exit.
    bool UpdateStatus();

signals:
    // A poll has ended and let the port go.
    void PollEnded();

public:
    // "Count: " and the low 32 bits of the count, unsigned, right-aligned in ten places.
    static QString ShotCountText(qint64 count);

    // The prompt for a port that leads elsewhere now; false: the program ends.
    bool PortGone(bool opened);

private:
    bool Ending() const;
    // After a silence: the generator that answers is the one the window was
    // read from, or the port now leads to another device.
    bool SameGenerator();

    PanelFlags& fFlags;
    TLKComPort& fPort;
    Communication& fComm;
    // The shot counter's switch as the settings record keeps it (1: on).
    const qint32& fShotCounterEnabled;
    const UnitInfo& fInfo;
    platform::Dialogs& fDialogs;
    StatusPollHost& fHost;
    QTimer fStatusTimer;
};
