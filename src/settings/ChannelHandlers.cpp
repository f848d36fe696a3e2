/*
 * Applies one user edit to a channel's cached state and returns a HandlerResult that the caller
 * acts on. The result can be a line to queue, a value to put back into the control, an error with
 * a source to reselect, or follow-up work. Each handler either refuses and leaves the cache alone,
 * or stores the new value and builds the line through ChannelCommands, so the wire text matches
 * the cache. Nothing is sent from here.
 */
#include "settings/ChannelHandlers.h"

#include "settings/ChannelCommands.h"
#include "settings/ChannelNaming.h"
#include "settings/WireFormat.h"

namespace ChannelHandlers {

namespace {

// A result that only queues a line; every other field keeps the HandlerResult default.
HandlerResult Queue(const QString& line)
{
    HandlerResult r;
    r.Line = line;
    return r;
}

// A result for a refused value: no line is queued, and SetBackTo names the cached value that the
// control should show again.
HandlerResult SetBack(double cached)
{
    HandlerResult r;
    r.SetBackTo = cached;
    return r;
}

} // namespace

HandlerResult SetChEnableState(TChannelState& state, int channel, bool checked)
{
    // Normalised to 1 or 0 so that the line is built from the stored state.
    state.EnableState = checked ? 1 : 0;
    return Queue(ChannelCommands::Enable(channel, state.EnableState == 1));
}

HandlerResult SetChannelDelay(TChannelState& state, int channel, const ModelRanges& ranges, double value)
{
    // A value off the model's delay increment is refused. The cached delay stays as it was and is
    // handed back.
    if (!CheckResolution(value, ranges.DelayIncrement))
        return SetBack(state.Delay);
    state.Delay = value;
    return Queue(ChannelCommands::Delay(channel, state.Delay));
}

HandlerResult SetChannelWidth(TChannelState& state, int channel, const ModelRanges& ranges, double value)
{
    if (!CheckResolution(value, ranges.WidthIncrement))
        return SetBack(state.Width);
    state.Width = value;
    return Queue(ChannelCommands::Width(channel, state.Width));
}

HandlerResult SetChannelMode(TChannelState& state, int channel, int index)
{
    // Besides the line, a mode change asks the caller to run the ChModesEnable follow-up.
    HandlerResult r = Queue(ChannelCommands::Mode(channel, index));
    state.Mode = index;
    r.Then = {FollowUp::ChModesEnable};
    return r;
}

HandlerResult SetChannelBurst(TChannelState& state, int channel, double value)
{
    // The spin value goes through RoundToInt32, and the stored integer, not the raw double, is
    // what is sent.
    state.BurstCount = RoundToInt32(value);
    return Queue(ChannelCommands::BurstCount(channel, state.BurstCount));
}

HandlerResult SetChannelDCOn(TChannelState& state, int channel, double value)
{
    state.DutyOnCount = RoundToInt32(value);
    return Queue(ChannelCommands::DutyOnCount(channel, state.DutyOnCount));
}

HandlerResult SetChannelDCOff(TChannelState& state, int channel, double value)
{
    state.DutyOffCount = RoundToInt32(value);
    return Queue(ChannelCommands::DutyOffCount(channel, state.DutyOffCount));
}

HandlerResult SetChannelWaitCount(TChannelState& state, int channel, double value)
{
    state.WaitCount = RoundToInt32(value);
    return Queue(ChannelCommands::WaitCount(channel, state.WaitCount));
}

HandlerResult SetChannelPolarity(TChannelState& state, int channel, int index)
{
    HandlerResult r = Queue(ChannelCommands::Polarity(channel, index));
    state.Polarity = index;
    return r;
}

HandlerResult SetChannelGateMode(TChannelState& state, int channel, int index)
{
    HandlerResult r = Queue(ChannelCommands::GateMode(channel, index));
    state.GateMode = index;
    return r;
}

HandlerResult SetChannelOuputMode(TChannelState& state, int channel, int index)
{
    HandlerResult r = Queue(ChannelCommands::OutputMode(channel, index));
    // Only indices 0 and 1 set AmplitudeEnabled. Any other index, such as -1, leaves that field at
    // its default.
    if (index == 0)
        r.AmplitudeEnabled = false;
    else if (index == 1)
        r.AmplitudeEnabled = true;
    state.OutputMode = index;
    return r;
}

HandlerResult SetChAmplitude(TChannelState& state, int channel, double value)
{
    // Unlike delay and width, the amplitude is not checked against a grid; it is stored as given
    // and sent in LevelText form.
    state.Amplitude = value;
    return Queue(ChannelCommands::Amplitude(channel, state.Amplitude));
}

HandlerResult SetChannelSyncSource(TChannelStateArray& states, int channel, const QString& text, int channelCount)
{
    HandlerResult r;
    // Channels outside 1..8 give an empty result: no line, no error, and the states are untouched.
    if (channel < 1 || channel > 8)
        return r;
    // CheckSyncSource turns the text into a source number and checks it against the cached sources
    // of the other channels for self, mutual and circular references.
    const SyncChoice choice = CheckSyncSource(states, channel, text, channelCount);
    if (!choice.Accepted) {
        r.ErrorMessage = choice.Message;
        r.SelectSyncSource = choice.Source;
        return r;
    }
    // The states array is indexed by the channel number itself, not by channel minus one.
    states[std::size_t(channel)].SyncSource = choice.Source;
    r.Line = ChannelCommands::SyncSource(channel, choice.Source);
    return r;
}

HandlerResult SetChannelMux(TChannelState& state, int channel, const QList<bool>& checks, int channelCount)
{
    // MuxMaskOfChecks drops items beyond the model's reach; with 2 channels, only items 0 and 1
    // can set bits.
    state.MuxMask = MuxMaskOfChecks(checks, channelCount);
    return Queue(ChannelCommands::Mux(channel, state.MuxMask));
}

} // namespace ChannelHandlers
