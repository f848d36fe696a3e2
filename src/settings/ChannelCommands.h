#pragma once

#include <QString>

// The command lines of output channel `channel` (1..8): ":PULS", the channel
// number, the suffix, one blank and the value. Indices are positions in the
// channel lists of TokenTables.h; outside the list nothing follows the blank.
namespace ChannelCommands {

QString Enable(int channel, bool on);
QString Delay(int channel, double seconds); // eleven decimals
QString Width(int channel, double seconds); // eleven decimals
QString Mode(int channel, int index);
QString BurstCount(int channel, qint32 count);
QString DutyOnCount(int channel, qint32 count);
QString DutyOffCount(int channel, qint32 count);
QString WaitCount(int channel, qint32 count);
QString Polarity(int channel, int index);
QString GateMode(int channel, int index);
QString OutputMode(int channel, int index);
QString Amplitude(int channel, double volts); // two decimals
QString SyncSource(int channel, int source);  // source by number, sent by command name
QString Mux(int channel, qint32 mask);

// ":PULS" + channel + suffix, the form of every channel query and the header
// of every channel line ("3", ":DEL" → ":PULS3:DEL").
QString Header(int channel, const char* suffix);

} // namespace ChannelCommands
