/*
 * Maps the generator's reading steps to Tango setting attributes and back. SettingAttributes walks
 * the family's system and channel steps, keeps those that have a query and an entry in kFaces, and
 * describes each one with its name, unit, limits, decimals and labels. SettingValue reads an
 * attribute's value out of the records as a double. ApplyWrite turns a written double into the
 * matching handler call, which changes the records and yields the command line. RoundedAsTheWindow
 * brings a real value to the control's resolution first. Record equality decides whether the link
 * publishes a new view.
 */
#include "TPulseSettings.h"

#include "model/ControlUnits.h"
#include "model/ValueEntry.h"
#include "settings/ChannelHandlers.h"
#include "settings/ChannelNaming.h"
#include "settings/SettingControls.h"
#include "settings/SystemHandlers.h"
#include "settings/TokenTables.h"
#include "settings/WireFormat.h"

namespace {

// One attribute per listed item: its read item, the name's final word, and how the value is typed.
struct ItemFace {
    ReadItem Item;
    const char* Name; // after "ChannelB_" for a channel setting
    TSettingKind Kind;
};

// The attribute names, the Tango way (CamelCase words). Items not listed
// (the output type, the steps without a query) are no setting of their own.
constexpr ItemFace kFaces[] = {
    {ReadItem::ShotCounterState, "ShotCounter", TSettingKind::Flag},
    {ReadItem::Period, "Period", TSettingKind::Real},
    {ReadItem::BurstCount, "BurstCount", TSettingKind::Count},
    {ReadItem::PulseMode, "PulseMode", TSettingKind::Choice},
    {ReadItem::DutyOnCount, "DutyOnCount", TSettingKind::Count},
    {ReadItem::DutyOffCount, "DutyOffCount", TSettingKind::Count},
    {ReadItem::TriggerMode, "TriggerMode", TSettingKind::Choice},
    {ReadItem::TriggerEdge, "TriggerEdge", TSettingKind::Choice},
    {ReadItem::TriggerLevel, "TriggerLevel", TSettingKind::Real},
    {ReadItem::GateMode, "GateMode", TSettingKind::Choice},
    {ReadItem::GateLogic, "GateLogic", TSettingKind::Choice},
    {ReadItem::GateLevel, "GateLevel", TSettingKind::Real},
    {ReadItem::AutoStart, "AutoStart", TSettingKind::Flag},
    {ReadItem::InputClock, "InputClock", TSettingKind::Choice},
    {ReadItem::InputClockRate, "InputClockRate", TSettingKind::Count},
    {ReadItem::InputClockLevel, "InputClockLevel", TSettingKind::Real},
    {ReadItem::InputClockOption, "InputClockOption", TSettingKind::Choice},
    {ReadItem::OutputClock, "OutputClock", TSettingKind::Choice},
    {ReadItem::ChEnable, "Enabled", TSettingKind::Flag},
    {ReadItem::ChDelay, "Delay", TSettingKind::Real},
    {ReadItem::ChWidth, "Width", TSettingKind::Real},
    {ReadItem::ChMode, "Mode", TSettingKind::Choice},
    {ReadItem::ChBurstCount, "BurstCount", TSettingKind::Count},
    {ReadItem::ChDutyOnCount, "DutyOnCount", TSettingKind::Count},
    {ReadItem::ChDutyOffCount, "DutyOffCount", TSettingKind::Count},
    {ReadItem::ChSyncSource, "SyncSource", TSettingKind::Choice},
    {ReadItem::ChPolarity, "Polarity", TSettingKind::Choice},
    {ReadItem::ChWaitCount, "WaitCount", TSettingKind::Count},
    {ReadItem::ChGateMode, "GateMode", TSettingKind::Choice},
    {ReadItem::ChOutputMode, "OutputMode", TSettingKind::Choice},
    {ReadItem::ChAmplitude, "Amplitude", TSettingKind::Real},
    {ReadItem::ChMux, "Mux", TSettingKind::Mask},
};

// A linear search that returns the first match. nullptr means the item gets no attribute.
const ItemFace* FaceOf(ReadItem item)
{
    for (const ItemFace& face : kFaces) {
        if (face.Item == item)
            return &face;
    }
    return nullptr;
}

// The decimals of the window's control, which are also those its typed
// values are rounded to (with the family's grid where it has one).
int DecimalsOf(ReadItem item, const ModelRanges& ranges)
{
    switch (item) {
    case ReadItem::Period:
        return ranges.PeriodDecimals;
    case ReadItem::ChDelay:
        return ranges.DelayDecimals;
    case ReadItem::ChWidth:
        return ranges.WidthDecimals;
    // Every other real setting (the levels and the amplitude) uses kLevelDecimals. Describe calls
    // this only for Real settings.
    default:
        return kLevelDecimals;
    }
}

double IncrementOf(ReadItem item, const ModelRanges& ranges)
{
    switch (item) {
    case ReadItem::Period:
        return ranges.PeriodIncrement;
    case ReadItem::ChDelay:
        return ranges.DelayIncrement;
    case ReadItem::ChWidth:
        return ranges.WidthIncrement;
    // 0.0 marks an item without a family grid; only Period, Delay and Width have one.
    default:
        return 0.0;
    }
}

// Label n is GetChSyncName(n), so an attribute value equals the index ApplyWrite hands back to
// GetChSyncName. With ChannelCount 4 there are 5 labels, for 0 to 4; at most 9, since the count is
// capped at 8.
QStringList SyncLabels(int channelCount)
{
    QStringList labels;
    for (int n = 0; n <= channelCount && n <= 8; ++n)
        labels.append(GetChSyncName(n));
    return labels;
}

TSettingAttribute Describe(const ReadStep& step, int channel, const ItemFace& face, const UnitInfo& info,
                           const ModelRanges& ranges, const SystemSettings& settings)
{
    TSettingAttribute a;
    a.Item = step.Item;
    a.Channel = channel;
    a.Kind = face.Kind;
    // Channel 2 with the face "Delay" gives "ChannelB_Delay" ('A' + 2 - 1). Channel 0 keeps the
    // bare name.
    a.Name = channel == 0
                 ? QLatin1String(face.Name)
                 : QStringLiteral("Channel") + QChar(u'A' + channel - 1) + QLatin1Char('_') + QLatin1String(face.Name);
    a.Unit = ControlUnit(SettingControlName(step.Item, channel));
    a.Limits = ReadingLimits(step.Item, ranges);
    if (a.Kind == TSettingKind::Real)
        a.Decimals = DecimalsOf(step.Item, ranges);
    // Sync labels follow the channel count. Output clock labels depend on the input clock setting
    // at the time of description. Other choices take the step's own tokens.
    if (step.Item == ReadItem::ChSyncSource)
        a.Labels = SyncLabels(info.ChannelCount);
    else if (step.Item == ReadItem::OutputClock)
        a.Labels = OutputClockTokens(info.Family, settings.InputClock).Entries();
    else if (step.Tokens.has_value())
        a.Labels = step.Tokens->Entries();
    return a;
}

} // namespace

