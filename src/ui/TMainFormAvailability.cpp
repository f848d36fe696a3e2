// The model's ranges applied to the spin edits, and the rules that decide
// which controls the current modes and the model family allow.

#include "ui/TMainForm.h"

void TMainForm::SetResolutionRanges() {}
void TMainForm::SystemModesEnable() {}
void TMainForm::ChModesEnable(int) {}
void TMainForm::TriggerModesEnable() {}
void TMainForm::GateModesEnable() {}
void TMainForm::GateTrigStateM400() {}
void TMainForm::UpdateM430OutputClock() {}
