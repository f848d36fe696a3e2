#include "operation/StatusPoll.h"

#include "link/Communication.h"
#include "link/TLKComPort.h"
#include "model/UnitInfo.h"
#include "operation/PanelFlags.h"
#include "platform/Dialogs.h"

StatusPoll::StatusPoll(PanelFlags& flags, TLKComPort& port, Communication& comm, const qint32& shotCounterEnabled,
                       const UnitInfo& info, platform::Dialogs& dialogs, StatusPollHost& host, QObject* parent)
    : QObject(parent), fFlags(flags), fPort(port), fComm(comm), fShotCounterEnabled(shotCounterEnabled), fInfo(info),
      fDialogs(dialogs), fHost(host)
{
    fStatusTimer.setObjectName(QStringLiteral("StatusTimer"));
    fStatusTimer.setInterval(kIntervalMs);
    // A coarse timer may fire up to 5 % early; the poll comes a full second
    // after the previous one ended (the timer is restarted at its end).
    fStatusTimer.setTimerType(Qt::PreciseTimer);
    connect(&fStatusTimer, &QTimer::timeout, this, &StatusPoll::StatusTimerTimer);
    fWatchTimer.setObjectName(QStringLiteral("PortWatchTimer"));
    fWatchTimer.setInterval(kWatchIntervalMs);
    connect(&fWatchTimer, &QTimer::timeout, this, &StatusPoll::WatchTimerTimer);
    fHangUpTimer.setSingleShot(true);
    fHangUpTimer.setInterval(0);
    connect(&fHangUpTimer, &QTimer::timeout, this, &StatusPoll::HangUpNoticed);
    fPort.SetOnHangUp([this](TLKComPort*) { fHangUpTimer.start(); });
}

StatusPoll::~StatusPoll()
{
    fPort.SetOnHangUp({});
}

// The timer's path, early: what keeps the timer from polling (a busy pump, a
// poll under way, the port in an exchange) keeps this one too, and its next
// poll finds the hang-up. A stopped timer means a reading, a question or the
// watch has the port; they meet the hang-up themselves.
void StatusPoll::HangUpNoticed()
{
    if (fGone || Ending() || !fStatusTimer.isActive() || fFlags.StatusPollBusy)
        return;
    StatusTimerTimer();
}

void StatusPoll::EnterGone(const QDateTime& since)
{
    fGone = true;
    fGoneSince = since.isValid() ? since : QDateTime::currentDateTime();
    fPort.SetWithheld(true);
    fHost.ShowPortGone(fGoneSince);
    fWatchTimer.start();
}

QString StatusPoll::ShotCountText(qint64 count)
{
    const auto low = static_cast<quint32>(static_cast<quint64>(count) & 0xFFFFFFFFu);
    return QStringLiteral("Count: ") + QStringLiteral("%1").arg(low, 10, 10, QLatin1Char(' '));
}

bool StatusPoll::Ending() const
{
    return fPort.IsShutDown();
}

void StatusPoll::StatusTimerTimer()
{
    if (fPort.InUse())
        return;
    if (fFlags.DemoMode) {
        fStatusTimer.stop();
        return;
    }
    if (fFlags.PumpBusy)
        return;
    fStatusTimer.stop();
    fFlags.StatusPollBusy = true;
    const bool carryOn = UpdateStatus();
    if (carryOn && !Ending() && !fGone)
        fStatusTimer.start();
    fFlags.StatusPollBusy = false;
    if (carryOn && !Ending())
        emit PollEnded();
}

bool StatusPoll::PortGone()
{
    if (!fGone) {
        // Closing notes a hang-up that nobody has read yet: whatever is
        // there when the port opens again must first say who it is.
        fPort.Close();
        EnterGone(fComm.QuietSince());
    }
    fAskingGone = true;
    const platform::DialogButton answer =
        fDialogs.MessageDlg(QStringLiteral("Port no longer available, restart?"), platform::DialogKind::Warning,
                            {platform::DialogButton::Yes, platform::DialogButton::No});
    fAskingGone = false;
    if (Ending())
        return false;
    switch (fDialogs.LastQuestionEnd()) {
    case platform::Dialogs::QuestionEnd::Withdrawn:
        // The watch found the device back while the question stood: as if
        // it had never been asked.
        return fPort.OpenReturned() ? DeviceBack() : true;
    case platform::Dialogs::QuestionEnd::Closed:
        // Closed without a choice: the panel goes on waiting for the device
        // (the caption says so); File > Exit ends it.
        return true;
    case platform::Dialogs::QuestionEnd::Answered:
        break;
    }
    LeaveGone();
    if (answer == platform::DialogButton::Yes)
        fHost.RestartApp();
    else
        fHost.ExitApp();
    return false;
}

