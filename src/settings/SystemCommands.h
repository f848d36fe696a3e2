#pragma once

#include <QString>

#include "model/UnitInfo.h"

// The command lines of the system timer, trigger, gate and clocks: header, one
// blank, value. Indices are positions in the lists of TokenTables.h; an index
// outside the list (no selection) leaves nothing after the blank.
namespace SystemCommands {

QString Run();  // ":PULS0:STAT ON"
QString Stop(); // ":PULS0:STAT OFF"
QString PulseMode(int index);
QString Period(double seconds); // nine decimals
QString BurstCount(quint32 count);
QString DutyOnCount(quint32 count);
QString DutyOffCount(quint32 count);
QString AutoStart(bool on);
QString ShotCounter(bool on);
QString ClearShotCount(ModelFamily family); // V12 has no argument

// M41 carries trigger and gate settings under the EXT header.
QString TriggerMode(ModelFamily family, int index);
QString TriggerEdge(ModelFamily family, int index);
QString TriggerThreshold(ModelFamily family, double volts);
QString GateMode(int index);
QString GateLogic(ModelFamily family, int index);
QString GateThreshold(double volts);

// M43 has its own input-clock header and clock tables.
QString InputClock(ModelFamily family, int index);
QString InputClockOption(int index);
QString InputClockRate(qint64 megahertz);
QString InputClockLevel(double volts);
QString OutputClock(ModelFamily family, int index);

} // namespace SystemCommands
