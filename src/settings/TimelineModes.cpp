/*
 * Turns system and channel settings into TPulsePattern sets of pulse indices for the timing
 * diagram. SystemPattern picks the T0 periods that fire. ChannelPattern picks, among the fired T0
 * pulses, the ones a channel answers, starting after its wait count. Next, RunEnd, IndexOf and
 * MemberAt walk a pattern with arithmetic that saturates at kNever instead of wrapping. Readings
 * states each of these rules as a sentence, so a changed rule needs its sentence changed too.
 */
#include "settings/TimelineModes.h"

#include <algorithm>
#include <cmath>

namespace TimelineModes {

namespace {

// Index arithmetic that stops at kNever: indices and counts are never
// negative here, and a product of a count of four thousand million with an
// index of 2^53 must not wrap.
qint64 SatAdd(qint64 a, qint64 b)
{
    // Tests the room left below kNever before adding, so the sum itself cannot overflow; a =
    // kNever - 1 with b = 2 gives kNever.
    if (a >= kNever || b >= kNever || a > kNever - b)
        return kNever;
    return a + b;
}

qint64 SatMul(qint64 a, qint64 b)
{
    // Testing for zero first keeps the division below from dividing by zero.
    if (a == 0 || b == 0)
        return 0;
    // a > kNever / b means the product would pass kNever (about 2^61), so 2^32 times 2^40
    // saturates.
    if (a >= kNever || b >= kNever || a > kNever / b)
        return kNever;
    return a * b;
}

TPulsePattern Run(qint64 first, qint64 length)
{
    return TPulsePattern{first, length, 0, false};
}

TPulsePattern Cycle(qint64 first, qint64 on, qint64 off)
{
    // An off count of 0 never pauses: every index from First on.
    if (off == 0)
        return Run(first, on == 0 ? 0 : kNever);
    // From here off > 0, so On + Off is never zero in the repeating branches; on = 0 with off > 0
    // gives a repeating set with no members.
    return TPulsePattern{first, on, off, true};
}

// System pulse-mode and channel-mode indices as the token tables number them.
constexpr int kModeSingleShot = 1;
constexpr int kModeBurst = 2;
constexpr int kModeDutyCycle = 3;

// T0's drawn pulse: short enough to read as a mark, never longer than half a period.
constexpr double kT0Width = 10e-9;

} // namespace

qint64 TPulsePattern::Next(qint64 i) const
{
    if (On <= 0 || First >= kNever)
        return kNever;
    if (i <= First)
        return First;
    if (!Repeat)
        return i - First < On ? i : kNever;
    const qint64 cycle = On + Off;
    const qint64 r = (i - First) % cycle;
    // First 2, On 3, Off 2 gives members 2, 3, 4, 7, 8, 9, …; i = 6 has r = 4, which lies in the
    // gap, so the result is 6 + (5 - 4) = 7.
    return r < On ? i : SatAdd(i, cycle - r);
}

// Expects i to be a member: in the same pattern i = 3 has r = 1 and gives 3 + (3 - 1) = 5, the
// first gap index.
qint64 TPulsePattern::RunEnd(qint64 i) const
{
    if (!Repeat)
        return SatAdd(First, On);
    const qint64 r = (i - First) % (On + Off);
    return SatAdd(i, On - r);
}

qint64 TPulsePattern::IndexOf(qint64 i) const
{
    if (!Repeat)
        return i - First;
    const qint64 cycle = On + Off;
    // Each whole cycle holds On members, plus i's offset within its own cycle: i = 8 gives 1 * 3 +
    // 1 = 4, since 2, 3, 4 and 7 come first.
    return SatAdd(SatMul((i - First) / cycle, On), (i - First) % cycle);
}

qint64 TPulsePattern::MemberAt(qint64 m) const
{
    if (m >= kNever || On <= 0)
        return kNever;
    if (!Repeat)
        return m < On ? SatAdd(First, m) : kNever;
    // The inverse of IndexOf: m = 4 is one whole cycle of 5 indices plus offset 1, counted from
    // First 2, so 8.
    return SatAdd(First, SatAdd(SatMul(m / On, On + Off), m % On));
}

bool ModeUsesBurstCount(int mode)
{
    return mode == kModeBurst;
}

bool ModeUsesDutyCounts(int mode)
{
    return mode == kModeDutyCycle;
}

qint64 CountOf(qint32 value)
{
    // A field holding -1 reads as 4294967295, not as a negative count.
    return qint64(quint32(value));
}

TPulsePattern SystemPattern(const SystemSettings& system)
{
    // Before a usable period T0 is shown once, at time 0, whatever the mode.
    if (!PeriodUsable(system.Period))
        return Run(0, 1);
    switch (system.PulseMode) {
    case kModeSingleShot:
        return Run(0, 1);
    case kModeBurst:
        return Run(0, qint64(system.BurstCount));
    case kModeDutyCycle:
        return Cycle(0, qint64(system.DutyOnCount), qint64(system.DutyOffCount));
    default:
        // Continuous, and a list left without a selection.
        return Run(0, kNever);
    }
}

TPulsePattern ChannelPattern(const TChannelState& channel)
{
    const qint64 wait = CountOf(channel.WaitCount);
    switch (channel.Mode) {
    case kModeSingleShot:
        return Run(wait, 1);
    case kModeBurst:
        return Run(wait, CountOf(channel.BurstCount));
    case kModeDutyCycle:
        return Cycle(wait, CountOf(channel.DutyOnCount), CountOf(channel.DutyOffCount));
    default:
        return Run(wait, kNever);
    }
}

double T0DrawnWidth(double period)
{
    // Half a period keeps consecutive T0 marks apart: a 15 ns period draws 7.5 ns, a 1 µs period
    // draws 10 ns.
    return PeriodUsable(period) ? std::min(kT0Width, period / 2) : kT0Width;
}

bool PeriodUsable(double period)
{
    return std::isfinite(period) && period > 0;
}

int SyncSourceOf(const TChannelStateArray& channels, int n, int channelCount)
{
    const int source = channels[std::size_t(n)].SyncSource;
    // A source outside 1..channelCount, or n itself, falls back to 0 (T0): source 5 with four
    // channels gives 0.
    return source >= 1 && source <= channelCount && source != n ? source : 0;
}

int ShownChannelCount(int channelCount)
{
    return channelCount >= 1 && channelCount <= 8 ? channelCount : 8;
}

bool IsEnabled(const TChannelState& channel)
{
    return channel.EnableState == 1;
}

bool IsInverted(const TChannelState& channel)
{
    // Polarity 0 is the first row of the polarity list, "Inverted".
    return channel.Polarity == 0;
}

QList<int> MultiplexedChannels(const TChannelState& output, int channelCount)
{
    QList<int> channels;
    // Bit m - 1 of MuxMask stands for channel m: mask 0b101 with four channels gives {1, 3}, in
    // ascending order.
    for (int m = 1; m <= channelCount && m <= 8; ++m)
        if ((output.MuxMask & (1 << (m - 1))) != 0)
            channels.append(m);
    return channels;
}

QList<TReading> Readings()
{
    const auto line = [](const char* topic, const char* sentence) {
        return TReading{QString::fromUtf8(topic), QString::fromUtf8(sentence)};
    };
    return {
        line("Start",
             "Time 0 is the first T0 pulse after the start; T0 fires at the start of each period from then on, "
             "and before the first reading (period 0) it fires once, at time 0."),
        line("T0 width",
             "T0 has no width setting: it is drawn as a 10 ns pulse, or half a period when that is shorter."),
        line("System Continuous", "T0 fires in every period shown."),
        line("System Single Shot", "T0 fires once, at time 0."),
        line("System Burst", "T0 fires in the first n periods (n = the system burst count, 0 fires none), then stays "
                             "quiet."),
        line("System Duty Cycle",
             "T0 fires in on-count periods, skips off-count periods, and repeats (an off count of 0 "
             "never skips)."),
        line("Wait count", "A channel lets its wait count of fired T0 pulses pass before its mode starts counting; T0 "
                           "periods that do not fire are not counted."),
        line("Channel Normal", "The channel pulses on every fired T0 pulse after its wait count (also when no mode is "
                               "selected)."),
        line("Channel Single Shot", "The channel pulses once, on the first fired T0 pulse after its wait count."),
        line("Channel Burst", "The channel pulses on the n fired T0 pulses that follow its wait count (n = its burst "
                              "count), then stays off."),
        line("Channel Duty Cycle", "After its wait count the channel pulses on on-count fired T0 pulses, skips "
                                   "off-count ones, and repeats."),
        line("Sync source", "A channel synced to another channel starts its delay where that channel's pulse would "
                            "start (delays add up along the chain); its mode and wait count still count T0 pulses, "
                            "whatever the source's own mode or enable."),
        line("Width", "A width of 0 gives no pulse; pulses that overlap (a width longer than the period) merge into "
                      "one."),
        line("Multiplexer", "Output n carries the OR of the enabled channels ticked in channel n's multiplexer, with "
                            "channel n's polarity, and is shown while channel n is enabled."),
    };
}

} // namespace TimelineModes
