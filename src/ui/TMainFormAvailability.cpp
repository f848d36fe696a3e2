// The model's ranges applied to the spin edits, and the rules that decide
// which controls the current modes and the model family allow. The rules
// themselves (model/Availability, model/ModelRanges) name the controls; here
// they are looked up by name and changed. Every operation leaves the window
// alone when there is no link (no family, no cached settings to go by).

#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"
#include "ui/TPlusSpinEdit.h"

#include "model/Availability.h"
#include "model/ModelRanges.h"
#include "settings/TokenTables.h"

#include <QComboBox>

namespace {

// A spin edit keeps its own enabled flag (it stays reachable by Tab and draws
// grey); every other control uses the toolkit's.
void ApplyStates(TMainForm& form, const QList<ControlState>& states)
{
    for (const ControlState& state : states) {
        auto* control = form.findChild<QWidget*>(state.Control);
        if (control == nullptr)
            continue;
        if (auto* spin = qobject_cast<TPlusSpinEdit*>(control))
            spin->setEnabled(state.Enabled);
        else
            control->setEnabled(state.Enabled);
        if (state.Visible.has_value())
            control->setVisible(*state.Visible);
    }
}

} // namespace

// The order of the writes matters: each limit re-clamps the value and may
// raise the control's change handler, which sees the limits written so far.
void TMainForm::SetResolutionRanges()
{
    if (Link == nullptr)
        return;
    for (const RangeAssignment& write : ResolutionRangeAssignments(Link->Ranges, Link->Info.ChannelCount)) {
        auto* spin = findChild<TPlusSpinEdit*>(write.Control);
        if (spin == nullptr)
            continue;
        switch (write.Property) {
        case RangeProperty::Increment:
            spin->setIncrement(write.Value);
            break;
        case RangeProperty::Decimals:
            spin->setDecimals(static_cast<int>(write.Value));
            break;
        case RangeProperty::MaxValue:
            spin->setMaxValue(write.Value);
            break;
        case RangeProperty::MinValue:
            spin->setMinValue(write.Value);
            break;
        }
    }
}

void TMainForm::SystemModesEnable()
{
    if (Link != nullptr)
        ApplyStates(*this, Availability::SystemModesEnable(Link->Settings.PulseMode));
}

void TMainForm::ChModesEnable(int Channel)
{
    if (Link == nullptr || Channel < 1 || Channel > 8)
        return;
    ApplyStates(*this, Availability::ChModesEnable(Channel, Link->ChannelState[Channel].Mode));
}

void TMainForm::TriggerModesEnable()
{
    if (Link != nullptr)
        ApplyStates(*this, Availability::TriggerModesEnable(Link->Settings.TriggerMode));
}

void TMainForm::GateModesEnable()
{
    if (Link != nullptr)
        ApplyStates(*this,
                    Availability::GateModesEnable(Link->Settings.GateMode, Link->Info.Family, Link->Info.ChannelCount));
}

// Reads the trigger list itself: on M41 that list is the trigger and the gate.
void TMainForm::GateTrigStateM400()
{
    if (Link != nullptr && TrigModeSel != nullptr)
        ApplyStates(*this, Availability::GateTrigStateM400(TrigModeSel->currentIndex()));
}

// The M43's auxiliary outputs are named after their source, so the entries
// change with the input clock while the tokens stay. No entry is selected and
// no design text is left showing: after a new input clock the operator has to
// choose the output again.
void TMainForm::UpdateM430OutputClock()
{
    if (Link == nullptr || ExternalOutputClkSel == nullptr)
        return;
    ExternalOutputClkSel->clear();
    ExternalOutputClkSel->setPlaceholderText(QString());
    ExternalOutputClkSel->addItems(OutputClockTokens(ModelFamily::M43, Link->Settings.InputClock).Entries());
    ExternalOutputClkSel->setCurrentIndex(-1);
}
