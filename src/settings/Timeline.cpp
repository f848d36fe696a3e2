#include "settings/Timeline.h"

#include "settings/ChannelNaming.h"
#include "settings/KnownSettings.h"
#include "settings/SettingControls.h"
#include "settings/TimelineModes.h"

#include <algorithm>
#include <cmath>

using TimelineModes::kNever;
using TimelineModes::TPulsePattern;

namespace {

// Pulse indices beyond 2^53 cannot be told apart as times anyway.
constexpr double kIndexLimit = 9007199254740992.0;

double Finite(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// A period index from a real quotient, kept inside what qint64 and double
// both hold exactly; NaN (an empty window) lands below every index.
qint64 IndexFrom(double value)
{
    if (!(value > -1.0))
        return -1;
    if (value > kIndexLimit)
        return qint64(kIndexLimit);
    return qint64(value);
}

// Delays summed along the sync chain of channel n, stopping at T0 or at a
// channel met twice (a loop the panel's rules keep out, but a unit could report).
double ChainOffset(const TChannelStateArray& channels, int n, int channelCount)
{
    double offset = 0;
    unsigned visited = 0;
    for (int c = n; c != 0 && (visited & (1u << c)) == 0; c = TimelineModes::SyncSourceOf(channels, c, channelCount)) {
        visited |= 1u << c;
        offset += Finite(channels[std::size_t(c)].Delay);
    }
    return offset;
}

// Whether channel n cannot be drawn: T0's own settings, or those of a
// channel along its sync chain (itself first), are missing.
bool ChannelUnknown(const TimelineUnread& unread, const TChannelStateArray& channels, int n, int channelCount)
{
    if (unread.Part[0])
        return true;
    unsigned visited = 0;
    for (int c = n; c != 0 && (visited & (1u << c)) == 0; c = TimelineModes::SyncSourceOf(channels, c, channelCount)) {
        visited |= 1u << c;
        if (unread.Part[std::size_t(c)])
            return true;
    }
    return false;
}

// The T0 periods (k) in which a signal with these patterns pulses: T0 fires
// in the system pattern's periods, and the channel answers the j-th fired T0
// pulse when j is in its own pattern.
class TFiredPeriods {
public:
    TFiredPeriods(const TPulsePattern& system, const TPulsePattern& channel, qint64 periods)
        : fSystem(system), fChannel(channel), fPeriods(periods)
    {}

    // The first period not before k in which the signal pulses, or kNever.
    qint64 Next(qint64 k) const
    {
        // Two rounds suffice: the second starts on a member of both patterns.
        for (int round = 0; round < 3; ++round) {
            k = fSystem.Next(k);
            if (k >= fPeriods)
                return kNever;
            const qint64 j = fSystem.IndexOf(k);
            const qint64 answered = fChannel.Next(j);
            if (answered >= kNever)
                return kNever;
            if (answered == j)
                return k;
            k = fSystem.MemberAt(answered);
        }
        return kNever;
    }

    // For a period k in which the signal pulses: the first later period in
    // which it does not.
    qint64 RunEnd(qint64 k) const
    {
        const qint64 j = fSystem.IndexOf(k);
        return std::min({fSystem.RunEnd(k), fSystem.MemberAt(fChannel.RunEnd(j)), fPeriods});
    }

private:
    TPulsePattern fSystem;
    TPulsePattern fChannel;
    qint64 fPeriods;
};

void AddInterval(std::vector<TimelineInterval>& active, double start, double end)
{
    if (!active.empty() && start <= active.back().End) {
        active.back().End = std::max(active.back().End, end);
        return;
    }
    active.push_back({start, end});
}

// The pulses of one signal that overlap [t0, t1]: a pulse of width `width`
// starts at offset + k·period in every period k that `fired` gives. Work is
// bounded by the pulses listed, at most kMaxPulsesPerRow.
void FillPulses(TimelineRow& row, const TFiredPeriods& fired, double period, double offset, double width, double t0,
                double t1)
{
    if (!(width > 0))
        return;
    // Pulses that overlap the window: start <= t1 and end >= t0.
    qint64 k = std::max<qint64>(0, IndexFrom(std::floor((t0 - offset - width) / period)));
    const qint64 last = IndexFrom(std::floor((t1 - offset) / period));
    // Pulses one period apart or closer touch each other: one run is one pulse.
    const bool runsMerge = width >= period;
    int listed = 0;
    while (k <= last) {
        k = fired.Next(k);
        if (k > last)
            break;
        const qint64 runEnd = fired.RunEnd(k);
        const qint64 runLast = std::min(runEnd - 1, last);
        if (runsMerge) {
            // The whole run is one pulse, also where it goes on past the window.
            AddInterval(row.Active, offset + double(k) * period,
                        offset + double(std::min<qint64>(runEnd - 1, qint64(kIndexLimit))) * period + width);
            ++listed;
        } else {
            for (; k <= runLast && listed <= Timeline::kMaxPulsesPerRow; ++k) {
                const double start = offset + double(k) * period;
                // The first index is found by a rounded quotient: it may end before the window.
                if (start + width < t0)
                    continue;
                AddInterval(row.Active, start, start + width);
                ++listed;
            }
        }
        if (listed > Timeline::kMaxPulsesPerRow) {
            row.Dense = true;
            row.Active.clear();
            return;
        }
        k = runLast + 1;
    }
}

void FillEdges(TimelineRow& row, double t0, double t1)
{
    row.Edges.clear();
    row.ActiveAtStart = false;
    for (const TimelineInterval& pulse : row.Active) {
        if (pulse.Start < t0 && pulse.End >= t0)
            row.ActiveAtStart = true;
        if (pulse.Start >= t0 && pulse.Start <= t1)
            row.Edges.push_back({pulse.Start, !row.Inverted});
        if (pulse.End >= t0 && pulse.End <= t1)
            row.Edges.push_back({pulse.End, row.Inverted});
    }
}

} // namespace

bool TimelineRow::HighAt(double t) const
{
    const auto after = std::upper_bound(Edges.begin(), Edges.end(), t,
                                        [](double time, const TimelineEdge& edge) { return time < edge.Time; });
    const bool active = ActiveAtStart != ((after - Edges.begin()) % 2 == 1);
    return active != Inverted;
}

int TimelineRow::EdgeBefore(double t) const
{
    const auto after = std::upper_bound(Edges.begin(), Edges.end(), t,
                                        [](double time, const TimelineEdge& edge) { return time < edge.Time; });
    return int(after - Edges.begin()) - 1;
}

int TimelineRow::EdgeAfter(double t) const
{
    const auto after = std::upper_bound(Edges.begin(), Edges.end(), t,
                                        [](double time, const TimelineEdge& edge) { return time < edge.Time; });
    return after == Edges.end() ? -1 : int(after - Edges.begin());
}

bool TimelineUnread::Any() const
{
    return std::find(Part.begin(), Part.end(), true) != Part.end() ||
           std::find(Mux.begin(), Mux.end(), true) != Mux.end();
}

TimelineUnread Timeline::Unread(const KnownSettings& known, ModelFamily family, const SystemSettings& system,
                                const TChannelStateArray& channels, int channelCount)
{
    TimelineUnread unread;
    const auto missing = [&known](const QList<ReadItem>& asked, int part, std::initializer_list<ReadItem> items) {
        return std::any_of(items.begin(), items.end(), [&](ReadItem item) {
            return asked.contains(item) && !known.Known(item, part) && !known.Skipped(item, part);
        });
    };
    using I = ReadItem;
    const QList<ReadItem> asked = AskedSettings(family, 0);
    unread.Part[0] =
        missing(asked, 0, {I::Period, I::PulseMode}) ||
        (TimelineModes::ModeUsesBurstCount(system.PulseMode) && missing(asked, 0, {I::BurstCount})) ||
        (TimelineModes::ModeUsesDutyCounts(system.PulseMode) && missing(asked, 0, {I::DutyOnCount, I::DutyOffCount}));
    const int shown = TimelineModes::ShownChannelCount(channelCount);
    for (int n = 1; n <= shown; ++n) {
        const QList<ReadItem> own = AskedSettings(family, n);
        const int mode = channels[std::size_t(n)].Mode;
        unread.Part[std::size_t(n)] =
            missing(own, n,
                    {I::ChEnable, I::ChDelay, I::ChWidth, I::ChSyncSource, I::ChPolarity, I::ChMode, I::ChWaitCount}) ||
            (TimelineModes::ModeUsesBurstCount(mode) && missing(own, n, {I::ChBurstCount})) ||
            (TimelineModes::ModeUsesDutyCounts(mode) && missing(own, n, {I::ChDutyOnCount, I::ChDutyOffCount}));
        unread.Mux[std::size_t(n)] = missing(own, n, {I::ChMux});
    }
    return unread;
}

double Timeline::DisplayPeriod(const SystemSettings& system, const TChannelStateArray& channels, int channelCount)
{
    if (TimelineModes::PeriodUsable(system.Period))
        return system.Period;
    // Before the first reading: long enough for the latest pulse end, at least 1 µs.
    const int shown = TimelineModes::ShownChannelCount(channelCount);
    double span = 1e-6;
    for (int n = 1; n <= shown; ++n)
        span = std::max(span, ChainOffset(channels, n, shown) + std::max(0.0, Finite(channels[std::size_t(n)].Width)));
    return span;
}

TimelineInterval Timeline::Extent(const SystemSettings& system, const TChannelStateArray& channels, int channelCount,
                                  int periods, const TimelineUnread& unread)
{
    const int shown = TimelineModes::ShownChannelCount(channelCount);
    const double period = DisplayPeriod(system, channels, channelCount);
    const double n = double(std::max(1, periods));
    TimelineInterval extent{0.0, n * period};
    for (int c = 1; c <= shown; ++c) {
        const TChannelState& channel = channels[std::size_t(c)];
        if (!TimelineModes::IsEnabled(channel) || ChannelUnknown(unread, channels, c, shown))
            continue;
        const double offset = ChainOffset(channels, c, shown);
        extent.Start = std::min(extent.Start, offset);
        extent.End = std::max(extent.End, offset + (n - 1) * period + std::max(0.0, Finite(channel.Width)));
    }
    return extent;
}

Timeline Timeline::Compute(const SystemSettings& system, const TChannelStateArray& channels,
                           const TimelineRequest& request)
{
    Timeline result;
    result.T0 = Finite(request.T0);
    result.T1 = std::max(result.T0, Finite(request.T1));
    result.Periods = std::max(1, request.Periods);
    const int shown = TimelineModes::ShownChannelCount(request.ChannelCount);
    const double period = DisplayPeriod(system, channels, request.ChannelCount);
    result.Period = period;
    const TPulsePattern systemPattern = TimelineModes::SystemPattern(system);
    const double t0 = result.T0;
    const double t1 = result.T1;

    const TimelineUnread& unread = request.Unread;
    TimelineRow t0Row;
    t0Row.Name = GetChSyncName(0);
    t0Row.Unknown = unread.Part[0];
    if (!t0Row.Unknown) {
        t0Row.Width = TimelineModes::T0DrawnWidth(system.Period);
        const TFiredPeriods everyT0(systemPattern, TPulsePattern{}, result.Periods);
        FillPulses(t0Row, everyT0, period, 0.0, t0Row.Width, t0, t1);
        FillEdges(t0Row, t0, t1);
    }
    result.Rows.push_back(std::move(t0Row));

    for (int n = 1; n <= shown; ++n) {
        const TChannelState& channel = channels[std::size_t(n)];
        TimelineRow row;
        row.Kind = TimelineSignal::Channel;
        row.Channel = n;
        row.Name = GetChSyncName(n);
        row.Unknown = ChannelUnknown(unread, channels, n, shown);
        if (row.Unknown) {
            result.Rows.push_back(std::move(row));
            continue;
        }
        row.Enabled = TimelineModes::IsEnabled(channel);
        row.Inverted = TimelineModes::IsInverted(channel);
        row.Delay = Finite(channel.Delay);
        row.Width = std::max(0.0, Finite(channel.Width));
        row.SyncSource = TimelineModes::SyncSourceOf(channels, n, shown);
        row.Offset = ChainOffset(channels, n, shown);
        const TFiredPeriods fired(systemPattern, TimelineModes::ChannelPattern(channel), result.Periods);
        FillPulses(row, fired, period, row.Offset, row.Width, t0, t1);
        FillEdges(row, t0, t1);
        result.Rows.push_back(std::move(row));
    }

    if (!request.Outputs)
        return result;
    for (int n = 1; n <= shown; ++n) {
        const TimelineRow& own = result.Rows[std::size_t(n)];
        TimelineRow row;
        row.Kind = TimelineSignal::Output;
        row.Channel = n;
        row.Name = QStringLiteral("Out ") + QChar(QLatin1Char(char('A' + n - 1)));
        const QList<int> sources = TimelineModes::MultiplexedChannels(channels[std::size_t(n)], shown);
        row.Unknown = own.Unknown || unread.Mux[std::size_t(n)] ||
                      std::any_of(sources.begin(), sources.end(),
                                  [&](int source) { return result.Rows[std::size_t(source)].Unknown; });
        if (row.Unknown) {
            result.Rows.push_back(std::move(row));
            continue;
        }
        row.Enabled = own.Enabled;
        row.Inverted = own.Inverted;
        row.Sources = sources;
        std::vector<TimelineInterval> pulses;
        for (const int source : row.Sources) {
            const TimelineRow& from = result.Rows[std::size_t(source)];
            if (!from.Enabled)
                continue;
            row.Dense = row.Dense || from.Dense;
            pulses.insert(pulses.end(), from.Active.begin(), from.Active.end());
        }
        if (!row.Dense) {
            std::sort(pulses.begin(), pulses.end(),
                      [](const TimelineInterval& a, const TimelineInterval& b) { return a.Start < b.Start; });
            for (const TimelineInterval& pulse : pulses)
                AddInterval(row.Active, pulse.Start, pulse.End);
            FillEdges(row, t0, t1);
        }
        result.Rows.push_back(std::move(row));
    }
    return result;
}
