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
