/*
 * Runs the generator's link on one thread. run loops forever: it connects when due (every 2 s
 * while unconnected), serves queued jobs until the next status poll, then polls. Other threads
 * reach it through Call, which queues a TPulseJob and waits on its promise; RunJobsUntil takes the
 * jobs in order and runs only those it can still claim. Readers see changes only through Publish,
 * which copies the thread's own fields into fView under the mutex and bumps Version. Connect
 * builds a fresh Core and reads everything. Silence, renewed answers and a lost port come back
 * through the host callbacks.
 */
#include "TPulseLink.h"

#include "link/CommLog.h"
#include "link/TLKComPort.h"
#include "operation/PanelFlags.h"
#include "operation/PortRefusals.h"
#include "operation/TaskPump.h"
#include "operation/UnitDiscovery.h"
#include "platform/Clock.h"
#include "platform/PortDirectory.h"
#include "settings/SystemCommands.h"
#include "storage/MemoryBins.h"
#include "storage/SettingsFile.h"

#include <QRegularExpression>

#include <atomic>
#include <future>

// A request waiting for the link's thread. Stage: 0 waiting, 1 begun,
// 2 given up by the one who asked (it is then never begun).
struct TPulseJob {
    std::function<TPulseLink::Failure()> Work;
    std::promise<TPulseLink::Failure> Outcome;
    // The caller and the link thread race on this with compare-exchange from 0. Exactly one of
    // them wins, so a job is either run once by the thread (0 to 1) or never run (0 to 2).
    std::atomic<int> Stage{0};
};

// The answers of a server nobody sits at. A silence is carried on with
// (Ignore on "Communications lost"), a time-out box is closed (Abort), a port
// that leads elsewhere ends the link (No), which the link takes for a port
// that is gone. The save dialog answers the path the client named.
class TPulseLink::Answers : public platform::Dialogs {
public:
    void ShowMessage(const QString& text) override { fLast = text; }
    platform::DialogButton MessageDlg(const QString& text, platform::DialogKind,
                                      const QList<platform::DialogButton>& buttons) override
    {
        fLast = text;
        return platform::EscapeAnswer(buttons);
    }
    int PickPort(const QStringList&, int) override { return -1; }
    QString OpenFileName(const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&) override { return {}; }

private:
    QString fLast;
};

// The link's parts, made in the link's thread (the port's timer and socket
// notifier belong to the thread that makes them) and made anew at each
// connection, for the port may lead elsewhere by then.
struct TPulseLink::Core {
    // Members are built in declaration order, so Ports and Answered exist before Port uses them,
    // and Port, Flags and Log exist before Comm. Poll keeps references into the link's records,
    // which outlive every Core.
    Core(TPulseLink& link, const QString& portsText)
        : Ports(portsText), Port(Ports, Answered), Comm(Port, Flags, Log, Answered),
          Poll(Flags, Port, Comm, link.fRecords.Settings.ShotCounterEnabled, link.fRecords.Info, Answered, link)
    {}

    platform::PortDirectory Ports;
    Answers Answered;
    TLKComPort Port;
    PanelFlags Flags;
    CommLog Log;
    Communication Comm;
    StatusPoll Poll;
};

namespace {

// Version is left out on purpose: two views with the same content count as the same, so Publish
// makes no new version for them.
bool SameView(const TLinkView& a, const TLinkView& b)
{
    return a.State == b.State && a.Status == b.Status && a.Records == b.Records && a.Known == b.Known;
}

// ISO 8601 text, used for every time shown in a status or a failure.
QString TimeText(const QDateTime& when)
{
    return when.toString(Qt::ISODate);
}

} // namespace

// Only stores the port. No part of the link is made here; Core is built later, by Connect in the
// link's own thread.
TPulseLink::TPulseLink(const QString& port) : fPortName(port) {}

TPulseLink::~TPulseLink()
{
    // Finish and then wait, so the thread has stopped and released its Core before the members it
    // uses are destroyed.
    Finish();
    wait();
}

void TPulseLink::Finish()
{
    {
        const std::lock_guard lock(fMutex);
        // Set under the mutex so the waits' predicates see it. The notify wakes RunJobsUntil at
        // once instead of at its deadline.
        fFinish = true;
    }
    fJobsWaiting.notify_all();
}

