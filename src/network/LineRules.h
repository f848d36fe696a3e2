#pragma once

#include <QByteArray>
#include <QList>

// How the panel reads a client's line before it goes to the generator, for
// the rules that depend on what the line does rather than on who sent it:
// the read-only listener and the window's reading back.

// The commands of a line as the generator runs them: ";" joins commands, and
// no value of the generator's language (numbers, keywords, channel names)
// can hold a ";", so the split is plain. Each part comes trimmed of blanks;
// empty parts are kept in their place (";;", a leading or trailing ";", an
// empty line), so that a rule can refuse them instead of not seeing them.
QList<QByteArray> SplitCommands(const QByteArray& line);

// One command that only asks for a setting: a header (":PULS1:DEL",
// "pulse1:delay", "*IDN") ending in "?", with nothing after the "?" but
// blanks. The shot counter's query is the one that names what it asks for
// after its "?" (":PULS0:COUN:COUN? TCNTS", also with the "?" the panel
// itself appends to it); only that argument, and only on that header, is
// taken. An argument before the "?" ("*RCL 1?") or after it, a common
// command without "?" ("*RST", "*RCL 1", "*SAV 1", "*TRG"), an empty part:
// no query.
bool IsSettingQuery(const QByteArray& command);

// Every command of the line is a query of a setting: nothing it does can
// change the generator.
bool QueriesOnly(const QByteArray& line);
