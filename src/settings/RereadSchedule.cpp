/*
 * Tracks the wait between fruitless rereads: none, then 5000, 10000, 20000, 40000, and 60000 ms
 * for each further ending that leaves the same unread.
 */
#include "settings/RereadSchedule.h"

#include <algorithm>

void RereadSchedule::Reset()
{
    fWaitMs = 0;
    fEndedMs = 0;
}

void RereadSchedule::RereadEnded(bool sameUnread, qint64 nowMs)
{
    fEndedMs = nowMs;
    if (!sameUnread)
        fWaitMs = 0;
    else
        fWaitMs = fWaitMs == 0 ? kFirstWaitMs : std::min(fWaitMs * 2, kLongestWaitMs);
}

bool RereadSchedule::Due(qint64 nowMs) const
{
    return fWaitMs == 0 || nowMs - fEndedMs >= fWaitMs;
}