TLinkView TPulseLink::View() const
{
    // A copy taken under the mutex, so State, Status, Records and Known always belong to the same
    // version.
    const std::lock_guard lock(fMutex);
    return fView;
}

TLinkView TPulseLink::WaitForChange(quint64 version, int ms) const
{
    std::unique_lock lock(fMutex);
    // Returns at once when the view is already newer. On time-out it returns the current view
    // unchanged, so the caller must compare Version to learn whether anything changed.
    fChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return fView.Version > version || fFinish; });
    return fView;
}

// The job is shared so it stays alive for the link thread after Call has returned. Trace with ms
// 3000: no outcome after 3 s. If Stage is still 0 it becomes 2, the job is skipped, and the text
// reads "was busy for 3 s; nothing was sent". If Stage is already 1 the job is under way, and its
// outcome arrives later with nobody reading it.
TPulseLink::Failure TPulseLink::Call(std::function<Failure()> work, int ms)
{
    auto job = std::make_shared<TPulseJob>();
    job->Work = std::move(work);
    std::future<Failure> outcome = job->Outcome.get_future();
    {
        const std::lock_guard lock(fMutex);
        // Once finishing, nothing is queued; the run loop would never take it.
        if (fFinish)
            return QStringLiteral("the device server is ending");
        fJobs.push_back(job);
    }
    fJobsWaiting.notify_all();
    if (outcome.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready)
        return outcome.get();
    int waiting = 0;
    if (job->Stage.compare_exchange_strong(waiting, 2))
        return QStringLiteral("the link to the generator on ") + fPortName + QStringLiteral(" was busy for ") +
               QString::number(ms / 1000.0) + QStringLiteral(" s; nothing was sent");
    return QStringLiteral("no outcome from the generator on ") + fPortName + QStringLiteral(" within ") +
           QString::number(ms / 1000.0) + QStringLiteral(" s; the request is still under way");
}

// Returns only when the deadline has passed and the queue is empty, so queued jobs still run after
// the deadline and can delay the next poll or connection attempt. Each job runs outside the mutex,
// so callers can queue work and read the view while it runs.
void TPulseLink::RunJobsUntil(qint64 deadlineMs)
{
    for (;;) {
        std::shared_ptr<TPulseJob> job;
        {
            std::unique_lock lock(fMutex);
            const qint64 left = deadlineMs - platform::TickCountMs();
            if (fFinish || (left <= 0 && fJobs.empty()))
                return;
            // A negative wait is clamped to 0. When jobs are queued the predicate is already true
            // and no waiting happens.
            fJobsWaiting.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(left, 0)),
                                  [this] { return fFinish || !fJobs.empty(); });
            // A time-out with nothing queued goes round again, and the deadline is checked afresh
            // at the top.
            if (fFinish || fJobs.empty())
                continue;
            job = fJobs.front();
            fJobs.pop_front();
        }
        int waiting = 0;
        // A job its caller gave up on (Stage 2) is dropped unrun.
        if (!job->Stage.compare_exchange_strong(waiting, 1))
            continue;
        job->Outcome.set_value(job->Work());
    }
}

void TPulseLink::run()
{
    qint64 nextPoll = 0;
    for (;;) {
        {
            const std::lock_guard lock(fMutex);
            if (fFinish)
                break;
        }
        if (!fConnected) {
            // fNextConnect is set at the start of each Connect, so a failed attempt is retried
            // 2000 ms later. Until then jobs are still served; they fail in NotReady.
            if (platform::TickCountMs() >= fNextConnect) {
                Connect();
                nextPoll = platform::TickCountMs() + StatusPoll::kIntervalMs;
            } else {
                RunJobsUntil(fNextConnect);
            }
            continue;
        }
        RunJobsUntil(nextPoll);
        // Checked again because a job may have lost the port during RunJobsUntil.
        if (fConnected && platform::TickCountMs() >= nextPoll) {
            Poll();
            nextPoll = platform::TickCountMs() + StatusPoll::kIntervalMs;
        }
    }
    // The Core is shut down and destroyed here, in the thread that made its port, timer and
    // notifier.
    if (fCore != nullptr)
        fCore->Port.Shutdown();
    fCore.reset();
    // Whoever still waits learns at once that nothing will come.
    const std::lock_guard lock(fMutex);
    for (const auto& job : fJobs) {
        int waiting = 0;
        // Jobs whose caller already gave up (Stage 2) are skipped; the rest get the ending failure
        // at once.
        if (job->Stage.compare_exchange_strong(waiting, 1))
            job->Outcome.set_value(QStringLiteral("the device server is ending"));
    }
    fJobs.clear();
}

