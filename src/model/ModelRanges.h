#pragma once

#include <QList>
#include <QString>

#include "model/UnitInfo.h"

// The timing grid, shown decimals and limits of the connected family. One
// record lives in the main window; it is all zero until the first reading of
// a unit with a known family fills it.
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
};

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
QList<RangeAssignment> ResolutionRangeAssignments(const ModelRanges& ranges, int channelCount);
