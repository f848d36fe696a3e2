#pragma once

#include <QString>

#include <vector>

// Tick and label maths of the timing diagram's time axis, without a widget:
// steps of 1, 2 or 5 times a power of ten, and times in engineering units
// (ps, ns, µs, ms, s).
class TTimelineAxis {
public:
    struct Unit {
        double Scale = 1; // seconds per unit
        QString Name;     // "ps" … "s"
    };

    // The smallest step of 1, 2 or 5 × 10^n that puts at most maxTicks ticks
    // on a span; 0 for an empty or unusable span.
    static double TickStep(double span, int maxTicks);
    // The multiples of step inside [t0, t1], at most maxTicks + 1 of them.
    static std::vector<double> Ticks(double t0, double t1, double step, int maxTicks);
    // The unit that shows a magnitude with one to three digits before the point.
    static Unit UnitFor(double seconds);
    // A tick label: the unit of the larger end of the view, with the decimals
    // the step needs ("0.25 µs", "10 ns", "-1.5 ms").
    static QString TickLabel(double seconds, double step, double viewMagnitude);
    // A value for reading: its own unit, up to fifteen significant digits, no
    // trailing zeros ("1.25 µs", "100 ns", "0 s").
    static QString Format(double seconds);
    // A value read off the axis, to the resolution it is known to ("3.673 µs"
    // for a pixel of 1 ns): no digits below the resolution, no trailing zeros.
    static QString FormatTo(double seconds, double resolution);
};
