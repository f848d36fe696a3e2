#include "operation/TaskPump.h"

#include "link/CommLog.h"
#include "link/Communication.h"
#include "link/TLKComPort.h"
#include "link/TerminalEcho.h"
#include "operation/PanelFlags.h"

TaskPump::TaskPump(PanelFlags& flags, TLKComPort& port, Communication& comm, CommLog& log, TaskPumpHost& host,
                   QObject* parent)
    : QObject(parent), fFlags(flags), fPort(port), fComm(comm), fLog(log), fHost(host)
{
    fTaskTimer.setObjectName(QStringLiteral("TaskTimer"));
    fTaskTimer.setInterval(kIntervalMs);
    connect(&fTaskTimer, &QTimer::timeout, this, &TaskPump::TaskTimerTimer);
    fWakeTimer.setObjectName(QStringLiteral("WakeTimer"));
    fWakeTimer.setSingleShot(true);
    fWakeTimer.setTimerType(Qt::PreciseTimer);
    connect(&fWakeTimer, &QTimer::timeout, this, &TaskPump::TaskTimerTimer);
}

void TaskPump::StopTaskTimer()
{
    fTaskTimer.stop();
    fWakeTimer.stop();
    fWakeOwed = false;
}

void TaskPump::Wake()
{
    if (Ending())
        return;
    // Inside a pass (an exchange lets events run while it waits for its
    // reply) a pass now would find the pump busy and fall back to the timer.
    if (fFlags.PumpBusy) {
        fWakeOwed = true;
        return;
    }
    fWakeTimer.start(0);
}

QString TaskPump::QueueFullText(const QString& stamp, const QString& line)
{
    return QStringLiteral("(") + stamp + QStringLiteral(") Command queue full, dropped: ") + line;
}

QString TaskPump::QueueFullLogLine(const QString& stamp, const QString& line)
{
    return QStringLiteral("Queue full:    (") + stamp + QStringLiteral("): ") + line;
}

bool TaskPump::QueuedCommandToPort(const QString& commandstr)
{
    if (fFlags.CommandsDisabled)
        return false;
    if (fCommandQueue.size() >= kQueueCapacity) {
        // Overwriting a waiting line or growing without bound would both lose
        // track of what the generator was told; the newest line goes, visibly.
        const QString stamp = CommLog::Now();
        if (fTerminal != nullptr)
            fTerminal->AppendLine(QueueFullText(stamp, commandstr), TerminalColour::Command);
        if (fFlags.LoggingEnabled)
            fLog.WriteLine(QueueFullLogLine(stamp, commandstr));
        fTaskTimer.start();
        return false;
    }
    fCommandQueue.append(commandstr);
    fFlags.QueuePending = true;
    if (!fTaskTimer.isActive())
        fTaskTimer.start();
    return true;
}

void TaskPump::RequestRecall(int bin)
{
    fFlags.RecallBin = bin;
    fFlags.RecallPending = true;
    if (!fTaskTimer.isActive())
        fTaskTimer.start();
}

QByteArray TaskPump::RecallLine(int bin)
{
    return QByteArray("*RCL ") + QByteArray::number(bin);
}

void TaskPump::RequestRefresh()
{
    fFlags.RefreshPending = true;
    if (!fTaskTimer.isActive())
        fTaskTimer.start();
}

void TaskPump::RequestReread()
{
    fRereadPending = true;
    if (!fTaskTimer.isActive())
        fTaskTimer.start();
}

void TaskPump::TaskTimerTimer()
{
    ProcessTasks();
}

bool TaskPump::Ending() const
{
    return fPort.IsShutDown();
}

bool TaskPump::OnlySourceWaits()
{
    return !fFlags.QueuePending && !fFlags.RecallPending && !fFlags.RefreshPending && !fRereadPending &&
           fSource != nullptr && fSource->TurnsWaiting() > 0;
}

