// Reading the generator's whole state into the window: identity, ranges, the
// system timer, trigger, gate, clocks and every channel, then the available
// controls. The queries and their order come from settings/ReadingPlan; this
// file puts each reply into its control and the settings snapshot.
//
// Values go into the spin edits and check boxes the way an operator's change
// would, so their handlers run and refresh the cached settings; the lines they
// queue are dropped because commands stay disabled for the whole reading.

#include "ui/TCheckListBox.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"
#include "ui/TPlusSpinEdit.h"

#include "model/Availability.h"
#include "operation/IdentityTexts.h"
#include "platform/Version.h"
#include "settings/ChannelNaming.h"
#include "settings/ReadingPlan.h"
#include "settings/SnapshotLines.h"
#include "settings/TokenTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

QStringList ItemsOf(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

void Select(QComboBox* list, int index)
{
    if (list != nullptr)
        list->setCurrentIndex(index);
}

void ReplaceEntries(QComboBox* list, const QStringList& entries)
{
    if (list == nullptr || ItemsOf(list) == entries)
        return;
    list->clear();
    list->addItems(entries);
}

void WriteValue(TPlusSpinEdit* spin, double value)
{
    if (spin != nullptr)
        spin->setValue(value);
}

void WriteCheck(QCheckBox* box, bool checked)
{
    if (box != nullptr)
        box->setChecked(checked);
}

// A page of a tab control is shown and enabled through its tab; any other
// control directly.
void ApplyState(QWidget* control, bool enabled, std::optional<bool> visible)
{
    if (control == nullptr)
        return;
    auto* stack = qobject_cast<QStackedWidget*>(control->parentWidget());
    auto* pages = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (pages != nullptr && pages->indexOf(control) >= 0) {
        const int index = pages->indexOf(control);
        pages->setTabEnabled(index, enabled);
        if (visible.has_value())
            pages->setTabVisible(index, *visible);
        return;
    }
    if (auto* spin = qobject_cast<TPlusSpinEdit*>(control))
        spin->setEnabled(enabled);
    else
        control->setEnabled(enabled);
    if (visible.has_value())
        control->setVisible(*visible);
}

// One reading's walk through the steps of the plan: each step's query, its
// control and its snapshot line.
class TReadingPass {
public:
    TReadingPass(TMainForm& form, TMainFormLink& link) : fForm(form), fLink(link) {}

    void SystemStep(const ReadStep& step);
    void ChannelStep(const ReadStep& step, int n);
    void ApplyFamilyLayout(ModelFamily family);
    void FitChannelTabs();

private:
    QString Value(const ReadStep& step) { return fLink.Comm.QueryValue(step.Query.toLatin1()); }
    qint32 Int(const ReadStep& step) { return fLink.Comm.QueryInt(step.Query.toLatin1()); }
    double Float(const ReadStep& step) { return fLink.Comm.QueryFloat(step.Query.toLatin1()); }
    quint32 Low32(const ReadStep& step) { return quint32(quint64(fLink.Comm.QueryInt64(step.Query.toLatin1()))); }

    int Decode(const ReadStep& step, const QString& reply, int previous) const
    {
        return step.Tokens.has_value() ? step.Tokens->Decode(reply, previous) : previous;
    }

    void Add(const QString& line)
    {
        if (!line.isEmpty())
            fLink.SettingsSnapshot.append(line);
    }

    void FitSyncList(int n);
    void FitMuxList(int n, qint32 mask);

    TMainForm& fForm;
    TMainFormLink& fLink;
};

void TReadingPass::SystemStep(const ReadStep& step)
{
    SystemSettings& s = fLink.Settings;
    const ModelFamily family = fLink.Info.Family;
    switch (step.Item) {
    case ReadItem::ShotCounterState:
        s.ShotCounterEnabled = Int(step);
        WriteCheck(fForm.ShotCountEnbl, s.ShotCounterEnabled == 1);
        Add(SnapshotCountLine(step, s.ShotCounterEnabled));
        break;
    case ReadItem::Period:
        s.Period = Float(step);
        WriteValue(fForm.PeriodAdj, s.Period);
        Add(SnapshotNumberLine(step, s.Period));
        break;
    case ReadItem::BurstCount:
        s.BurstCount = Low32(step);
        WriteValue(fForm.SysBurstAdj, double(s.BurstCount));
        Add(SnapshotCountLine(step, s.BurstCount));
        break;
    case ReadItem::PulseMode: {
        const QString reply = Value(step);
        s.PulseMode = Decode(step, reply, s.PulseMode);
        Select(fForm.SystemModeSel, s.PulseMode);
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::DutyOnCount:
        s.DutyOnCount = Low32(step);
        WriteValue(fForm.SysDutyOnAdj, double(s.DutyOnCount));
        Add(SnapshotCountLine(step, s.DutyOnCount));
        break;
    case ReadItem::DutyOffCount:
        s.DutyOffCount = Low32(step);
        WriteValue(fForm.SysDutyOffAdj, double(s.DutyOffCount));
        Add(SnapshotCountLine(step, s.DutyOffCount));
        break;
    case ReadItem::TriggerMode: {
        const QString reply = Value(step);
        s.TriggerMode = Decode(step, reply, s.TriggerMode);
        Select(fForm.TrigModeSel, s.TriggerMode);
        if (family == ModelFamily::M41)
            s.GateMode = s.TriggerMode;
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::TriggerEdge: {
        const QString reply = Value(step);
        s.TriggerEdge = Decode(step, reply, s.TriggerEdge);
        Select(fForm.TriggerEdgeSel, s.TriggerEdge);
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::TriggerLevel:
        s.TriggerLevel = Float(step);
        WriteValue(fForm.TrigThresholdAdj, s.TriggerLevel);
        Add(SnapshotNumberLine(step, s.TriggerLevel));
        break;
    case ReadItem::GateMode: {
        const QString reply = Value(step);
        s.GateMode = Decode(step, reply, s.GateMode);
        Select(fForm.GateModeSel, s.GateMode);
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::GateLogic: {
        const QString reply = Value(step);
        s.GateLogic = Decode(step, reply, s.GateLogic);
        Select(fForm.GateLogicSel, s.GateLogic);
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::GateLevel:
        s.GateLevel = Float(step);
        WriteValue(fForm.GateThresholdAdj, s.GateLevel);
        Add(SnapshotNumberLine(step, s.GateLevel));
        break;
    case ReadItem::AutoStart:
        s.AutoStart = Int(step);
        WriteCheck(fForm.AutoStartEnbl, s.AutoStart == 1);
        Add(SnapshotCountLine(step, s.AutoStart));
        break;
    case ReadItem::InputClock: {
        if (family == ModelFamily::M43)
            ReplaceEntries(fForm.ExternalInputClkSel, InputClockTokens(family).Entries());
        const QString reply = Value(step);
        s.InputClock = Decode(step, reply, s.InputClock);
        Select(fForm.ExternalInputClkSel, s.InputClock);
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::InputClockRate:
        s.InputClockRate = Int(step);
        WriteValue(fForm.InputClockRateAdj, double(s.InputClockRate));
        Add(SnapshotCountLine(step, s.InputClockRate));
        break;
    case ReadItem::InputClockLevel:
        s.InputClockLevel = Float(step);
        WriteValue(fForm.InputClockLevelAdj, s.InputClockLevel);
        Add(SnapshotNumberLine(step, s.InputClockLevel));
        break;
    case ReadItem::InputClockOption: {
        const QString reply = Value(step);
        s.InputClockOption = Decode(step, reply, s.InputClockOption);
        Select(fForm.ExternalInputClkOptionSel, s.InputClockOption);
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::OutputClock: {
        const QString reply = Value(step);
        if (family == ModelFamily::M43) {
            // The entries of the output clock follow the input clock just read.
            fForm.UpdateM430OutputClock();
            s.OutputClock = OutputClockTokens(family, s.InputClock).Decode(reply, s.OutputClock);
        } else {
            s.OutputClock = Decode(step, reply, s.OutputClock);
        }
        Select(fForm.ExternalOutputClkSel, s.OutputClock);
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    default:
        break;
    }
}

void TReadingPass::ChannelStep(const ReadStep& step, int n)
{
    TChannelState& c = fLink.ChannelState[std::size_t(n)];
    const std::size_t i = std::size_t(n);
    switch (step.Item) {
    case ReadItem::ChOutputType:
        c.OutputType = OutputTypeOfReply(Value(step));
        break;
    case ReadItem::ChEnable:
        c.EnableState = Int(step);
        WriteCheck(fForm.ChEnablebox[i], c.EnableState == 1);
        Add(SnapshotCountLine(step, c.EnableState));
        break;
    case ReadItem::ChDelay:
        c.Delay = Float(step);
        WriteValue(fForm.ChDelayAdj[i], c.Delay);
        Add(SnapshotNumberLine(step, c.Delay));
        break;
    case ReadItem::ChWidth:
        c.Width = Float(step);
        WriteValue(fForm.ChWidthAdj[i], c.Width);
        Add(SnapshotNumberLine(step, c.Width));
        break;
    case ReadItem::ChMode: {
        const QString reply = Value(step);
        c.Mode = Decode(step, reply, c.Mode);
        Select(fForm.ChModeSel[i], c.Mode);
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::ChBurstCount:
        c.BurstCount = Int(step);
        WriteValue(fForm.ChBurstAdj[i], double(c.BurstCount));
        Add(SnapshotCountLine(step, c.BurstCount));
        break;
    case ReadItem::ChDutyOnCount:
        c.DutyOnCount = Int(step);
        WriteValue(fForm.ChDutyOnAdj[i], double(c.DutyOnCount));
        Add(SnapshotCountLine(step, c.DutyOnCount));
        break;
    case ReadItem::ChDutyOffCount:
        c.DutyOffCount = Int(step);
        WriteValue(fForm.ChDutyOffAdj[i], double(c.DutyOffCount));
        Add(SnapshotCountLine(step, c.DutyOffCount));
        break;
    case ReadItem::ChFitSyncList:
        FitSyncList(n);
        break;
    case ReadItem::ChSyncSource: {
        const QString reply = Value(step);
        c.SyncSource = GetChannelNumber(reply);
        if (QComboBox* list = fForm.ChSyncSourceSel[i])
            list->setCurrentIndex(GetChannelIndex(ItemsOf(list), c.SyncSource));
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::ChPolarity: {
        const QString reply = Value(step);
        c.Polarity = Decode(step, reply, c.Polarity);
        Select(fForm.ChPolaritySel[i], c.Polarity);
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::ChWaitCount:
        c.WaitCount = Int(step);
        WriteValue(fForm.ChWaitCountAdj[i], double(c.WaitCount));
        Add(SnapshotCountLine(step, c.WaitCount));
        break;
    case ReadItem::ChGateMode: {
        const QString reply = Value(step);
        c.GateMode = Decode(step, reply, c.GateMode);
        Select(fForm.ChGateModeSel[i], c.GateMode);
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::ChOutputMode: {
        const QString reply = Value(step);
        const std::optional<int> found = step.Tokens.has_value() ? step.Tokens->Find(reply) : std::nullopt;
        if (found.has_value()) {
            c.OutputMode = *found;
            // Index 0 is TTL/CMOS (no amplitude), 1 Adjustable.
            const bool adjustable = *found == 1;
            ApplyState(fForm.ChAmplitudeAdjGrp[i], adjustable, std::nullopt);
            ApplyState(fForm.ChAmplitudeAdj[i], adjustable, std::nullopt);
        }
        Select(fForm.ChOutputModeSel[i], c.OutputMode);
        Add(SnapshotReplyLine(step, reply));
        break;
    }
    case ReadItem::ChAmplitude:
        if (step.OnlyWhenAdjustable && c.OutputMode != 1)
            break;
        c.Amplitude = Float(step);
        Add(SnapshotNumberLine(step, c.Amplitude));
        WriteValue(fForm.ChAmplitudeAdj[i], c.Amplitude);
        break;
    case ReadItem::ChMux:
        c.MuxMask = Int(step);
        FitMuxList(n, c.MuxMask);
        Add(SnapshotCountLine(step, c.MuxMask));
        break;
    case ReadItem::ChModesEnable:
        fForm.ChModesEnable(n);
        break;
    default:
        break;
    }
}

// "T0" and the unit's other channels stay; a list fitted before is left alone.
void TReadingPass::FitSyncList(int n)
{
    QComboBox* list = fForm.ChSyncSourceSel[std::size_t(n)];
    if (list == nullptr)
        return;
    for (int position : SyncListDeletions(list->count(), n, fLink.Info.ChannelCount))
        list->removeItem(position);
}

// Columns and height for the channel count, check marks from the mask, then
// one item per existing channel.
void TReadingPass::FitMuxList(int n, qint32 mask)
{
    TCheckListBox* list = fForm.MuxSelect[std::size_t(n)];
    if (list == nullptr)
        return;
    const int count = fLink.Info.ChannelCount;
    const MuxLayout layout = MuxListLayout(count);
    list->setColumns(layout.Columns);
    list->resize(list->width(), layout.Height);
    for (int k = 0; k < list->count() && k < 8; ++k) {
        if (MuxBitApplies(k, count))
            list->setChecked(k, (mask & (1 << k)) != 0);
    }
    for (int position : MuxListDeletions(list->count(), count))
        delete list->takeItem(position);
}

void TReadingPass::ApplyFamilyLayout(ModelFamily family)
{
    const FamilyLayout layout = Availability::FamilyHiddenGroups(family);
    for (const HiddenControl& hidden : layout.Hidden) {
        auto* control = fForm.findChild<QWidget*>(hidden.Control);
        if (control == nullptr)
            continue;
        if (hidden.AlsoDisabled)
            ApplyState(control, false, false);
        else
            ApplyState(control, control->isEnabled(), false);
    }
    if (layout.MoveGateLogicOntoTriggerEdge && fForm.GateLogicGrp != nullptr && fForm.ExtTrigEdgeGrp != nullptr)
        fForm.GateLogicGrp->move(fForm.ExtTrigEdgeGrp->pos());
    if (layout.ExternalInputClkGrpHeight > 0 && fForm.ExternalInputClkGrp != nullptr)
        fForm.ExternalInputClkGrp->resize(fForm.ExternalInputClkGrp->width(), layout.ExternalInputClkGrpHeight);
}

void TReadingPass::FitChannelTabs()
{
    for (const ControlState& state : Availability::ChannelTabStates(fLink.Info.ChannelCount))
        ApplyState(fForm.findChild<QWidget*>(state.Control), state.Enabled, state.Visible);
}

} // namespace

void TMainForm::Initialize()
{
    if (Link == nullptr)
        return;
    TMainFormLink& link = *Link;
    // Commands stay disabled exactly while a reading runs. The reading lets
    // window events run, and the task pump may find the launch reading's
    // refresh request then and ask for a reading of its own: that nested
    // reading would repeat every query, and by enabling commands at its end
    // let operator changes through while the outer reading still works. The
    // reading in progress brings the window up to date by itself.
    if (link.Flags.CommandsDisabled)
        return;
    const QString version = platform::ApplicationVersion();

    link.SettingsSnapshot.clear();
    link.SettingsSnapshot.append(SnapshotDateLine(QDateTime::currentDateTime()));
    if (auto* error = findChild<QLabel*>(QStringLiteral("ErrorLabel")))
        error->hide();
    if (ShotCountlbl != nullptr)
        ShotCountlbl->setText(QStringLiteral("Count: ----"));

    if (link.Flags.DemoMode) {
        link.StopStatusTimer();
        setWindowTitle(IdentityTexts::DemoCaption(version));
        if (SerialNumberlbl != nullptr)
            SerialNumberlbl->setText(IdentityTexts::DemoSerialNumberLabel());
        if (FWVersionlbl != nullptr)
            FWVersionlbl->setText(IdentityTexts::DemoFirmwareLabel());
        if (FPGAVersionlbl != nullptr)
            FPGAVersionlbl->setText(IdentityTexts::DemoFpgaLabel());
        return;
    }

    link.StopStatusTimer();
    link.Flags.CommandsDisabled = true;
    const bool showMessage = link.Flags.RecallPending || link.Flags.RefreshPending;
    if (showMessage)
        ShowMessageWindow();
    QCoreApplication::processEvents();

    const QString caption = IdentityTexts::Caption(link.Info, version, link.ComPort.Port(), link.ComPort.Baud());
    setWindowTitle(caption);
    const QString serial = IdentityTexts::SerialNumberLabel(link.Info);
    const QString firmware = IdentityTexts::FirmwareLabel(link.Info);
    const QString fpga = IdentityTexts::FpgaLabel(link.Info);
    if (SerialNumberlbl != nullptr)
        SerialNumberlbl->setText(serial);
    if (FWVersionlbl != nullptr)
        FWVersionlbl->setText(firmware);
    if (FPGAVersionlbl != nullptr)
        FPGAVersionlbl->setText(fpga);
    for (const QString& text : {caption, serial, firmware, fpga})
        link.SettingsSnapshot.append(SnapshotComment(text));

    link.Settings.ShotCounterEnabled = 0;
    if (BlueBanner != nullptr)
        BlueBanner->show();

    link.Info.DeriveFamilyAndChannels();
    const ModelFamily family = link.Info.Family;
    TReadingPass pass(*this, link);

    const QList<ReadStep> systemSteps = SystemReadingSteps(family);
    qsizetype next = 0;
    if (family == ModelFamily::M41) {
        pass.ApplyFamilyLayout(family);
        // The third entry is added once; later readings find it there.
        if (TrigModeSel != nullptr)
            ReplaceEntries(TrigModeSel, TriggerModeTokens(family).Entries());
    } else if (!systemSteps.isEmpty() && systemSteps.first().Item == ReadItem::ShotCounterState) {
        pass.SystemStep(systemSteps.first());
        next = 1;
    }
    QCoreApplication::processEvents();

    FillModelRanges(link.Ranges, family);
    SetResolutionRanges();

    for (; next < systemSteps.size(); ++next)
        pass.SystemStep(systemSteps.at(next));
    if (family != ModelFamily::M41)
        pass.ApplyFamilyLayout(family);

    for (int n = 1; n <= link.Info.ChannelCount && n <= 8; ++n) {
        const QList<ReadStep> steps = ChannelReadingSteps(family, n);
        if (steps.isEmpty() || steps.first().Item != ReadItem::ChOutputType)
            link.ChannelState[std::size_t(n)].OutputType = 1;
        for (const ReadStep& step : steps)
            pass.ChannelStep(step, n);
    }
    pass.FitChannelTabs();

    SetResolutionRanges();

    link.Flags.CommandsDisabled = false;
    if (PeriodAdj != nullptr)
        PeriodAdj->setEnabled(true);
    if (ChPageControl != nullptr)
        ChPageControl->setCurrentIndex(0);
    if (SystemPageControl != nullptr)
        SystemPageControl->setCurrentIndex(0);

    SystemModesEnable();
    TriggerModesEnable();
    GateModesEnable();
    if (family == ModelFamily::M41)
        GateTrigStateM400();

    link.StartStatusTimer();
    if (showMessage)
        CloseMessageWindow();
}
