// The main menu: program, storage and tool commands, and the message window
// that the longer of them show.

#include "ui/TMainForm.h"

#include "operation/AboutText.h"
#include "platform/Dialogs.h"
#include "platform/Version.h"
#include "platform/gui/WebLink.h"
#include "storage/MemoryBins.h"
#include "ui/ScreenCapture.h"
#include "ui/TMainFormLink.h"
#include "ui/TMessageForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

void TMainForm::Exit1Click()
{
    ExitApp();
}

void TMainForm::R1Click()
{
    RestartApp();
}

void TMainForm::FormClose()
{
    ExitApp();
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
    // FormClose runs the exit path before the base handler, whose default accepts the event and
    // lets the window close.
    FormClose();
    QMainWindow::closeEvent(Event);
}
void TMainForm::Save1Click()
{
    // Each of the twelve Save items names its bin by number, and SaveToBin reaches the bins
    // through the link's task pump.
    SaveToBin(1);
}

void TMainForm::Save2Click()
{
    SaveToBin(2);
}

void TMainForm::Save3Click()
{
    SaveToBin(3);
}

void TMainForm::Save4Click()
{
    SaveToBin(4);
}

void TMainForm::Save5Click()
{
    SaveToBin(5);
}

void TMainForm::Save6Click()
{
    SaveToBin(6);
}

void TMainForm::Save7Click()
{
    SaveToBin(7);
}

void TMainForm::Save8Click()
{
    SaveToBin(8);
}

void TMainForm::Save9Click()
{
    SaveToBin(9);
}

void TMainForm::Save10Click()
{
    SaveToBin(10);
}

void TMainForm::Save11Click()
{
    SaveToBin(11);
}

void TMainForm::Save12Click()
{
    SaveToBin(12);
}

void TMainForm::Default01Click()
{
    // Default restores the bin that MemoryBins names as its default, not a numbered one.
    RestoreFromBin(MemoryBins::kDefaultBin);
}

void TMainForm::Restore1Click()
{
    RestoreFromBin(1);
}

void TMainForm::Restore2Click()
{
    RestoreFromBin(2);
}

void TMainForm::Restore3Click()
{
    RestoreFromBin(3);
}

void TMainForm::Restore4Click()
{
    RestoreFromBin(4);
}

void TMainForm::Restore5Click()
{
    RestoreFromBin(5);
}

void TMainForm::Restore6Click()
{
    RestoreFromBin(6);
}

void TMainForm::Restore7Click()
{
    RestoreFromBin(7);
}

void TMainForm::Restore8Click()
{
    RestoreFromBin(8);
}

void TMainForm::Restore9Click()
{
    RestoreFromBin(9);
}

void TMainForm::Restore10Click()
{
    RestoreFromBin(10);
}

void TMainForm::Restore11Click()
{
    RestoreFromBin(11);
}

void TMainForm::Restore12Click()
{
    RestoreFromBin(12);
}

// Chosen while the panel is busy, the save waits until it is free and then
// reads the generator itself, so a file always holds one whole reading.
void TMainForm::SaveToFile1Click()
{
    // Without a link, before the window's creation handler has made it, the command does nothing.
    // The false returned for a command already waiting is dropped, so choosing Save again while it
    // waits changes nothing.
    if (Link != nullptr)
        Link->RunFileCommandWhenFree(TMainFormLink::FileCommand::Save);
}

// Likewise the restore: every line of the file reaches the generator.
void TMainForm::RestoreSettingsFromFile1Click()
{
    if (Link != nullptr)
        Link->RunFileCommandWhenFree(TMainFormLink::FileCommand::Restore);
}

void TMainForm::Up1Click()
{
    // The refresh goes through the task pump, as the bin commands do.
    if (Link != nullptr)
        MemoryBins::Refresh(Link->Pump);
}

void TMainForm::CaptureScreenShot1Click()
{
    if (Link != nullptr)
        ScreenCapture::CaptureWhenUncovered(*this, Link->Dialogs);
}

void TMainForm::EnableLoggingMenuClick()
{
    // With no link there is no log file to toggle, so the menu's check mark is put back to
    // unchecked.
    if (Link != nullptr)
        Link->LogFile.ToggleLoggingState();
    else if (EnableLoggingMenu != nullptr)
        EnableLoggingMenu->setChecked(false);
}

void TMainForm::WebSite1Click()
{
    if (Link != nullptr)
        platform::OpenWebSite(Link->Info.BrandCode);
}

void TMainForm::About1Click()
{
    // The About text is built from the generator's identity and the program's version.
    if (Link != nullptr)
        Link->Dialogs.ShowScreenCentredMessage(AboutText(Link->Info, platform::ApplicationVersion()));
}

void TMainForm::SaveToBin(int Bin)
{
    if (Link != nullptr)
        MemoryBins::SaveToBin(Link->Pump, Bin);
}

void TMainForm::RestoreFromBin(int Bin)
{
    if (Link != nullptr)
        MemoryBins::RestoreFromBin(Link->Pump, Bin);
}

void TMainForm::ShowMessageWindow()
{
    if (MessageForm == nullptr)
        return;
    // The text is set on every showing, so the window opens with it whatever it showed before.
    MessageForm->MessageLabel->setText(QStringLiteral("Loading. Please wait..."));
    MessageForm->show();
    // Raising brings a window that is already shown to the front.
    MessageForm->raise();
}

void TMainForm::CloseMessageWindow()
{
    if (MessageForm != nullptr)
        MessageForm->hide();
}

// The restore's "line k of n" and its Cancel live in the message window.
void TMainFormLink::ReplayProgress(int line, int lines)
{
    if (fForm.MessageForm != nullptr)
        fForm.MessageForm->ShowReplayProgress(line, lines);
}

bool TMainFormLink::ReplayCancelled()
{
    // Without a message window nothing can ask to cancel, so the restore goes on to its last line.
    return fForm.MessageForm != nullptr && fForm.MessageForm->CancelRequested();
}

void TMainFormLink::ShowReadingWindow()
{
    // The reading's Cancel is offered before the window is shown.
    if (fForm.MessageForm != nullptr)
        fForm.MessageForm->OfferReadingCancel(true);
    fForm.ShowMessageWindow();
}

bool TMainFormLink::ReadingCancelled()
{
    // As for the restore, no message window means the reading is never cancelled.
    return fForm.MessageForm != nullptr && fForm.MessageForm->CancelRequested();
}
