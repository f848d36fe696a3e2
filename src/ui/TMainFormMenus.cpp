// The main menu: program, storage and tool commands.

#include "ui/TMainForm.h"

#include <QCloseEvent>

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
    FormClose();
    QMainWindow::closeEvent(Event);
}
void TMainForm::Save1Click() {}
void TMainForm::Save2Click() {}
void TMainForm::Save3Click() {}
void TMainForm::Save4Click() {}
void TMainForm::Save5Click() {}
void TMainForm::Save6Click() {}
void TMainForm::Save7Click() {}
void TMainForm::Save8Click() {}
void TMainForm::Save9Click() {}
void TMainForm::Save10Click() {}
void TMainForm::Save11Click() {}
void TMainForm::Save12Click() {}
void TMainForm::Default01Click() {}
void TMainForm::Restore1Click() {}
void TMainForm::Restore2Click() {}
void TMainForm::Restore3Click() {}
void TMainForm::Restore4Click() {}
void TMainForm::Restore5Click() {}
void TMainForm::Restore6Click() {}
void TMainForm::Restore7Click() {}
void TMainForm::Restore8Click() {}
void TMainForm::Restore9Click() {}
void TMainForm::Restore10Click() {}
void TMainForm::Restore11Click() {}
void TMainForm::Restore12Click() {}
void TMainForm::SaveToFile1Click() {}
void TMainForm::RestoreSettingsFromFile1Click() {}
void TMainForm::Up1Click() {}
void TMainForm::CaptureScreenShot1Click() {}
void TMainForm::EnableLoggingMenuClick() {}
void TMainForm::WebSite1Click() {}
void TMainForm::About1Click() {}
