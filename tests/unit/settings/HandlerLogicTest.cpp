/*
 * Checks what the handlers do besides building a line: the values they store in the system or
 * channel records, the follow-up actions they request, and how they refuse a value. A refused
 * value leaves the cache alone, and SetBackTo asks the edit to go back to the cached value.
 * TypeIntoSpinEdit plays the edit's part, feeding each SetBackTo back into the handler, so a test
 * sees every line queued when a refusal snaps back. The SyncSource table covers refusal of self,
 * mutual and circular sync references, plus the cases that are accepted. A final test shows how
 * the channel count limits the mux mask.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "settings/ChannelHandlers.h"
#include "settings/SystemHandlers.h"

namespace {

// Fills a fresh ModelRanges for one family through FillModelRanges, so each test gets its own
// limits.
ModelRanges RangesOf(ModelFamily family)
{
    ModelRanges r;
    FillModelRanges(r, family);
    return r;
}

// Plays the spin edit's part: a written value that differs from the shown one
// raises the change handler again. Returns the lines queued in order.
QStringList TypeIntoSpinEdit(double& shown, double typed, const std::function<HandlerResult(double)>& handler)
{
    // Lines collected in the order the handler returned them; a refused round adds nothing.
    QStringList queued;
    double value = typed;
    // An edit only signals when its value changes, so the loop stops once the value equals the
    // shown one. The guard caps the rounds at ten. Trace: shown 1e-6, typed 1.5e-8. Round one is
    // refused with SetBackTo 1e-6, which now differs from the shown 1.5e-8. Round two sends 1e-6,
    // which is queued, and the loop then ends.
    for (int guard = 0; guard < 10 && value != shown; ++guard) {
        // The edit shows the new value before its change handler runs, so shown is updated first.
        shown = value;
        const HandlerResult r = handler(value);
        // Queues() is false for a refused value, so only accepted lines are collected.
        if (r.Queues())
            queued.append(r.Line);
        // A result with no SetBackTo leaves the edit as it is, so no further change is signalled.
        if (!r.SetBackTo.has_value())
            break;
        value = *r.SetBackTo;
    }
    return queued;
}

// The first typing is accepted and stored. The refused 15 ns then leaves Period at 1 µs and asks
// the edit to go back to that value.
TEST(PeriodAdjChange, RefusedPeriodSnapsBackAndTheAcceptedOneIsQueuedAgain)
{
    SystemSettings s;
    const ModelRanges m42 = RangesOf(ModelFamily::M42);
    double shown = 0.0;
    const auto handler = [&](double v) { return SystemHandlers::PeriodAdjChange(s, m42, v); };

    EXPECT_EQ(TypeIntoSpinEdit(shown, 0.000001, handler), QStringList{QStringLiteral(":PULS0:PER 0.000001000")});
    EXPECT_EQ(s.Period, 0.000001);

    const HandlerResult refused = SystemHandlers::PeriodAdjChange(s, m42, 0.000000015);
    EXPECT_FALSE(refused.Queues());
    ASSERT_TRUE(refused.SetBackTo.has_value());
    EXPECT_EQ(*refused.SetBackTo, 0.000001);
    EXPECT_EQ(s.Period, 0.000001);

    // Through the spin edit: nothing of the refused value goes out, the accepted one goes again.
    EXPECT_EQ(TypeIntoSpinEdit(shown, 0.000000015, handler), QStringList{QStringLiteral(":PULS0:PER 0.000001000")});
    // The edit ends on the accepted value, matching what was queued again.
    EXPECT_EQ(shown, 0.000001);
}

// On M42, 125.1 ns is refused and snaps back to 125 ns, which is queued a second time. Only
// channel 3 is written, so channel 2 keeps its zero delay.
TEST(SetChannelDelay, RefusedDelaySnapsBackAndTheAcceptedOneIsQueuedAgain)
{
    TChannelStateArray ch{};
    const ModelRanges m42 = RangesOf(ModelFamily::M42);
    double shown = 0.0;
    const auto handler = [&](double v) { return ChannelHandlers::SetChannelDelay(ch[3], 3, m42, v); };

    EXPECT_EQ(TypeIntoSpinEdit(shown, 0.000000125, handler), QStringList{QStringLiteral(":PULS3:DEL 0.00000012500")});
    EXPECT_EQ(TypeIntoSpinEdit(shown, 0.0000001251, handler), QStringList{QStringLiteral(":PULS3:DEL 0.00000012500")});
    EXPECT_EQ(ch[3].Delay, 0.000000125);
    EXPECT_EQ(ch[2].Delay, 0.0);
}

// The cached width is preset so that the refusal can be seen asking for it back while leaving it
// unchanged.
TEST(SetChannelWidth, RefusedWidthLeavesTheCacheAndAsksForTheCachedValue)
{
    TChannelStateArray ch{};
    ch[1].Width = 0.0000002;
    const HandlerResult r = ChannelHandlers::SetChannelWidth(ch[1], 1, RangesOf(ModelFamily::V12), 0.0000002001);
    EXPECT_FALSE(r.Queues());
    ASSERT_TRUE(r.SetBackTo.has_value());
    EXPECT_EQ(*r.SetBackTo, 0.0000002);
    EXPECT_EQ(ch[1].Width, 0.0000002);
}

// Stored counts round like the lines: 2.5 gives 2, 3.5 gives 4 and 24.5 gives 24, and 4000000000
// fits unsigned. AutoStartEnblClick takes no settings, so the preset 7 cannot change.
TEST(SystemHandlers, StoreWhatTheySend)
{
    SystemSettings s;
    SystemHandlers::SysBurstAdjChange(s, 2.5);
    SystemHandlers::SysDutyOnAdjChange(s, 3.5);
    SystemHandlers::SysDutyOffAdjChange(s, 4000000000.0);
    EXPECT_EQ(s.BurstCount, 2u);
    EXPECT_EQ(s.DutyOnCount, 4u);
    EXPECT_EQ(s.DutyOffCount, 4000000000u);

    SystemHandlers::ShotCountEnblClick(s, true);
    EXPECT_EQ(s.ShotCounterEnabled, 1);
    SystemHandlers::ShotCountEnblClick(s, false);
    EXPECT_EQ(s.ShotCounterEnabled, 0);

    s.AutoStart = 7;
    SystemHandlers::AutoStartEnblClick(true);
    EXPECT_EQ(s.AutoStart, 7);

    SystemHandlers::TrigThresholdAdjChange(s, ModelFamily::M42, 2.5);
    SystemHandlers::GateThresholdAdjChange(s, 0.75);
    SystemHandlers::InputClockLevelAdjChange(s, 1.25);
    SystemHandlers::InputClockRateAdjChange(s, 24.5);
    SystemHandlers::TriggerEdgeSelClick(s, ModelFamily::M42, 1);
    SystemHandlers::GateLogicSelChange(s, ModelFamily::M42, 1);
    SystemHandlers::ExternalInputClkOptionSelChange(s, 1);
    SystemHandlers::ExternalOutputClkSelChange(s, ModelFamily::M42, 9);
    EXPECT_EQ(s.TriggerLevel, 2.5);
    EXPECT_EQ(s.GateLevel, 0.75);
    EXPECT_EQ(s.InputClockLevel, 1.25);
    EXPECT_EQ(s.InputClockRate, 24);
    EXPECT_EQ(s.TriggerEdge, 1);
    EXPECT_EQ(s.GateLogic, 1);
    EXPECT_EQ(s.InputClockOption, 1);
    EXPECT_EQ(s.OutputClock, 9);

    // A selection of -1 is stored as it is, and the mode rules are still asked for.
    const HandlerResult none = SystemHandlers::SystemModeSelChange(s, -1);
    EXPECT_EQ(s.PulseMode, -1);
    EXPECT_EQ(none.Then, QList<FollowUp>{FollowUp::SystemModesEnable});
}

// One trigger selection: the family, the index chosen, the gate mode expected afterwards and the
// follow-ups expected in order.
struct TriggerCase {
    ModelFamily family;
    int index;
    int gateModeAfter;
    QList<FollowUp> then;
};

// On M41 the gate mode is set to the trigger index and two more follow-ups are requested. M42 and
// M43 keep the preset gate mode 3 and ask only for TriggerModesEnable.
TEST(TrigModeSelChange, OnM41TheGateModeFollowsTheTriggerMode)
{
    const std::vector<TriggerCase> cases = {
        {ModelFamily::M41,
         2,
         2,
         {FollowUp::GateTrigStateM400, FollowUp::TriggerModesEnable, FollowUp::GateModesEnable}},
        {ModelFamily::M41,
         0,
         0,
         {FollowUp::GateTrigStateM400, FollowUp::TriggerModesEnable, FollowUp::GateModesEnable}},
        // other families keep their own gate mode
        {ModelFamily::M42, 1, 3, {FollowUp::TriggerModesEnable}},
        {ModelFamily::M43, 0, 3, {FollowUp::TriggerModesEnable}},
    };
    for (const TriggerCase& c : cases) {
        // Names the family and index in any failure inside the loop, since the cases share one
        // test.
        SCOPED_TRACE(FamilyName(c.family).toStdString() + " index " + std::to_string(c.index));
        SystemSettings s;
        // Preset to 3, a value no M41 case selects, so a changed gate mode shows.
        s.GateMode = 3;
        const HandlerResult r = SystemHandlers::TrigModeSelChange(s, c.family, c.index);
        EXPECT_EQ(s.TriggerMode, c.index);
        EXPECT_EQ(s.GateMode, c.gateModeAfter);
        EXPECT_EQ(r.Then, c.then);
    }
}

// Gate mode 3 is stored and only the gate rules follow-up is requested.
TEST(GateModeSelChange, StoresAndAsksForTheGateRules)
{
    SystemSettings s;
    const HandlerResult r = SystemHandlers::GateModeSelChange(s, 3);
    EXPECT_EQ(s.GateMode, 3);
    EXPECT_EQ(r.Then, QList<FollowUp>{FollowUp::GateModesEnable});
}

// Only M43 asks for its output clock list to be rebuilt. M42 stores the input clock and requests
// nothing.
TEST(ExternalInputClkSelChange, M43RebuildsTheOutputListAfterStoring)
{
    SystemSettings s;
    s.OutputClock = 4;
    const HandlerResult m43 = SystemHandlers::ExternalInputClkSelChange(s, ModelFamily::M43, 2);
    EXPECT_EQ(s.InputClock, 2);
    EXPECT_EQ(m43.Then, QList<FollowUp>{FollowUp::UpdateM430OutputClock});
    // the rebuild selects nothing and leaves the stored output clock alone
    EXPECT_EQ(s.OutputClock, 4);

    const HandlerResult m42 = SystemHandlers::ExternalInputClkSelChange(s, ModelFamily::M42, 5);
    EXPECT_EQ(s.InputClock, 5);
    EXPECT_TRUE(m42.Then.isEmpty());
}

// Each setter writes channel 2 only, rounding counts half to even or to nearest: 12.5 gives 12,
// 13.5 gives 14, 1.4 gives 1 and 99999.6 gives 100000.
TEST(ChannelHandlers, StoreTheirFieldOnTheirChannelOnly)
{
    TChannelStateArray ch{};
    ChannelHandlers::SetChEnableState(ch[2], 2, true);
    ChannelHandlers::SetChannelBurst(ch[2], 2, 12.5);
    ChannelHandlers::SetChannelDCOn(ch[2], 2, 13.5);
    ChannelHandlers::SetChannelDCOff(ch[2], 2, 1.4);
    ChannelHandlers::SetChannelWaitCount(ch[2], 2, 99999.6);
    ChannelHandlers::SetChannelPolarity(ch[2], 2, 1);
    ChannelHandlers::SetChannelGateMode(ch[2], 2, 2);
    ChannelHandlers::SetChAmplitude(ch[2], 2, 3.3);
    EXPECT_EQ(ch[2].EnableState, 1);
    EXPECT_EQ(ch[2].BurstCount, 12);
    EXPECT_EQ(ch[2].DutyOnCount, 14);
    EXPECT_EQ(ch[2].DutyOffCount, 1);
    EXPECT_EQ(ch[2].WaitCount, 100000);
    EXPECT_EQ(ch[2].Polarity, 1);
    EXPECT_EQ(ch[2].GateMode, 2);
    EXPECT_EQ(ch[2].Amplitude, 3.3);
    // Sample channels on both sides and at the top end stay zero, showing no write leaks to a
    // neighbour.
    for (int n : {1, 3, 8}) {
        EXPECT_EQ(ch[std::size_t(n)].EnableState, 0);
        EXPECT_EQ(ch[std::size_t(n)].BurstCount, 0);
    }

    // A mode change is stored and asks for the channel mode rules.
    const HandlerResult mode = ChannelHandlers::SetChannelMode(ch[2], 2, 2);
    EXPECT_EQ(ch[2].Mode, 2);
    EXPECT_EQ(mode.Then, QList<FollowUp>{FollowUp::ChModesEnable});
}

// Mode 1 opens the amplitude, 0 closes it and -1 leaves AmplitudeEnabled unset. The mode is stored
// in all three cases.
TEST(SetChannelOuputMode, OpensOrClosesTheAmplitudeBeforeQueueing)
{
    TChannelStateArray ch{};
    const HandlerResult adjustable = ChannelHandlers::SetChannelOuputMode(ch[1], 1, 1);
    EXPECT_EQ(adjustable.AmplitudeEnabled, std::optional<bool>(true));
    EXPECT_EQ(ch[1].OutputMode, 1);
    const HandlerResult ttl = ChannelHandlers::SetChannelOuputMode(ch[1], 1, 0);
    EXPECT_EQ(ttl.AmplitudeEnabled, std::optional<bool>(false));
    EXPECT_EQ(ch[1].OutputMode, 0);
    const HandlerResult none = ChannelHandlers::SetChannelOuputMode(ch[1], 1, -1);
    EXPECT_FALSE(none.AmplitudeEnabled.has_value());
    EXPECT_EQ(ch[1].OutputMode, -1);
}

// One sync choice: the cached sources preset per channel, the channel and combo text chosen, the
// channel count, the expected error and line, and the channel's cached source afterwards.
struct SyncCase {
    const char* what;
    std::vector<std::pair<int, int>> chain; // channel → cached source
    int channel;
    const char* text;
    int channelCount;
    const char* message; // empty: accepted
    const char* line;
    int sourceAfter;
};

// Prints only the label, so gtest names the row by it instead of dumping the struct.
void PrintTo(const SyncCase& c, std::ostream* os)
{
    *os << c.what;
}

class SyncSource : public ::testing::TestWithParam<SyncCase> {};

TEST_P(SyncSource, RefusesLoopsInOrder)
{
    const SyncCase& c = GetParam();
    TChannelStateArray ch{};
    for (const auto& [channel, source] : c.chain)
        ch[std::size_t(channel)].SyncSource = source;
    // Copy taken before the call, so a refusal can be checked against every channel's earlier
    // source.
    const TChannelStateArray before = ch;

    const HandlerResult r =
        ChannelHandlers::SetChannelSyncSource(ch, c.channel, QString::fromLatin1(c.text), c.channelCount);
    EXPECT_EQ(r.ErrorMessage.toStdString(), c.message);
    EXPECT_EQ(r.Line.toStdString(), c.line);
    EXPECT_EQ(ch[std::size_t(c.channel)].SyncSource, c.sourceAfter);
    // On refusal the handler asks the combo to reselect the channel's previous source, and none of
    // channels 1 to 8 changes.
    if (*c.message != '\0') {
        ASSERT_TRUE(r.SelectSyncSource.has_value());
        EXPECT_EQ(*r.SelectSyncSource, before[std::size_t(c.channel)].SyncSource);
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(ch[std::size_t(n)].SyncSource, before[std::size_t(n)].SyncSource) << n;
    } else {
        // An accepted choice needs no reselection.
        EXPECT_FALSE(r.SelectSyncSource.has_value());
    }
}

// Sources are numbered with T0 as 0 and Ch A as 1, so "Ch B" is 2. A direct pair gets its own
// message, while a longer loop back to the channel gets the circular message. T0 is accepted even
// with a mutual pair cached. Choosing the channel itself is refused even with count 0, but count 0
// skips the loop walk. The bounded walk accepts the loop 2→3→2 because it does not pass through
// channel 1.
INSTANTIATE_TEST_SUITE_P(
    Table, SyncSource,
    ::testing::Values(
        SyncCase{"B takes A, then A takes B",
                 {{2, 1}},
                 1,
                 "Ch B",
                 4,
                 "Error. You cannot sync two channels to each other.",
                 "",
                 0},
        SyncCase{"B from C from A, then A takes B",
                 {{2, 3}, {3, 1}},
                 1,
                 "Ch B",
                 4,
                 "Error. Circular sync reference.",
                 "",
                 0},
        SyncCase{"B from C from T0, then A takes B", {{2, 3}, {3, 0}}, 1, "Ch B", 4, "", ":PULS1:SYNC CHB", 2},
        SyncCase{"own channel still in the list", {}, 1, "Ch A", 8, "Error. Channel cannot sync to itself.", "", 0},
        SyncCase{"own channel in demonstration mode",
                 {{3, 0}},
                 3,
                 "Ch C",
                 0,
                 "Error. Channel cannot sync to itself.",
                 "",
                 0},
        SyncCase{"T0 always accepted", {{2, 1}, {1, 2}}, 1, "T0", 2, "", ":PULS1:SYNC T0", 0},
        SyncCase{"previous source kept on refusal",
                 {{1, 4}, {2, 1}},
                 1,
                 "Ch B",
                 4,
                 "Error. You cannot sync two channels to each other.",
                 "",
                 4},
        SyncCase{"longer circle of four",
                 {{2, 3}, {3, 4}, {4, 5}, {5, 1}},
                 1,
                 "Ch B",
                 8,
                 "Error. Circular sync reference.",
                 "",
                 0},
        SyncCase{"chain ends at T0 after several steps",
                 {{2, 3}, {3, 4}, {4, 5}, {5, 0}},
                 1,
                 "Ch B",
                 8,
                 "",
                 ":PULS1:SYNC CHB",
                 2},
        // in demonstration mode the walk does not run
        SyncCase{"no walk without channels", {{2, 3}, {3, 1}}, 1, "Ch B", 0, "", ":PULS1:SYNC CHB", 2},
        // a chain that runs beyond the count restarts at channel 1; the bound stops it
        SyncCase{"bounded walk accepts a loop not through the channel",
                 {{2, 3}, {3, 2}},
                 1,
                 "Ch B",
                 4,
                 "",
                 ":PULS1:SYNC CHB",
                 2},
        SyncCase{"compact names are understood", {}, 2, "ChA", 2, "", ":PULS2:SYNC CHA", 1}));

// The mask covers only as many entries as the channel count: 2 gives 3, 4 gives 15 and 8 gives
// 255, while count 0 gives 3, the same as 2. {false, true, false, true} sets bits 1 and 3, giving
// 2 + 8 = 10.
TEST(SetChannelMux, MaskIsLimitedByTheChannelCount)
{
    TChannelStateArray ch{};
    const QList<bool> all(8, true);
    EXPECT_EQ(ChannelHandlers::SetChannelMux(ch[1], 1, all, 2).Line, QStringLiteral(":PULS1:MUX 3"));
    EXPECT_EQ(ch[1].MuxMask, 3);
    EXPECT_EQ(ChannelHandlers::SetChannelMux(ch[1], 1, all, 4).Line, QStringLiteral(":PULS1:MUX 15"));
    EXPECT_EQ(ChannelHandlers::SetChannelMux(ch[1], 1, all, 8).Line, QStringLiteral(":PULS1:MUX 255"));
    EXPECT_EQ(ChannelHandlers::SetChannelMux(ch[1], 1, all, 0).Line, QStringLiteral(":PULS1:MUX 3"));
    EXPECT_EQ(ChannelHandlers::SetChannelMux(ch[4], 4, {false, true, false, true}, 4).Line,
              QStringLiteral(":PULS4:MUX 10"));
    EXPECT_EQ(ch[4].MuxMask, 10);
}

} // namespace
