// Handlers of the channel controls: one per kind, for all eight channels.

#include "ui/TMainForm.h"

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