// Compares only the UnitInfo fields named here, plus the settings, channels and ranges. A change
// in any other UnitInfo field makes no new view version.
bool TPulseRecords::operator==(const TPulseRecords& other) const
{
    const UnitInfo& a = Info;
    const UnitInfo& b = other.Info;
    return a.BrandCode == b.BrandCode && a.Model == b.Model && a.SerialNumber == b.SerialNumber &&
           a.FirmwareVersion == b.FirmwareVersion && a.FpgaVersion == b.FpgaVersion && a.Family == b.Family &&
           a.ChannelCount == b.ChannelCount && Settings == other.Settings && Channels == other.Channels &&
           Ranges == other.Ranges;
}

QList<TSettingAttribute> SettingAttributes(const UnitInfo& info, const ModelRanges& ranges,
                                           const SystemSettings& settings)
{
    QList<TSettingAttribute> out;
    // With no family known yet there are no attributes. The device adds them later, once the
    // generator has answered.
    if (info.Family == ModelFamily::None)
        return out;
    const auto add = [&](const QList<ReadStep>& steps, int channel) {
        for (const ReadStep& step : steps) {
            const ItemFace* face = FaceOf(step.Item);
            if (face == nullptr || step.Query.isEmpty())
                continue;
            out.append(Describe(step, channel, *face, info, ranges, settings));
        }
    };
    // System steps get channel 0; channels 1 to ChannelCount, at most 8, get their own steps.
    add(SystemReadingSteps(info.Family), 0);
    for (int n = 1; n <= info.ChannelCount && n <= 8; ++n)
        add(ChannelReadingSteps(info.Family, n), n);
    return out;
}

