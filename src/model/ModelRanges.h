#pragma once

#include <QList>
#include <QString>

#include "model/UnitInfo.h"

// The timing grid, shown decimals and limits of the connected family. One
// record lives in the main window; it is all zero until the first reading of
// a unit with a known family fills it. All zero means no ranges are known (a
// port picked by hand, a generator that did not say who it is): then nothing
// is limited and nothing is rounded to a grid, rather than everything held
// between 0 and 0.
struct ModelRanges {
    double PeriodIncrement = 0.0;
    int PeriodDecimals = 0;
    double PeriodMax = 0.0;
    double PeriodMin = 0.0;
    double DelayIncrement = 0.0;
    int DelayDecimals = 0;
    double DelayMax = 0.0;
    double DelayMin = 0.0;
    double WidthIncrement = 0.0;
    int WidthDecimals = 0;
    double WidthMax = 0.0;
    double WidthMin = 0.0;
    qint64 SystemBurstMax = 0;
    qint64 SystemDutyMax = 0;
    qint64 ChannelBurstMax = 0;
    qint64 ChannelDutyMax = 0;
    qint64 ChannelWaitMax = 0;

    bool operator==(const ModelRanges&) const = default;
    // A family's row has been filled in: every row has a timing grid.
    bool Known() const { return PeriodIncrement > 0 || DelayIncrement > 0 || WidthIncrement > 0; }
};

// The limits of the spin edits that no family row sets: the window builds its
// controls with them and the reading clamps the values it reads by them, so a
// value read without a window is the value the window would show.
namespace ControlLimits {
inline constexpr double CountMin = 1;                  // burst and duty-cycle counts, system and channel
inline constexpr double SystemCountMax = 4000000000.0; // until the family row replaces it
inline constexpr double WaitCountMin = 0;
inline constexpr double ThresholdMin = 0.2; // trigger and gate thresholds, volts
inline constexpr double ThresholdMax = 15;
inline constexpr double AmplitudeMin = 2; // channel amplitude, volts
inline constexpr double AmplitudeMax = 20;
inline constexpr double InputClockRateMin = 10; // MHz
inline constexpr double InputClockRateMax = 100;
inline constexpr double InputClockLevelMin = 0.02; // volts
inline constexpr double InputClockLevelMax = 2.5;
// With no ranges known the time controls show, and first step by, the finest
// digit the wire carries for them: every value that can be sent can be shown
// and typed as it is.
inline constexpr int UnknownPeriodDecimals = 9;
inline constexpr int UnknownTimeDecimals = 11; // delays and widths
} // namespace ControlLimits

// Overwrites `ranges` with the row of `family`. Family None has no row: the
// record is left exactly as it was, and false is returned.
bool FillModelRanges(ModelRanges& ranges, ModelFamily family);

// True when `value` lies on the grid of `resolution` (seconds). Both are first
// rounded to 1e-13 s, so binary noise of a decimal value never refuses it.
// A resolution that rounds to zero (family None: the table is empty) has no
// grid, and every value is accepted rather than divided by zero.
bool CheckResolution(double value, double resolution);

// One property write of the spin edits when the ranges are applied.
enum class RangeProperty { Increment, Decimals, MaxValue, MinValue };

struct RangeAssignment {
    QString Control; // objectName of the spin edit, e.g. "ChDelayAdj3"
    RangeProperty Property;
    double Value;
};

// The writes that apply `ranges` to the window, in the order the window must
// make them (a write can re-clamp a value and raise its change handler, so the
// order is part of the behaviour). Only channels 1 to `channelCount` appear;
// the others keep whatever limits they have.
//
// With no ranges known every spin edit of the table gets equal limits, which
// the spin edit takes for none (the lower one first, so that no value of the
// window's is clamped on the way), and the time controls the decimals and
// step of UnknownPeriodDecimals and UnknownTimeDecimals instead of none.
QList<RangeAssignment> ResolutionRangeAssignments(const ModelRanges& ranges, int channelCount);