void TPulseLink::SetState(TLinkState state, const QString& status)
{
    fState = state;
    fStatus = status;
    Publish();
}

void TPulseLink::Publish()
{
    // The fields are read without the lock because only this thread writes them. Only the
    // comparison and the swap need the mutex. For example, a changed view at Version 5 is
    // published as Version 6; an unchanged one leaves 5 and wakes nobody.
    TLinkView next;
    next.State = fState;
    next.Status = fStatus;
    next.Records = fRecords;
    next.Known = fKnown;
    {
        const std::lock_guard lock(fMutex);
        if (SameView(next, fView))
            return;
        next.Version = fView.Version + 1;
        fView = next;
    }
    fChanged.notify_all();
}

void TPulseLink::Connect()
{
    // Set first, so every early return below retries 2 s from now.
    fNextConnect = platform::TickCountMs() + 2000;
    // A COM name is the system's port of that number; anything else (a
    // device path, tcp://HOST:PORT) is opened as it is written.
    const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]*)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comName.match(fPortName);
    int number = 1;
    QString path = fPortName;
    // "com3" also matches and becomes port 3 with the system's path for it. "COM0" does not match
    // [1-9] and is opened as written. A non-COM name keeps number 1, so the Core's text reads
    // "COM1=" followed by the name, and port 1 leads there.
    if (match.hasMatch()) {
        number = match.captured(1).toInt();
        path = platform::PortDirectory().DevicePath(number);
        if (path.isEmpty()) {
            SetState(TLinkState::Unknown, fPortName + QStringLiteral(" is not a serial port of this system; "
                                                                     "looking again every 2 s"));
            return;
        }
    }
    // The previous attempt's port is closed before its Core goes, so two ports never hold the same
    // device.
    if (fCore != nullptr)
        fCore->Port.Close();
    fCore.reset();
    fCore = std::make_unique<Core>(*this, QStringLiteral("COM") + QString::number(number) + QLatin1Char('=') + path);
    TLKComPort& port = fCore->Port;
    // The panel's design values of its port.
    port.SetAllowEvents(false);
    port.SetBaud(115200);
    port.SetHandshaking(THandshake::hsNone);
    port.SetParity(TParity::parNone);
    port.SetResponseTime(3000);
    port.SetPort(number);
    port.SetShowErrors(true);
    port.SetEndOfResponse(QByteArray());
    // Goes through this and fCore at call time, so a time-out always reaches the Comm of the
    // current Core.
    port.SetOnTimeout([this](TLKComPort*) { fCore->Comm.HandleCommTimeout(); });
    fCore->Comm.SetHost(this);
    fCore->Comm.SetTerminal(this);

    // While retrying after a failure the state stays Unknown, so the device does not flip between
    // INIT and UNKNOWN every 2 s.
    if (fState != TLinkState::Unknown)
        SetState(TLinkState::Init, QStringLiteral("Looking for the generator on ") + fPortName);
    UnitInfo info;
    const DiscoveryOutcome search = SearchUnit(port, fCore->Comm, info, nullptr);
    if (!search.Found()) {
        QString why;
        // The refusals' hints, joined by spaces, explain why the port did not answer. If there are
        // none, the plain "no generator answered" text is used.
        if (!search.Refused.isEmpty()) {
            PortRefusals refusals;
            for (const PortRefusal& refusal : search.Refused)
                refusals.Note(port, refusal);
            why = refusals.Hint().join(QLatin1Char(' '));
        }
        if (why.isEmpty())
            why = QStringLiteral("no generator answered on ") + fPortName;
        SetState(TLinkState::Unknown, why + QStringLiteral(" (since ") + TimeText(QDateTime::currentDateTime()) +
                                          QStringLiteral("); trying again every 2 s"));
        return;
    }
    port.SetResponseTime(3000);
    // From here on a time-out reaches the exchange's silence handling.
    port.SetAllowEvents(true);
    fRecords.Info = info;
    fConnected = true;
    fLost = false;
    fSilent = false;
    // The status is polled only after a complete reading. After an incomplete one the status set
    // by ReadAll stands until the next poll.
    if (ReadAll())
        Poll();
}

