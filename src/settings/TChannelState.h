#pragma once

#include <QtGlobal>

#include <array>

// The panel's record of one output channel: written by the channel handlers
// after a value has been accepted and by the reading. All zero at start.
struct TChannelState {
    qint32 EnableState = 0; // 1 on, 0 off; the reading stores the reply unchanged
    double Width = 0.0;     // seconds
    double Delay = 0.0;     // seconds from the sync source
    qint32 Mode = 0;        // 0 Normal, 1 Single Shot, 2 Burst, 3 Duty Cycle, -1 no selection
    qint32 BurstCount = 0;
    qint32 DutyOnCount = 0;
    qint32 DutyOffCount = 0;
    double Amplitude = 0.0; // volts, when the output is Adjustable
    qint32 OutputMode = 0;  // 0 TTL/CMOS, 1 Adjustable
    qint32 SyncSource = 0;  // 0 T0, 1..8 channels A..H
    qint32 Polarity = 0;    // 0 Inverted, 1 Normal
    qint32 WaitCount = 0;
    qint32 MuxMask = 0;    // bit k: multiplexer item k ("A" + k) checked
    qint32 GateMode = 0;   // 0 Disabled, 1 Pulse Inh, 2 Out Inh
    qint32 OutputType = 0; // output-driver code read at the reading; informational only

    bool operator==(const TChannelState&) const = default;
};

// Channels are numbered 1..8 as on the generator; element 0 is unused so the
// channel number indexes the array directly.
using TChannelStateArray = std::array<TChannelState, 9>;
