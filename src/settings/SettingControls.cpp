/*
 * Maps reading items to main-window control names through one static table, and lists for each
 * part the items a family's reading asks for. SettingControlName takes the first table entry whose
 * item matches and whose per-channel flag agrees with the part, appending the channel's number for
 * a channel control. AskedSettings is derived from the ReadingPlan steps, so it follows that
 * plan's family differences. The fixed "not read" texts every face shows are also defined here.
 */
#include "settings/SettingControls.h"

const QList<SettingControl>& SettingControls()
{
    // A function-local static, built once on first call and handed out by reference for the rest
    // of the program.
    static const QList<SettingControl> table = {
        {ReadItem::ShotCounterState, "ShotCountEnbl", false},
        {ReadItem::Period, "PeriodAdj", false},
        {ReadItem::BurstCount, "SysBurstAdj", false},
        {ReadItem::PulseMode, "SystemModeSel", false},
        {ReadItem::DutyOnCount, "SysDutyOnAdj", false},
        {ReadItem::DutyOffCount, "SysDutyOffAdj", false},
        {ReadItem::TriggerMode, "TrigModeSel", false},
        {ReadItem::TriggerEdge, "TriggerEdgeSel", false},
        {ReadItem::TriggerLevel, "TrigThresholdAdj", false},
        {ReadItem::GateMode, "GateModeSel", false},
        {ReadItem::GateLogic, "GateLogicSel", false},
        {ReadItem::GateLevel, "GateThresholdAdj", false},
        {ReadItem::AutoStart, "AutoStartEnbl", false},
        {ReadItem::InputClock, "ExternalInputClkSel", false},
        {ReadItem::InputClockRate, "InputClockRateAdj", false},
        {ReadItem::InputClockLevel, "InputClockLevelAdj", false},
        {ReadItem::InputClockOption, "ExternalInputClkOptionSel", false},
        {ReadItem::OutputClock, "ExternalOutputClkSel", false},
        {ReadItem::ChEnable, "ChEnablebox", true},
        {ReadItem::ChDelay, "ChDelayAdj", true},
        {ReadItem::ChWidth, "ChWidthAdj", true},
        {ReadItem::ChMode, "ChModeSel", true},
        {ReadItem::ChBurstCount, "ChBurstAdj", true},
        {ReadItem::ChDutyOnCount, "ChDutyOnAdj", true},
        {ReadItem::ChDutyOffCount, "ChDutyOffAdj", true},
        {ReadItem::ChSyncSource, "ChSyncSourceSel", true},
        {ReadItem::ChPolarity, "ChPolaritySel", true},
        {ReadItem::ChWaitCount, "ChWaitCountAdj", true},
        {ReadItem::ChGateMode, "ChGateModeSel", true},
        {ReadItem::ChOutputMode, "ChOutputModeSel", true},
        {ReadItem::ChAmplitude, "ChAmplitudeAdj", true},
        {ReadItem::ChMux, "MuxSelect", true},
    };
    return table;
}

QString SettingControlName(ReadItem item, int channel)
{
    // A part outside 0..8 names no control.
    if (channel < 0 || channel > 8)
        return {};
    for (const SettingControl& control : SettingControls()) {
        // The flag must match the part: ChDelay with part 3 gives "ChDelayAdj3", Period with part
        // 0 gives "PeriodAdj", and ChDelay with part 0 finds nothing. Items absent from the table,
        // such as the output type, also give an empty name.
        if (control.Item != item || control.PerChannel != (channel > 0))
            continue;
        const QString name = QString::fromLatin1(control.Name);
        return control.PerChannel ? name + QString::number(channel) : name;
    }
    return {};
}

QList<ReadItem> AskedSettings(ModelFamily family, int channel)
{
    QList<ReadItem> items;
    const QList<ReadStep> steps = channel == 0 ? SystemReadingSteps(family) : ChannelReadingSteps(family, channel);
    for (const ReadStep& step : steps) {
        // Skips local steps and keeps the first occurrence of an item, so each item is listed once
        // in reading order.
        if (!step.Query.isEmpty() && !items.contains(step.Item))
            items.append(step.Item);
    }
    return items;
}

QString NotReadShown()
{
    return QStringLiteral("not read");
}

QString NotReadNote()
{
    return QStringLiteral("Not read from the generator.");
}