bool TPulseLink::ReadAll()
{
    fState = TLinkState::Init;
    fStatus = QStringLiteral("Reading the settings of the generator on ") + fPortName;
    // The reading starts from nothing known, and so does what the device shows.
    fKnown.ForgetAll();
    // Published before reading, so clients see INIT and no known settings while the reading runs.
    // This happens before any of the reading's replies.
    Publish();
    TStateReader reader(fCore->Comm, fCore->Port, fRecords.Info, fRecords.Settings, fRecords.Channels, fRecords.Ranges);
    reader.SetKnown(&fKnown);
    // As in the window: nothing goes out but the reading's queries.
    fCore->Flags.CommandsDisabled = true;
    // Read fills fRecords and fKnown in place. Callbacks during it, PortLost for one, can clear
    // fConnected, which the check below catches.
    const bool complete = reader.Read();
    fCore->Flags.CommandsDisabled = false;
    fLastReading = reader.Outcome();
    // Only a complete reading is the generator's state, fit for a file.
    fSnapshot = complete ? reader.Snapshot() : QStringList();
    if (!fConnected)
        return false;
    if (fCore->Comm.Silent()) {
        fSilent = true;
        fSilentSince = fCore->Comm.SilentSince();
    }
    // Republishes the state and status for the last running flag, now with any silence and the
    // reading's report.
    ShowRunning(fRunning);
    return complete;
}

void TPulseLink::Poll()
{
    // UpdateStatus may call back ShowRunning, ShowSilence, AnswersAgain or PortLost before it
    // returns.
    fCore->Poll.UpdateStatus();
    if (!fConnected)
        return;
    if (!fCore->Comm.Silent())
        fSilent = false;
    ShowRunning(fRunning);
}

void TPulseLink::ShowRunning(bool running)
{
    // Kept even when not connected, so the next reading shows the last known running flag.
    fRunning = running;
    if (!fConnected)
        return;
    fCore->Flags.RunningShown = running;
    QString status;
    // The state is chosen in this order. Silence gives FAULT whatever the running flag; otherwise
    // running gives RUNNING and stopped gives ON. With ResponseTime 3000 the silence text reads
    // "(no reply within 3 s)".
    TLinkState state = TLinkState::On;
    const QString who = QStringLiteral("The generator ") + fRecords.Info.Model + QStringLiteral(" (serial ") +
                        QString::number(fRecords.Info.SerialNumber) + QStringLiteral(") on ") + fPortName;
    if (fSilent) {
        state = TLinkState::Fault;
        status = who + QStringLiteral(" has not answered since ") + TimeText(fSilentSince) +
                 QStringLiteral(" (no reply within ") + QString::number(fCore->Port.ResponseTime() / 1000.0) +
                 QStringLiteral(" s); polling on.");
    } else if (running) {
        state = TLinkState::Running;
        status = who + QStringLiteral(" is running.");
    } else {
        status = who + QStringLiteral(" is stopped.");
    }
    // An incomplete reading adds its report on a second line. During silence the silence text
    // stands alone.
    if (!fSilent && !fLastReading.Complete())
        status += QLatin1Char('\n') + fLastReading.Report();
    SetState(state, status);
}

void TPulseLink::ShowSilence(const QDateTime& since)
{
    fSilent = true;
    fSilentSince = since;
    ShowRunning(fRunning);
}

void TPulseLink::AnswersAgain(const QDateTime&)
{
    // Its settings may be its power-on ones by now: all of them again.
    fSilent = false;
    ReadAll();
}

void TPulseLink::PortLost()
{
    // Guards against a second report of the same loss, for example from both RestartApp and
    // ExitApp.
    if (!fConnected)
        return;
    fConnected = false;
    fLost = true;
    fSilent = false;
    // Inside an exchange or the poll: the parts stay until the next attempt.
    fCore->Port.Close();
    // After a loss nothing is taken as the generator's value until the next reading.
    fKnown.ForgetAll();
    SetState(TLinkState::Unknown, QStringLiteral("The port ") + fPortName + QStringLiteral(" is gone since ") +
                                      TimeText(QDateTime::currentDateTime()) +
                                      QStringLiteral("; trying again every 2 s"));
}

