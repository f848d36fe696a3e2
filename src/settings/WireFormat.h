#pragma once

#include <QString>

// Number texts of the command language and of the settings snapshot. None of
// them depends on the user's locale: "." is the decimal separator, there is
// never a thousands separator, and a minus sign is plain "-".

// Fixed point with exactly `decimals` digits after the point and at least one
// before it, rounded half away from zero on the shortest decimal spelling of
// the value (so 2.5e-9 at nine decimals is "0.000000003", whatever the binary
// value's last bits say). A value that rounds to zero carries no sign.
QString FixedText(double value, int decimals);

QString PeriodText(double seconds); // nine decimals, e.g. "0.001000000"
QString TimeText(double seconds);   // eleven decimals, channel delay and width
QString LevelText(double volts);    // two decimals: thresholds, levels, amplitudes

// A whole number in plain decimal digits, "-" when negative.
QString DecimalText(qint64 value);

// The shortest text with at most 15 significant digits: fixed notation for 0
// and for magnitudes from 0.0001 to below 1e15, otherwise the digits with a
// capital "E" and the exponent without "+" or leading zeros ("5E-8", "2.5E-10").
QString GeneralNumberText(double value);

// Nearest whole number, halves to the even neighbour (0.5 → 0, 1.5 → 2, 2.5 → 2).
double RoundHalfEven(double value);

// Counts as the handlers store them: rounded halves to even, then held in the
// field's width (a value outside it is pinned to the nearest end).
quint32 RoundToUInt32(double value);
qint32 RoundToInt32(double value);

// The low 32 bits of a 64-bit reply, unsigned, as the system counts keep them.
quint32 Low32(qint64 value);
