// Handlers of the channel controls: one per kind, for all eight channels. The
// channel comes from the last character of the sending control's name; the
// logic lives in settings/ChannelHandlers, this file only reads the control,
// hands the result to the window and the command queue.

#include "settings/HandlerResult.h"
#include "ui/TCheckListBox.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"
#include "ui/TPlusSpinEdit.h"
#include "ui/WordEntry.h"

#include "platform/Dialogs.h"
#include "settings/ChannelHandlers.h"
#include "settings/ChannelNaming.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSignalBlocker>

namespace {

// The channel of the control that raised the running handler; 0 when the
// handler was not raised by a channel control.
int SenderChannel(const QObject* sender)
{
    // A direct call has no sender and gives channel 0, so every handler below then returns without
    // sending anything.
    return sender == nullptr ? 0 : ChannelOfControl(sender->objectName());
}

// The caller must have checked that Link is set and that the channel is 1 to 8. ChannelState is
// indexed by channel number directly, like the control lists.
TChannelState& StateOf(TMainForm& form, int channel)
{
    return form.Link->ChannelState[std::size_t(channel)];
}

} // namespace

void TMainForm::SetChEnableState()
{
    const int n = SenderChannel(sender());
    // The handler stops without sending when there is no link, when the sender is not a channel
    // control, or when the window holds no checkbox for that channel.
    if (Link == nullptr || n == 0 || ChEnablebox[std::size_t(n)] == nullptr)
        return;
    ApplyHandlerResult(
        n, ChannelHandlers::SetChEnableState(StateOf(*this, n), n, ChEnablebox[std::size_t(n)]->isChecked()));
}

void TMainForm::SetChannelDelay()
{
    // For example, a change raised by the control named ChDelayAdj3 gives n = 3, so ChDelayAdj[3]
    // and ChannelState[3] are used.
    const int n = SenderChannel(sender());
    if (Link == nullptr || n == 0)
        return;
    // The sender may be another kind of control whose name also ends in a digit. The delay list is
    // read by n, and an empty entry there ends the handler.
    TPlusSpinEdit* spin = ChDelayAdj[std::size_t(n)];
    if (spin == nullptr)
        return;
    // Only delay and width pass their spin edit as SetBackInto. The value written back raises this
    // handler again, which queues the accepted value behind the first line.
    ApplyHandlerResult(n, ChannelHandlers::SetChannelDelay(StateOf(*this, n), n, Link->Ranges, spin->Value()), spin);
}

void TMainForm::SetChannelWidth()
{
    const int n = SenderChannel(sender());
    if (Link == nullptr || n == 0)
        return;
    TPlusSpinEdit* spin = ChWidthAdj[std::size_t(n)];
    if (spin == nullptr)
        return;
    ApplyHandlerResult(n, ChannelHandlers::SetChannelWidth(StateOf(*this, n), n, Link->Ranges, spin->Value()), spin);
}

void TMainForm::SetChannelOuputMode()
{
    const int n = SenderChannel(sender());
    // When WordEntry::OperatorChoseWord holds for the list, nothing is sent from here. The same
    // check guards the mode, sync, polarity and gate lists.
    if (Link == nullptr || n == 0 || ChOutputModeSel[std::size_t(n)] == nullptr ||
        WordEntry::OperatorChoseWord(ChOutputModeSel[std::size_t(n)]))
        return;
    // The setting goes by the entry's position in the list, not its text.
    ApplyHandlerResult(
        n, ChannelHandlers::SetChannelOuputMode(StateOf(*this, n), n, ChOutputModeSel[std::size_t(n)]->currentIndex()));
}

void TMainForm::SetChAmplitude()
{
    const int n = SenderChannel(sender());
    if (Link == nullptr || n == 0 || ChAmplitudeAdj[std::size_t(n)] == nullptr)
        return;
    // Amplitude, burst, wait count and duty-cycle values go to their handlers without Link->Ranges
    // and without a control to write back into.
    ApplyHandlerResult(n,
                       ChannelHandlers::SetChAmplitude(StateOf(*this, n), n, ChAmplitudeAdj[std::size_t(n)]->Value()));
}

