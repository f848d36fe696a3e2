/*
 * Holds the design of the eight channel pages as data and merges its two tables for one channel: a
 * row table shared by every page and a per-channel table of the values that differ. Each
 * per-channel lookup starts from a row's value and overrides only the fields that the differences
 * table holds for that channel. Channel numbers run 1 to 8 and are checked by ChannelIndex, which
 * throws std::out_of_range outside that range. The tables are static and returned by reference or
 * as static strings, so callers may keep them for the whole run.
 */
#include "ui/ChannelPageTable.h"

#include "model/ModelRanges.h"

#include <stdexcept>

namespace {

// Bounds and start value of the delay and width spin edits: delay runs from -1000 to 1000, width
// from 1e-8 to 1000, and both start at 1000.
constexpr double DesignTimeMax = 1000;

// Each row fills TChannelRow in its member order. The Enable row has a null group caption, so its
// check box sits directly in the page's frame. List rows give a control height of 0 to keep the
// list's own height. Spin rows pass {} for Combo before their TSpinDesign.
const std::vector<TChannelRow> ChannelRows = {
    {TChannelRole::Enable,
     nullptr,
     "",
     {},
     "",
     THintShown::No,
     "ChEnablebox",
     TControlKind::CheckBox,
     QRect(7, 7, 78, 17),
     "Enabled",
     "Enables or disables channel ",
     true},
    {TChannelRole::Delay,
     "Delay",
     "ChDelayGrp",
     QRect(7, 25, 200, 55),
     "Sets channel delay from selected sync source",
     THintShown::Yes,
     "ChDelayAdj",
     TControlKind::SpinEdit,
     QRect(10, 20, 180, 24),
     "",
     "",
     false,
     {},
     TSpinDesign{12, 1e-8, -DesignTimeMax, DesignTimeMax, DesignTimeMax}},
    {TChannelRole::Width,
     "Width",
     "ChWidthGrp",
     QRect(7, 85, 200, 55),
     "Sets channel pulse width",
     THintShown::Yes,
     "ChWidthAdj",
     TControlKind::SpinEdit,
     QRect(10, 20, 180, 24),
     "",
     "",
     false,
     {},
     TSpinDesign{9, 1e-8, 1e-8, DesignTimeMax, DesignTimeMax}},
    {TChannelRole::OutputMode, "Output Mode", "ChOutputModeGrp", QRect(7, 144, 102, 55), "", THintShown::No,
     "ChOutputModeSel", TControlKind::ComboBox, QRect(10, 20, 85, 0), "", "", false,
     TComboDesign{{"TTL/CMOS", "Adjustable"}, -1, "TTL/CMOS"}},
    {TChannelRole::Amplitude,
     "Amplitude (V)",
     "ChAmplitudeAdjGrp",
     QRect(115, 144, 92, 55),
     "Sets channel output amplitude",
     THintShown::Yes,
     "ChAmplitudeAdj",
     TControlKind::SpinEdit,
     QRect(10, 20, 65, 24),
     "",
     "",
     false,
     {},
     TSpinDesign{2, 0.01, ControlLimits::AmplitudeMin, ControlLimits::AmplitudeMax, 5, false}},
    {TChannelRole::Mode, "Channel Mode", "ChModeGrp", QRect(212, 25, 115, 55), "Channel pulse mode", THintShown::No,
     "ChModeSel", TControlKind::ComboBox, QRect(10, 20, 95, 0), "", "", false,
     TComboDesign{{"Normal", "Single Shot", "Burst", "Duty Cycle"}, 0, "Normal"}},
    {TChannelRole::Burst,
     "Burst Count",
     "ChBurstCountGrp",
     QRect(212, 85, 115, 55),
     "Sets channel burst count when in channel burst mode",
     THintShown::Yes,
     "ChBurstAdj",
     TControlKind::SpinEdit,
     QRect(10, 20, 95, 24),
     "",
     "",
     false,
     {},
     TSpinDesign{0, 1, ControlLimits::CountMin, 1000000, 1}},
    {TChannelRole::WaitCount,
     "Wait Count",
     "ChWaitCountGrp",
     QRect(212, 145, 115, 55),
     "Sets number of pulses to wait until outputs start",
     THintShown::Yes,
     "ChWaitCountAdj",
     TControlKind::SpinEdit,
     QRect(10, 20, 95, 24),
     "",
     "",
     false,
     {},
     TSpinDesign{0, 1, ControlLimits::WaitCountMin, 100000, 1}},
    {TChannelRole::SyncSource, "Sync Source", "ChSyncSourceGrp", QRect(332, 25, 145, 55), "Channel sync source",
     THintShown::No, "ChSyncSourceSel", TControlKind::ComboBox, QRect(10, 20, 125, 0), "", "", false,
     TComboDesign{{"T0", "Ch A", "Ch B", "Ch C", "Ch D", "Ch E", "Ch F", "Ch G", "Ch H"}, 0, "T0"}},
    {TChannelRole::Polarity, "Polarity", "PolarityGrp", QRect(332, 85, 145, 55), "Channel output polarity",
     THintShown::No, "ChPolaritySel", TControlKind::ComboBox, QRect(10, 20, 125, 0), "", "", false,
     TComboDesign{{"Inverted", "Normal"}, 0, "Inverted"}},
    {TChannelRole::Mux, "Multiplexer", "MuxGrp", QRect(332, 145, 145, 55), "", THintShown::No, "MuxSelect",
     TControlKind::CheckListBox, QRect(10, 15, 125, 36), "", "", false,
     TComboDesign{{"A", "B", "C", "D", "E", "F", "G", "H"}, -1, ""}},
    {TChannelRole::DutyOn,
     "Duty Cycle On",
     "ChDutyOnGrp",
     QRect(482, 25, 115, 55),
     "Sets channel number of on counts when in channel duty cycle mode",
     THintShown::PerChannel,
     "ChDutyOnAdj",
     TControlKind::SpinEdit,
     QRect(10, 20, 95, 24),
     "",
     "",
     false,
     {},
     TSpinDesign{0, 1, ControlLimits::CountMin, 1000000, 1000000}},
    {TChannelRole::DutyOff,
     "Duty Cycle Off",
     "ChDutyOffGrp",
     QRect(482, 85, 115, 55),
     "Sets channel number of off counts when in channel duty cycle mode",
     THintShown::PerChannel,
     "ChDutyOffAdj",
     TControlKind::SpinEdit,
     QRect(10, 20, 95, 24),
     "",
     "",
     false,
     {},
     TSpinDesign{0, 1, ControlLimits::CountMin, 1000000, 1000000}},
    {TChannelRole::GateMode, "Gate Mode", "ChGateModeGrp", QRect(482, 145, 115, 55), "", THintShown::No,
     "ChGateModeSel", TControlKind::ComboBox, QRect(10, 20, 95, 0), "", "", false,
     TComboDesign{{"Disabled", "Pulse Inh", "Out Inh"}, -1, "Disabled"}},
};

// The design values that differ from page to page; they hold until the
// generator is read and its ranges replace them.
const std::array<TChannelDifferences, ChannelPageTable::ChannelCount> ChannelDifferences = {{
    {12, 1000, 1000000, true, 1000000, 1000000, false, 25, true},
    {12, 1000, 1000000, true, 1000000, 1000000, true, 24, true},
    {12, 2e-7, 1, true, 1000000, 1, true, 24, true},
    {12, 2e-7, 1, true, 100000, 1, true, 24, true},
    {9, 2e-7, 1, true, 100000, 1, true, 24, false},
    {9, 2e-7, 1, false, 100000, 1, true, 24, true},
    {9, 2e-7, 1, true, 100000, 1, true, 24, true},
    {9, 2e-7, 1, true, 100000, 1, true, 24, true},
}};

// Indexed by ChannelIndex, so entry 0 belongs to channel 1 (A). The same holds for PageNames.
constexpr std::array<const char*, ChannelPageTable::ChannelCount> PageCaptions = {"Ch A", "Ch B", "Ch C", "Ch D",
                                                                                  "Ch E", "Ch F", "Ch G", "Ch H"};
constexpr std::array<const char*, ChannelPageTable::ChannelCount> PageNames = {"TabChA", "TabChB", "TabChC", "TabChD",
                                                                               "TabChE", "TabChF", "TabChG", "TabChH"};

// Maps channel 1..8 to index 0..7; for example, channel 3 gives 2. Because every per-channel table
// lookup goes through it, the .at() checks below never see a bad index.
int ChannelIndex(int Channel)
{
    if (Channel < 1 || Channel > ChannelPageTable::ChannelCount)
        throw std::out_of_range("channel number outside 1..8");
    return Channel - 1;
}

} // namespace

