#pragma once

// Faults that begin at a chosen query of a reading: the simulator is told
// `control` ("vanish", "silent on") once the window has had `answered`
// replies. The log writer sees each reply as it comes, and the simulator
// answers its control input before the next query goes out.

#include "WindowRig.h"

inline void ControlAfterReplies(WindowRig& rig, int answered, const QString& control, int& seen)
{
    rig.Link().Flags.LoggingEnabled = true;
    rig.Link().Log.SetWriter([&rig, answered, control, &seen](const QString& line) {
        if (line.startsWith(QStringLiteral("Received(")) && ++seen == answered)
            rig.Sim.Control(control);
    });
}
