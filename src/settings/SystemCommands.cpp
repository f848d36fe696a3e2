/*
 * Builds the set-command lines for the system settings: a fixed header with its trailing blank,
 * then the value text. Keyword values are taken by index from the token tables, and numbers are
 * formatted by WireFormat. The family decides the header in a few places: the M41 uses its EXT
 * headers, the M43 its ICL:MOD header for the input clock, and the V12 a shot-count clear without
 * an argument. Each function only returns the line.
 */
#include "settings/SystemCommands.h"

#include "settings/TokenTables.h"
#include "settings/WireFormat.h"

namespace {

QString Line(const char* header, const QString& value)
{
    // The header carries its own trailing blank, so a plain join gives "header value".
    return QLatin1String(header) + value;
}

bool UsesExtHeader(ModelFamily family)
{
    // Only the M41 takes the :PULS0:EXT headers.
    return family == ModelFamily::M41;
}

} // namespace

namespace SystemCommands {

QString Run()
{
    return QStringLiteral(":PULS0:STAT ON");
}

QString Stop()
{
    return QStringLiteral(":PULS0:STAT OFF");
}

QString PulseMode(int index)
{
    return Line(":PULS0:MOD ", PulseModeTokens().TokenAt(index));
}

QString Period(double seconds)
{
    return Line(":PULS0:PER ", PeriodText(seconds));
}

QString BurstCount(quint32 count)
{
    return Line(":PULS0:BCO ", DecimalText(count));
}

QString DutyOnCount(quint32 count)
{
    return Line(":PULS0:PCO ", DecimalText(count));
}

QString DutyOffCount(quint32 count)
{
    return Line(":PULS0:OCO ", DecimalText(count));
}

QString AutoStart(bool on)
{
    return on ? QStringLiteral(":SYST:AUT 1") : QStringLiteral(":SYST:AUT 0");
}

QString ShotCounter(bool on)
{
    return on ? QStringLiteral(":PULS0:COUN:STAT 1") : QStringLiteral(":PULS0:COUN:STAT 0");
}

QString ClearShotCount(ModelFamily family)
{
    // The V12 takes the bare clear command; every other family, None included, adds the TCNTS
    // argument.
    if (family == ModelFamily::V12)
        return QStringLiteral(":PULS0:COUN:CL");
    return QStringLiteral(":PULS0:COUN:CL TCNTS");
}

QString TriggerMode(ModelFamily family, int index)
{
    const QString token = TriggerModeTokens(family).TokenAt(index);
    // The M41 sends the trigger mode under EXT:MOD; every other family sends it under TRIG:MOD.
    return Line(UsesExtHeader(family) ? ":PULS0:EXT:MOD " : ":PULS0:TRIG:MOD ", token);
}

QString TriggerEdge(ModelFamily family, int index)
{
    // The M41 sends the edge under EXT:EDG even though its reading has no edge step.
    return Line(UsesExtHeader(family) ? ":PULS0:EXT:EDG " : ":PULS0:TRIG:EDG ", TriggerEdgeTokens().TokenAt(index));
}

QString TriggerThreshold(ModelFamily family, double volts)
{
    return Line(UsesExtHeader(family) ? ":PULS0:EXT:LEV " : ":PULS0:TRIG:LEV ", LevelText(volts));
}

QString GateMode(int index)
{
    // The gate mode has one header for every family.
    return Line(":PULS0:GATE:MOD ", GateModeTokens().TokenAt(index));
}

QString GateLogic(ModelFamily family, int index)
{
    // The M41 sends the gate logic under EXT:POL, the header its reading queries.
    return Line(UsesExtHeader(family) ? ":PULS0:EXT:POL " : ":PULS0:GATE:LOG ", GateLogicTokens().TokenAt(index));
}

QString GateThreshold(double volts)
{
    return Line(":PULS0:GATE:LEV ", LevelText(volts));
}

QString InputClock(ModelFamily family, int index)
{
    const QString token = InputClockTokens(family).TokenAt(index);
    // The M43 sets the input clock under ICL:MOD, as its reading queries it; the other families
    // use the bare ICL header.
    return Line(family == ModelFamily::M43 ? ":PULS0:ICL:MOD " : ":PULS0:ICL ", token);
}

QString InputClockOption(int index)
{
    return Line(":PULS0:ICL:OPT ", InputClockOptionTokens().TokenAt(index));
}

QString InputClockRate(qint64 megahertz)
{
    // The rate goes out as a whole decimal number of megahertz.
    return Line(":PULS0:ICL:RAT ", DecimalText(megahertz));
}

QString InputClockLevel(double volts)
{
    return Line(":PULS0:ICL:LEV ", LevelText(volts));
}

QString OutputClock(ModelFamily family, int index)
{
    // The tokens of the M43 table do not depend on the input clock.
    return Line(":PULS0:OCL ", OutputClockTokens(family, 0).TokenAt(index));
}

} // namespace SystemCommands