double SettingValue(const TSettingAttribute& a, const TPulseRecords& r)
{
    const SystemSettings& s = r.Settings;
    // Indexed even for system settings (channel 0), where the entry is read but not used. So
    // Channels must hold an entry for each channel number in use.
    const TChannelState& c = r.Channels[std::size_t(a.Channel)];
    switch (a.Item) {
    case ReadItem::ShotCounterState:
        return s.ShotCounterEnabled;
    case ReadItem::Period:
        return s.Period;
    case ReadItem::BurstCount:
        return s.BurstCount;
    case ReadItem::PulseMode:
        return s.PulseMode;
    case ReadItem::DutyOnCount:
        return s.DutyOnCount;
    case ReadItem::DutyOffCount:
        return s.DutyOffCount;
    case ReadItem::TriggerMode:
        return s.TriggerMode;
    case ReadItem::TriggerEdge:
        return s.TriggerEdge;
    case ReadItem::TriggerLevel:
        return s.TriggerLevel;
    case ReadItem::GateMode:
        return s.GateMode;
    case ReadItem::GateLogic:
        return s.GateLogic;
    case ReadItem::GateLevel:
        return s.GateLevel;
    case ReadItem::AutoStart:
        return s.AutoStart;
    case ReadItem::InputClock:
        return s.InputClock;
    case ReadItem::InputClockRate:
        return s.InputClockRate;
    case ReadItem::InputClockLevel:
        return s.InputClockLevel;
    case ReadItem::InputClockOption:
        return s.InputClockOption;
    case ReadItem::OutputClock:
        return s.OutputClock;
    case ReadItem::ChEnable:
        return c.EnableState;
    case ReadItem::ChDelay:
        return c.Delay;
    case ReadItem::ChWidth:
        return c.Width;
    case ReadItem::ChMode:
        return c.Mode;
    case ReadItem::ChBurstCount:
        return c.BurstCount;
    case ReadItem::ChDutyOnCount:
        return c.DutyOnCount;
    case ReadItem::ChDutyOffCount:
        return c.DutyOffCount;
    case ReadItem::ChSyncSource:
        return c.SyncSource;
    case ReadItem::ChPolarity:
        return c.Polarity;
    case ReadItem::ChWaitCount:
        return c.WaitCount;
    case ReadItem::ChGateMode:
        return c.GateMode;
    case ReadItem::ChOutputMode:
        return c.OutputMode;
    case ReadItem::ChAmplitude:
        return c.Amplitude;
    case ReadItem::ChMux:
        return c.MuxMask;
    // Items without an attribute read as 0.0.
    default:
        return 0.0;
    }
}

double RoundedAsTheWindow(const TSettingAttribute& a, const ModelRanges& ranges, double value)
{
    // Counts, choices, flags and masks are passed through unchanged; only real values are rounded.
    if (a.Kind != TSettingKind::Real)
        return value;
    EntryLimits limits;
    if (a.Limits.has_value()) {
        limits.Min = a.Limits->Min;
        limits.Max = a.Limits->Max;
    }
    // The resolution comes from the same decimals and grid increment as the window's control.
    // Limits apply only when the attribute has them.
    limits.Resolution = EntryResolution(DecimalsOf(a.Item, ranges), IncrementOf(a.Item, ranges));
    return ResolveTypedValue(value, limits).Value;
}