const std::vector<TChannelRow>& ChannelPageTable::Rows()
{
    return ChannelRows;
}

const TChannelDifferences& ChannelPageTable::Differences(int Channel)
{
    // For example, channel 5 (E) gives index 4: delay decimals 9, and the page is not enabled at
    // design time.
    return ChannelDifferences.at(static_cast<std::size_t>(ChannelIndex(Channel)));
}

// Copies the row's Spin and overrides fields only for Delay, Width, Burst and WaitCount. Other
// rows, Amplitude among them, come back unchanged, and a row that is not a spin edit gives its
// default TSpinDesign.
TSpinDesign ChannelPageTable::SpinDesign(const TChannelRow& Row, int Channel)
{
    const TChannelDifferences& differences = Differences(Channel);
    TSpinDesign design = Row.Spin;
    switch (Row.Role) {
    case TChannelRole::Delay:
        // Channels A to D show 12 decimals and E to H show 9.
        design.Decimals = differences.DelayDecimals;
        break;
    case TChannelRole::Width:
        // For example, Width on channel C starts at 2e-7 instead of the row's 1000.
        design.Value = differences.WidthValue;
        break;
    case TChannelRole::Burst:
        design.Value = differences.BurstValue;
        // Only channel F turns the group separator off for its burst count.
        design.Grouped = differences.BurstGrouped;
        break;
    case TChannelRole::WaitCount:
        // Channels A to C allow a wait count up to 1000000, D to H up to 100000; this replaces the
        // row's maximum of 100000.
        design.MaxValue = differences.WaitCountMaxValue;
        design.Value = differences.WaitCountValue;
        break;
    default:
        break;
    }
    return design;
}

