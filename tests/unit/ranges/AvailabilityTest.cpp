/*
 * Checks the Availability model, which turns a selected mode, a model family and a channel count
 * into an ordered list of ControlState entries. Each entry names a control, says whether it is
 * enabled and optionally whether it is shown. Spell flattens such a list into one string, so each
 * table row states the expected content and order in a single literal. Parameterised suites cover
 * system, channel, trigger and gate modes, the M41 gate/trigger toggle, the channel tabs and the
 * fixed hidden groups of each family. An empty expected string means the function returned no
 * entries, which is what the tests expect for no selection (-1) and for modes outside the list.
 */
#include <gtest/gtest.h>

#include "model/Availability.h"

#include <string>
#include <vector>

namespace {

// A compact spelling of a state list: "Name+" enabled, "Name-" disabled, and
// "/shown" or "/hidden" where visibility changes too.
std::string Spell(const QList<ControlState>& states)
{
    // Entries are joined by single spaces, with Enabled written as + or -. The visibility suffix
    // appears only when Visible holds a value, so an entry that leaves visibility unchanged prints
    // nothing more. Example: a disabled, hidden "TabChC" spells as "TabChC-/hidden".
    std::string out;
    for (const ControlState& s : states) {
        if (!out.empty())
            out += ' ';
        out += s.Control.toStdString() + (s.Enabled ? '+' : '-');
        if (s.Visible.has_value())
            out += *s.Visible ? "/shown" : "/hidden";
    }
    return out;
}

// mode is the selected list index, -1 for no selection; states is the expected Spell output.
struct ModeCase {
    int mode;
    const char* states;
};

class SystemModes : public ::testing::TestWithParam<ModeCase> {};
TEST_P(SystemModes, FollowThePulseMode)
{
    // The whole spelled string is compared, so both the set of controls and their order are
    // checked.
    EXPECT_EQ(Spell(Availability::SystemModesEnable(GetParam().mode)), GetParam().states);
}
INSTANTIATE_TEST_SUITE_P(
    Table, SystemModes,
    ::testing::Values(ModeCase{0, "BurstCountGrp- SysBurstAdj- DutyCycleGrp- SysDutyOnAdj- SysDutyOffAdj-"},
                      ModeCase{1, "BurstCountGrp- SysBurstAdj- DutyCycleGrp- SysDutyOnAdj- SysDutyOffAdj-"},
                      ModeCase{2, "BurstCountGrp+ SysBurstAdj+ DutyCycleGrp- SysDutyOnAdj- SysDutyOffAdj-"},
                      ModeCase{3, "BurstCountGrp- SysBurstAdj- DutyCycleGrp+ SysDutyOnAdj+ SysDutyOffAdj+"},
                      // no selection, or a value outside the list: nothing changes
                      ModeCase{-1, ""}, ModeCase{4, ""}));

class ChannelModes : public ::testing::TestWithParam<ModeCase> {};
TEST_P(ChannelModes, FollowTheChannelMode)
{
    // The channel is fixed at 3, so every control name in the table ends in 3.
    EXPECT_EQ(Spell(Availability::ChModesEnable(3, GetParam().mode)), GetParam().states);
}
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelModes,
    ::testing::Values(
        ModeCase{0, "ChBurstCountGrp3- ChBurstAdj3- ChDutyOnGrp3- ChDutyOnAdj3- ChDutyOffGrp3- ChDutyOffAdj3-"},
        ModeCase{1, "ChBurstCountGrp3- ChBurstAdj3- ChDutyOnGrp3- ChDutyOnAdj3- ChDutyOffGrp3- ChDutyOffAdj3-"},
        ModeCase{2, "ChBurstCountGrp3+ ChBurstAdj3+ ChDutyOnGrp3- ChDutyOnAdj3- ChDutyOffGrp3- ChDutyOffAdj3-"},
        ModeCase{3, "ChBurstCountGrp3- ChBurstAdj3- ChDutyOnGrp3+ ChDutyOnAdj3+ ChDutyOffGrp3+ ChDutyOffAdj3+"},
        ModeCase{-1, ""}));

TEST(ChannelModes, NamesTheControlsOfTheGivenChannel)
{
    // Channels 1..8 are named by appending the number; 0 and 9 yield empty lists even for a mode
    // that enables controls.
    EXPECT_EQ(Availability::ChModesEnable(8, 2).front().Control, QStringLiteral("ChBurstCountGrp8"));
    EXPECT_TRUE(Availability::ChModesEnable(0, 2).isEmpty());
    EXPECT_TRUE(Availability::ChModesEnable(9, 2).isEmpty());
}

