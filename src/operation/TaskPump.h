#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include "link/Communication.h"

class CommLog;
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
    // A reading of the settings the last readings left unread (RequestReread).
    virtual void ReadUnread() {}
};

// Command lines from elsewhere than the window (the network face's clients).
// They join the one queue: in every round of a pass the window's queue has one
// turn and the source as many as it has lines waiting (one per client), so a
// busy client never starves the operator or the other clients.
class TaskLineSource {
public:
    virtual ~TaskLineSource() = default;
    // Lines the source wants to send in this round; 0 when none may go now.
    virtual int TurnsWaiting() = 0;
    // The next line, or false when none is ready after all.
    virtual bool TakeLine(QByteArray& line) = 0;
    // What became of the line just taken: the reply and whether it is the
    // generator's. Runs inside the pump's pass, so it may ask the generator
    // more (the window reads back what a client set).
    virtual void LineDone(const QString& reply, ReplyStatus status) = 0;
};

// Operator changes never talk to the generator directly: handlers queue one
// line each, and the pump sends the queued lines from its 5 ms timer, after
// any recall or refresh that was asked for. The other source's lines do not
// wait for the timer (Wake() runs a pass as soon as the event loop is back),
// and while only they wait, the pause goes by in the event loop. The pump,
// the status poll and the reading keep out of each other's way through the
// busy flags, because every exchange dispatches window events while it waits
// for its reply.
class TaskPump : public QObject {
    Q_OBJECT

public:
    static constexpr int kQueueCapacity = 100;
    static constexpr int kIntervalMs = 5;
    // Of the pause that client lines wait in the event loop, the last this
    // many milliseconds are slept by the exchange: a timer may fire late.
    static constexpr int kPauseSleptMs = 5;

    TaskPump(PanelFlags& flags, TLKComPort& port, Communication& comm, CommLog& log, TaskPumpHost& host,
             QObject* parent = nullptr);

    void SetTerminal(TerminalEcho* terminal) { fTerminal = terminal; }
    void SetLineSource(TaskLineSource* source) { fSource = source; }

    // Appends the line for the next pass; dropped without a trace while commands
    // are disabled. A line that finds the queue full is dropped too, and says so
    // in the terminal and the log. Returns whether the line was queued.
    bool QueuedCommandToPort(const QString& commandstr);
    // Bin 0 recalls the defaults. A second request before the pump runs replaces the first.
    void RequestRecall(int bin);
    // The line a recall sends: "*RCL " and the bin in decimal.
    static QByteArray RecallLine(int bin);
    void RequestRefresh();
    // The host's ReadUnread runs in the next pass, before the queued lines;
    // a recall or refresh in that pass reads everything and takes its place.
    void RequestReread();

    // A line of the other source waits: a pass runs as soon as control is
    // back in the event loop, or, while a pass runs, right after it. The line
    // still goes no sooner than the pause after the last exchange allows.
    void Wake();

    // One pass of the pump.
    void ProcessTasks();
    void StopTaskTimer();

    QTimer& TaskTimer() { return fTaskTimer; }
    const QStringList& CommandQueue() const { return fCommandQueue; }

signals:
    // A pass that sent something or read the generator has ended: the port
    // may be free for work that waits for it.
    void PassEnded();
    // A line of the window's queue has had its exchange, inside the pass.
    void QueuedLineDone(const QString& line, const QString& reply, ReplyStatus status);

public:
    // "(hh:nn:ss.zzz) Command queue full, dropped: " + line; the log line uses
    // the same words in the log's layout.
    static QString QueueFullText(const QString& stamp, const QString& line);
    static QString QueueFullLogLine(const QString& stamp, const QString& line);

private:
    void TaskTimerTimer();
    bool Ending() const;
    // Only the other source has lines for the generator.
    bool OnlySourceWaits();
    // One round of the other source's turns (or its first line alone);
    // whether a line went.
    bool SourceRound(bool oneLine);

    PanelFlags& fFlags;
    TLKComPort& fPort;
    Communication& fComm;
    CommLog& fLog;
    TaskPumpHost& fHost;
    TerminalEcho* fTerminal = nullptr;
    TaskLineSource* fSource = nullptr;
    QStringList fCommandQueue;
    QTimer fTaskTimer;
    // Single shot: the pass that Wake() asks for (at once), or the one that
    // comes when the pause before a client's line is nearly over.
    QTimer fWakeTimer;
    // Wake() came while a pass ran: the next pass follows it at once.
    bool fWakeOwed = false;
    bool fRereadPending = false;
};
