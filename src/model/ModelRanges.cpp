/*
 * Keeps the range table of each generator family and derives from it both a grid test for time
 * values and the property writes the window's spin edits receive. FillModelRanges copies a
 * family's row into the window's record. ResolutionRangeAssignments turns that record into an
 * ordered list of writes for the period, the system counts and each channel's times and counts up
 * to the channel count, or, when the record is still all zero, into writes that give the same
 * controls equal limits. CheckResolution snaps a value and a grid step to 1e-13 before testing
 * whether the value is a whole multiple of the step.
 */
#include "model/ModelRanges.h"

#include <array>
#include <cmath>

namespace {

// Several families may share one row, so the table is searched by family rather than indexed.
struct FamilyRow {
    ModelFamily Family;
    ModelRanges Ranges;
};

// Every time value is written as the decimal of the generator's data sheet;
// the compiler takes the double nearest to it.
constexpr ModelRanges kM42Row{.PeriodIncrement = 0.00000001,
                              .PeriodDecimals = 8,
                              .PeriodMax = 5000.0,
                              .PeriodMin = 0.00000005,
                              .DelayIncrement = 0.00000000025,
                              .DelayDecimals = 11,
                              .DelayMax = 999.99999999975,
                              .DelayMin = -999.99999999975,
                              .WidthIncrement = 0.00000000025,
                              .WidthDecimals = 11,
                              .WidthMax = 999.99999999975,
                              .WidthMin = 0.00000001,
                              .SystemBurstMax = 9999999,
                              .SystemDutyMax = 9999999,
                              .ChannelBurstMax = 9999999,
                              .ChannelDutyMax = 9999999,
                              .ChannelWaitMax = 9999999};
constexpr ModelRanges kM43Row{.PeriodIncrement = 0.00000001,
                              .PeriodDecimals = 8,
                              .PeriodMax = 5000.0,
                              .PeriodMin = 0.0000001,
                              .DelayIncrement = 0.00000000025,
                              .DelayDecimals = 11,
                              .DelayMax = 999.99999999975,
                              .DelayMin = -999.99999999975,
                              .WidthIncrement = 0.00000000025,
                              .WidthDecimals = 11,
                              .WidthMax = 999.99999999975,
                              .WidthMin = 0.00000001,
                              .SystemBurstMax = 1000000,
                              .SystemDutyMax = 1000000,
                              .ChannelBurstMax = 1000000,
                              .ChannelDutyMax = 1000000,
                              .ChannelWaitMax = 1000000};
constexpr ModelRanges kM32Row{.PeriodIncrement = 0.00000001,
                              .PeriodDecimals = 8,
                              .PeriodMax = 5000.0,
                              .PeriodMin = 0.0000002,
                              .DelayIncrement = 0.000000001,
                              .DelayDecimals = 9,
                              .DelayMax = 1000.0,
                              .DelayMin = -999.999999999,
                              .WidthIncrement = 0.000000001,
                              .WidthDecimals = 9,
                              .WidthMax = 1000.0,
                              .WidthMin = 0.00000001,
                              .SystemBurstMax = 1000000,
                              .SystemDutyMax = 1000000,
                              .ChannelBurstMax = 1000000,
                              .ChannelDutyMax = 1000000,
                              .ChannelWaitMax = 1000000};
constexpr ModelRanges kV12Row{.PeriodIncrement = 0.00000000005,
                              .PeriodDecimals = 9,
                              .PeriodMax = 1000.0,
                              .PeriodMin = 0.00000005,
                              .DelayIncrement = 0.00000000025,
                              .DelayDecimals = 11,
                              .DelayMax = 1000.0,
                              .DelayMin = -1000.0,
                              .WidthIncrement = 0.00000000025,
                              .WidthDecimals = 11,
                              .WidthMax = 1000.0,
                              .WidthMin = 0.000000005,
                              .SystemBurstMax = 10000000,
                              .SystemDutyMax = 10000000,
                              .ChannelBurstMax = 10000000,
                              .ChannelDutyMax = 10000000,
                              .ChannelWaitMax = 10000000};

// V11 shares M42's row and M41 shares M32's; None has no row, so FillModelRanges returns false for
// it.
constexpr std::array<FamilyRow, 6> kRows = {{{ModelFamily::M42, kM42Row},
                                             {ModelFamily::V11, kM42Row},
                                             {ModelFamily::M43, kM43Row},
                                             {ModelFamily::M32, kM32Row},
                                             {ModelFamily::M41, kM32Row},
                                             {ModelFamily::V12, kV12Row}}};

// Rounds to a whole multiple of `unit`, ties away from zero. The quotient is
// truncated as a double, so a large value never overflows an integer type.
double RoundToMultiple(double x, double unit)
{
    // Adding or subtracting one half before truncating rounds to the nearest multiple: x = 0.37
    // with unit 0.1 gives 3.7 + 0.5 = 4.2, truncated to 4, so 0.4; x = -0.37 gives -4.2, truncated
    // to -4, so -0.4.
    if (x >= 0.0)
        return unit * std::trunc(x / unit + 0.5);
    return unit * std::trunc(x / unit - 0.5);
}

// The grid both sides are snapped to before comparing, 1e-13 s, finer than the smallest increment
// of any row (5e-11 s for the V12 period).
constexpr double kGridUnit = 1e-13;
// Tolerance used twice: for the difference between value and resolution, and for the fraction left
// over after dividing them.
constexpr double kCloseEnough = 9e-13;

// Names a channel's spin edit: ("ChWidthAdj", 2) gives "ChWidthAdj2".
QString ChannelControl(const char* stem, int channel)
{
    return QLatin1String(stem) + QString::number(channel);
}

} // namespace

