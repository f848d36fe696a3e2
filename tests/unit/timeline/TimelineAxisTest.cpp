/*
 * Checks TTimelineAxis's static helpers: choosing a tick step, listing ticks in a view, picking a
 * unit, labelling ticks and formatting values. Most tests are tables of inputs and expected
 * results, with each row's inputs streamed on failure.
 */
#include <gtest/gtest.h>

#include "model/TimelineAxis.h"

#include <cmath>

namespace {

// Converting to std::string lets gtest compare against const char* and print readable text on
// failure.
std::string S(const QString& text)
{
    return text.toStdString();
}

TEST(TimelineAxis, TickStepIsOneTwoOrFiveTimesAPowerOfTen)
{
    // Example: for span 1e-6 with at most 8 ticks, a step of 1e-7 gives 10 intervals, which is too
    // many, so the next candidate 2e-7 gives 5. For 3e-9 at 10 ticks, 2e-10 gives 15 and 5e-10
    // gives 6.
    const std::vector<std::tuple<double, int, double>> rows = {
        // span, at most ticks, step
        {1e-6, 10, 1e-7}, {1e-6, 8, 2e-7},    {1e-6, 4, 5e-7}, {1e-6, 1, 1e-6},   {3e-9, 10, 5e-10}, {1000, 10, 100},
        {1000, 7, 200},   {2e-12, 10, 2e-13}, {0.7, 10, 0.1},  {1.5e-3, 6, 5e-4}, {5000, 3, 2000},   {9.9e-6, 10, 1e-6},
    };
    for (const auto& [span, ticks, step] : rows) {
        const double got = TTimelineAxis::TickStep(span, ticks);
        EXPECT_NEAR(got, step, step * 1e-9) << span << " / " << ticks;
        // The step never yields more intervals than allowed; the 1e-9 margin absorbs rounding.
        EXPECT_LE(span / got, ticks * (1 + 1e-9)) << span;
    }
    // Zero, negative and non-finite spans, or a zero tick count, all give step 0.
    EXPECT_EQ(TTimelineAxis::TickStep(0, 10), 0);
    EXPECT_EQ(TTimelineAxis::TickStep(-1, 10), 0);
    EXPECT_EQ(TTimelineAxis::TickStep(NAN, 10), 0);
    EXPECT_EQ(TTimelineAxis::TickStep(INFINITY, 10), 0);
    EXPECT_EQ(TTimelineAxis::TickStep(1, 0), 0);
}

TEST(TimelineAxis, TicksAreTheMultiplesInsideTheViewAndBounded)
{
    // With a step of 250 ns, the ticks run -250, 0, 250, 500, 750 and 1000 ns. Both view ends are
    // included.
    const std::vector<double> ticks = TTimelineAxis::Ticks(-250e-9, 1e-6, 250e-9, 20);
    ASSERT_EQ(ticks.size(), 6u);
    EXPECT_NEAR(ticks.front(), -250e-9, 1e-18);
    EXPECT_NEAR(ticks.back(), 1e-6, 1e-18);
    // No multiple of 1.0 lies between 0.1 and 0.9.
    EXPECT_EQ(TTimelineAxis::Ticks(0.1, 0.9, 1.0, 10).size(), 0u);
    // A step far too small for the view gives nothing rather than millions.
    EXPECT_TRUE(TTimelineAxis::Ticks(0, 1000, 1e-9, 50).empty());
    // A zero step and a reversed view both give no ticks.
    EXPECT_TRUE(TTimelineAxis::Ticks(0, 1, 0, 50).empty());
    EXPECT_TRUE(TTimelineAxis::Ticks(1, 0, 0.1, 50).empty());
    // Far from zero the ticks still land on the step's multiples.
    const std::vector<double> far = TTimelineAxis::Ticks(999.999999, 1000.000001, 5e-7, 10);
    // The ticks are 999.999999, 999.9999995, 1000, 1000.0000005 and 1000.000001, so the middle
    // tick is exactly 1000.
    ASSERT_EQ(far.size(), 5u);
    EXPECT_NEAR(far[2], 1000.0, 1e-12);
}

TEST(TimelineAxis, UnitsFollowTheMagnitude)
{
    // The unit follows the magnitude: 999e-12 stays ps, 1e-9 switches to ns, values below 1 ps
    // stay ps, negatives use their magnitude, and large values stay s.
    const std::vector<std::pair<double, const char*>> rows = {
        {0.5e-12, "ps"},      {1e-12, "ps"}, {999e-12, "ps"}, {1e-9, "ns"}, {250e-9, "ns"}, {1e-6, "\xC2\xB5s"},
        {-3e-6, "\xC2\xB5s"}, {1e-3, "ms"},  {999e-3, "ms"},  {1, "s"},     {5000, "s"},
    };
    for (const auto& [seconds, unit] : rows)
        EXPECT_EQ(S(TTimelineAxis::UnitFor(seconds).Name), unit) << seconds;
}

TEST(TimelineAxis, TickLabelsUseTheViewsUnitAndTheStepsDecimals)
{
    // The unit comes from the view and the decimals from the step. A step of 1e-7 in a 1e-6 view
    // is 0.1 unit, hence one decimal in "0.3". A step of 10 ns gives "40 ns" with none.
    const std::vector<std::tuple<double, double, double, const char*>> rows = {
        // time, step, view magnitude, label
        {0, 1e-7, 1e-6, "0.0 \xC2\xB5s"},         {3e-7, 1e-7, 1e-6, "0.3 \xC2\xB5s"},
        {2.5e-7, 2.5e-8, 1e-6, "0.25 \xC2\xB5s"}, {40e-9, 10e-9, 100e-9, "40 ns"},
        {-1.5e-3, 5e-4, 2e-3, "-1.5 ms"},         {1000.0000005, 5e-7, 1000.000001, "1000.0000005 s"},
        {1e-25, 1e-7, 1e-6, "0.0 \xC2\xB5s"},     {250e-12, 50e-12, 400e-12, "250 ps"},
    };
    for (const auto& [t, step, view, label] : rows)
        EXPECT_EQ(S(TTimelineAxis::TickLabel(t, step, view)), label) << t;
}

TEST(TimelineAxis, FormatShowsAValueInItsOwnUnitWithoutTrailingZeros)
{
    // NaN formats as "?". Trailing zeros are trimmed, so 1e-3 gives "1 ms".
    const std::vector<std::pair<double, const char*>> rows = {
        {0, "0 s"},
        {1.25e-7, "125 ns"},
        {1.25e-6, "1.25 \xC2\xB5s"},
        {-50e-9, "-50 ns"},
        {250e-12, "250 ps"},
        {999.99999999975, "999.99999999975 s"},
        {-999.99999999975, "-999.99999999975 s"},
        {1e-3, "1 ms"},
        {0.001000000250, "1.00000025 ms"},
        {5000, "5000 s"},
        {NAN, "?"},
    };
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(S(TTimelineAxis::Format(seconds)), text) << seconds;
}

TEST(TimelineAxis, FormatToStopsAtTheResolution)
{
    // A resolution of 1e-9 on a value in the 3.67 unit range is 0.001 of that unit, giving three
    // decimals, "3.673". At 0.01 the text "-252.30" is trimmed to "-252.3". A zero or NaN
    // resolution falls back to the full value.
    const std::vector<std::tuple<double, double, const char*>> rows = {
        // value, resolution, text
        {3.67274262734584e-6, 1e-9, "3.673 \xC2\xB5s"},
        {3.67274262734584e-6, 1e-8, "3.67 \xC2\xB5s"},
        {-252.295789035795, 2.0, "-252 s"},
        {-252.295789035795, 0.01, "-252.3 s"},
        {2.5e-6, 1e-9, "2.5 \xC2\xB5s"},
        {4e-10, 1e-9, "0 ns"},
        {1.2346e-9, 1e-12, "1.235 ns"},
        {1.5, 0, "1.5 s"},
        {1.5, NAN, "1.5 s"},
        {NAN, 1e-9, "?"},
    };
    for (const auto& [value, resolution, text] : rows)
        EXPECT_EQ(S(TTimelineAxis::FormatTo(value, resolution)), text) << value << " / " << resolution;
}

} // namespace
