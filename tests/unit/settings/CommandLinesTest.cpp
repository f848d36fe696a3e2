/*
 * Checks, row by row, the exact command line that each system, trigger/gate/clock and channel
 * handler queues for one input, and the fixed Run and Stop lines. Each row holds three things: a
 * label, a lambda that calls one handler on records made fresh for the test, and the expected
 * line. The single parameterised test HandlerLine runs every row of the three tables and compares
 * only the result's Line. An empty expected line marks an input the handler refuses, such as a
 * period or delay off the family's grid. RangesOf builds the per-family limits that the period,
 * delay and width handlers take.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "settings/ChannelHandlers.h"
#include "settings/SystemCommands.h"
#include "settings/SystemHandlers.h"

namespace {

// Builds a ModelRanges for one family by having FillModelRanges fill a default-constructed record.
// Each row then gets its own copy of the limits, so no state is shared between rows.
ModelRanges RangesOf(ModelFamily family)
{
    ModelRanges r;
    FillModelRanges(r, family);
    return r;
}

using M = ModelFamily;

// Each case starts from fresh, all-zero records, as the program does.
struct LineCase {
    // Label that PrintTo shows in parameter names and that is streamed after a failed comparison.
    const char* what;
    // Takes both records so that system rows and channel rows fit one table type; a row simply
    // ignores the record its handler does not use.
    std::function<HandlerResult(SystemSettings&, TChannelStateArray&)> run;
    // Expected text of the queued line; an empty string means the handler is expected to queue
    // nothing.
    const char* line;
};

// gtest finds this overload by argument-dependent lookup when it prints a parameter. Printing only
// the label keeps the std::function member out of the output, which gtest could otherwise only
// show as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.what;
}

// Exists only to bind the parameter type LineCase for TEST_P and the instantiations below.
class HandlerLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(HandlerLine, QueuesExactlyThisLine)
{
    SystemSettings s;
    TChannelStateArray ch{};
    // Only Line is compared here; what the handler stores and the follow-ups it asks for are not
    // checked in this file.
    const HandlerResult r = GetParam().run(s, ch);
    // Converting to std::string lets the check compare by content against the row's const char*.
    // The streamed label then names the failing row.
    EXPECT_EQ(r.Line.toStdString(), GetParam().line) << GetParam().what;
}

namespace SH = SystemHandlers;
namespace CH = ChannelHandlers;

// Pulse mode indices 0 to 3 give NORM, SING, BURS and DCYC, while -1 leaves the prefix with an
// empty word. Periods go out with nine decimals, so 1 µs becomes 0.000001000. The V12 value
// 0.00000100005 is accepted, but the text still shows only nine decimals. The same 15 ns is
// refused on M42 (empty line) yet sent for family None. Counts round half to even: 250.5 gives 250
// and 3.5 gives 4. 4000000000 is printed in full, with no exponent. Clearing the shot count adds
// TCNTS for every listed family except V12.
const LineCase kSystemCases[] = {
    {"pulse mode Continuous", [](auto& s, auto&) { return SH::SystemModeSelChange(s, 0); }, ":PULS0:MOD NORM"},
    {"pulse mode Single Shot", [](auto& s, auto&) { return SH::SystemModeSelChange(s, 1); }, ":PULS0:MOD SING"},
    {"pulse mode Burst", [](auto& s, auto&) { return SH::SystemModeSelChange(s, 2); }, ":PULS0:MOD BURS"},
    {"pulse mode Duty Cycle", [](auto& s, auto&) { return SH::SystemModeSelChange(s, 3); }, ":PULS0:MOD DCYC"},
    {"pulse mode without selection", [](auto& s, auto&) { return SH::SystemModeSelChange(s, -1); }, ":PULS0:MOD "},
    {"M42 period 1 us", [](auto& s, auto&) { return SH::PeriodAdjChange(s, RangesOf(M::M42), 0.000001); },
     ":PULS0:PER 0.000001000"},
    {"M42 period 1 ms", [](auto& s, auto&) { return SH::PeriodAdjChange(s, RangesOf(M::M42), 0.001); },
     ":PULS0:PER 0.001000000"},
    {"V12 period on the 50 ps grid, nine decimals sent",
     [](auto& s, auto&) { return SH::PeriodAdjChange(s, RangesOf(M::V12), 0.00000100005); }, ":PULS0:PER 0.000001000"},
    {"M42 period off the grid", [](auto& s, auto&) { return SH::PeriodAdjChange(s, RangesOf(M::M42), 0.000000015); },
     ""},
    {"family None accepts any period",
     [](auto& s, auto&) { return SH::PeriodAdjChange(s, RangesOf(M::None), 0.000000015); }, ":PULS0:PER 0.000000015"},
    {"burst count", [](auto& s, auto&) { return SH::SysBurstAdjChange(s, 250); }, ":PULS0:BCO 250"},
    {"burst count half to even", [](auto& s, auto&) { return SH::SysBurstAdjChange(s, 250.5); }, ":PULS0:BCO 250"},
    {"burst count largest", [](auto& s, auto&) { return SH::SysBurstAdjChange(s, 4000000000.0); },
     ":PULS0:BCO 4000000000"},
    {"duty on count", [](auto& s, auto&) { return SH::SysDutyOnAdjChange(s, 7); }, ":PULS0:PCO 7"},
    {"duty off count half to even", [](auto& s, auto&) { return SH::SysDutyOffAdjChange(s, 3.5); }, ":PULS0:OCO 4"},
    {"auto start on", [](auto&, auto&) { return SH::AutoStartEnblClick(true); }, ":SYST:AUT 1"},
    {"auto start off", [](auto&, auto&) { return SH::AutoStartEnblClick(false); }, ":SYST:AUT 0"},
    {"shot counter on", [](auto& s, auto&) { return SH::ShotCountEnblClick(s, true); }, ":PULS0:COUN:STAT 1"},
    {"shot counter off", [](auto& s, auto&) { return SH::ShotCountEnblClick(s, false); }, ":PULS0:COUN:STAT 0"},
    {"clear shot count V12", [](auto&, auto&) { return SH::ClearShotCountClick(M::V12); }, ":PULS0:COUN:CL"},
    {"clear shot count M42", [](auto&, auto&) { return SH::ClearShotCountClick(M::M42); }, ":PULS0:COUN:CL TCNTS"},
    {"clear shot count M43", [](auto&, auto&) { return SH::ClearShotCountClick(M::M43); }, ":PULS0:COUN:CL TCNTS"},
    {"clear shot count V11", [](auto&, auto&) { return SH::ClearShotCountClick(M::V11); }, ":PULS0:COUN:CL TCNTS"},
    {"clear shot count M32", [](auto&, auto&) { return SH::ClearShotCountClick(M::M32); }, ":PULS0:COUN:CL TCNTS"},
};

// M41 takes the EXT keyword where M42 and M43 use TRIG, and on M41 gate logic becomes EXT:POL.
// Trigger, gate and clock levels are printed with two decimals: 2.5 gives 2.50 and 15 gives 15.00.
// M43 input clocks go to ICL:MOD with their own words, while the other families use ICL. Output
// clock words depend on both family and index: M42 10 gives 100, M32 4 gives 14, M43 7 gives TO
// and M43 3 gives AUX2. The clock rate rounds half to even: 40.5 gives 40 and 41.5 gives 42.
const LineCase kTriggerCases[] = {
    {"M42 Triggered", [](auto& s, auto&) { return SH::TrigModeSelChange(s, M::M42, 1); }, ":PULS0:TRIG:MOD TRIG"},
    {"M43 Disabled", [](auto& s, auto&) { return SH::TrigModeSelChange(s, M::M43, 0); }, ":PULS0:TRIG:MOD DIS"},
    {"M41 Triggered", [](auto& s, auto&) { return SH::TrigModeSelChange(s, M::M41, 1); }, ":PULS0:EXT:MOD TRIG"},
    {"M41 Gate", [](auto& s, auto&) { return SH::TrigModeSelChange(s, M::M41, 2); }, ":PULS0:EXT:MOD GAT"},
    {"M42 edge Rising", [](auto& s, auto&) { return SH::TriggerEdgeSelClick(s, M::M42, 1); }, ":PULS0:TRIG:EDG RIS"},
    {"M41 edge Falling", [](auto& s, auto&) { return SH::TriggerEdgeSelClick(s, M::M41, 0); }, ":PULS0:EXT:EDG FALL"},
    {"M42 threshold 2.5", [](auto& s, auto&) { return SH::TrigThresholdAdjChange(s, M::M42, 2.5); },
     ":PULS0:TRIG:LEV 2.50"},
    {"M41 threshold 2.5", [](auto& s, auto&) { return SH::TrigThresholdAdjChange(s, M::M41, 2.5); },
     ":PULS0:EXT:LEV 2.50"},
    {"V12 threshold 15", [](auto& s, auto&) { return SH::TrigThresholdAdjChange(s, M::V12, 15); },
     ":PULS0:TRIG:LEV 15.00"},
    {"gate mode Pulse Inhibit", [](auto& s, auto&) { return SH::GateModeSelChange(s, 1); }, ":PULS0:GATE:MOD PULS"},
    {"gate mode Channel", [](auto& s, auto&) { return SH::GateModeSelChange(s, 3); }, ":PULS0:GATE:MOD CHAN"},
    {"M42 gate logic High", [](auto& s, auto&) { return SH::GateLogicSelChange(s, M::M42, 1); },
     ":PULS0:GATE:LOG HIGH"},
    {"M41 gate logic High", [](auto& s, auto&) { return SH::GateLogicSelChange(s, M::M41, 1); }, ":PULS0:EXT:POL HIGH"},
    {"M41 gate logic Low", [](auto& s, auto&) { return SH::GateLogicSelChange(s, M::M41, 0); }, ":PULS0:EXT:POL LOW"},
    {"gate threshold 0.2", [](auto& s, auto&) { return SH::GateThresholdAdjChange(s, 0.2); }, ":PULS0:GATE:LEV 0.20"},
    {"M42 input clock 25 MHz Ext", [](auto& s, auto&) { return SH::ExternalInputClkSelChange(s, M::M42, 3); },
     ":PULS0:ICL EXT25"},
    {"V12 input clock System Osc", [](auto& s, auto&) { return SH::ExternalInputClkSelChange(s, M::V12, 0); },
     ":PULS0:ICL SYS"},
    {"V11 input clock 100 MHz Ext", [](auto& s, auto&) { return SH::ExternalInputClkSelChange(s, M::V11, 7); },
     ":PULS0:ICL EXT100"},
    {"M43 input clock Ext w/PLL", [](auto& s, auto&) { return SH::ExternalInputClkSelChange(s, M::M43, 2); },
     ":PULS0:ICL:MOD XPL"},
    {"M43 input clock Internal", [](auto& s, auto&) { return SH::ExternalInputClkSelChange(s, M::M43, 0); },
     ":PULS0:ICL:MOD INT"},
    {"clock option Last", [](auto& s, auto&) { return SH::ExternalInputClkOptionSelChange(s, 1); },
     ":PULS0:ICL:OPT LAST"},
    {"clock option Force", [](auto& s, auto&) { return SH::ExternalInputClkOptionSelChange(s, 0); },
     ":PULS0:ICL:OPT FORCE"},
    {"rate 40", [](auto& s, auto&) { return SH::InputClockRateAdjChange(s, 40); }, ":PULS0:ICL:RAT 40"},
    {"rate half to even", [](auto& s, auto&) { return SH::InputClockRateAdjChange(s, 40.5); }, ":PULS0:ICL:RAT 40"},
    {"rate half to even up", [](auto& s, auto&) { return SH::InputClockRateAdjChange(s, 41.5); }, ":PULS0:ICL:RAT 42"},
    {"clock level", [](auto& s, auto&) { return SH::InputClockLevelAdjChange(s, 0.02); }, ":PULS0:ICL:LEV 0.02"},
    {"M42 output To Pulse", [](auto& s, auto&) { return SH::ExternalOutputClkSelChange(s, M::M42, 0); },
     ":PULS0:OCL T0"},
    {"M42 output 100 MHz", [](auto& s, auto&) { return SH::ExternalOutputClkSelChange(s, M::M42, 10); },
     ":PULS0:OCL 100"},
    {"M32 output 14.2857 MHz", [](auto& s, auto&) { return SH::ExternalOutputClkSelChange(s, M::M32, 4); },
     ":PULS0:OCL 14"},
    {"M43 output T0 Pulse", [](auto& s, auto&) { return SH::ExternalOutputClkSelChange(s, M::M43, 7); },
     ":PULS0:OCL TO"},
    {"M43 output 1X EXT PLL", [](auto& s, auto&) { return SH::ExternalOutputClkSelChange(s, M::M43, 3); },
     ":PULS0:OCL AUX2"},
    {"M43 output without selection", [](auto& s, auto&) { return SH::ExternalOutputClkSelChange(s, M::M43, -1); },
     ":PULS0:OCL "},
};

// Each row passes c[n] together with the same n that appears in PULSn, so these rows index
// channels from 1 up to 8. Delays and widths go out with eleven decimals: 125 ns becomes
// 0.00000012500 and a negative delay keeps its sign. An off-grid value queues nothing, for example
// 1.5 ns on M32 or a 0.11 ns width on M42. Counts round half to even, so 5.5 gives 6 and 2.5 gives
// 2. The sync text must match exactly: "Ch A" gives CHA, but "ch a" falls back to T0.
const LineCase kChannelCases[] = {
    {"enable A", [](auto&, auto& c) { return CH::SetChEnableState(c[1], 1, true); }, ":PULS1:STAT 1"},
    {"disable H", [](auto&, auto& c) { return CH::SetChEnableState(c[8], 8, false); }, ":PULS8:STAT 0"},
    {"delay 125 ns", [](auto&, auto& c) { return CH::SetChannelDelay(c[1], 1, RangesOf(M::M42), 0.000000125); },
     ":PULS1:DEL 0.00000012500"},
    {"delay 100 ns C", [](auto&, auto& c) { return CH::SetChannelDelay(c[3], 3, RangesOf(M::M43), 1e-7); },
     ":PULS3:DEL 0.00000010000"},
    {"negative delay", [](auto&, auto& c) { return CH::SetChannelDelay(c[2], 2, RangesOf(M::V12), -0.00000000025); },
     ":PULS2:DEL -0.00000000025"},
    {"M32 delay sent with eleven decimals",
     [](auto&, auto& c) { return CH::SetChannelDelay(c[1], 1, RangesOf(M::M32), 0.000000001); },
     ":PULS1:DEL 0.00000000100"},
    {"M32 delay off its 1 ns grid",
     [](auto&, auto& c) { return CH::SetChannelDelay(c[1], 1, RangesOf(M::M32), 0.0000000015); }, ""},
    {"largest delay", [](auto&, auto& c) { return CH::SetChannelDelay(c[4], 4, RangesOf(M::M42), 999.99999999975); },
     ":PULS4:DEL 999.99999999975"},
    {"width 10 ns", [](auto&, auto& c) { return CH::SetChannelWidth(c[2], 2, RangesOf(M::M42), 1e-8); },
     ":PULS2:WIDT 0.00000001000"},
    {"width off the grid", [](auto&, auto& c) { return CH::SetChannelWidth(c[2], 2, RangesOf(M::M42), 1.1e-10); }, ""},
    {"mode Normal", [](auto&, auto& c) { return CH::SetChannelMode(c[1], 1, 0); }, ":PULS1:CMOD NORM"},
    {"mode Burst D", [](auto&, auto& c) { return CH::SetChannelMode(c[4], 4, 2); }, ":PULS4:CMOD BURS"},
    {"mode Duty Cycle", [](auto&, auto& c) { return CH::SetChannelMode(c[1], 1, 3); }, ":PULS1:CMOD DCYC"},
    {"burst count rounded", [](auto&, auto& c) { return CH::SetChannelBurst(c[1], 1, 5.5); }, ":PULS1:BCO 6"},
    {"duty on", [](auto&, auto& c) { return CH::SetChannelDCOn(c[5], 5, 1000000); }, ":PULS5:PCO 1000000"},
    {"duty off", [](auto&, auto& c) { return CH::SetChannelDCOff(c[6], 6, 2.5); }, ":PULS6:OCO 2"},
    {"wait count", [](auto&, auto& c) { return CH::SetChannelWaitCount(c[7], 7, 0); }, ":PULS7:WCO 0"},
    {"polarity Inverted", [](auto&, auto& c) { return CH::SetChannelPolarity(c[1], 1, 0); }, ":PULS1:POL INV"},
    {"polarity Normal", [](auto&, auto& c) { return CH::SetChannelPolarity(c[1], 1, 1); }, ":PULS1:POL NORM"},
    {"channel gate Disabled", [](auto&, auto& c) { return CH::SetChannelGateMode(c[2], 2, 0); }, ":PULS2:CGAT DIS"},
    {"channel gate Pulse Inh", [](auto&, auto& c) { return CH::SetChannelGateMode(c[2], 2, 1); }, ":PULS2:CGAT PULS"},
    {"channel gate Out Inh", [](auto&, auto& c) { return CH::SetChannelGateMode(c[2], 2, 2); }, ":PULS2:CGAT OUTP"},
    {"output TTL/CMOS", [](auto&, auto& c) { return CH::SetChannelOuputMode(c[1], 1, 0); }, ":PULS1:OUTP:MOD TTL"},
    {"output Adjustable", [](auto&, auto& c) { return CH::SetChannelOuputMode(c[3], 3, 1); }, ":PULS3:OUTP:MOD ADJ"},
    {"output without selection", [](auto&, auto& c) { return CH::SetChannelOuputMode(c[3], 3, -1); },
     ":PULS3:OUTP:MOD "},
    {"amplitude", [](auto&, auto& c) { return CH::SetChAmplitude(c[1], 1, 5); }, ":PULS1:OUTP:AMPL 5.00"},
    {"amplitude two decimals", [](auto&, auto& c) { return CH::SetChAmplitude(c[2], 2, 12.34); },
     ":PULS2:OUTP:AMPL 12.34"},
    {"B from A", [](auto&, auto& c) { return CH::SetChannelSyncSource(c, 2, QStringLiteral("Ch A"), 4); },
     ":PULS2:SYNC CHA"},
    {"B from T0", [](auto&, auto& c) { return CH::SetChannelSyncSource(c, 2, QStringLiteral("T0"), 4); },
     ":PULS2:SYNC T0"},
    {"unknown text is T0", [](auto&, auto& c) { return CH::SetChannelSyncSource(c, 2, QStringLiteral("ch a"), 4); },
     ":PULS2:SYNC T0"},
    {"H from G", [](auto&, auto& c) { return CH::SetChannelSyncSource(c, 8, QStringLiteral("Ch G"), 8); },
     ":PULS8:SYNC CHG"},
    {"mux A and C",
     [](auto&, auto& c) {
         // List entries 0 and 2 are true, which sets bits 0 and 2 and gives the mask 1 + 4 = 5.
         // The count 4 bounds how many entries are read.
         return CH::SetChannelMux(c[1], 1, {true, false, true, false}, 4);
     },
     ":PULS1:MUX 5"},
    {"mux nothing",
     [](auto&, auto& c) {
         // A list with no true entry gives mask 0, and the line is still queued.
         return CH::SetChannelMux(c[2], 2, {false, false}, 2);
     },
     ":PULS2:MUX 0"},
    {"mux all of eight", [](auto&, auto& c) { return CH::SetChannelMux(c[3], 3, QList<bool>(8, true), 8); },
     ":PULS3:MUX 255"},
};

// The three tables run the same test under separate prefixes, so a failing row is named by its
// table and its index.
INSTANTIATE_TEST_SUITE_P(System, HandlerLine, ::testing::ValuesIn(kSystemCases));
INSTANTIATE_TEST_SUITE_P(TriggerGateClock, HandlerLine, ::testing::ValuesIn(kTriggerCases));
INSTANTIATE_TEST_SUITE_P(Channel, HandlerLine, ::testing::ValuesIn(kChannelCases));

// Run and Stop take no settings and return fixed lines, so one plain test covers both.
TEST(SystemCommands, RunAndStop)
{
    EXPECT_EQ(SystemCommands::Run(), QStringLiteral(":PULS0:STAT ON"));
    EXPECT_EQ(SystemCommands::Stop(), QStringLiteral(":PULS0:STAT OFF"));
}

} // namespace
