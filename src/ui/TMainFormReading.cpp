// Reading the generator's whole state into the window: identity, ranges, the
// system timer, trigger, gate, clocks and every channel, then the available
// controls. settings/TStateReader asks the queries, fills the cached settings
// and builds the snapshot; this file shows each value as it arrives.
//
// Values go into the spin edits and check boxes the way an operator's change
// would, so their handlers run and refresh the cached settings (with the value
// the reader stored already); the lines they queue are dropped because
// commands stay disabled for the whole reading.

#include "ui/TCheckListBox.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"
#include "ui/TMessageForm.h"
#include "ui/TPlusSpinEdit.h"
#include "ui/WordEntry.h"

#include "model/Availability.h"
#include "operation/IdentityTexts.h"
#include "platform/Dialogs.h"
#include "platform/Version.h"
#include "settings/ChannelNaming.h"
#include "settings/ReadingPlan.h"
#include "settings/SnapshotLines.h"
#include "settings/TStateReader.h"
#include "settings/TokenTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

QStringList ItemsOf(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// A value of the list read: a word of the generator's shown before gives way.
void Select(QComboBox* list, int index)
{
    if (list == nullptr)
        return;
    WordEntry::Drop(list);
    list->setCurrentIndex(index);
}

void ReplaceEntries(QComboBox* list, const QStringList& entries)
{
    if (list == nullptr)
        return;
    WordEntry::Drop(list);
    if (ItemsOf(list) == entries)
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

qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The drop-down that shows a keyword setting; null for the other settings.
QComboBox* ListOf(TMainForm& form, ReadItem item, int channel)
{
    const auto n = std::size_t(std::clamp(channel, 0, 8));
    switch (item) {
    case ReadItem::PulseMode:
        return form.SystemModeSel;
    case ReadItem::TriggerMode:
        return form.TrigModeSel;
    case ReadItem::TriggerEdge:
        return form.TriggerEdgeSel;
    case ReadItem::GateMode:
        return form.GateModeSel;
    case ReadItem::GateLogic:
        return form.GateLogicSel;
    case ReadItem::InputClock:
        return form.ExternalInputClkSel;
    case ReadItem::InputClockOption:
        return form.ExternalInputClkOptionSel;
    case ReadItem::OutputClock:
        return form.ExternalOutputClkSel;
    case ReadItem::ChMode:
        return form.ChModeSel[n];
    case ReadItem::ChSyncSource:
        return form.ChSyncSourceSel[n];
    case ReadItem::ChPolarity:
        return form.ChPolaritySel[n];
    case ReadItem::ChGateMode:
        return form.ChGateModeSel[n];
    case ReadItem::ChOutputMode:
        return form.ChOutputModeSel[n];
    default:
        return nullptr;
    }
}

// The window's side of one reading: each value the reader stored goes into
// its control, and the layout follows the family and the channel count.
class TReadingView : public StateReaderHost {
public:
    TReadingView(TMainForm& form, TMainFormLink& link) : fForm(form), fLink(link) {}

    void FamilyDerived() override;
    void RangesFilled() override;
    void StepRead(const ReadStep& step, int channel, const QString& reply) override;
    // The list shows the generator's word as its own entry, selected.
    void WordRead(const ReadStep& step, int channel, const QString& word) override
    {
        WordEntry::Show(ListOf(fForm, step.Item, channel), word);
    }
    void SystemRead() override;
    void ChannelsRead() override;

private:
    void ShowSystem(const ReadStep& step);
    void ShowChannel(const ReadStep& step, int n, const QString& reply);
    void ApplyFamilyLayout(ModelFamily family);
    void FitSyncList(int n);
    // Without a mask the check marks stay as they are.
    void FitMuxList(int n, std::optional<qint32> mask);

    TMainForm& fForm;
    TMainFormLink& fLink;
};

void TReadingView::FamilyDerived()
{
    const ModelFamily family = fLink.Info.Family;
    if (family != ModelFamily::M41)
        return;
    ApplyFamilyLayout(family);
    // The third entry is added once; later readings find it there.
    if (fForm.TrigModeSel != nullptr)
        ReplaceEntries(fForm.TrigModeSel, TriggerModeTokens(family).Entries());
}

void TReadingView::RangesFilled()
{
    QCoreApplication::processEvents();
    fForm.SetResolutionRanges();
}

void TReadingView::SystemRead()
{
    if (fLink.Info.Family != ModelFamily::M41)
        ApplyFamilyLayout(fLink.Info.Family);
}

void TReadingView::ChannelsRead()
{
    for (const ControlState& state : Availability::ChannelTabStates(fLink.Info.ChannelCount))
        ApplyState(fForm.findChild<QWidget*>(state.Control), state.Enabled, state.Visible);
    // A multiplexer list whose mask was not read still lists only the unit's
    // channels: its items follow the unit, not a reply.
    for (int n = 1; n <= std::clamp(fLink.Info.ChannelCount, 0, 8); ++n) {
        if (!fLink.Known.Known(ReadItem::ChMux, n))
            FitMuxList(n, std::nullopt);
    }
}

void TReadingView::StepRead(const ReadStep& step, int channel, const QString& reply)
{
    if (channel == 0)
        ShowSystem(step);
    else
        ShowChannel(step, channel, reply);
}

void TReadingView::ShowSystem(const ReadStep& step)
{
    const SystemSettings& s = fLink.Settings;
    const ModelFamily family = fLink.Info.Family;
    switch (step.Item) {
    case ReadItem::ShotCounterState:
        WriteCheck(fForm.ShotCountEnbl, s.ShotCounterEnabled == 1);
        break;
    case ReadItem::Period:
        WriteValue(fForm.PeriodAdj, s.Period);
        break;
    case ReadItem::BurstCount:
        WriteValue(fForm.SysBurstAdj, double(s.BurstCount));
        break;
    case ReadItem::PulseMode:
        Select(fForm.SystemModeSel, s.PulseMode);
        break;
    case ReadItem::DutyOnCount:
        WriteValue(fForm.SysDutyOnAdj, double(s.DutyOnCount));
        break;
    case ReadItem::DutyOffCount:
        WriteValue(fForm.SysDutyOffAdj, double(s.DutyOffCount));
        break;
    case ReadItem::TriggerMode:
        Select(fForm.TrigModeSel, s.TriggerMode);
        break;
    case ReadItem::TriggerEdge:
        Select(fForm.TriggerEdgeSel, s.TriggerEdge);
        break;
    case ReadItem::TriggerLevel:
        WriteValue(fForm.TrigThresholdAdj, s.TriggerLevel);
        break;
    case ReadItem::GateMode:
        Select(fForm.GateModeSel, s.GateMode);
        break;
    case ReadItem::GateLogic:
        Select(fForm.GateLogicSel, s.GateLogic);
        break;
    case ReadItem::GateLevel:
        WriteValue(fForm.GateThresholdAdj, s.GateLevel);
        break;
    case ReadItem::AutoStart:
        WriteCheck(fForm.AutoStartEnbl, s.AutoStart == 1);
        break;
    case ReadItem::InputClock:
        if (family == ModelFamily::M43)
            ReplaceEntries(fForm.ExternalInputClkSel, InputClockTokens(family).Entries());
        Select(fForm.ExternalInputClkSel, s.InputClock);
        break;
    case ReadItem::InputClockRate:
        WriteValue(fForm.InputClockRateAdj, double(s.InputClockRate));
        break;
    case ReadItem::InputClockLevel:
        WriteValue(fForm.InputClockLevelAdj, s.InputClockLevel);
        break;
    case ReadItem::InputClockOption:
        Select(fForm.ExternalInputClkOptionSel, s.InputClockOption);
        break;
    case ReadItem::OutputClock:
        // The entries of the output clock follow the input clock just read.
        if (family == ModelFamily::M43)
            fForm.UpdateM430OutputClock();
        Select(fForm.ExternalOutputClkSel, s.OutputClock);
        break;
    default:
        break;
    }
}

void TReadingView::ShowChannel(const ReadStep& step, int n, const QString& reply)
{
    const TChannelState& c = fLink.ChannelState[std::size_t(n)];
    const std::size_t i = std::size_t(n);
    switch (step.Item) {
    case ReadItem::ChEnable:
        WriteCheck(fForm.ChEnablebox[i], c.EnableState == 1);
        break;
    case ReadItem::ChDelay:
        WriteValue(fForm.ChDelayAdj[i], c.Delay);
        break;
    case ReadItem::ChWidth:
        WriteValue(fForm.ChWidthAdj[i], c.Width);
        break;
    case ReadItem::ChMode:
        Select(fForm.ChModeSel[i], c.Mode);
        break;
    case ReadItem::ChBurstCount:
        WriteValue(fForm.ChBurstAdj[i], double(c.BurstCount));
        break;
    case ReadItem::ChDutyOnCount:
        WriteValue(fForm.ChDutyOnAdj[i], double(c.DutyOnCount));
        break;
    case ReadItem::ChDutyOffCount:
        WriteValue(fForm.ChDutyOffAdj[i], double(c.DutyOffCount));
        break;
    case ReadItem::ChFitSyncList:
        FitSyncList(n);
        break;
    case ReadItem::ChSyncSource:
        if (QComboBox* list = fForm.ChSyncSourceSel[i]) {
            WordEntry::Drop(list);
            list->setCurrentIndex(GetChannelIndex(ItemsOf(list), c.SyncSource));
        }
        break;
    case ReadItem::ChPolarity:
        Select(fForm.ChPolaritySel[i], c.Polarity);
        break;
    case ReadItem::ChWaitCount:
        WriteValue(fForm.ChWaitCountAdj[i], double(c.WaitCount));
        break;
    case ReadItem::ChGateMode:
        Select(fForm.ChGateModeSel[i], c.GateMode);
        break;
    case ReadItem::ChOutputMode: {
        // Only a reply in the table changes the amplitude's availability.
        const std::optional<int> found = step.Tokens.has_value() ? step.Tokens->Find(reply) : std::nullopt;
        if (found.has_value()) {
            // Index 0 is TTL/CMOS (no amplitude), 1 Adjustable.
            const bool adjustable = *found == 1;
            ApplyState(fForm.ChAmplitudeAdjGrp[i], adjustable, std::nullopt);
            ApplyState(fForm.ChAmplitudeAdj[i], adjustable, std::nullopt);
        }
        Select(fForm.ChOutputModeSel[i], c.OutputMode);
        break;
    }
    case ReadItem::ChAmplitude:
        WriteValue(fForm.ChAmplitudeAdj[i], c.Amplitude);
        break;
    case ReadItem::ChMux:
        FitMuxList(n, c.MuxMask);
        break;
    case ReadItem::ChModesEnable:
        fForm.ChModesEnable(n);
        break;
    default:
        break;
    }
}

// "T0" and the unit's other channels stay; a list fitted before is left alone.
void TReadingView::FitSyncList(int n)
{
    QComboBox* list = fForm.ChSyncSourceSel[std::size_t(n)];
    if (list == nullptr)
        return;
    // The fitting counts the list's own entries.
    WordEntry::Drop(list);
    for (int position : SyncListDeletions(list->count(), n, fLink.Info.ChannelCount))
        list->removeItem(position);
}

// Columns and height for the channel count, check marks from the mask, then
// one item per existing channel.
void TReadingView::FitMuxList(int n, std::optional<qint32> mask)
{
    TCheckListBox* list = fForm.MuxSelect[std::size_t(n)];
    if (list == nullptr)
        return;
    const int count = fLink.Info.ChannelCount;
    const MuxLayout layout = MuxListLayout(count);
    list->setColumns(layout.Columns);
    list->resize(list->width(), layout.Height);
    for (int k = 0; mask.has_value() && k < list->count() && k < 8; ++k) {
        if (MuxBitApplies(k, count))
            list->setChecked(k, (*mask & (1 << k)) != 0);
    }
    for (int position : MuxListDeletions(list->count(), count))
        delete list->takeItem(position);
}

void TReadingView::ApplyFamilyLayout(ModelFamily family)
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
    WatchKnown();
    const QString version = platform::ApplicationVersion();

    if (auto* error = findChild<QLabel*>(QStringLiteral("ErrorLabel")))
        error->hide();
    if (ShotCountlbl != nullptr)
        ShotCountlbl->setText(QStringLiteral("Count: ----"));

    if (link.Flags.DemoMode) {
        link.LastReading = ReadingOutcome();
        link.SettingsSnapshot = QStringList{SnapshotDateLine(QDateTime::currentDateTime())};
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

    const QStringList identity = TStateReader::IdentityLines(link.Info, link.ComPort.Port(), link.ComPort.Baud());
    setWindowTitle(identity.at(0));
    if (SerialNumberlbl != nullptr)
        SerialNumberlbl->setText(identity.at(1));
    if (FWVersionlbl != nullptr)
        FWVersionlbl->setText(identity.at(2));
    if (FPGAVersionlbl != nullptr)
        FPGAVersionlbl->setText(identity.at(3));
    if (BlueBanner != nullptr)
        BlueBanner->show();

    TStateReader reader(link.Comm, link.ComPort, link.Info, link.Settings, link.ChannelState, link.Ranges);
    TReadingView view(*this, link);
    reader.SetHost(&view);
    reader.SetKnown(&link.Known);
    // While the message window is shown it counts the queries.
    reader.SetProgress([this](int done, int total) {
        if (MessageForm != nullptr)
            MessageForm->ShowReadingProgress(done, total);
    });
    // Every reply's wait lets events run: painting the window there, control
    // by control, would cost wire time. The window is painted once at the
    // end; the message window, a window of its own, goes on counting.
    setUpdatesEnabled(false);
    reader.Read();
    link.LastReading = reader.Outcome();
    // A reading that stopped leaves no snapshot; one with replies that were
    // no values keeps it as read, but neither may be saved to a file as the
    // generator's settings.
    link.SettingsSnapshot = link.LastReading.Stopped == ReadingOutcome::Stop::None ? reader.Snapshot() : QStringList();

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
    if (link.Info.Family == ModelFamily::M41)
        GateTrigStateM400();
    setUpdatesEnabled(true);

    link.Reread.Reset();
    link.SetCaptionNote(QStringLiteral("reread"), QString());
    KnownChanged();

    // Words of the generator's are named in the caption (KnownChanged): they
    // are its values, not a fault to be told in a box.
    QString report = link.ComPort.IsShutDown() ? QString() : reader.Outcome().FaultReport();
    // A reading that a generator answering again asked for says so once,
    // whatever the reading brought.
    if (!link.NoteAfterReading.isEmpty() && !link.ComPort.IsShutDown()) {
        report = report.isEmpty() ? link.NoteAfterReading : link.NoteAfterReading + QLatin1Char('\n') + report;
        link.NoteAfterReading.clear();
    }
    if (report.isEmpty()) {
        link.StartStatusTimer();
        if (showMessage)
            CloseMessageWindow();
        return;
    }
    // The note comes once, after the message window has gone. It only
    // informs, so nothing waits for its OK: neither the poll nor the lines
    // that network clients have waiting.
    if (showMessage)
        CloseMessageWindow();
    link.Dialogs.ShowNote(report);
    link.StartStatusTimer();
}

// A setting the generator accepted from elsewhere (a network client's line):
// its steps are asked again and shown as the reading shows them. Commands stay
// disabled meanwhile, so the handlers that the shown values raise send nothing.
void TMainForm::ReadSettingsBack(const QList<ReadStep>& Steps, int Channel)
{
    if (Link == nullptr || Link->Flags.DemoMode || Link->Flags.CommandsDisabled || Link->ComPort.IsShutDown())
        return;
    TMainFormLink& link = *Link;
    link.Flags.CommandsDisabled = true;
    TStateReader reader(link.Comm, link.ComPort, link.Info, link.Settings, link.ChannelState, link.Ranges);
    TReadingView view(*this, link);
    reader.SetHost(&view);
    reader.SetKnown(&link.Known);
    reader.ReadSteps(Steps, Channel);
    link.Flags.CommandsDisabled = false;
    if (link.ComPort.IsShutDown())
        return;
    if (Channel == 0) {
        SystemModesEnable();
        TriggerModesEnable();
        GateModesEnable();
        if (link.Info.Family == ModelFamily::M41)
            GateTrigStateM400();
    }
    KnownChanged();
    emit link.SettingsChanged();
}

void TMainFormLink::ReadUnread()
{
    fForm.ReadUnread();
}

// The settings that readings left unread, part by part, as the full reading
// reads them; the parts read completely are not asked again. A part's reading
// that stops (no reply, the device gone) ends it: the rest waits for the
// generator to answer well again.
void TMainForm::ReadUnread()
{
    if (Link == nullptr || Link->Flags.DemoMode || Link->Flags.CommandsDisabled || Link->ComPort.IsShutDown())
        return;
    TMainFormLink& link = *Link;
    const ModelFamily family = link.Info.Family;
    const int channels = std::clamp(link.Info.ChannelCount, 0, 8);
    const KnownSettings before = link.Known;
    const int unreadBefore = before.UnknownCount(family, channels);
    if (unreadBefore == 0)
        return;

    link.Flags.CommandsDisabled = true;
    TStateReader reader(link.Comm, link.ComPort, link.Info, link.Settings, link.ChannelState, link.Ranges);
    TReadingView view(*this, link);
    reader.SetHost(&view);
    reader.SetKnown(&link.Known);
    setUpdatesEnabled(false);
    bool systemAsked = false;
    for (int n = 0; n <= channels; ++n) {
        const QList<ReadStep> steps = before.UnknownSteps(family, n);
        if (steps.isEmpty())
            continue;
        systemAsked = systemAsked || n == 0;
        reader.ReadSteps(steps, n);
        if (reader.Outcome().Stopped != ReadingOutcome::Stop::None || link.ComPort.IsShutDown())
            break;
    }
    link.Flags.CommandsDisabled = false;
    setUpdatesEnabled(true);
    if (link.ComPort.IsShutDown())
        return;
    if (systemAsked) {
        SystemModesEnable();
        TriggerModesEnable();
        GateModesEnable();
        if (family == ModelFamily::M41)
            GateTrigStateM400();
    }
    link.Reread.RereadEnded(link.Known == before, SteadyMs());
    const int read = unreadBefore - link.Known.UnknownCount(family, channels);
    if (read > 0)
        link.SetCaptionNote(QStringLiteral("reread"), KnownSettings::ReadAgainNote(read, QDateTime::currentDateTime()));
    KnownChanged();
    emit link.SettingsChanged();
}

void TMainForm::KnownChanged()
{
    if (Link == nullptr)
        return;
    TMainFormLink& link = *Link;
    ShowKnown();
    const int channels = std::clamp(link.Info.ChannelCount, 0, 8);
    link.SetCaptionNote(QStringLiteral("unread"),
                        KnownSettings::UnreadNote(link.Known.UnknownCount(link.Info.Family, channels)));
    link.SetCaptionNote(QStringLiteral("words"), link.Known.WordsNote(link.Info.Family, channels));
}

void TMainForm::WatchKnown()
{
    if (Link == nullptr)
        return;
    connect(&Link->Poll, &StatusPoll::PollEnded, this, &TMainForm::UnreadAfterPoll, Qt::UniqueConnection);
    connect(&Link->Pump, &TaskPump::QueuedLineDone, this, &TMainForm::HandlerLineDone, Qt::UniqueConnection);
}

// A poll the generator answered well: what the readings left unread is asked
// again, through the pump so that it takes its turn with the operator's and
// the clients' lines, and not again soon while it keeps bringing nothing.
void TMainForm::UnreadAfterPoll()
{
    if (Link == nullptr || Link->Flags.DemoMode || Link->ComPort.IsShutDown() || Link->LastReading.QueriesTotal == 0)
        return;
    TMainFormLink& link = *Link;
    if (link.Comm.LastReply() != ReplyStatus::Answered)
        return;
    if (link.Known.UnknownCount(link.Info.Family, std::clamp(link.Info.ChannelCount, 0, 8)) == 0)
        return;
    if (link.Reread.Due(SteadyMs()))
        link.Pump.RequestReread();
}
