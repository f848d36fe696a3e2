#pragma once

#include <QList>
#include <QString>

#include "model/ModelRanges.h"
#include "settings/HandlerResult.h"
#include "settings/TChannelState.h"

// The logic of the channel handlers of TMainForm, one function per handler and
// of the same name. `channel` (1..8) comes from the control's name
// (ChannelOfControl); `state` is that channel's record. Numeric lines are
// always built from the field just stored.
namespace ChannelHandlers {

HandlerResult SetChEnableState(TChannelState& state, int channel, bool checked);
// Off the grid: nothing is sent and the spin edit goes back to the cached
// value; its change event then queues that value again.
HandlerResult SetChannelDelay(TChannelState& state, int channel, const ModelRanges& ranges, double value);
HandlerResult SetChannelWidth(TChannelState& state, int channel, const ModelRanges& ranges, double value);
HandlerResult SetChannelMode(TChannelState& state, int channel, int index); // then ChModesEnable
HandlerResult SetChannelBurst(TChannelState& state, int channel, double value);
HandlerResult SetChannelDCOn(TChannelState& state, int channel, double value);
HandlerResult SetChannelDCOff(TChannelState& state, int channel, double value);
HandlerResult SetChannelWaitCount(TChannelState& state, int channel, double value);
HandlerResult SetChannelPolarity(TChannelState& state, int channel, int index);
HandlerResult SetChannelGateMode(TChannelState& state, int channel, int index);
// Index 0 closes, 1 opens the amplitude controls before the line is queued;
// no selection leaves them as they are.
HandlerResult SetChannelOuputMode(TChannelState& state, int channel, int index);
HandlerResult SetChAmplitude(TChannelState& state, int channel, double value);

// `text` is the selector's new text. A refusal carries the message and the
// unchanged source to select again; the cache is then untouched.
HandlerResult SetChannelSyncSource(TChannelStateArray& states, int channel, const QString& text, int channelCount);
// `checks`: the check marks of the channel's multiplexer list, item by item.
HandlerResult SetChannelMux(TChannelState& state, int channel, const QList<bool>& checks, int channelCount);

} // namespace ChannelHandlers
