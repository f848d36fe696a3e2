#pragma once

#include "link/LinkFlags.h"

// The panel's state flags. The two the exchange reads live in LinkFlags; the
// rest keep the task pump, the status poll and the reading out of each other's
// way. All start false or 0.
struct PanelFlags : LinkFlags {
    bool DemoMode = false;
    bool QueuePending = false;
    bool RecallPending = false;
    int RecallBin = 0;
    bool RefreshPending = false;
    bool PumpBusy = false;
    bool StatusPollBusy = false;
    bool RunningShown = false;
};
