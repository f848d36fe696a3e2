#pragma once

#include "model/ModelRanges.h"
#include "model/UnitInfo.h"
#include "settings/HandlerResult.h"
#include "settings/SystemSettings.h"

// The logic of the system-page handlers of TMainForm, one function per handler
// and of the same name. Each updates `s` as the handler must and returns the
// line to queue; the window reads the control, calls this and applies the
// result. Indices are list positions (-1: no selection); values are the spin
// edits' values, already clamped by the spin edit.
namespace SystemHandlers {

HandlerResult SystemModeSelChange(SystemSettings& s, int index);
// Off the period grid: nothing is sent and the spin edit goes back to the
// last accepted period; its change event then queues that period again.
HandlerResult PeriodAdjChange(SystemSettings& s, const ModelRanges& ranges, double value);
HandlerResult SysBurstAdjChange(SystemSettings& s, double value);
HandlerResult SysDutyOnAdjChange(SystemSettings& s, double value);
HandlerResult SysDutyOffAdjChange(SystemSettings& s, double value);
HandlerResult AutoStartEnblClick(bool checked); // AutoStart keeps the value read
HandlerResult ShotCountEnblClick(SystemSettings& s, bool checked);
HandlerResult ClearShotCountClick(ModelFamily family);

// M41: one list for trigger and gate, so GateMode follows TriggerMode.
HandlerResult TrigModeSelChange(SystemSettings& s, ModelFamily family, int index);
HandlerResult TriggerEdgeSelClick(SystemSettings& s, ModelFamily family, int index);
HandlerResult TrigThresholdAdjChange(SystemSettings& s, ModelFamily family, double value);
HandlerResult GateModeSelChange(SystemSettings& s, int index);
HandlerResult GateLogicSelChange(SystemSettings& s, ModelFamily family, int index);
HandlerResult GateThresholdAdjChange(SystemSettings& s, double value);
HandlerResult ExternalInputClkSelChange(SystemSettings& s, ModelFamily family, int index);
HandlerResult ExternalInputClkOptionSelChange(SystemSettings& s, int index);
HandlerResult InputClockRateAdjChange(SystemSettings& s, double value);
HandlerResult InputClockLevelAdjChange(SystemSettings& s, double value);
HandlerResult ExternalOutputClkSelChange(SystemSettings& s, ModelFamily family, int index);

} // namespace SystemHandlers
