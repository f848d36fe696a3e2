/*
 * Turns each system-page control change into the command line to queue and any follow-ups the
 * window must run, updating the SystemSettings record along the way. Most handlers build their
 * result through Queue, and the command text itself comes from SystemCommands, so a handler only
 * decides which field to store and which follow-ups to ask for. The period handler alone can
 * refuse a value, returning SetBackTo instead of a line.
 */
#include "settings/SystemHandlers.h"

#include "settings/SystemCommands.h"
#include "settings/WireFormat.h"

namespace SystemHandlers {

namespace {

// Packs a line and its follow-ups into a result; every other HandlerResult field keeps its
// default.
HandlerResult Queue(const QString& line, QList<FollowUp> then = {})
{
    HandlerResult r;
    r.Line = line;
    r.Then = std::move(then);
    return r;
}

} // namespace

HandlerResult SystemModeSelChange(SystemSettings& s, int index)
{
    // The follow-up travels with the line, so the window runs it after it has applied this result.
    HandlerResult r = Queue(SystemCommands::PulseMode(index), {FollowUp::SystemModesEnable});
    s.PulseMode = index;
    return r;
}

HandlerResult PeriodAdjChange(SystemSettings& s, const ModelRanges& ranges, double value)
{
    // A value off the PeriodIncrement grid is refused: the result has no line, only SetBackTo with
    // the last accepted period, and s.Period stays as it was.
    if (!CheckResolution(value, ranges.PeriodIncrement)) {
        HandlerResult r;
        r.SetBackTo = s.Period;
        return r;
    }
    // Stored before the line is built, so the queued command carries exactly the accepted value.
    s.Period = value;
    return Queue(SystemCommands::Period(s.Period));
}

HandlerResult SysBurstAdjChange(SystemSettings& s, double value)
{
    // The spin edit's double becomes a whole count through RoundToUInt32, and the line is built
    // from the stored count, so the record and the command always agree.
    s.BurstCount = RoundToUInt32(value);
    return Queue(SystemCommands::BurstCount(s.BurstCount));
}

HandlerResult SysDutyOnAdjChange(SystemSettings& s, double value)
{
    s.DutyOnCount = RoundToUInt32(value);
    return Queue(SystemCommands::DutyOnCount(s.DutyOnCount));
}

HandlerResult SysDutyOffAdjChange(SystemSettings& s, double value)
{
    s.DutyOffCount = RoundToUInt32(value);
    return Queue(SystemCommands::DutyOffCount(s.DutyOffCount));
}

// The record is left untouched: s.AutoStart holds the value last read from the generator, not the
// last click.
HandlerResult AutoStartEnblClick(bool checked)
{
    return Queue(SystemCommands::AutoStart(checked));
}

HandlerResult ShotCountEnblClick(SystemSettings& s, bool checked)
{
    // Stored as 1 or 0, the values the shot-count poll tests for.
    s.ShotCounterEnabled = checked ? 1 : 0;
    return Queue(SystemCommands::ShotCounter(checked));
}

HandlerResult ClearShotCountClick(ModelFamily family)
{
    return Queue(SystemCommands::ClearShotCount(family));
}

HandlerResult TrigModeSelChange(SystemSettings& s, ModelFamily family, int index)
{
    // On M41 the same index sets both trigger and gate mode, and the follow-ups refresh the
    // gate/trigger state and both mode groups.
    if (family == ModelFamily::M41) {
        HandlerResult r = Queue(SystemCommands::TriggerMode(family, index),
                                {FollowUp::GateTrigStateM400, FollowUp::TriggerModesEnable, FollowUp::GateModesEnable});
        s.GateMode = index;
        s.TriggerMode = index;
        return r;
    }
    HandlerResult r = Queue(SystemCommands::TriggerMode(family, index), {FollowUp::TriggerModesEnable});
    s.TriggerMode = index;
    return r;
}

HandlerResult TriggerEdgeSelClick(SystemSettings& s, ModelFamily family, int index)
{
    HandlerResult r = Queue(SystemCommands::TriggerEdge(family, index));
    s.TriggerEdge = index;
    return r;
}

HandlerResult TrigThresholdAdjChange(SystemSettings& s, ModelFamily family, double value)
{
    s.TriggerLevel = value;
    return Queue(SystemCommands::TriggerThreshold(family, s.TriggerLevel));
}

HandlerResult GateModeSelChange(SystemSettings& s, int index)
{
    HandlerResult r = Queue(SystemCommands::GateMode(index), {FollowUp::GateModesEnable});
    s.GateMode = index;
    return r;
}

HandlerResult GateLogicSelChange(SystemSettings& s, ModelFamily family, int index)
{
    HandlerResult r = Queue(SystemCommands::GateLogic(family, index));
    s.GateLogic = index;
    return r;
}

HandlerResult GateThresholdAdjChange(SystemSettings& s, double value)
{
    s.GateLevel = value;
    return Queue(SystemCommands::GateThreshold(s.GateLevel));
}

HandlerResult ExternalInputClkSelChange(SystemSettings& s, ModelFamily family, int index)
{
    // Stored first, because on M43 the output-clock list depends on the input clock; the follow-up
    // then updates that list.
    s.InputClock = index;
    if (family == ModelFamily::M43)
        return Queue(SystemCommands::InputClock(family, index), {FollowUp::UpdateM430OutputClock});
    return Queue(SystemCommands::InputClock(family, index));
}

HandlerResult ExternalInputClkOptionSelChange(SystemSettings& s, int index)
{
    HandlerResult r = Queue(SystemCommands::InputClockOption(index));
    s.InputClockOption = index;
    return r;
}

HandlerResult InputClockRateAdjChange(SystemSettings& s, double value)
{
    // The rate in MHz is rounded to an int before it is stored, and the stored value is passed on
    // to the command.
    s.InputClockRate = RoundToInt32(value);
    return Queue(SystemCommands::InputClockRate(s.InputClockRate));
}

HandlerResult InputClockLevelAdjChange(SystemSettings& s, double value)
{
    s.InputClockLevel = value;
    return Queue(SystemCommands::InputClockLevel(s.InputClockLevel));
}

HandlerResult ExternalOutputClkSelChange(SystemSettings& s, ModelFamily family, int index)
{
    HandlerResult r = Queue(SystemCommands::OutputClock(family, index));
    s.OutputClock = index;
    return r;
}

} // namespace SystemHandlers
