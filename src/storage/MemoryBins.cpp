/*
 * Turns the memory-bin menu commands into task-pump calls: a save queues its built line, while
 * restore and refresh only pass a request on.
 */
#include "storage/MemoryBins.h"

#include "operation/TaskPump.h"

namespace MemoryBins {

QString SaveLine(int bin)
{
    return QStringLiteral("*SAV ") + QString::number(bin);
}

bool SaveToBin(TaskPump& pump, int bin)
{
    return pump.QueuedCommandToPort(SaveLine(bin));
}

void RestoreFromBin(TaskPump& pump, int bin)
{
    pump.RequestRecall(bin);
}

void Refresh(TaskPump& pump)
{
    pump.RequestRefresh();
}

} // namespace MemoryBins
