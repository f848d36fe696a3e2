/*
 * Tests CheckResolution, which decides whether a value lies on the grid of an increment.
 * Increments come from FillModelRanges for each family. Each GridCase carries a reason, the
 * family, which increment to use, the value and the expected verdict. PrintTo makes gtest print
 * the reason as the parameter text. In these rows a quotient 0.0004 of a step from a whole number
 * passes and 0.001 off fails. Negative values pass even at half steps, and a zero or near-zero
 * increment accepts everything.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "model/ModelRanges.h"

namespace {

enum class Grid { Period, Delay, Width };

struct GridCase {
    const char* why;
    ModelFamily family;
    Grid grid;
    double value;
    bool onGrid;
};

// Maps the enum to the matching ModelRanges field; the trailing return is reached only for a value
// outside the enum.
double Increment(const ModelRanges& r, Grid grid)
{
    switch (grid) {
    case Grid::Period:
        return r.PeriodIncrement;
    case Grid::Delay:
        return r.DelayIncrement;
    case Grid::Width:
        return r.WidthIncrement;
    }
    return 0.0;
}

// Found by argument-dependent lookup, so failure output names the row by its reason instead of
// dumping raw bytes.
void PrintTo(const GridCase& c, std::ostream* os)
{
    *os << c.why;
}

class CheckResolutionOfFamily : public ::testing::TestWithParam<GridCase> {};

TEST_P(CheckResolutionOfFamily, DecidesTheGrid)
{
    const GridCase& c = GetParam();
    ModelRanges ranges;
    // Asserted because an unfilled record would leave the increment at zero, which accepts every
    // value and would hide a wrong verdict.
    ASSERT_TRUE(FillModelRanges(ranges, c.family));
    // Example: the M42 period increment is 1e-8, and 0.000001 / 1e-8 = 100 whole steps, so the row
    // expects true.
    EXPECT_EQ(CheckResolution(c.value, Increment(ranges, c.grid)), c.onGrid) << c.why << " value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CheckResolutionOfFamily,
    ::testing::Values(
        GridCase{"100 steps of 10 ns", ModelFamily::M42, Grid::Period, 0.000001, true},
        GridCase{"1.5 steps", ModelFamily::M42, Grid::Period, 0.000000015, false},
        GridCase{"100.003 steps", ModelFamily::M42, Grid::Period, 0.00000100003, false},
        GridCase{"100.00004 steps", ModelFamily::M42, Grid::Period, 0.0000010000004, true},
        GridCase{"equal to the resolution", ModelFamily::M42, Grid::Period, 0.00000001, true},
        GridCase{"equal to the 250 ps resolution", ModelFamily::M42, Grid::Delay, 0.00000000025, true},
        GridCase{"about -0.52 steps: negative quotients pass", ModelFamily::M42, Grid::Delay, -0.00000000013, true},
        GridCase{"-1.5 steps of 250 ps", ModelFamily::M42, Grid::Delay, -0.000000000375, true},
        GridCase{"2469 steps of 50 ps", ModelFamily::V12, Grid::Period, 0.00000012345, true},
        GridCase{"20001 steps of 50 ps", ModelFamily::V12, Grid::Period, 0.00000100005, true},
        GridCase{"0.4 of a 50 ps step", ModelFamily::V12, Grid::Period, 0.00000000002, false},
        GridCase{"2.4 steps of 50 ps", ModelFamily::V12, Grid::Period, 0.00000000012, false},
        GridCase{"zero", ModelFamily::M42, Grid::Period, 0.0, true},
        GridCase{"0.9996 of a step above 100 rounds up", ModelFamily::M42, Grid::Period, 0.000001009996, true},
        GridCase{"0.999 of a step above 100", ModelFamily::M42, Grid::Period, 0.00000100999, false},
        GridCase{"0.0004 of a step above 100", ModelFamily::M42, Grid::Period, 0.000001000004, true},
        GridCase{"0.001 of a step above 100", ModelFamily::M42, Grid::Period, 0.0000010001, false},
        GridCase{"largest delay, one step inside 1000 s", ModelFamily::M42, Grid::Delay, 999.99999999975, true},
        GridCase{"large delay a fifth of a step off", ModelFamily::M42, Grid::Delay, 999.99999999980, false},
        GridCase{"largest period", ModelFamily::M43, Grid::Period, 5000.0, true},
        GridCase{"1 ns grid: 1.5 ns", ModelFamily::M32, Grid::Delay, 0.0000000015, false},
        GridCase{"1 ns grid: 250 ps", ModelFamily::M41, Grid::Width, 0.00000000025, false},
        GridCase{"1 ns grid: 999.999999999 s", ModelFamily::M32, Grid::Width, 999.999999999, true},
        GridCase{"250 ps grid: 125 ns", ModelFamily::V11, Grid::Delay, 0.000000125, true},
        GridCase{"250 ps grid: 100 ps", ModelFamily::V12, Grid::Width, 0.0000000001, false}));

TEST(CheckResolution, ZeroResolutionAcceptsEveryValue)
{
    // Family None leaves the table at zero; nothing may divide by it.
    for (double value : {0.0, 1e-13, 0.000000015, 123.456789, -5.0, 1000.0})
        EXPECT_TRUE(CheckResolution(value, 0.0)) << value;
}

TEST(CheckResolution, ResolutionWithinRoundingOfZeroHasNoGrid)
{
    // An increment of 4e-14 counts as zero here, so a value that is not a multiple still passes.
    EXPECT_TRUE(CheckResolution(0.000000015, 4e-14));
}

} // namespace