void TMainForm::SetChannelMode()
{
    const int n = SenderChannel(sender());
    if (Link == nullptr || n == 0 || ChModeSel[std::size_t(n)] == nullptr ||
        WordEntry::OperatorChoseWord(ChModeSel[std::size_t(n)]))
        return;
    ApplyHandlerResult(
        n, ChannelHandlers::SetChannelMode(StateOf(*this, n), n, ChModeSel[std::size_t(n)]->currentIndex()));
}

void TMainForm::SetChannelBurst()
{
    const int n = SenderChannel(sender());
    if (Link == nullptr || n == 0 || ChBurstAdj[std::size_t(n)] == nullptr)
        return;
    ApplyHandlerResult(n, ChannelHandlers::SetChannelBurst(StateOf(*this, n), n, ChBurstAdj[std::size_t(n)]->Value()));
}

void TMainForm::SetChannelWaitCount()
{
    const int n = SenderChannel(sender());
    if (Link == nullptr || n == 0 || ChWaitCountAdj[std::size_t(n)] == nullptr)
        return;
    ApplyHandlerResult(
        n, ChannelHandlers::SetChannelWaitCount(StateOf(*this, n), n, ChWaitCountAdj[std::size_t(n)]->Value()));
}

void TMainForm::SetChannelSyncSource()
{
    const int n = SenderChannel(sender());
    if (Link == nullptr || n == 0 || ChSyncSourceSel[std::size_t(n)] == nullptr ||
        WordEntry::OperatorChoseWord(ChSyncSourceSel[std::size_t(n)]))
        return;
    // Unlike the other handlers, this one receives every channel's state, the channel count and
    // the entry's text rather than its index. ApplyHandlerResult may put back the former sync
    // selection when the choice is refused.
    ApplyHandlerResult(n, ChannelHandlers::SetChannelSyncSource(Link->ChannelState, n,
                                                                ChSyncSourceSel[std::size_t(n)]->currentText(),
                                                                Link->Info.ChannelCount));
}

void TMainForm::SetChannelPolarity()
{
    const int n = SenderChannel(sender());
    if (Link == nullptr || n == 0 || ChPolaritySel[std::size_t(n)] == nullptr ||
        WordEntry::OperatorChoseWord(ChPolaritySel[std::size_t(n)]))
        return;
    ApplyHandlerResult(
        n, ChannelHandlers::SetChannelPolarity(StateOf(*this, n), n, ChPolaritySel[std::size_t(n)]->currentIndex()));
}

void TMainForm::SetChannelMux()
{
    const int n = SenderChannel(sender());
    if (Link == nullptr || n == 0 || MuxSelect[std::size_t(n)] == nullptr)
        return;
    const TCheckListBox* list = MuxSelect[std::size_t(n)];
    // The list holds one flag per row, in row order. An empty check list gives an empty list,
    // which still goes to the handler.
    QList<bool> checks;
    for (int i = 0; i < list->count(); ++i)
        checks.append(list->Checked(i));
    // The channel count is passed along with the flags.
    ApplyHandlerResult(n, ChannelHandlers::SetChannelMux(StateOf(*this, n), n, checks, Link->Info.ChannelCount));
}

void TMainForm::SetChannelDCOn()
{
    const int n = SenderChannel(sender());
    if (Link == nullptr || n == 0 || ChDutyOnAdj[std::size_t(n)] == nullptr)
        return;
    ApplyHandlerResult(n, ChannelHandlers::SetChannelDCOn(StateOf(*this, n), n, ChDutyOnAdj[std::size_t(n)]->Value()));
}

void TMainForm::SetChannelDCOff()
{
    const int n = SenderChannel(sender());
    if (Link == nullptr || n == 0 || ChDutyOffAdj[std::size_t(n)] == nullptr)
        return;
    ApplyHandlerResult(n,
                       ChannelHandlers::SetChannelDCOff(StateOf(*this, n), n, ChDutyOffAdj[std::size_t(n)]->Value()));
}

void TMainForm::SetChannelGateMode()
{
    const int n = SenderChannel(sender());
    // The gate mode follows the same checks and index rule as the other lists.
    if (Link == nullptr || n == 0 || ChGateModeSel[std::size_t(n)] == nullptr ||
        WordEntry::OperatorChoseWord(ChGateModeSel[std::size_t(n)]))
        return;
    ApplyHandlerResult(
        n, ChannelHandlers::SetChannelGateMode(StateOf(*this, n), n, ChGateModeSel[std::size_t(n)]->currentIndex()));
}
