#pragma once

#include <QString>

class TaskPump;

// The generator's memory bins as the Storage and Tools menus reach them: a
// save is one queued line, a restore or refresh a request that the task pump
// carries out at its next free pass (recall line, then the whole reading).
namespace MemoryBins {

inline constexpr int kFirstBin = 1;
inline constexpr int kLastBin = 12;
// "Default 0" recalls the defaults.
inline constexpr int kDefaultBin = 0;

// "*SAV 1" … "*SAV 12".
QString SaveLine(int bin);

// Save To Bin → n: queued like any setting change, so it is dropped while a
// reading runs. Returns whether it was queued.
bool SaveToBin(TaskPump& pump, int bin);
// Restore From Bin → "Default 0" (bin 0) or n.
void RestoreFromBin(TaskPump& pump, int bin);
// Tools → Refresh.
void Refresh(TaskPump& pump);

} // namespace MemoryBins
