/*
 * Turns the window's mode choices, the unit's family and its channel count into ordered lists of
 * control states, each naming a control by objectName with an enabled flag and, only where a rule
 * decides it, a visibility. Every function builds a fresh list from its arguments alone, and the
 * window applies the entries in the order given. A mode outside a rule's range gives an empty list
 * rather than a partial one. Channel controls are named as a stem followed by the channel number.
 */
#include "model/Availability.h"

namespace {

// Joins the stem and the channel as decimal text: ("ChBurstAdj", 3) gives "ChBurstAdj3", the name
// a channel control carries.
QString Numbered(const char* stem, int channel)
{
    return QLatin1String(stem) + QString::number(channel);
}

// Every name gets the same enabled flag and no visibility, so the window leaves those controls
// shown or hidden as they are.
void SetAll(QList<ControlState>& out, std::initializer_list<const char*> names, bool enabled)
{
    for (const char* name : names)
        out.append({QLatin1String(name), enabled, std::nullopt});
}

} // namespace

namespace Availability {

QList<ControlState> SystemModesEnable(int pulseMode)
{
    // Modes outside 0..3 return nothing, so no control changes.
    if (pulseMode < 0 || pulseMode > 3)
        return {};
    // Only modes 2 and 3 open anything: mode 0 or 1 gives all five controls disabled.
    const bool burst = pulseMode == 2;
    const bool duty = pulseMode == 3;
    QList<ControlState> out;
    SetAll(out, {"BurstCountGrp", "SysBurstAdj"}, burst);
    SetAll(out, {"DutyCycleGrp", "SysDutyOnAdj", "SysDutyOffAdj"}, duty);
    return out;
}

QList<ControlState> ChModesEnable(int channel, int channelMode)
{
    // Channel 9 or mode 4 yields an empty list rather than a name the window does not have.
    if (channel < 1 || channel > 8 || channelMode < 0 || channelMode > 3)
        return {};
    const bool burst = channelMode == 2;
    const bool duty = channelMode == 3;
    // Burst and duty controls exclude each other: mode 3 on channel 2 gives ChBurstCountGrp2 and
    // ChBurstAdj2 disabled and the four duty controls of channel 2 enabled.
    return {{Numbered("ChBurstCountGrp", channel), burst, std::nullopt},
            {Numbered("ChBurstAdj", channel), burst, std::nullopt},
            {Numbered("ChDutyOnGrp", channel), duty, std::nullopt},
            {Numbered("ChDutyOnAdj", channel), duty, std::nullopt},
            {Numbered("ChDutyOffGrp", channel), duty, std::nullopt},
            {Numbered("ChDutyOffAdj", channel), duty, std::nullopt}};
}

QList<ControlState> TriggerModesEnable(int triggerMode)
{
    // Any other mode, 2 included, returns an empty list, so the controls keep their state.
    if (triggerMode != 0 && triggerMode != 1)
        return {};
    QList<ControlState> out;
    SetAll(out, {"ExtThresholdGrp", "TrigThresholdAdj", "ExtTrigEdgeGrp", "TriggerEdgeSel"}, triggerMode == 1);
    return out;
}

QList<ControlState> GateModesEnable(int gateMode, ModelFamily family, int channelCount)
{
    QList<ControlState> out;
    // Gate mode is not range-checked: any value but 0, negative ones included, opens threshold and
    // logic.
    SetAll(out, {"GateThresholdGrp", "GateThresholdAdj", "GateLogicGrp", "GateLogicSel"}, gateMode != 0);
    // Example: gate mode 1 opens the channel gate lists on M41 but closes them on M42, where only
    // mode 3 opens them.
    const bool channelLists = family == ModelFamily::M41 ? gateMode > 0 : gateMode == 3;
    // A count of 0 or less appends no channel entries.
    const int last = channelCount < 8 ? channelCount : 8;
    for (int n = 1; n <= last; ++n)
        out.append({Numbered("ChGateModeSel", n), channelLists, std::nullopt});
    return out;
}

QList<ControlState> GateTrigStateM400(int trigModeIndex)
{
    const auto edge = QStringLiteral("ExtTrigEdgeGrp");
    const auto logic = QStringLiteral("GateLogicGrp");
    const auto thresholdGrp = QStringLiteral("ExtThresholdGrp");
    const auto threshold = QStringLiteral("TrigThresholdAdj");
    // Edge and logic groups also get a visibility, so at most one of them shows in the spot they
    // share (neither at mode 0); the two threshold controls change only their enabled flag.
    switch (trigModeIndex) {
    case 0:
        return {{edge, false, false}, {logic, false, false}, {thresholdGrp, false, {}}, {threshold, false, {}}};
    case 1:
        return {{edge, true, true}, {logic, false, false}, {thresholdGrp, true, {}}, {threshold, true, {}}};
    case 2:
        return {{edge, false, false}, {logic, true, true}, {thresholdGrp, true, {}}, {threshold, true, {}}};
    default:
        return {};
    }
}

QList<ControlState> ChannelTabStates(int channelCount)
{
    QList<ControlState> out;
    // Tabs C..H are closed and hidden first and the pairs below re-open some, so the window must
    // apply the list in order for the later entry of a tab to win.
    for (const char* tab : {"TabChC", "TabChD", "TabChE", "TabChF", "TabChG", "TabChH"})
        out.append({QLatin1String(tab), false, false});
    const auto open = [&out](char first, char second) {
        out.append({QStringLiteral("TabCh") + QLatin1Char(first), true, true});
        out.append({QStringLiteral("TabCh") + QLatin1Char(second), true, true});
    };
    // Example: 5 channels open only C and D; 7 open C to F; only exactly 8 opens G and H, so a
    // count of 10 leaves them closed.
    if (channelCount >= 4)
        open('C', 'D');
    if (channelCount >= 6)
        open('E', 'F');
    if (channelCount == 8)
        open('G', 'H');
    return out;
}

FamilyLayout FamilyHiddenGroups(ModelFamily family)
{
    FamilyLayout layout;
    // M41 hides four groups that are also disabled and a label that is only hidden; M43 and None
    // keep the default layout.
    switch (family) {
    case ModelFamily::M41:
        layout.Hidden = {{QStringLiteral("AdditionalPage"), true},
                         {QStringLiteral("GateLogicGrp"), true},
                         {QStringLiteral("GateModeGrp"), true},
                         {QStringLiteral("GateThresholdGrp"), true},
                         {QStringLiteral("FPGAVersionlbl"), false}};
        layout.MoveGateLogicOntoTriggerEdge = true;
        break;
    case ModelFamily::M42:
    case ModelFamily::V12:
    case ModelFamily::V11:
        layout.Hidden = {{QStringLiteral("ExternalOptionGrp"), false},
                         {QStringLiteral("InputClockRateGrp"), false},
                         {QStringLiteral("InputClockLevelGrp"), false}};
        // Only these families resize the external input clock group; elsewhere the height stays 0,
        // which means unchanged.
        layout.ExternalInputClkGrpHeight = 60;
        break;
    case ModelFamily::M32:
        layout.Hidden = {{QStringLiteral("ExternalInputClkGrp"), false},
                         {QStringLiteral("ExternalOutputClkGrp"), false}};
        break;
    case ModelFamily::M43:
    case ModelFamily::None:
        break;
    }
    return layout;
}

} // namespace Availability
