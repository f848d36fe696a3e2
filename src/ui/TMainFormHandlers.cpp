// The command terminal and the run/stop button: both hand their lines to the
// command queue.

#include "ui/CommandTerminal.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>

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
