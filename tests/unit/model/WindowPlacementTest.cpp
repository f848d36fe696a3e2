/*
 * Tests PlaceBeside, which places a window of a given size beside an anchor rectangle, a gap
 * apart, inside a work area. One parameterised test runs every PlacementCase. It compares the
 * result with the expected rectangle and also checks that the result lies wholly inside the area.
 * The cases cover preferring the right over the left, overlapping against the side with more room,
 * shifting up or down to stay inside, cutting a window to the area, and a screen whose origin is
 * not zero.
 */
#include <gtest/gtest.h>

#include "model/WindowPlacement.h"

namespace {

// One row. Its name becomes the test's suffix, so it must stay a valid identifier without spaces.
struct PlacementCase {
    const char* name;
    QRect anchor;
    QSize size;
    QRect area;
    QRect expected;
};

// A 1920 × 1080 screen whose task bar takes the bottom 40 pixels; a second
// screen to its right starts at x 1920 with a bar of 30 pixels at its top.
const QRect kScreen(0, 0, 1920, 1040);
// It spans x 1920 to 3200 and y 30 to 1024, so the cases on it show that the rules use the area's
// own edges.
const QRect kSecond(1920, 30, 1280, 994);
// Every expected x holds this gap. In RightWhenItFits, anchor 50 plus width 837 gives 887, and
// adding 12 gives 899.
constexpr int kGap = 12;

class PlaceBesideCases : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceBesideCases, LiesBesideAndInsideTheArea)
{
    const PlacementCase& c = GetParam();
    const QRect placed = PlaceBeside(c.anchor, c.size, c.area, kGap);
    EXPECT_EQ(placed, c.expected);
    // Whatever the case, the window is wholly inside the area.
    EXPECT_TRUE(c.area.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                         << placed.height();
}

// When neither side fits, the window goes to the roomier side. Anchor 500..1337 leaves 583 on the
// right and 500 on the left, so x becomes 1920 − 940 = 980. Anchor 900..1737 leaves only 183 on
// the right, so x becomes 0.
INSTANTIATE_TEST_SUITE_P(
    WindowPlacement, PlaceBesideCases,
    ::testing::Values(PlacementCase{"RightWhenItFits", QRect(50, 60, 837, 600), QSize(940, 620), kScreen,
                                    QRect(899, 60, 940, 620)},
                      PlacementCase{"RightToThePixelBeforeLeft", QRect(1000, 0, 508, 600), QSize(400, 300), kScreen,
                                    QRect(1520, 0, 400, 300)},
                      PlacementCase{"OnePixelShortOnTheRightAndNoRoomLeftOverlaps", QRect(0, 0, 969, 600),
                                    QSize(940, 620), kScreen, QRect(980, 0, 940, 620)},
                      PlacementCase{"LeftWhenTheRightIsTooNarrow", QRect(969, 100, 837, 600), QSize(940, 620), kScreen,
                                    QRect(17, 100, 940, 620)},
                      PlacementCase{"LeftWhenTheAnchorIsAtTheRightEdge", QRect(1083, 200, 837, 600), QSize(940, 620),
                                    kScreen, QRect(131, 200, 940, 620)},
                      PlacementCase{"OverlapAgainstTheRightEdgeWhenNeitherSideFits", QRect(500, 100, 837, 600),
                                    QSize(940, 620), kScreen, QRect(980, 100, 940, 620)},
                      PlacementCase{"OverlapAgainstTheLeftEdgeWhenThereIsMoreRoomThere", QRect(900, 100, 837, 600),
                                    QSize(940, 620), kScreen, QRect(0, 100, 940, 620)},
                      PlacementCase{"UpWhenTheBottomWouldHangOverTheTaskBar", QRect(50, 700, 837, 600), QSize(940, 620),
                                    kScreen, QRect(899, 420, 940, 620)},
                      PlacementCase{"DownWhenTheAnchorHangsOverTheTop", QRect(50, -80, 837, 600), QSize(940, 620),
                                    kScreen, QRect(899, 0, 940, 620)},
                      PlacementCase{"CutToTheAreaWhenLargerThanTheScreen", QRect(50, 60, 837, 600), QSize(2400, 1200),
                                    kScreen, QRect(0, 0, 1920, 1040)},
                      PlacementCase{"OnASecondScreenWithItsOwnOrigin", QRect(1950, 50, 837, 600), QSize(400, 300),
                                    kSecond, QRect(2799, 50, 400, 300)},
                      PlacementCase{"SecondScreenOverlapsAtItsOwnLeftEdgeNotOnTheFirstScreen",
                                    QRect(2200, 300, 837, 600), QSize(400, 300), kSecond, QRect(1920, 300, 400, 300)}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

} // namespace