bool TaskPump::SourceRound(bool oneLine)
{
    bool sent = false;
    // A recall or refresh that a line asked for comes before any further line,
    // so what follows it finds the window showing the generator's new state.
    for (int turns = fSource != nullptr ? fSource->TurnsWaiting() : 0;
         turns > 0 && !fFlags.CommandsDisabled && !fFlags.RecallPending && !fFlags.RefreshPending; --turns) {
        QByteArray line;
        if (!fSource->TakeLine(line))
            break;
        // The port is gone: sending would open it again, and a device back
        // there would hear this line before the watch has asked who it is.
        if (fPort.Withheld()) {
            fSource->LineDone(QString(), ReplyStatus::NotSent);
            continue;
        }
        fComm.SetEchoForClient(true);
        const QString reply = fComm.SendCommand(line);
        fComm.SetEchoForClient(false);
        sent = true;
        if (Ending())
            return true;
        fSource->LineDone(reply, fComm.LastReply());
        if (oneLine)
            break;
    }
    return sent;
}

void TaskPump::ProcessTasks()
{
    fTaskTimer.stop();
    fWakeTimer.stop();
    if (Ending())
        return;
    // While a reading fills the window (commands disabled) it lets events run;
    // a recall or queued line carried out in the middle of it would leave the
    // window showing a mix of old and new settings, so they wait for its end.
    if (fFlags.StatusPollBusy || fPort.InUse() || fFlags.PumpBusy || fFlags.CommandsDisabled) {
        fTaskTimer.start();
        return;
    }
    // Only the other source's lines wait: the pump waits out the pause in the
    // event loop rather than asleep in the exchange, so that the window and
    // the clients are served meanwhile and not while the next reply is
    // awaited, where they would make the reply, and so the next pause, end
    // late. The last stretch is slept by the exchange, to the microsecond.
    const bool sourceOnly = OnlySourceWaits();
    if (sourceOnly) {
        const qint64 leftMs = fComm.PauseLeftNs() / 1000000 - kPauseSleptMs;
        if (leftMs > 0) {
            fWakeTimer.start(int(leftMs));
            return;
        }
    }
    fFlags.PumpBusy = true;
    fWakeOwed = false;
    bool worked = false;

    if (fFlags.RecallPending || fFlags.RefreshPending) {
        worked = true;
        fHost.StopStatusTimer();
        if (fFlags.RecallPending)
            fComm.SendCommand(RecallLine(fFlags.RecallBin));
        if (Ending())
            return;
        fHost.Initialize();
        if (Ending())
            return;
        fFlags.RecallPending = false;
        fFlags.RefreshPending = false;
        fRereadPending = false;
        fHost.StartStatusTimer();
    }

    if (fRereadPending) {
        worked = true;
        fRereadPending = false;
        fHost.ReadUnread();
        if (Ending())
            return;
    }

    if (fFlags.QueuePending || fSource != nullptr) {
        // Only the lines waiting now: lines queued while these are sent (events
        // run during every reply's wait) belong to the next pass. The other
        // source has a round after each of the window's lines, and one at least.
        const qsizetype waiting = fFlags.QueuePending ? fCommandQueue.size() : 0;
        qsizetype i = 0;
        do {
            if (i < waiting && !fCommandQueue.isEmpty()) {
                worked = true;
                const QString line = fCommandQueue.takeFirst();
                const QString reply = fComm.SendCommand(line.toLatin1());
                if (Ending())
                    return;
                emit QueuedLineDone(line, reply, fComm.LastReply());
            }
            // Alone, the source has one line per pass, and the next pass
            // waits for the pause as above.
            if (SourceRound(sourceOnly)) {
                worked = true;
                if (Ending())
                    return;
            }
        } while (++i < waiting);
        if (fCommandQueue.isEmpty())
            fFlags.QueuePending = false;
    }

    fFlags.PumpBusy = false;
    fTaskTimer.start();
    // Lines that came during the pass and had no turn in it, or that wait
    // behind the one line of a pass of the source's alone, are not left for
    // the timer's next tick; the pause after this pass's last exchange still
    // holds them back as long as the generator needs.
    if (fWakeOwed || (sourceOnly && worked)) {
        fWakeOwed = false;
        fWakeTimer.start(0);
    }
    if (worked)
        emit PassEnded();
}