TPulseLink::Failure TPulseLink::NotReady() const
{
    if (!fConnected)
        return QStringLiteral("no generator on ") + fPortName + QStringLiteral(": ") + fStatus;
    if (fSilent)
        return QStringLiteral("the generator on ") + fPortName + QStringLiteral(" has not answered since ") +
               TimeText(fSilentSince) + QStringLiteral("; nothing was sent");
    return std::nullopt;
}

TPulseLink::Failure TPulseLink::Refused(const QString& line, const QString& reply) const
{
    // fLost is cleared only by Connect. Since NotReady refused jobs while unconnected, a set flag
    // here means the port went during this very line.
    if (fLost)
        return QStringLiteral("the port ") + fPortName + QStringLiteral(" was lost at \"") + line + QLatin1Char('"');
    QList<RefusedLine> refused;
    // NoteRefusal adds the line to the list only when it judges the reply a refusal, so an empty
    // list means the line was accepted.
    SettingsFileCommands::NoteRefusal(fCore->Comm, 1, line, reply, refused);
    if (refused.isEmpty())
        return std::nullopt;
    if (reply.isEmpty())
        return QStringLiteral("the generator on ") + fPortName + QStringLiteral(" gave no reply to \"") + line +
               QLatin1Char('"');
    return QStringLiteral("the generator on ") + fPortName + QStringLiteral(" refused \"") + line +
           QStringLiteral("\" (reply \"") + CommLog::ShownReply(reply) + QStringLiteral("\")");
}

TPulseLink::Failure TPulseLink::ReadingFailure(const QString& what) const
{
    // The order matters: a lost connection wins over the reading outcome, and a complete reading
    // means no failure.
    if (!fConnected)
        return what + QStringLiteral(" stopped: ") + fStatus;
    if (fLastReading.Complete())
        return std::nullopt;
    if (fLastReading.Stopped != ReadingOutcome::Stop::None)
        return what + QStringLiteral(" of the generator on ") + fPortName + QStringLiteral(" did not complete");
    QStringList named;
    for (const UnreadableReply& reply : fLastReading.Unreadable)
        named << reply.Shown();
    // For example, two unreadable replies give "is incomplete: 2 replies were no values: "
    // followed by both shown replies, joined by a comma and a space.
    return what + QStringLiteral(" of the generator on ") + fPortName + QStringLiteral(" is incomplete: ") +
           QString::number(named.size()) +
           (named.size() == 1 ? QStringLiteral(" reply was no value: ") : QStringLiteral(" replies were no values: ")) +
           named.join(QStringLiteral(", "));
}

TPulseLink::Failure TPulseLink::WriteSetting(const TSettingAttribute& setting, double value)
{
    if (auto failure = NotReady())
        return failure;
    // ApplyWrite changes fRecords in place. This copy restores them whenever nothing, or nothing
    // accepted, reached the generator.
    const TPulseRecords before = fRecords;
    const double rounded = RoundedAsTheWindow(setting, fRecords.Ranges, value);
    const HandlerResult result = ApplyWrite(setting, fRecords, rounded);
    // The write is dropped when the handler reports an error, wants the control set back, or
    // queues no line. The handler's error is passed on; otherwise the value is reported as off the
    // grid.
    if (!result.ErrorMessage.isEmpty() || result.SetBackTo.has_value() || !result.Queues()) {
        fRecords = before;
        if (!result.ErrorMessage.isEmpty())
            return result.ErrorMessage;
        return setting.Name + QStringLiteral(": ") + QString::number(rounded, 'g', 15) +
               QStringLiteral(" lies off the generator's grid; nothing was sent");
    }
    const QString reply = fCore->Comm.SendCommand(result.Line.toLatin1());
    if (auto failure = Refused(result.Line, reply)) {
        fRecords = before;
        // Without a reply nobody knows what the generator holds now.
        if (reply.isEmpty())
            fKnown.Forget(setting.Item, setting.Channel);
        // Published even after a refusal, because Known may have changed while the records are
        // back as they were.
        Publish();
        return failure;
    }
    // Accepted: the setting now holds the value written, and the records already carry it.
    fKnown.Learn(setting.Item, setting.Channel);
    Publish();
    return std::nullopt;
}

TPulseLink::Failure TPulseLink::SendLine(const QString& line)
{
    if (auto failure = NotReady())
        return failure;
    const QString reply = fCore->Comm.SendCommand(line.toLatin1());
    return Refused(line, reply);
}

