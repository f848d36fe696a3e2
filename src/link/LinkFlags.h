#pragma once

// The two state flags the exchange reads. They belong to the panel's state
// (the command queue keeps the others); the exchange only looks at them.
struct LinkFlags {
    // Set while the panel is being filled from the generator: commands are dropped.
    bool CommandsDisabled = false;
    // Set while the communication log is on.
    bool LoggingEnabled = false;
};