class TriggerModes : public ::testing::TestWithParam<ModeCase> {};
TEST_P(TriggerModes, FollowTheTriggerMode)
{
    EXPECT_EQ(Spell(Availability::TriggerModesEnable(GetParam().mode)), GetParam().states);
}
INSTANTIATE_TEST_SUITE_P(
    Table, TriggerModes,
    ::testing::Values(ModeCase{0, "ExtThresholdGrp- TrigThresholdAdj- ExtTrigEdgeGrp- TriggerEdgeSel-"},
                      ModeCase{1, "ExtThresholdGrp+ TrigThresholdAdj+ ExtTrigEdgeGrp+ TriggerEdgeSel+"},
                      // M41's "Gate" is left to GateTrigStateM400
                      ModeCase{2, ""}, ModeCase{-1, ""}));

// gateMode is the selected gate list index; channelCount decides how many ChGateModeSel entries
// follow the four shared ones.
struct GateCase {
    int gateMode;
    ModelFamily family;
    int channelCount;
    const char* states;
};

class GateModes : public ::testing::TestWithParam<GateCase> {};
TEST_P(GateModes, FollowTheGateModeAndFamily)
{
    const GateCase& c = GetParam();
    EXPECT_EQ(Spell(Availability::GateModesEnable(c.gateMode, c.family, c.channelCount)), c.states);
}
INSTANTIATE_TEST_SUITE_P(
    Table, GateModes,
    ::testing::Values(
        GateCase{0, ModelFamily::M42, 2,
                 "GateThresholdGrp- GateThresholdAdj- GateLogicGrp- GateLogicSel- ChGateModeSel1- ChGateModeSel2-"},
        GateCase{1, ModelFamily::M42, 2,
                 "GateThresholdGrp+ GateThresholdAdj+ GateLogicGrp+ GateLogicSel+ ChGateModeSel1- ChGateModeSel2-"},
        GateCase{2, ModelFamily::M43, 2,
                 "GateThresholdGrp+ GateThresholdAdj+ GateLogicGrp+ GateLogicSel+ ChGateModeSel1- ChGateModeSel2-"},
        GateCase{3, ModelFamily::V12, 4,
                 "GateThresholdGrp+ GateThresholdAdj+ GateLogicGrp+ GateLogicSel+ ChGateModeSel1+ ChGateModeSel2+ "
                 "ChGateModeSel3+ ChGateModeSel4+"},
        // M41: the channel lists follow the shared trigger list
        GateCase{0, ModelFamily::M41, 2,
                 "GateThresholdGrp- GateThresholdAdj- GateLogicGrp- GateLogicSel- ChGateModeSel1- ChGateModeSel2-"},
        GateCase{1, ModelFamily::M41, 2,
                 "GateThresholdGrp+ GateThresholdAdj+ GateLogicGrp+ GateLogicSel+ ChGateModeSel1+ ChGateModeSel2+"},
        GateCase{2, ModelFamily::M41, 4,
                 "GateThresholdGrp+ GateThresholdAdj+ GateLogicGrp+ GateLogicSel+ ChGateModeSel1+ ChGateModeSel2+ "
                 "ChGateModeSel3+ ChGateModeSel4+"},
        // demonstration mode: no channels to touch
        GateCase{3, ModelFamily::None, 0, "GateThresholdGrp+ GateThresholdAdj+ GateLogicGrp+ GateLogicSel+"}));

TEST(GateModes, ChannelsAboveTheCountAreLeftAlone)
{
    // With a count of 4 no selector above 4 may appear, and with 8 the list ends at
    // ChGateModeSel8.
    const QList<ControlState> states = Availability::GateModesEnable(3, ModelFamily::M42, 4);
    for (const ControlState& s : states) {
        for (const char* untouched : {"ChGateModeSel5", "ChGateModeSel6", "ChGateModeSel7", "ChGateModeSel8"})
            EXPECT_NE(s.Control, QLatin1String(untouched));
    }
    EXPECT_EQ(Availability::GateModesEnable(3, ModelFamily::M43, 8).back().Control, QStringLiteral("ChGateModeSel8"));
}

