#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class CommLog;
class Communication;
class TLKComPort;
class TerminalEcho;
struct PanelFlags;

// What a recall or refresh needs from the main window.
class TaskPumpHost {
public:
    virtual ~TaskPumpHost() = default;
    virtual void StopStatusTimer() = 0;
    virtual void StartStatusTimer() = 0;
    // The complete reading of the generator's state.
    virtual void Initialize() = 0;
};

// Operator changes never talk to the generator directly: handlers queue one
// line each, and the pump sends the queued lines from its 5 ms timer, after
// any recall or refresh that was asked for. The pump, the status poll and the
// reading keep out of each other's way through the busy flags, because every
// exchange dispatches window events while it waits for its reply.
class TaskPump : public QObject {
    Q_OBJECT

public:
    static constexpr int kQueueCapacity = 100;
    static constexpr int kIntervalMs = 5;

    TaskPump(PanelFlags& flags, TLKComPort& port, Communication& comm, CommLog& log, TaskPumpHost& host,
             QObject* parent = nullptr);

    void SetTerminal(TerminalEcho* terminal) { fTerminal = terminal; }

    // Appends the line for the next pass; dropped without a trace while commands
    // are disabled. A line that finds the queue full is dropped too, and says so
    // in the terminal and the log. Returns whether the line was queued.
    bool QueuedCommandToPort(const QString& commandstr);
    // Bin 0 recalls the defaults. A second request before the pump runs replaces the first.
    void RequestRecall(int bin);
    // The line a recall sends: "*RCL " and the bin in decimal.
    static QByteArray RecallLine(int bin);
    void RequestRefresh();

    // One pass of the pump.
    void ProcessTasks();
    void StopTaskTimer() { fTaskTimer.stop(); }

    QTimer& TaskTimer() { return fTaskTimer; }
    const QStringList& CommandQueue() const { return fCommandQueue; }

    // "(hh:nn:ss.zzz) Command queue full, dropped: " + line; the log line uses
    // the same words in the log's layout.
    static QString QueueFullText(const QString& stamp, const QString& line);
    static QString QueueFullLogLine(const QString& stamp, const QString& line);

private:
    void TaskTimerTimer();
    bool Ending() const;

    PanelFlags& fFlags;
    TLKComPort& fPort;
    Communication& fComm;
    CommLog& fLog;
    TaskPumpHost& fHost;
    TerminalEcho* fTerminal = nullptr;
    QStringList fCommandQueue;
    QTimer fTaskTimer;
};
