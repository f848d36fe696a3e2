// Handlers of the main window's controls and menu entries. Each is bound to
// its control when the window is built; the setting handlers, the storage and
// tool commands and the run/stop button get their work as the parts behind
// them (command queue, settings, storage, capture) are wired in. Until then
// they deliberately do nothing.

#include "ui/CommandTerminal.h"
#include "ui/TMainForm.h"

// --- main menu -----------------------------------------------------------------
void TMainForm::Exit1Click() {}
void TMainForm::R1Click() {}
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

// --- system timer, trigger, gate and clocks --------------------------------------
void TMainForm::RunStopbtnClick() {}
void TMainForm::SystemModeSelChange() {}
void TMainForm::PeriodAdjChange() {}
void TMainForm::SysBurstAdjChange() {}
void TMainForm::AutoStartEnblClick() {}
void TMainForm::SysDutyOnAdjChange() {}
void TMainForm::SysDutyOffAdjChange() {}
void TMainForm::TrigModeSelChange() {}
void TMainForm::TriggerEdgeSelClick() {}
void TMainForm::TrigThresholdAdjChange() {}
void TMainForm::GateModeSelChange() {}
void TMainForm::GateLogicSelChange() {}
void TMainForm::GateThresholdAdjChange() {}
void TMainForm::ShotCountEnblClick() {}
void TMainForm::ClearShotCountClick() {}
void TMainForm::ExternalInputClkSelChange() {}
void TMainForm::ExternalInputClkOptionSelChange() {}
void TMainForm::InputClockRateAdjChange() {}
void TMainForm::InputClockLevelAdjChange() {}
void TMainForm::ExternalOutputClkSelChange() {}

// --- channels ------------------------------------------------------------------
void TMainForm::SetChEnableState() {}
void TMainForm::SetChannelDelay() {}
void TMainForm::SetChannelWidth() {}
void TMainForm::SetChannelOuputMode() {}
void TMainForm::SetChAmplitude() {}
void TMainForm::SetChannelMode() {}
void TMainForm::SetChannelBurst() {}
void TMainForm::SetChannelWaitCount() {}
void TMainForm::SetChannelSyncSource() {}
void TMainForm::SetChannelPolarity() {}
void TMainForm::SetChannelMux() {}
void TMainForm::SetChannelDCOn() {}
void TMainForm::SetChannelDCOff() {}
void TMainForm::SetChannelGateMode() {}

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