bool StatusPoll::ReplacedDevice()
{
    LeaveGone();
    // The window shows the old device's identity and settings, so nothing
    // more goes to this one.
    fPort.Close();
    const QString text = QStringLiteral("Port no longer available, restart?") + QStringLiteral("\n\nCOM") +
                         QString::number(fPort.Port()) +
                         QStringLiteral(" now leads to another device than the one this window was read from.");
    const platform::DialogButton answer = fDialogs.MessageDlg(
        text, platform::DialogKind::Warning, {platform::DialogButton::Yes, platform::DialogButton::No});
    if (answer == platform::DialogButton::Yes)
        fHost.RestartApp();
    else
        fHost.ExitApp();
    return false;
}

void StatusPoll::LeaveGone()
{
    if (!fGone)
        return;
    fGone = false;
    fGoneSince = QDateTime();
    fWatchTimer.stop();
    fPort.SetWithheld(false);
    fHost.ShowPortGone(QDateTime());
}

void StatusPoll::WatchTimerTimer()
{
    if (!fGone || Ending()) {
        fWatchTimer.stop();
        return;
    }
    if (fAskingGone) {
        // The poll waits in the question: only look, without a word on the
        // wire, and take the question back once the device is there.
        if (!fPort.InUse() && fPort.OpenReturned())
            fDialogs.WithdrawQuestion();
        return;
    }
    if (!fFlags.StatusPollBusy)
        StatusTimerTimer();
}

// Only the generator can say whether it is the one the window was read from:
// a pseudo-terminal or a USB adapter plugged back is a new device to the
// system. A device that does not answer yet (still starting) is asked again
// at the next look.
bool StatusPoll::DeviceBack()
{
    const QDateTime goneSince = fGoneSince.isValid() ? fGoneSince : fComm.QuietSince();
    fComm.HoldQuestions(true);
    const bool same = SameGenerator();
    fComm.HoldQuestions(false);
    if (Ending())
        return false;
    if (fComm.LastReply() != ReplyStatus::Answered) {
        if (!fGone)
            EnterGone(goneSince);
        return true;
    }
    if (!same)
        return ReplacedDevice();
    fPort.AdoptDevice();
    // The reply to the identity ended the silence: the reading asked for
    // here is the one that follows it, so the next poll asks for none.
    QDateTime since;
    if (!fComm.TakeAnswerAfterSilence(&since) || !since.isValid())
        since = goneSince;
    LeaveGone();
    fHost.AnswersAgain(since);
    return true;
}

bool StatusPoll::SameGenerator()
{
    UnitInfo now = fInfo;
    now.BrandCode.clear();
    now.Model.clear();
    now.SerialNumber = 0;
    now.FirmwareVersion.clear();
    now.FpgaVersion.clear();
    ParseIdentityReply(fComm.QueryValue(QByteArrayLiteral("*IDN")), now);
    // No whole reply: it is silent again, and the next poll finds out more.
    if (fComm.LastReply() != ReplyStatus::Answered)
        return true;
    return now.BrandCode == fInfo.BrandCode && now.Model == fInfo.Model && now.SerialNumber == fInfo.SerialNumber &&
           now.FirmwareVersion == fInfo.FirmwareVersion && now.FpgaVersion == fInfo.FpgaVersion;
}

bool StatusPoll::UpdateStatus()
{
    if (fGone)
        return fPort.OpenReturned() ? DeviceBack() : true;
    if (!fPort.Open())
        return PortGone();
    if (fPort.DeviceChanged())
        return fPort.DeviceReturned() ? DeviceBack() : ReplacedDevice();

    const qint32 state = fComm.QueryInt(":PULS0:STAT");
    if (Ending())
        return false;
    // A hang-up in the middle of the reply is known at once.
    if (fPort.DeviceGone())
        return PortGone();
    // Only an answer moves the button: a generator that does not answer, or
    // answers garbage, is not shown as stopped.
    if (fComm.LastReply() == ReplyStatus::Answered) {
        const bool running = state != 0;
        if (running != fFlags.RunningShown) {
            fFlags.RunningShown = running;
            fHost.ShowRunning(running);
        }
    }
    if (fComm.Silent()) {
        fHost.ShowSilence(fComm.SilentSince());
        return true;
    }
    QDateTime since;
    if (fComm.TakeAnswerAfterSilence(&since)) {
        const bool same = SameGenerator();
        if (Ending())
            return false;
        if (!same)
            return ReplacedDevice();
        if (fComm.LastReply() == ReplyStatus::Answered)
            fHost.AnswersAgain(since);
        return true;
    }

    if (fHost.ShotCounterPageShown() && fShotCounterEnabled == 1) {
        const QByteArray query =
            fInfo.Family == ModelFamily::V12 ? QByteArray(":PULS0:COUN:PULSES") : QByteArray(":PULS0:COUN:COUN? TCNTS");
        const qint64 count = fComm.QueryInt64(query);
        if (Ending())
            return false;
        if (fComm.LastReply() == ReplyStatus::Answered)
            fHost.SetShotCountText(ShotCountText(count));
    }
    return true;
}
