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
    if (carryOn && !Ending())
        fStatusTimer.start();
    fFlags.StatusPollBusy = false;
    if (carryOn && !Ending())
        emit PollEnded();
}

bool StatusPoll::PortGone(bool opened)
{
    QString text = QStringLiteral("Port no longer available, restart?");
    if (opened) {
        // Another device under the same name: the window shows the old
        // one's identity and settings, so nothing more goes to this one.
        fPort.Close();
        text += QStringLiteral("\n\nCOM") + QString::number(fPort.Port()) +
                QStringLiteral(" now leads to another device than the one this window was read from.");
    }
    const platform::DialogButton answer = fDialogs.MessageDlg(
        text, platform::DialogKind::Warning, {platform::DialogButton::Yes, platform::DialogButton::No});
    if (answer == platform::DialogButton::Yes)
        fHost.RestartApp();
    else
        fHost.ExitApp();
    return false;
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
    const bool opened = fPort.Open();
    if (!opened || fPort.DeviceChanged())
        return PortGone(opened);

    const qint32 state = fComm.QueryInt(":PULS0:STAT");
    if (Ending())
        return false;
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
            return PortGone(true);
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
