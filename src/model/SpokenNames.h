#pragma once

#include <QString>
#include <QStringView>

// What a screen reader says for the main window's controls: the name of a
// control, group or page by its objectName, the names of a spin edit's two
// buttons, and the spoken value of a spin edit. The design's captions name
// the groups ("Delay"); these names also carry the channel a control belongs
// to ("Channel B delay"), because a screen reader reads one control at a time,
// often without its surroundings.
//
// A channel control's objectName ends in its channel number 1..8 (A..H); a
// channel page's ends in its letter ("TabChB"). A name this table does not
// know, or a channel number outside 1..8, gives an empty text.
QString SpokenName(QStringView objectName);

// "Increase channel B delay" / "Decrease channel B delay" for the spin edit
// named "Channel B delay".
QString SpinButtonSpokenName(const QString& spinName, bool up);

// The value as the operator sees it, for the ear: the shown digits without
// the placeholders that pad the text out to a selected digit far left of the
// number (and without the group separators among them), then the unit after a
// space when there is one: "__,_05" -> "5", "1,000.000000000" + "s" ->
// "1,000.000000000 s".
QString SpokenValue(const QString& shownText, const QString& unit);

// How a quantity's unit is written: by its name, for the ear ("12.5
// microseconds"), or by its symbol, for the eye and for typing back into a
// whole-value entry ("12.5 µs").
enum class UnitWords { Names, Symbols };

// `value` in the field's unit (`unit`: "s", "V", "MHz", "" for a count),
// first rounded to the `decimals` the control shows, then in engineering
// form: the prefix that leaves one to three digits before the point (seconds
// from picoseconds up to seconds, volts from millivolts, hertz from hertz to
// megahertz), the trailing zeros dropped, no group separators: 0.0000125 s
// with 11 decimals is "12.5 microseconds" or "12.5 µs"; 1 s is "1 second";
// 0.5 MHz is "500 kilohertz"; a count is its bare number ("2000"). Zero keeps
// the field's unit ("0 seconds"). A unit this table does not know follows the
// number as it is written.
QString EngineeringValue(double value, int decimals, const QString& unit, UnitWords words);

// What one press of an arrow changes, for the ear: "step 1 nanosecond",
// "step 100 picoseconds", "step 10" for a count.
QString SpokenStep(double step, const QString& unit);
