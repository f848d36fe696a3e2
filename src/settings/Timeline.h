#pragma once

#include "model/UnitInfo.h"
#include "settings/SystemSettings.h"
#include "settings/TChannelState.h"

#include <QList>
#include <QString>

#include <array>
#include <vector>

class KnownSettings;

// The pulses the cached settings describe, as the timing diagram draws them:
// T0, each channel, and each output after its multiplexer, over the first
// Periods periods after the start and only inside the window [T0, T1]. The
// work is bounded by the window, never by the settings: a row with more than
// kMaxPulsesPerRow pulses in the window is marked Dense instead of listed.
// How modes, counts and chains are read is in TimelineModes.h.
//
// A signal whose drawn settings are not all the generator's (not read, or a
// reply that was no value) is not drawn from the records at all: its row is
// Unknown, with no pulses and no details. That reaches along the chains: a
// channel synced to an unknown channel, every channel when T0's period, mode
// or counts are unknown, and an output whose multiplexer or channels are.

enum class TimelineSignal { T0, Channel, Output };

// A stretch of time during which a signal is active (its pulse is on).
struct TimelineInterval {
    double Start = 0;
    double End = 0;
};

// A change of the electrical level: Rising means the line goes high, which
// for an inverted signal is the end of its pulse.
struct TimelineEdge {
    double Time = 0;
    bool Rising = true;
};

struct TimelineRow {
    TimelineSignal Kind = TimelineSignal::T0;
    int Channel = 0; // 0 for T0, 1..8 for channel or output A..H
    QString Name;    // "T0", "Ch A", "Out A"
    bool Enabled = true;
    bool Inverted = false;
    double Delay = 0;   // seconds from the sync source
    double Width = 0;   // seconds
    int SyncSource = 0; // 0 T0, 1..8: the channel whose pulse start times this one
    double Offset = 0;  // the pulse start of period 0, from T0's (delays summed along the chain)
    QList<int> Sources; // outputs: the channels the multiplexer ORs

    // Active stretches that overlap the window, sorted and merged; their ends
    // may lie outside it.
    std::vector<TimelineInterval> Active;
    // The level changes inside the window, in time order.
    std::vector<TimelineEdge> Edges;
    bool ActiveAtStart = false; // the signal is active at the window's start
    bool Dense = false;         // more pulses in the window than listed: Active and Edges are empty
    // Drawn from settings that were not read: Active and Edges are empty,
    // Delay, Width, Offset and Sources tell nothing, and the row counts as
    // enabled and not inverted (neither is known).
    bool Unknown = false;

    // The level (true = high) just after time t, inside the window.
    bool HighAt(double t) const;
    // Indices into Edges of the last edge at or before t and the first after
    // it; -1 where there is none.
    int EdgeBefore(double t) const;
    int EdgeAfter(double t) const;
};

// The parts whose drawn settings are missing: index 0 for T0's period, pulse
// mode and the counts that mode uses; 1..8 for a channel's enable, delay,
// width, sync source, polarity, mode, wait count and the counts its mode
// uses; Mux[n] for the multiplexer of output n. All false: everything known.
struct TimelineUnread {
    std::array<bool, 9> Part{};
    std::array<bool, 9> Mux{};

    bool Any() const;
    bool operator==(const TimelineUnread&) const = default;
};

struct TimelineRequest {
    int ChannelCount = 0; // 0 before the first reading and in demonstration mode: eight shown
    int Periods = 1;
    double T0 = 0;
    double T1 = 0;
    bool Outputs = true; // compute the outputs after the multiplexer
    TimelineUnread Unread;
};

struct Timeline {
    static constexpr int kMaxPulsesPerRow = 20000;

    double T0 = 0;
    double T1 = 0;
    int Periods = 1;
    double Period = 0;             // the period stepped by (a stand-in before the first reading)
    std::vector<TimelineRow> Rows; // T0, channels 1..n, then outputs 1..n

    static Timeline Compute(const SystemSettings& system, const TChannelStateArray& channels,
                            const TimelineRequest& request);

    // The time span that holds every pulse of the first `periods` periods, for
    // "fit": from the earliest pulse start (or 0) to the latest pulse end (or
    // the end of the last period).
    // Channels with unknown rows are left out of it.
    static TimelineInterval Extent(const SystemSettings& system, const TChannelStateArray& channels, int channelCount,
                                   int periods, const TimelineUnread& unread = {});

    // Which drawn settings `known` does not hold, of those the family's
    // reading asks for: a setting the family has not, or one its reading
    // leaves out by rule, is never missing. Counts matter only under the
    // mode that uses them, and only once that mode is known.
    static TimelineUnread Unread(const KnownSettings& known, ModelFamily family, const SystemSettings& system,
                                 const TChannelStateArray& channels, int channelCount);

    // The period the diagram steps by: the cached one, or before the first
    // reading a stand-in long enough to hold the longest channel pulse.
    static double DisplayPeriod(const SystemSettings& system, const TChannelStateArray& channels, int channelCount);
};