class GateTrigM41 : public ::testing::TestWithParam<ModeCase> {};
TEST_P(GateTrigM41, EdgeAndLogicTakeTurns)
{
    // Mode 1 shows the edge group and hides the logic group, mode 2 the reverse, and mode 0 hides
    // both. The threshold pair is enabled for both 1 and 2.
    EXPECT_EQ(Spell(Availability::GateTrigStateM400(GetParam().mode)), GetParam().states);
}
INSTANTIATE_TEST_SUITE_P(
    Table, GateTrigM41,
    ::testing::Values(ModeCase{0, "ExtTrigEdgeGrp-/hidden GateLogicGrp-/hidden ExtThresholdGrp- TrigThresholdAdj-"},
                      ModeCase{1, "ExtTrigEdgeGrp+/shown GateLogicGrp-/hidden ExtThresholdGrp+ TrigThresholdAdj+"},
                      ModeCase{2, "ExtTrigEdgeGrp-/hidden GateLogicGrp+/shown ExtThresholdGrp+ TrigThresholdAdj+"},
                      ModeCase{-1, ""}));

struct TabCase {
    int channelCount;
    const char* openTabs;
};
class ChannelTabs : public ::testing::TestWithParam<TabCase> {};
TEST_P(ChannelTabs, FitTheChannelCount)
{
    // With 2 channels nothing is reopened; with 4 only C and D are reopened after the six
    // closings.
    const QList<ControlState> states = Availability::ChannelTabStates(GetParam().channelCount);
    // All of C..H are closed first, then the existing ones opened again.
    ASSERT_GE(states.size(), 6);
    EXPECT_EQ(Spell(states.mid(0, 6)),
              "TabChC-/hidden TabChD-/hidden TabChE-/hidden TabChF-/hidden TabChG-/hidden TabChH-/hidden");
    EXPECT_EQ(Spell(states.mid(6)), GetParam().openTabs);
}
INSTANTIATE_TEST_SUITE_P(Table, ChannelTabs,
                         ::testing::Values(TabCase{2, ""}, TabCase{4, "TabChC+/shown TabChD+/shown"},
                                           TabCase{8, "TabChC+/shown TabChD+/shown TabChE+/shown TabChF+/shown "
                                                      "TabChG+/shown TabChH+/shown"}));

TEST(FamilyHiddenGroups, EachFamilyHidesWhatItLacks)
{
    using Availability::FamilyHiddenGroups;
    const FamilyLayout m41 = FamilyHiddenGroups(ModelFamily::M41);
    // The comparison covers the order and the boolean of each HiddenControl, not just the names.
    EXPECT_EQ(m41.Hidden, (QList<HiddenControl>{{QStringLiteral("AdditionalPage"), true},
                                                {QStringLiteral("GateLogicGrp"), true},
                                                {QStringLiteral("GateModeGrp"), true},
                                                {QStringLiteral("GateThresholdGrp"), true},
                                                {QStringLiteral("FPGAVersionlbl"), false}}));
    // M41 is the only family here with the gate-logic move set.
    EXPECT_TRUE(m41.MoveGateLogicOntoTriggerEdge);
    EXPECT_EQ(m41.ExternalInputClkGrpHeight, 0);

    // These three families share one layout, with the external input clock group height set to 60.
    for (ModelFamily f : {ModelFamily::M42, ModelFamily::V12, ModelFamily::V11}) {
        const FamilyLayout l = FamilyHiddenGroups(f);
        EXPECT_EQ(l.Hidden, (QList<HiddenControl>{{QStringLiteral("ExternalOptionGrp"), false},
                                                  {QStringLiteral("InputClockRateGrp"), false},
                                                  {QStringLiteral("InputClockLevelGrp"), false}}));
        EXPECT_EQ(l.ExternalInputClkGrpHeight, 60);
        EXPECT_FALSE(l.MoveGateLogicOntoTriggerEdge);
    }

    // M32 hides two clock groups and is checked only on its hidden list.
    EXPECT_EQ(FamilyHiddenGroups(ModelFamily::M32).Hidden,
              (QList<HiddenControl>{{QStringLiteral("ExternalInputClkGrp"), false},
                                    {QStringLiteral("ExternalOutputClkGrp"), false}}));
    // M43 and None hide nothing and change neither the move flag nor the height.
    for (ModelFamily f : {ModelFamily::M43, ModelFamily::None}) {
        const FamilyLayout l = FamilyHiddenGroups(f);
        EXPECT_TRUE(l.Hidden.isEmpty());
        EXPECT_EQ(l.ExternalInputClkGrpHeight, 0);
        EXPECT_FALSE(l.MoveGateLogicOntoTriggerEdge);
    }
}

} // namespace
