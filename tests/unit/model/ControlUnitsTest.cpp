// The unit of each numeric control of the main window, found by its name.
#include "model/ControlUnits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// UnitCase pairs a control name with the exact unit text ControlUnit must return. An empty Unit
// stands both for a count, which has no unit, and for a name that matches no known control.
struct UnitCase {
    const char* Control;
    const char* Unit;
};

// gtest finds this PrintTo by argument-dependent lookup in the same namespace. It uses it to show
// a failing parameter as its quoted control name instead of the struct's raw bytes.
void PrintTo(const UnitCase& c, std::ostream* os)
{
    *os << '"' << c.Control << '"';
}

class ControlUnitTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(ControlUnitTest, FollowsTheControlsNameWithoutItsChannel)
{
    const UnitCase& c = GetParam();
    // Both sides are compared as std::string so a failure prints readable text. The channel digit
    // does not change the unit: "ChDelayAdj1" and "ChDelayAdj8" both give "s".
    EXPECT_EQ(ControlUnit(QString::fromLatin1(c.Control)).toStdString(), std::string(c.Unit));
}

// The last group shows that lower case, a letter in the channel's place, a dropped "Adj", a
// leading prefix and the empty name all give "".
INSTANTIATE_TEST_SUITE_P(Names, ControlUnitTest,
                         ::testing::Values(UnitCase{"PeriodAdj", "s"}, UnitCase{"ChDelayAdj1", "s"},
                                           UnitCase{"ChDelayAdj8", "s"}, UnitCase{"ChWidthAdj3", "s"},
                                           UnitCase{"TrigThresholdAdj", "V"}, UnitCase{"GateThresholdAdj", "V"},
                                           UnitCase{"ChAmplitudeAdj2", "V"}, UnitCase{"InputClockLevelAdj", "V"},
                                           UnitCase{"InputClockRateAdj", "MHz"},
                                           // counts have no unit
                                           UnitCase{"SysBurstAdj", ""}, UnitCase{"SysDutyOnAdj", ""},
                                           UnitCase{"SysDutyOffAdj", ""}, UnitCase{"ChBurstAdj4", ""},
                                           UnitCase{"ChDutyOnAdj1", ""}, UnitCase{"ChDutyOffAdj7", ""},
                                           UnitCase{"ChWaitCountAdj5", ""},
                                           // the name must match whole and in its case
                                           UnitCase{"chdelayadj1", ""}, UnitCase{"ChDelayAdjX", ""},
                                           UnitCase{"ChDelay1", ""}, UnitCase{"XChDelayAdj1", ""}, UnitCase{"", ""}));

} // namespace