bool FillModelRanges(ModelRanges& ranges, ModelFamily family)
{
    // The first row of the family wins; with no match `ranges` is not touched.
    for (const FamilyRow& row : kRows) {
        if (row.Family == family) {
            ranges = row.Ranges;
            return true;
        }
    }
    return false;
}

bool CheckResolution(double value, double resolution)
{
    // Snapping both sides first keeps the binary error of decimal values such as 0.1 out of the
    // quotient.
    const double v = RoundToMultiple(value, kGridUnit);
    const double r = RoundToMultiple(resolution, kGridUnit);
    // A value equal to the resolution within 9e-13 is on the grid without dividing.
    if (std::fabs(v - r) <= kCloseEnough)
        return true;
    // No grid to test against: accept, never divide by zero.
    if (r == 0.0)
        return true;
    // Example with the M42 delay step 2.5e-10: a value of 3e-9 gives q = 12 and fraction 0,
    // accepted; 3.1e-10 gives q = 1.24 and fraction 0.24, refused.
    const double q = v / r;
    double f = q - std::trunc(q);
    // The fraction is rounded to thousandths, so a positive quotient like 11.9996 leaves 0.9996,
    // which rounds to 1.0 and the next step counts as 0; a quotient within half a thousandth below
    // a whole number still passes.
    f = RoundToMultiple(f, 0.001);
    if (f >= 1.0)
        f = 0.0;
    return !(f > kCloseEnough);
}

namespace {

// No limits and, for a time control, the finest digit of the wire as its
// step. The limits meet at 0, the lower one first: the window's own values
// (before any reading) lie at or above 0, so the lower limit clamps none of
// them, and the upper one then ends both limits at once. Once they are equal,
// writing them again changes nothing.
void AppendNoLimits(QList<RangeAssignment>& out, const QString& control, int decimals = -1)
{
    // A negative `decimals`, the default, marks a count control: it gets no decimals or step
    // write, only the two limits.
    if (decimals >= 0) {
        out.append({control, RangeProperty::Decimals, double(decimals)});
        // The step is one unit of the last shown digit: 11 decimals give 1e-11.
        out.append({control, RangeProperty::Increment, std::pow(10.0, -decimals)});
    }
    out.append({control, RangeProperty::MinValue, 0.0});
    out.append({control, RangeProperty::MaxValue, 0.0});
}

// Lists the same spin edits that ResolutionRangeAssignments writes with a known row, so none of
// them keeps limits from an earlier family; only the period and the channel delays and widths get
// decimals and a step.
QList<RangeAssignment> NoRangesAssignments(int channelCount)
{
    using namespace ControlLimits;
    QList<RangeAssignment> out;
    AppendNoLimits(out, QStringLiteral("PeriodAdj"), UnknownPeriodDecimals);
    for (const char* count : {"SysBurstAdj", "SysDutyOnAdj", "SysDutyOffAdj"})
        AppendNoLimits(out, QLatin1String(count));
    // Capped at eight as in ResolutionRangeAssignments.
    const int last = channelCount < 8 ? channelCount : 8;
    for (int n = 1; n <= last; ++n) {
        AppendNoLimits(out, ChannelControl("ChDelayAdj", n), UnknownTimeDecimals);
        AppendNoLimits(out, ChannelControl("ChWidthAdj", n), UnknownTimeDecimals);
        for (const char* count : {"ChBurstAdj", "ChDutyOnAdj", "ChDutyOffAdj", "ChWaitCountAdj"})
            AppendNoLimits(out, ChannelControl(count, n));
    }
    return out;
}

} // namespace

