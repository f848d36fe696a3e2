// The spoken names of the main window's controls by their objectNames, the
// names of a spin edit's buttons, and a spin edit's spoken value from the text
// the digit model really shows, placeholders and all.
#include "model/SpokenNames.h"
#include "model/PlusSpinModel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string S(const QString& Q)
{
    return Q.toStdString();
}

struct NameCase {
    const char* ObjectName;
    const char* Spoken; // "" : no name
};

class SpokenNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SpokenNameTest, NamesByGroupAndChannel)
{
    const NameCase& C = GetParam();
    EXPECT_EQ(S(SpokenName(QString::fromLatin1(C.ObjectName))), C.Spoken) << C.ObjectName;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpokenNameTest,
    ::testing::Values(
        // Channel controls carry the channel's letter, first and last channel included.
        NameCase{"ChDelayAdj2", "Channel B delay"}, NameCase{"ChEnablebox1", "Channel A enabled"},
        NameCase{"ChSyncSourceSel8", "Channel H sync source"}, NameCase{"MuxSelect3", "Channel C multiplexer"},
        NameCase{"ChDutyOffAdj5", "Channel E duty cycle off counts"}, NameCase{"ChFrame4", "Channel D settings"},
        // Pages end in their letter.
        NameCase{"TabChB", "Channel B"}, NameCase{"TabChH", "Channel H"}, NameCase{"TabChI", ""}, NameCase{"TabCh", ""},
        NameCase{"TabChBB", ""},
        // System controls, and the two groups the design captions alike.
        NameCase{"PeriodAdj", "Period"}, NameCase{"SysBurstAdj", "System burst count"},
        NameCase{"TrigThresholdAdj", "Trigger threshold"}, NameCase{"GateThresholdAdj", "Gate threshold"},
        NameCase{"SystemModeSel", "Pulse mode"}, NameCase{"ExtThresholdGrp", "Trigger threshold (V)"},
        NameCase{"GateThresholdGrp", "Gate threshold (V)"}, NameCase{"SystemPage", "System Options"},
        // A channel control without a channel, or outside A..H, has no name;
        // so has a system control given a channel, and any name not in the table.
        NameCase{"ChDelayAdj", ""}, NameCase{"ChDelayAdj0", ""}, NameCase{"ChDelayAdj9", ""},
        NameCase{"ChDelayAdj12", ""}, NameCase{"PeriodAdj2", ""}, NameCase{"UpButton", ""}, NameCase{"", ""},
        NameCase{"ChDelayAdjX", ""}));

TEST(SpinButtonSpokenName, SaysWhatTheButtonDoesToWhichValue)
{
    EXPECT_EQ(S(SpinButtonSpokenName(QStringLiteral("Channel B delay"), true)), "Increase channel B delay");
    EXPECT_EQ(S(SpinButtonSpokenName(QStringLiteral("Period"), false)), "Decrease period");
}

// A spin edit's model set up as the window's are, then its selection moved to
// digit position Exponent, which may pad the text with placeholders.
struct ValueCase {
    double Value;
    int Decimals;
    char16_t Sep;
    int Exponent;
    const char* Unit;
    const char* ShownBefore; // the text the model shows, to keep the case honest
    const char* Spoken;
};

class SpokenValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SpokenValueTest, ReadsTheShownDigitsAndTheUnit)
{
    const ValueCase& C = GetParam();
    PlusSpinModel M;
    M.WriteDecimals(C.Decimals);
    M.WriteMaxValue(1e9);
    M.WriteMinValue(-1e9);
    M.WriteValue(C.Value);
    M.WriteThousandSeparator(QChar(C.Sep));
    M.SelectDigit(C.Exponent);
    ASSERT_EQ(S(M.Text()), C.ShownBefore);
    EXPECT_EQ(S(SpokenValue(M.Text(), QString::fromLatin1(C.Unit))), C.Spoken);
}

INSTANTIATE_TEST_SUITE_P(Table, SpokenValueTest,
                         ::testing::Values(ValueCase{1000, 9, u',', 0, "s", "1,000.000,000,000", "1,000.000,000,000 s"},
                                           ValueCase{1234.5, 2, u',', 6, "", "_,__1,234.50", "1,234.50"},
                                           ValueCase{5, 2, 0, 3, "V", "___5.00", "5.00 V"},
                                           ValueCase{-123.456, 2, u',', 6, "V", "_,__-123.46", "-123.46 V"},
                                           ValueCase{-1234.5, 2, u',', 6, "s", "_,_-1,234.50", "-1,234.50 s"},
                                           ValueCase{-123, 0, 0, 4, "", "_-123", "-123"},
                                           ValueCase{0.5, 2, 0, -2, "MHz", "0.50", "0.50 MHz"}));

} // namespace
