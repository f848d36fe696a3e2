#pragma once

#include <QString>

#include "model/UnitInfo.h"
#include "settings/TokenTable.h"

// Every selection list of the system and channel pages, per family where the
// family changes it. Tables that differ by family take the family; all others
// are the same for every unit.

TokenTable PulseModeTokens();                     // SystemModeSel
TokenTable TriggerModeTokens(ModelFamily family); // TrigModeSel: M41 adds "Gate"
TokenTable TriggerEdgeTokens();                   // TriggerEdgeSel
TokenTable GateModeTokens();                      // GateModeSel
TokenTable GateLogicTokens();                     // GateLogicSel
// ExternalInputClkSel. All but M43 also accept the bare frequency ("20") on
// read-back; M43 has its own three entries.
TokenTable InputClockTokens(ModelFamily family);
TokenTable InputClockOptionTokens(); // ExternalInputClkOptionSel (M43)
// ExternalOutputClkSel. On M43 the entry texts follow the input clock (0, or
// any other value), the tokens do not.
TokenTable OutputClockTokens(ModelFamily family, int inputClock);

TokenTable ChannelModeTokens();     // ChModeSel1..8
TokenTable PolarityTokens();        // ChPolaritySel1..8
TokenTable ChannelGateModeTokens(); // ChGateModeSel1..8
TokenTable OutputModeTokens();      // ChOutputModeSel1..8

// Output-driver code of a channel (the calibration type reply); 0 for any
// reply outside the table.
int OutputTypeOfReply(const QString& reply);