QList<RangeAssignment> ResolutionRangeAssignments(const ModelRanges& ranges, int channelCount)
{
    // An all-zero record (no reading yet, or family None) takes the no-limits path instead of
    // holding every control between 0 and 0.
    if (!ranges.Known())
        return NoRangesAssignments(channelCount);
    QList<RangeAssignment> out;
    const QString period = QStringLiteral("PeriodAdj");
    // The period is written step, decimals, max, min, while the channel times below go step, max,
    // min, decimals; each write may re-clamp the value, so keep each sequence as it stands.
    out.append({period, RangeProperty::Increment, ranges.PeriodIncrement});
    out.append({period, RangeProperty::Decimals, double(ranges.PeriodDecimals)});
    out.append({period, RangeProperty::MaxValue, ranges.PeriodMax});
    out.append({period, RangeProperty::MinValue, ranges.PeriodMin});
    // Counts get only a maximum here; their minimum is the one the window built them with from
    // ControlLimits. SysDutyOnAdj and SysDutyOffAdj both take SystemDutyMax.
    out.append({QStringLiteral("SysBurstAdj"), RangeProperty::MaxValue, double(ranges.SystemBurstMax)});
    out.append({QStringLiteral("SysDutyOnAdj"), RangeProperty::MaxValue, double(ranges.SystemDutyMax)});
    out.append({QStringLiteral("SysDutyOffAdj"), RangeProperty::MaxValue, double(ranges.SystemDutyMax)});

    // The window has eight channel pages; a larger count names no control.
    const int last = channelCount < 8 ? channelCount : 8;
    for (int n = 1; n <= last; ++n) {
        const QString delay = ChannelControl("ChDelayAdj", n);
        out.append({delay, RangeProperty::Increment, ranges.DelayIncrement});
        out.append({delay, RangeProperty::MaxValue, ranges.DelayMax});
        out.append({delay, RangeProperty::MinValue, ranges.DelayMin});
        out.append({delay, RangeProperty::Decimals, double(ranges.DelayDecimals)});
        const QString width = ChannelControl("ChWidthAdj", n);
        out.append({width, RangeProperty::Increment, ranges.WidthIncrement});
        out.append({width, RangeProperty::MaxValue, ranges.WidthMax});
        out.append({width, RangeProperty::MinValue, ranges.WidthMin});
        out.append({width, RangeProperty::Decimals, double(ranges.WidthDecimals)});
        // As for the system counts, each channel count gets only a maximum, and its on and off
        // counts share ChannelDutyMax.
        out.append({ChannelControl("ChBurstAdj", n), RangeProperty::MaxValue, double(ranges.ChannelBurstMax)});
        out.append({ChannelControl("ChDutyOnAdj", n), RangeProperty::MaxValue, double(ranges.ChannelDutyMax)});
        out.append({ChannelControl("ChDutyOffAdj", n), RangeProperty::MaxValue, double(ranges.ChannelDutyMax)});
        out.append({ChannelControl("ChWaitCountAdj", n), RangeProperty::MaxValue, double(ranges.ChannelWaitMax)});
    }
    return out;
}
