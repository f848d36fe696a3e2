// Handlers of the system timer, trigger, gate and clock controls. Each reads
// its control, hands the value to the handler logic of SystemHandlers with the
// cached settings and the family, and carries out what comes back. Without a
// link (a window built without its creation handler) there is nothing to
// update and nowhere to send, so they do nothing.

#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"
#include "ui/TPlusSpinEdit.h"

#include "settings/SystemHandlers.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// The line first, then the set-back (whose change event queues the accepted
// value again behind it), then the window operations the change asks for.
void Apply(TMainForm& form, const HandlerResult& result, TPlusSpinEdit* spin = nullptr)
{
    if (result.Queues())
        form.QueuedCommandToPort(result.Line);
    if (result.SetBackTo.has_value() && spin != nullptr)
        spin->setValue(*result.SetBackTo);
    for (const FollowUp step : result.Then) {
        switch (step) {
        case FollowUp::SystemModesEnable:
            form.SystemModesEnable();
            break;
        case FollowUp::TriggerModesEnable:
            form.TriggerModesEnable();
            break;
        case FollowUp::GateModesEnable:
            form.GateModesEnable();
            break;
        case FollowUp::GateTrigStateM400:
            form.GateTrigStateM400();
            break;
        case FollowUp::UpdateM430OutputClock:
            form.UpdateM430OutputClock();
            break;
        case FollowUp::ChModesEnable:
            // A channel's follow-up; no system control asks for it.
            break;
        }
    }
}

int IndexOf(const QComboBox* list)
{
    return list != nullptr ? list->currentIndex() : -1;
}

} // namespace

void TMainForm::SystemModeSelChange()
{
    if (Link == nullptr)
        return;
    Apply(*this, SystemHandlers::SystemModeSelChange(Link->Settings, IndexOf(SystemModeSel)));
}

void TMainForm::PeriodAdjChange()
{
    if (Link == nullptr || PeriodAdj == nullptr)
        return;
    Apply(*this, SystemHandlers::PeriodAdjChange(Link->Settings, Link->Ranges, PeriodAdj->Value()), PeriodAdj);
}

void TMainForm::SysBurstAdjChange()
{
    if (Link == nullptr || SysBurstAdj == nullptr)
        return;
    Apply(*this, SystemHandlers::SysBurstAdjChange(Link->Settings, SysBurstAdj->Value()));
}

void TMainForm::AutoStartEnblClick()
{
    if (Link == nullptr || AutoStartEnbl == nullptr)
        return;
    Apply(*this, SystemHandlers::AutoStartEnblClick(AutoStartEnbl->isChecked()));
}

void TMainForm::SysDutyOnAdjChange()
{
    if (Link == nullptr || SysDutyOnAdj == nullptr)
        return;
    Apply(*this, SystemHandlers::SysDutyOnAdjChange(Link->Settings, SysDutyOnAdj->Value()));
}

void TMainForm::SysDutyOffAdjChange()
{
    if (Link == nullptr || SysDutyOffAdj == nullptr)
        return;
    Apply(*this, SystemHandlers::SysDutyOffAdjChange(Link->Settings, SysDutyOffAdj->Value()));
}

void TMainForm::TrigModeSelChange()
{
    if (Link == nullptr)
        return;
    Apply(*this, SystemHandlers::TrigModeSelChange(Link->Settings, Link->Info.Family, IndexOf(TrigModeSel)));
}

void TMainForm::TriggerEdgeSelClick()
{
    if (Link == nullptr)
        return;
    Apply(*this, SystemHandlers::TriggerEdgeSelClick(Link->Settings, Link->Info.Family, IndexOf(TriggerEdgeSel)));
}

void TMainForm::TrigThresholdAdjChange()
{
    if (Link == nullptr || TrigThresholdAdj == nullptr)
        return;
    Apply(*this, SystemHandlers::TrigThresholdAdjChange(Link->Settings, Link->Info.Family, TrigThresholdAdj->Value()));
}

void TMainForm::GateModeSelChange()
{
    if (Link == nullptr)
        return;
    Apply(*this, SystemHandlers::GateModeSelChange(Link->Settings, IndexOf(GateModeSel)));
}

void TMainForm::GateLogicSelChange()
{
    if (Link == nullptr)
        return;
    Apply(*this, SystemHandlers::GateLogicSelChange(Link->Settings, Link->Info.Family, IndexOf(GateLogicSel)));
}

void TMainForm::GateThresholdAdjChange()
{
    if (Link == nullptr || GateThresholdAdj == nullptr)
        return;
    Apply(*this, SystemHandlers::GateThresholdAdjChange(Link->Settings, GateThresholdAdj->Value()));
}

void TMainForm::ShotCountEnblClick()
{
    if (Link == nullptr || ShotCountEnbl == nullptr)
        return;
    Apply(*this, SystemHandlers::ShotCountEnblClick(Link->Settings, ShotCountEnbl->isChecked()));
}

void TMainForm::ClearShotCountClick()
{
    if (Link == nullptr)
        return;
    Apply(*this, SystemHandlers::ClearShotCountClick(Link->Info.Family));
}

void TMainForm::ExternalInputClkSelChange()
{
    if (Link == nullptr)
        return;
    Apply(*this,
          SystemHandlers::ExternalInputClkSelChange(Link->Settings, Link->Info.Family, IndexOf(ExternalInputClkSel)));
}

void TMainForm::ExternalInputClkOptionSelChange()
{
    if (Link == nullptr)
        return;
    Apply(*this, SystemHandlers::ExternalInputClkOptionSelChange(Link->Settings, IndexOf(ExternalInputClkOptionSel)));
}

void TMainForm::InputClockRateAdjChange()
{
    if (Link == nullptr || InputClockRateAdj == nullptr)
        return;
    Apply(*this, SystemHandlers::InputClockRateAdjChange(Link->Settings, InputClockRateAdj->Value()));
}

void TMainForm::InputClockLevelAdjChange()
{
    if (Link == nullptr || InputClockLevelAdj == nullptr)
        return;
    Apply(*this, SystemHandlers::InputClockLevelAdjChange(Link->Settings, InputClockLevelAdj->Value()));
}

void TMainForm::ExternalOutputClkSelChange()
{
    if (Link == nullptr)
        return;
    Apply(*this,
          SystemHandlers::ExternalOutputClkSelChange(Link->Settings, Link->Info.Family, IndexOf(ExternalOutputClkSel)));
}
