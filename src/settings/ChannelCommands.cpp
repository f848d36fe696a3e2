/*
 * Builds the text command lines for one output channel. Each setter joins the channel header, one
 * blank and a value. Numbers are formatted by the wire-format helpers (TimeText, LevelText,
 * DecimalText), list indices become tokens from the token tables, and sync sources become command
 * names from the channel-name table. The functions only build text; nothing here checks the
 * channel number or sends anything.
 */
#include "settings/ChannelCommands.h"

#include "settings/ChannelNaming.h"
#include "settings/TokenTables.h"
#include "settings/WireFormat.h"

namespace ChannelCommands {

QString Header(int channel, const char* suffix)
{
    // The channel is written as its plain decimal and is not range-checked here.
    return QStringLiteral(":PULS") + QString::number(channel) + QLatin1String(suffix);
}

namespace {

// For example, Line(2, ":STAT", "1") gives ":PULS2:STAT 1".
QString Line(int channel, const char* suffix, const QString& value)
{
    return Header(channel, suffix) + QLatin1Char(' ') + value;
}

} // namespace

QString Enable(int channel, bool on)
{
    return Line(channel, ":STAT", on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString Delay(int channel, double seconds)
{
    return Line(channel, ":DEL", TimeText(seconds));
}

QString Width(int channel, double seconds)
{
    return Line(channel, ":WIDT", TimeText(seconds));
}

QString Mode(int channel, int index)
{
    // The index is passed straight to TokenAt, so the token depends only on its position in the
    // mode list.
    return Line(channel, ":CMOD", ChannelModeTokens().TokenAt(index));
}

QString BurstCount(int channel, qint32 count)
{
    return Line(channel, ":BCO", DecimalText(count));
}

QString DutyOnCount(int channel, qint32 count)
{
    return Line(channel, ":PCO", DecimalText(count));
}

QString DutyOffCount(int channel, qint32 count)
{
    return Line(channel, ":OCO", DecimalText(count));
}

QString WaitCount(int channel, qint32 count)
{
    return Line(channel, ":WCO", DecimalText(count));
}

QString Polarity(int channel, int index)
{
    return Line(channel, ":POL", PolarityTokens().TokenAt(index));
}

QString GateMode(int channel, int index)
{
    return Line(channel, ":CGAT", ChannelGateModeTokens().TokenAt(index));
}

QString OutputMode(int channel, int index)
{
    return Line(channel, ":OUTP:MOD", OutputModeTokens().TokenAt(index));
}

QString Amplitude(int channel, double volts)
{
    return Line(channel, ":OUTP:AMPL", LevelText(volts));
}

QString SyncSource(int channel, int source)
{
    // The source is a channel number turned into its command form, e.g. source 3 on channel 1
    // gives ":PULS1:SYNC CHC", and source 0 gives "T0".
    return Line(channel, ":SYNC", GetChCmdName(source));
}

QString Mux(int channel, qint32 mask)
{
    // The mask goes out as a plain decimal in which bit k stands for multiplexer item k; items 0
    // and 2 checked give 5.
    return Line(channel, ":MUX", DecimalText(mask));
}

} // namespace ChannelCommands