HandlerResult ApplyWrite(const TSettingAttribute& a, TPulseRecords& r, double value)
{
    using namespace SystemHandlers;
    using namespace ChannelHandlers;
    SystemSettings& s = r.Settings;
    const ModelFamily family = r.Info.Family;
    const int n = a.Channel;
    TChannelState& c = r.Channels[std::size_t(n)];
    // Choices take the value truncated toward zero, so 2.7 selects index 2. Any nonzero value, 0.5
    // included, turns a flag on.
    const int index = int(value);
    const bool on = value != 0.0;
    switch (a.Item) {
    case ReadItem::ShotCounterState:
        return ShotCountEnblClick(s, on);
    case ReadItem::Period:
        return PeriodAdjChange(s, r.Ranges, value);
    case ReadItem::BurstCount:
        return SysBurstAdjChange(s, value);
    case ReadItem::PulseMode:
        return SystemModeSelChange(s, index);
    case ReadItem::DutyOnCount:
        return SysDutyOnAdjChange(s, value);
    case ReadItem::DutyOffCount:
        return SysDutyOffAdjChange(s, value);
    case ReadItem::TriggerMode:
        return TrigModeSelChange(s, family, index);
    case ReadItem::TriggerEdge:
        return TriggerEdgeSelClick(s, family, index);
    case ReadItem::TriggerLevel:
        return TrigThresholdAdjChange(s, family, value);
    case ReadItem::GateMode:
        return GateModeSelChange(s, index);
    case ReadItem::GateLogic:
        return GateLogicSelChange(s, family, index);
    case ReadItem::GateLevel:
        return GateThresholdAdjChange(s, value);
    case ReadItem::AutoStart: {
        // The window's record keeps the value read; here the accepted value
        // is what the generator holds from now on, so the record follows it.
        HandlerResult result = AutoStartEnblClick(on);
        s.AutoStart = on ? 1 : 0;
        return result;
    }
    case ReadItem::InputClock:
        return ExternalInputClkSelChange(s, family, index);
    case ReadItem::InputClockRate:
        return InputClockRateAdjChange(s, value);
    case ReadItem::InputClockLevel:
        return InputClockLevelAdjChange(s, value);
    case ReadItem::InputClockOption:
        return ExternalInputClkOptionSelChange(s, index);
    case ReadItem::OutputClock:
        return ExternalOutputClkSelChange(s, family, index);
    case ReadItem::ChEnable:
        return SetChEnableState(c, n, on);
    case ReadItem::ChDelay:
        return SetChannelDelay(c, n, r.Ranges, value);
    case ReadItem::ChWidth:
        return SetChannelWidth(c, n, r.Ranges, value);
    case ReadItem::ChMode:
        return SetChannelMode(c, n, index);
    case ReadItem::ChBurstCount:
        return SetChannelBurst(c, n, value);
    case ReadItem::ChDutyOnCount:
        return SetChannelDCOn(c, n, value);
    case ReadItem::ChDutyOffCount:
        return SetChannelDCOff(c, n, value);
    case ReadItem::ChSyncSource:
        // The index becomes the same name that SyncLabels shows at that position.
        return SetChannelSyncSource(r.Channels, n, GetChSyncName(index), r.Info.ChannelCount);
    case ReadItem::ChPolarity:
        return SetChannelPolarity(c, n, index);
    case ReadItem::ChWaitCount:
        return SetChannelWaitCount(c, n, value);
    case ReadItem::ChGateMode:
        return SetChannelGateMode(c, n, index);
    case ReadItem::ChOutputMode:
        return SetChannelOuputMode(c, n, index);
    case ReadItem::ChAmplitude:
        return SetChAmplitude(c, n, value);
    case ReadItem::ChMux: {
        QList<bool> checks;
        const auto mask = qint64(value);
        // Bits 0 to 7 become the eight checks in order. A mask of 5 checks the first and the
        // third.
        for (int bit = 0; bit < 8; ++bit)
            checks.append(((mask >> bit) & 1) != 0);
        return SetChannelMux(c, n, checks, r.Info.ChannelCount);
    }
    default:
        return {};
    }
}
