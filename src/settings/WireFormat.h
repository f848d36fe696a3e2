#pragma once

#include <QString>

#include <optional>

// Number texts of the command language and of the settings snapshot. None of
// them depends on the user's locale: "." is the decimal separator, there is
// never a thousands separator, and a minus sign is plain "-".

// Fixed point with exactly `decimals` digits after the point and at least one
// before it, rounded half away from zero on the shortest decimal spelling of
// the value (so 2.5e-9 at nine decimals is "0.000000003", whatever the binary
// value's last bits say). A value that rounds to zero carries no sign.
QString FixedText(double value, int decimals);

// The decimals after the point of the numbers that set commands carry: the
// finest step the wire can tell apart for each kind of setting.
inline constexpr int kPeriodDecimals = 9;
inline constexpr int kTimeDecimals = 11;
inline constexpr int kLevelDecimals = 2;

QString PeriodText(double seconds); // kPeriodDecimals, e.g. "0.001000000"
QString TimeText(double seconds);   // kTimeDecimals: channel delay and width
QString LevelText(double volts);    // kLevelDecimals: thresholds, levels, amplitudes

// The decimals of the setting whose set command has `header` (":PULS0:PER",
// ":PULS3:DEL", ":puls0:gate:lev": any letter case, channels 1 to 8), as the
// command lines above write its number. None for a setting sent as a whole
// number or a keyword, and for a header the panel never sends.
std::optional<int> WireDecimals(const QString& header);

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