// Only spin edits take the channel's height: 25 on channel A and 24 on the others. Check boxes and
// lists keep the row's rectangle, including a list's height of 0.
QRect ChannelPageTable::ControlRect(const TChannelRow& Row, int Channel)
{
    QRect rect = Row.ControlRect;
    if (Row.Kind == TControlKind::SpinEdit)
        rect.setHeight(Differences(Channel).SpinEditHeight);
    return rect;
}

// Only the two duty-cycle rows are PerChannel; their hints are hidden on channel A and shown on B
// to H.
bool ChannelPageTable::GroupHintShown(const TChannelRow& Row, int Channel)
{
    switch (Row.GroupHintShown) {
    case THintShown::Yes:
        return true;
    case THintShown::PerChannel:
        return Differences(Channel).DutyHintsShown;
    case THintShown::No:
        break;
    }
    // Reached for THintShown::No.
    return false;
}

// Only the Enable row depends on the channel here, so a bad channel throws only for that row.
QString ChannelPageTable::ControlHint(const TChannelRow& Row, int Channel)
{
    QString hint = QString::fromLatin1(Row.ControlHint);
    // Channel 3 gives u'A' + 2 = 'C', which yields "Enables or disables channel C".
    if (Row.Role == TChannelRole::Enable)
        hint += QChar(char16_t(u'A' + ChannelIndex(Channel)));
    return hint;
}

const char* ChannelPageTable::PageCaption(int Channel)
{
    // Returns a string literal, so the pointer stays valid for the whole run.
    return PageCaptions.at(static_cast<std::size_t>(ChannelIndex(Channel)));
}

const char* ChannelPageTable::PageName(int Channel)
{
    return PageNames.at(static_cast<std::size_t>(ChannelIndex(Channel)));
}
