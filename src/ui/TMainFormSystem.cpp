// Handlers of the system timer, trigger, gate and clock controls. Each reads
// its control, hands the value to the handler logic of SystemHandlers with the
// cached settings and the family, and carries out what comes back. Without a
// link (a window built without its creation handler) there is nothing to
// update and nowhere to send, so they do nothing.

#include "settings/HandlerResult.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"
#include "ui/TPlusSpinEdit.h"
#include "ui/WordEntry.h"

#include "settings/SystemHandlers.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// Gives -1 for a missing list, the same value QComboBox reports when no entry is current, so each
// handler gets one "no choice" index for both cases.
int IndexOf(const QComboBox* list)
{
    return list != nullptr ? list->currentIndex() : -1;
}

} // namespace

// Nothing is sent when WordEntry::OperatorChoseWord reports true for the list. Otherwise the
// handler passes the cached settings and the list's index, which is -1 if the list is absent, to
// SystemHandlers and applies what comes back.
void TMainForm::SystemModeSelChange()
{
    if (Link == nullptr || WordEntry::OperatorChoseWord(SystemModeSel))
        return;
    ApplyHandlerResult(0, SystemHandlers::SystemModeSelChange(Link->Settings, IndexOf(SystemModeSel)));
}

// Of these handlers, only the period also passes the cached ranges and hands its own control to
// ApplyHandlerResult along with the result.
void TMainForm::PeriodAdjChange()
{
    if (Link == nullptr || PeriodAdj == nullptr)
        return;
    ApplyHandlerResult(0, SystemHandlers::PeriodAdjChange(Link->Settings, Link->Ranges, PeriodAdj->Value()), PeriodAdj);
}

// The value comes from the spin control's own Value(), not from a signal argument, so the handler
// can also be called directly to resend what the control shows.
void TMainForm::SysBurstAdjChange()
{
    if (Link == nullptr || SysBurstAdj == nullptr)
        return;
    ApplyHandlerResult(0, SystemHandlers::SysBurstAdjChange(Link->Settings, SysBurstAdj->Value()));
}

// Auto start is decided from the box's state alone: its handler takes no cached settings.
void TMainForm::AutoStartEnblClick()
{
    if (Link == nullptr || AutoStartEnbl == nullptr)
        return;
    ApplyHandlerResult(0, SystemHandlers::AutoStartEnblClick(AutoStartEnbl->isChecked()));
}

void TMainForm::SysDutyOnAdjChange()
{
    if (Link == nullptr || SysDutyOnAdj == nullptr)
        return;
    ApplyHandlerResult(0, SystemHandlers::SysDutyOnAdjChange(Link->Settings, SysDutyOnAdj->Value()));
}

void TMainForm::SysDutyOffAdjChange()
{
    if (Link == nullptr || SysDutyOffAdj == nullptr)
        return;
    ApplyHandlerResult(0, SystemHandlers::SysDutyOffAdjChange(Link->Settings, SysDutyOffAdj->Value()));
}

// Trigger mode, edge and threshold are the trigger controls whose handlers also get the generator
// family from the link's Info as well as the settings.
void TMainForm::TrigModeSelChange()
{
    if (Link == nullptr || WordEntry::OperatorChoseWord(TrigModeSel))
        return;
    ApplyHandlerResult(0, SystemHandlers::TrigModeSelChange(Link->Settings, Link->Info.Family, IndexOf(TrigModeSel)));
}

void TMainForm::TriggerEdgeSelClick()
{
    if (Link == nullptr || WordEntry::OperatorChoseWord(TriggerEdgeSel))
        return;
    ApplyHandlerResult(0,
                       SystemHandlers::TriggerEdgeSelClick(Link->Settings, Link->Info.Family, IndexOf(TriggerEdgeSel)));
}

void TMainForm::TrigThresholdAdjChange()
{
    if (Link == nullptr || TrigThresholdAdj == nullptr)
        return;
    ApplyHandlerResult(
        0, SystemHandlers::TrigThresholdAdjChange(Link->Settings, Link->Info.Family, TrigThresholdAdj->Value()));
}

// Gate mode passes no family, while gate logic below does: each handler takes only the inputs its
// SystemHandlers counterpart is declared with.
void TMainForm::GateModeSelChange()
{
    if (Link == nullptr || WordEntry::OperatorChoseWord(GateModeSel))
        return;
    ApplyHandlerResult(0, SystemHandlers::GateModeSelChange(Link->Settings, IndexOf(GateModeSel)));
}

void TMainForm::GateLogicSelChange()
{
    if (Link == nullptr || WordEntry::OperatorChoseWord(GateLogicSel))
        return;
    ApplyHandlerResult(0, SystemHandlers::GateLogicSelChange(Link->Settings, Link->Info.Family, IndexOf(GateLogicSel)));
}

void TMainForm::GateThresholdAdjChange()
{
    if (Link == nullptr || GateThresholdAdj == nullptr)
        return;
    ApplyHandlerResult(0, SystemHandlers::GateThresholdAdjChange(Link->Settings, GateThresholdAdj->Value()));
}

// Shot counting takes the box's checked state with the settings. How it relates to the shot count
// page and the poll's counter is up to SystemHandlers and the result it returns.
void TMainForm::ShotCountEnblClick()
{
    if (Link == nullptr || ShotCountEnbl == nullptr)
        return;
    ApplyHandlerResult(0, SystemHandlers::ShotCountEnblClick(Link->Settings, ShotCountEnbl->isChecked()));
}

// Clearing the count reads no control, so the only condition is that a link exists; it passes just
// the family.
void TMainForm::ClearShotCountClick()
{
    if (Link == nullptr)
        return;
    ApplyHandlerResult(0, SystemHandlers::ClearShotCountClick(Link->Info.Family));
}

// The input clock source's index goes with the family, while its option list below passes only
// settings and index.
void TMainForm::ExternalInputClkSelChange()
{
    if (Link == nullptr || WordEntry::OperatorChoseWord(ExternalInputClkSel))
        return;
    ApplyHandlerResult(
        0, SystemHandlers::ExternalInputClkSelChange(Link->Settings, Link->Info.Family, IndexOf(ExternalInputClkSel)));
}

void TMainForm::ExternalInputClkOptionSelChange()
{
    if (Link == nullptr || WordEntry::OperatorChoseWord(ExternalInputClkOptionSel))
        return;
    ApplyHandlerResult(
        0, SystemHandlers::ExternalInputClkOptionSelChange(Link->Settings, IndexOf(ExternalInputClkOptionSel)));
}

void TMainForm::InputClockRateAdjChange()
{
    if (Link == nullptr || InputClockRateAdj == nullptr)
        return;
    ApplyHandlerResult(0, SystemHandlers::InputClockRateAdjChange(Link->Settings, InputClockRateAdj->Value()));
}

void TMainForm::InputClockLevelAdjChange()
{
    if (Link == nullptr || InputClockLevelAdj == nullptr)
        return;
    ApplyHandlerResult(0, SystemHandlers::InputClockLevelAdjChange(Link->Settings, InputClockLevelAdj->Value()));
}

// The output clock selection follows the same pattern as the input clock: the OperatorChoseWord
// check first, then the family and index.
void TMainForm::ExternalOutputClkSelChange()
{
    if (Link == nullptr || WordEntry::OperatorChoseWord(ExternalOutputClkSel))
        return;
    ApplyHandlerResult(0, SystemHandlers::ExternalOutputClkSelChange(Link->Settings, Link->Info.Family,
                                                                     IndexOf(ExternalOutputClkSel)));
}
