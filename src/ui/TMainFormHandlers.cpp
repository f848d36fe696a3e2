// The command terminal and the run/stop button: both hand their lines to the
// command queue.

#include "ui/CommandTerminal.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"

#include "platform/Dialogs.h"
#include "settings/ChannelNaming.h"
#include "settings/HandlerResult.h"
#include "ui/KnownLines.h"
#include "ui/TPlusSpinEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalBlocker>

// --- command terminal --------------------------------------------------------------
// The terminal hands the line out through LineEntered; the command queue takes
// it from there. The history gets the line after it has been handed out.
void TMainForm::SendBtnClick()
{
    Terminal->Send();
}

void TMainForm::SendEditKeyPress(QChar& Key)
{
    if (Key == QChar(CommandTerminal::EnterKey)) {
        // Consumed: the field keeps its text for sending the line again.
        Key = QChar();
        SendBtnClick();
    } else if (Key == QChar(CommandTerminal::DeleteKey)) {
        Key = QChar();
        Terminal->DeleteSelectedHistoryItem();
    }
}

// --- command queue and status poll ---------------------------------------------
void TMainForm::QueuedCommandToPort(const QString& commandstr)
{
    if (Link != nullptr)
        Link->Pump.QueuedCommandToPort(commandstr);
}

void TMainForm::ProcessTasks()
{
    if (Link != nullptr)
        Link->Pump.ProcessTasks();
}

bool TMainForm::UpdateStatus()
{
    return Link != nullptr && Link->Poll.UpdateStatus();
}

void TMainForm::HandlerLineDone(const QString& Line, const QString& Reply, ReplyStatus Status)
{
    if (Link == nullptr)
        return;
    TMainFormLink& link = *Link;
    // The handlers' lines go out in the order they were queued; the lines of
    // the terminal and of run and stop are not in the list.
    const qsizetype at = link.HandlerLines.indexOf(Line);
    if (at < 0)
        return;
    link.HandlerLines.remove(0, at + 1);
    const bool taken = Status == ReplyStatus::Answered && !Reply.startsWith(QLatin1Char('?'));
    const KnownSettings before = link.Known;
    LearnFromLine(link.Known, Line, taken, link.Info.Family, link.Info.ChannelCount);
    if (link.Known != before)
        KnownChanged();
}

// --- run and stop ---------------------------------------------------------------
void TMainForm::ShowRunState(bool running)
{
    if (PulseMovie != nullptr) {
        if (running)
            PulseMovie->start();
        else
            PulseMovie->stop();
    }
    if (PulseAnimate != nullptr)
        PulseAnimate->setVisible(running);
    if (RunStopbtn != nullptr)
        RunStopbtn->setText(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
}

void TMainForm::SystemStart()
{
    ShowRunState(true);
    QueuedCommandToPort(QStringLiteral(":PULS0:STAT ON"));
    if (Link != nullptr)
        Link->Flags.RunningShown = true;
}

void TMainForm::SystemStop()
{
    if (Link != nullptr)
        Link->Flags.RunningShown = false;
    ShowRunState(false);
    QueuedCommandToPort(QStringLiteral(":PULS0:STAT OFF"));
}

void TMainForm::RunStopbtnClick()
{
    if (Link != nullptr && Link->Flags.RunningShown)
        SystemStop();
    else
        SystemStart();
}

// --- what a setting handler decided ------------------------------------------------
void TMainForm::ApplyHandlerResult(int Channel, const HandlerResult& Result, TPlusSpinEdit* SetBackInto)
{
    const auto n = std::size_t(Channel);
    if (Channel > 0 && Result.AmplitudeEnabled.has_value()) {
        if (ChAmplitudeAdj[n] != nullptr)
            ChAmplitudeAdj[n]->setEnabled(*Result.AmplitudeEnabled);
        if (ChAmplitudeAdjGrp[n] != nullptr)
            ChAmplitudeAdjGrp[n]->setEnabled(*Result.AmplitudeEnabled);
    }
    if (!Result.ErrorMessage.isEmpty() && Link != nullptr)
        Link->Dialogs.ShowMessage(Result.ErrorMessage);
    if (Channel > 0 && Result.SelectSyncSource.has_value()) {
        if (QComboBox* list = ChSyncSourceSel[n]) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i);
            // A program selection raises no handler already; the blocker keeps
            // it that way should the list ever be bound to another signal.
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(GetChannelIndex(items, *Result.SelectSyncSource));
        }
    }
    if (Result.Queues() && Link != nullptr && Link->Pump.QueuedCommandToPort(Result.Line))
        Link->HandlerLines.append(Result.Line);
    if (Result.SetBackTo.has_value() && SetBackInto != nullptr)
        SetBackInto->setValue(*Result.SetBackTo);
    for (const FollowUp next : Result.Then) {
        switch (next) {
        case FollowUp::SystemModesEnable:
            SystemModesEnable();
            break;
        case FollowUp::ChModesEnable:
            if (Channel > 0)
                ChModesEnable(Channel);
            break;
        case FollowUp::TriggerModesEnable:
            TriggerModesEnable();
            break;
        case FollowUp::GateModesEnable:
            GateModesEnable();
            break;
        case FollowUp::GateTrigStateM400:
            GateTrigStateM400();
            break;
        case FollowUp::UpdateM430OutputClock:
            UpdateM430OutputClock();
            break;
        }
    }
    if (Link != nullptr)
        emit Link->SettingsChanged();
}
