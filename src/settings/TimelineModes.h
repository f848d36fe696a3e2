#pragma once

#include "settings/SystemSettings.h"
#include "settings/TChannelState.h"

#include <QList>
#include <QString>

#include <limits>

// How the timing diagram reads the settings whose effect on the outputs the
// generator's command language does not describe. Every such reading lives in
// this file pair, as code and as the one sentence the diagram's help text and
// the README show for it, so that a reading proved wrong on a real unit is
// corrected here once.
namespace TimelineModes {

// "Never": past every pulse index the diagram can reach. Index arithmetic
// saturates here instead of overflowing.
constexpr qint64 kNever = std::numeric_limits<qint64>::max() / 4;

// A set of pulse indices 0, 1, 2, …: the members from First on, in runs of On
// consecutive indices separated by gaps of Off indices. Repeat false means a
// single run; On == kNever means every index from First on.
struct TPulsePattern {
    qint64 First = 0;
    qint64 On = kNever;
    qint64 Off = 0;
    bool Repeat = false;

    // The smallest member not below i, or kNever.
    qint64 Next(qint64 i) const;
    // For a member i: the first index after i that is not a member (kNever when
    // the run never ends).
    qint64 RunEnd(qint64 i) const;
    // For a member i: how many members come before it.
    qint64 IndexOf(qint64 i) const;
    // The member with m members before it, or kNever.
    qint64 MemberAt(qint64 m) const;
};

// Which T0 periods fire, counted from the start at time 0 (k = 0, 1, …).
TPulsePattern SystemPattern(const SystemSettings& system);
// Which T0 pulses a channel answers, counted among the T0 pulses that fired.
TPulsePattern ChannelPattern(const TChannelState& channel);

// Whether a pulse mode (system or channel, numbered as the token tables
// number them) counts with the burst count, or with the duty-cycle on and
// off counts.
bool ModeUsesBurstCount(int mode);
bool ModeUsesDutyCounts(int mode);

// A count as the cache holds it: the 32-bit value read as unsigned, so a count
// above 2^31 that landed in a signed field keeps its size.
qint64 CountOf(qint32 value);

// The width T0's own pulse is drawn with (it has no width setting).
double T0DrawnWidth(double period);
// A period the diagram can step by; false before the first reading (period 0).
bool PeriodUsable(double period);
// The channel whose pulse start times channel n, after chain checks: its sync
// source when that names another existing channel, else 0 (T0).
int SyncSourceOf(const TChannelStateArray& channels, int n, int channelCount);
// The channels the diagram shows: the unit's count, all eight before the
// first reading and in demonstration mode (as the window keeps eight tabs).
int ShownChannelCount(int channelCount);
bool IsEnabled(const TChannelState& channel);
bool IsInverted(const TChannelState& channel);
// The channels whose pulses output n carries: its multiplexer mask, limited to
// the channels the unit has.
QList<int> MultiplexedChannels(const TChannelState& output, int channelCount);

// One line per reading: what it concerns, and the sentence itself.
struct TReading {
    QString Topic;
    QString Sentence;
};
QList<TReading> Readings();

} // namespace TimelineModes
