#pragma once

#include <QtGlobal>

// The panel's record of the system timer, trigger, gate and clocks: the last
// value read back from the generator or sent to it. Indices are positions in
// the token tables (TokenTables.h); -1 means a list without a selection.
// All fields start at zero and are never reset.
struct SystemSettings {
    double Period = 0.0;          // seconds, last accepted period
    int PulseMode = 0;            // SystemModeSel
    quint32 BurstCount = 0;       // SysBurstAdj
    quint32 DutyOnCount = 0;      // SysDutyOnAdj
    quint32 DutyOffCount = 0;     // SysDutyOffAdj
    int TriggerMode = 0;          // TrigModeSel
    int TriggerEdge = 0;          // TriggerEdgeSel
    double TriggerLevel = 0.0;    // volts, TrigThresholdAdj
    int GateMode = 0;             // GateModeSel; on M41 a copy of TriggerMode
    int GateLogic = 0;            // GateLogicSel
    double GateLevel = 0.0;       // volts, GateThresholdAdj
    int ShotCounterEnabled = 0;   // 1 = the status poll reads the shot count
    int AutoStart = 0;            // value read for auto start; 1 = on
    int InputClock = 0;           // ExternalInputClkSel
    int InputClockRate = 0;       // MHz, InputClockRateAdj (M43)
    double InputClockLevel = 0.0; // volts, InputClockLevelAdj (M43)
    int InputClockOption = 0;     // ExternalInputClkOptionSel (M43)
    int OutputClock = 0;          // ExternalOutputClkSel

    bool operator==(const SystemSettings&) const = default;
};