TPulseLink::Failure TPulseLink::Run(bool on)
{
    if (auto failure = SendLine(on ? SystemCommands::Run() : SystemCommands::Stop()))
        return failure;
    // The running flag changes only after the generator accepted the line.
    ShowRunning(on);
    return std::nullopt;
}

TPulseLink::Failure TPulseLink::Recall(int bin)
{
    // Recall accepts bins from kDefaultBin, while Store below starts at kFirstBin.
    if (bin < MemoryBins::kDefaultBin || bin > MemoryBins::kLastBin)
        return QStringLiteral("bin ") + QString::number(bin) + QStringLiteral(" is none of the generator's (") +
               QString::number(MemoryBins::kDefaultBin) + QStringLiteral(" to ") +
               QString::number(MemoryBins::kLastBin) + QStringLiteral("); nothing was sent");
    if (auto failure = SendLine(QString::fromLatin1(TaskPump::RecallLine(bin))))
        return failure;
    // A recall replaces the settings, so all of them are read again. The job's outcome is that
    // reading's outcome.
    ReadAll();
    return ReadingFailure(QStringLiteral("the reading after the recall"));
}

TPulseLink::Failure TPulseLink::Store(int bin)
{
    if (bin < MemoryBins::kFirstBin || bin > MemoryBins::kLastBin)
        return QStringLiteral("bin ") + QString::number(bin) + QStringLiteral(" is none of the generator's (") +
               QString::number(MemoryBins::kFirstBin) + QStringLiteral(" to ") + QString::number(MemoryBins::kLastBin) +
               QStringLiteral("); nothing was sent");
    return SendLine(MemoryBins::SaveLine(bin));
}

TPulseLink::Failure TPulseLink::Refresh()
{
    if (auto failure = NotReady())
        return failure;
    ReadAll();
    return ReadingFailure(QStringLiteral("the reading"));
}

TPulseLink::Failure TPulseLink::SaveSettings(const QString& path)
{
    // As pulsectl saves: a fresh reading, then its snapshot, all or nothing.
    if (auto failure = Refresh())
        return failure;
    QString error;
    if (!SettingsFile::Save(path, fSnapshot, &error))
        return error;
    return std::nullopt;
}

TPulseLink::Failure TPulseLink::RestoreSettings(const QString& path)
{
    if (auto failure = NotReady())
        return failure;
    SettingsFileCommands commands(fCore->Comm, fCore->Port, fCore->Answered, *this);
    const RestoreOutcome outcome = commands.Replay(path);
    const auto withLinesSent = [&outcome, &path](QString line) {
        line += QStringLiteral("; ") + QString::number(outcome.Sent) + QStringLiteral(" of the ") +
                QString::number(outcome.Lines) + QStringLiteral(" lines of \"") + path +
                QStringLiteral("\" had been sent");
        if (!outcome.SentLines.isEmpty())
            line += QStringLiteral(": ") + SettingsFileCommands::LineNumbersText(outcome.SentLines);
        return line;
    };
    // The failures are checked in this order: an unreadable file, then a lost link, then an
    // incomplete latest reading, then refused lines.
    if (outcome.Result == RestoreOutcome::Kind::Unreadable)
        return outcome.Error;
    if (!fConnected)
        return withLinesSent(fStatus);
    if (auto failure = ReadingFailure(QStringLiteral("the reading back")))
        return withLinesSent(*failure);
    if (outcome.Refused.isEmpty())
        return std::nullopt;
    QStringList named;
    for (const RefusedLine& line : outcome.Refused)
        named.append(QStringLiteral("line ") + QString::number(line.Number) + QStringLiteral(" \"") + line.Line +
                     (line.Reply.isEmpty()
                          ? QStringLiteral("\" (no reply)")
                          : QStringLiteral("\" (reply \"") + CommLog::ShownReply(line.Reply) + QStringLiteral("\")")));
    return QStringLiteral("the generator on ") + fPortName + QStringLiteral(" refused ") +
           QString::number(outcome.Refused.size()) + QStringLiteral(" of ") + QString::number(outcome.Sent) +
           QStringLiteral(" lines of \"") + path + QStringLiteral("\": ") + named.join(QStringLiteral(", "));
}
