// Handlers of the system timer, trigger, gate and clock controls.

#include "ui/TMainForm.h"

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
