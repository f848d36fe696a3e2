#pragma once

#include <QString>
#include <QStringView>

// A whole value typed at once into a numeric control, instead of digit by
// digit: the text is read in plain, scientific or engineering form, with or
// without a unit and an SI prefix, then held against the control's limits and
// resolution. Everything is returned as values; the face words them.
//
// Reading rules (ParseTypedValue):
// - A number: optional sign, digits with at most one '.', optional exponent
//   ("e" or "E", optional sign, digits): "12.5", "-.5", "12.5e-6", "1E3".
//   Group separators and decimal commas are not read ("1,000" is no number):
//   a comma could be either, and a value guessed wrong would go to the
//   generator.
// - Then, after optional spaces, an optional suffix: an SI prefix, the base
//   unit, or a prefix followed by the base unit. Prefixes are case-sensitive
//   because "m" is milli and "M" mega: p n u µ m k M G ("u", the micro sign
//   U+00B5 and the Greek mu U+03BC all mean micro).
// - The base unit of a field is the unit without its prefix: "s" for "s",
//   "V" for "V", "Hz" for "MHz"; a count field ("") has none.
// - A bare number is in the field's unit: "10" into the MHz field is 10 MHz,
//   "2.5" into a seconds field is 2.5 s.
// - A number with a prefix and/or the base unit is that quantity, converted
//   into the field's unit. A bare prefix multiplies the base unit, as if the
//   base unit followed it: in a seconds field "12.5u" is 12.5 µs; in the MHz
//   field "10M" is 10 MHz (= 10), "25 MHz" is 25, "10000k" is 10 MHz, and
//   "10 Hz" is 0.00001 MHz. In a count field "2k" is 2000.
// - Refused: an empty text, no number or a malformed one ("3.5e", "1..2",
//   "abc"), a suffix that is no prefix or unit at all ("5 xyz"), the unit of
//   another quantity ("5 V" into a seconds field, "3 s" into a count), a
//   count that is not whole after its prefix ("2.5", "1.5005k"), and a value
//   that is not finite ("inf", "nan", "1e999").
//
// Resolving rules (ResolveTypedValue), as the control's own arrows would:
// - While the minimum differs from the maximum, a value above the maximum
//   becomes the maximum and one below the minimum the minimum (Clamped).
// - Otherwise the value is rounded to the nearest whole multiple of the
//   resolution, halves away from zero (Rounded when that changed it). The
//   resolution is the step the control's arrows take at its finest digit:
//   the larger of one unit of its last decimal and the step the program last
//   wrote as its increment (EntryResolution).
// - A rounded value that leaves the limits is clamped after all (Clamped).
// - Exact: the typed value is sent as it is.

enum class EntryRefusal {
    None,
    Empty,           // nothing typed
    NotANumber,      // no number, or a malformed one
    UnknownUnit,     // a suffix that is neither a prefix nor a unit
    WrongUnit,       // the unit of another quantity
    FractionOfCount, // a count that is not a whole number
    NotFinite        // infinite or not a number
};

enum class EntryOutcome {
    Exact,   // the typed value is sent as it is
    Clamped, // the typed value lies beyond a limit: the limit is sent
    Rounded, // the typed value lies between steps: the nearest step is sent
    Refused  // nothing can be sent; see the refusal
};

enum class ClampSide { None, Minimum, Maximum };

// What a text reads as, in the field's unit.
struct TypedValue {
    EntryRefusal Refusal = EntryRefusal::None;
    double Value = 0.0;
    // The suffix as typed (prefix and unit), trimmed: for the face's wording
    // of an unknown or wrong unit.
    QString Suffix;
};

// The limits a typed value is held against. With Min == Max no bounds apply,
// as for the control itself; a resolution of zero or less rounds nothing.
struct EntryLimits {
    double Min = 0.0;
    double Max = 0.0;
    double Resolution = 0.0;
};

// A typed value held against the limits: what would be sent.
struct ResolvedValue {
    EntryOutcome Outcome = EntryOutcome::Exact;
    double Value = 0.0;
    ClampSide Side = ClampSide::None;
};

// The whole way from the text to the value that would be sent.
struct ValueEntryResult {
    EntryOutcome Outcome = EntryOutcome::Refused;
    EntryRefusal Refusal = EntryRefusal::None;
    double Typed = 0.0; // the text's value in the field's unit (when not refused)
    double Value = 0.0; // what would be sent (when not refused)
    ClampSide Side = ClampSide::None;
    QString Suffix;
};

// The unit the prefixes of `fieldUnit` apply to ("Hz" for "MHz"), and the
// power of ten of the field's unit over it (6 for "MHz", else 0).
QString EntryBaseUnit(QStringView fieldUnit);
int EntryUnitExponent(QStringView fieldUnit);

// The step the control's arrows take at its finest digit: the larger of
// 10^-decimals and |savedIncrement| (the increment the program last wrote;
// its sign as written does not matter).
double EntryResolution(int decimals, double savedIncrement);

TypedValue ParseTypedValue(QStringView text, QStringView fieldUnit);
ResolvedValue ResolveTypedValue(double typed, const EntryLimits& limits);
ValueEntryResult EnterValue(QStringView text, QStringView fieldUnit, const EntryLimits& limits);

// A value for the operator's eyes, in the field's unit: at most `decimals`
// decimals with the trailing zeros dropped, the integer part grouped by
// thousands with ',', the unit after a space ("1,000 s", "0.0000125 s",
// "2,000" for a count). For seconds below one, the engineering form follows
// in brackets ("0.0000125 s (12.5 µs)").
QString EntryValueText(double value, int decimals, QStringView fieldUnit);
