#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "model/UnitInfo.h"

// One control's state as an availability rule decides it. `Visible` is set
// only where the rule changes visibility too; otherwise visibility is left alone.
struct ControlState {
    QString Control; // objectName, e.g. "BurstCountGrp", "ChGateModeSel3", "TabChC"
    bool Enabled;
    std::optional<bool> Visible;

    bool operator==(const ControlState&) const = default;
};

// A control the family does not have, hidden once by the reading.
struct HiddenControl {
    QString Control;
    bool AlsoDisabled;

    bool operator==(const HiddenControl&) const = default;
};

// What the reading changes in the window's layout for a family.
struct FamilyLayout {
    QList<HiddenControl> Hidden;
    // M41: GateLogicGrp takes the place (left, top) of ExtTrigEdgeGrp; the two
    // then take turns in that spot, governed by GateTrigStateM400.
    bool MoveGateLogicOntoTriggerEdge = false;
    // Height in pixels for ExternalInputClkGrp, 0 when it keeps its height.
    int ExternalInputClkGrpHeight = 0;
};

// The rules that decide which controls the operator may use. They keep no
// state and touch nothing: each returns the states the window applies, in
// order. A mode value the rule does not list yields an empty list, so the
// controls keep what they have.
namespace Availability {

// Pulse mode: 2 Burst opens the burst count, 3 Duty Cycle the duty counts.
QList<ControlState> SystemModesEnable(int pulseMode);

// Channel `channel` (1..8) in channel mode `channelMode` (0 Normal .. 3 Duty Cycle).
QList<ControlState> ChModesEnable(int channel, int channelMode);

// Trigger mode 0 closes, 1 opens threshold and edge; 2 (M41 "Gate") changes nothing.
QList<ControlState> TriggerModesEnable(int triggerMode);

// The gate threshold and logic follow any gate mode but 0; the channel gate
// lists of channels 1..channelCount follow "Channel" (3), or on M41 any
// trigger mode above 0. Channels above the count are not listed.
QList<ControlState> GateModesEnable(int gateMode, ModelFamily family, int channelCount);

// M41 only: the edge group and the gate logic group share one spot and take
// turns; the threshold serves both.
QList<ControlState> GateTrigStateM400(int trigModeIndex);

// The channel pages fitted to the channel count: C..H closed and hidden first,
// then opened in pairs (C, D from 4 channels, E, F from 6, G, H at 8).
QList<ControlState> ChannelTabStates(int channelCount);

// Groups the family does not have. M41's are hidden where the reading handles
// the shot counter (before the ranges); the others' where it reads the clocks.
FamilyLayout FamilyHiddenGroups(ModelFamily family);

} // namespace Availability
