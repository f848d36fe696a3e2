/*
 * Reads the generator's state into the panel's records and builds a text snapshot of it at the
 * same time. Read runs a full reading in a fixed order. First it resets the per-reading state and
 * writes identity comment lines. Then it reads the shot counter, fills the model ranges and runs
 * the remaining system steps, and after those each channel's steps, telling the host after each
 * stage. Every step goes through RunStep, which asks the query, classifies the reply, stores it
 * clamped through StoreSystem or StoreChannel, appends a snapshot line and marks the item in the
 * known-items record. A lost link or a missing reply stops all further asking; ReadingOutcome then
 * turns stops, unreadable replies and unknown words into operator text.
 */
#include "settings/TStateReader.h"

#include "link/CommLog.h"
#include "link/Communication.h"
#include "link/TLKComPort.h"
#include "operation/IdentityTexts.h"
#include "platform/Version.h"
#include "settings/ChannelNaming.h"
#include "settings/SnapshotLines.h"
#include "settings/TokenTables.h"
#include "settings/WireFormat.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Channel 1 gives 'A', 2 gives 'B', and so on; there is no range check, so callers pass 1..8.
QString ChannelLetter(int channel)
{
    return QString(QChar(u'A' + (channel - 1)));
}

} // namespace

// Gives the limits a read value is clamped to, the same ones its control accepts; any item not
// listed, such as a keyword, gets nullopt and Clamped passes its value through unchanged.
std::optional<ValueLimits> ReadingLimits(ReadItem item, const ModelRanges& ranges)
{
    using namespace ControlLimits;
    // With no ranges known the controls of the range table take every value
    // (equal limits), and so does the reading.
    const auto fromTable = [&ranges](double min, double max) {
        return ranges.Known() ? ValueLimits{min, max} : ValueLimits{};
    };
    switch (item) {
    case ReadItem::Period:
        return fromTable(ranges.PeriodMin, ranges.PeriodMax);
    case ReadItem::BurstCount:
        return fromTable(CountMin, double(ranges.SystemBurstMax));
    case ReadItem::DutyOnCount:
    case ReadItem::DutyOffCount:
        return fromTable(CountMin, double(ranges.SystemDutyMax));
    case ReadItem::TriggerLevel:
    case ReadItem::GateLevel:
        // Thresholds, clock rate, clock level and amplitude use fixed limits, which apply even
        // before the ranges are known.
        return ValueLimits{ThresholdMin, ThresholdMax};
    case ReadItem::InputClockRate:
        return ValueLimits{InputClockRateMin, InputClockRateMax};
    case ReadItem::InputClockLevel:
        return ValueLimits{InputClockLevelMin, InputClockLevelMax};
    case ReadItem::ChDelay:
        return fromTable(ranges.DelayMin, ranges.DelayMax);
    case ReadItem::ChWidth:
        return fromTable(ranges.WidthMin, ranges.WidthMax);
    case ReadItem::ChBurstCount:
        return fromTable(CountMin, double(ranges.ChannelBurstMax));
    case ReadItem::ChDutyOnCount:
    case ReadItem::ChDutyOffCount:
        return fromTable(CountMin, double(ranges.ChannelDutyMax));
    case ReadItem::ChWaitCount:
        return fromTable(WaitCountMin, double(ranges.ChannelWaitMax));
    case ReadItem::ChAmplitude:
        return ValueLimits{AmplitudeMin, AmplitudeMax};
    default:
        return std::nullopt;
    }
}

double ClampToLimits(double value, const ValueLimits& limits)
{
    // Equal limits mean no limit: with {0, 0} a value of 5.0 stays 5.0, while with {1, 10} 0.5
    // becomes 1 and 12 becomes 10.
    if (limits.Min != limits.Max) {
        if (value < limits.Min)
            value = limits.Min;
        if (value > limits.Max)
            value = limits.Max;
    }
    // Under IEEE arithmetic -0.0 + 0.0 gives +0.0, and any other value is unchanged.
    return value + 0.0; // no negative zero, as the spin edit keeps none
}

TStateReader::TStateReader(Communication& comm, TLKComPort& port, UnitInfo& info, SystemSettings& settings,
                           TChannelStateArray& channels, ModelRanges& ranges)
    : fComm(comm), fPort(port), fInfo(info), fSettings(settings), fChannels(channels), fRanges(ranges)
{}

QStringList TStateReader::IdentityLines(const UnitInfo& info, int portNumber, qint32 baud)
{
    return {IdentityTexts::Caption(info, platform::ApplicationVersion(), portNumber, baud),
            IdentityTexts::SerialNumberLabel(info), IdentityTexts::FirmwareLabel(info), IdentityTexts::FpgaLabel(info)};
}

// Does nothing when no known-items record is attached. Otherwise it records, per item and channel,
// whether this reading learned the value, learned a word outside the list, lost the value or left
// it out by rule.
void TStateReader::Mark(const ReadStep& step, int channel, Marking how, const QString& word)
{
    if (fKnown == nullptr)
        return;
    switch (how) {
    case Marking::Learn:
        fKnown->Learn(step.Item, channel);
        break;
    case Marking::LearnWord:
        fKnown->LearnWord(step.Item, channel, word);
        break;
    case Marking::Forget:
        fKnown->Forget(step.Item, channel);
        break;
    case Marking::Skip:
        fKnown->Skip(step.Item, channel);
        break;
    }
}

// Resets everything one reading accumulates, so Read and ReadSteps each start with an empty
// snapshot, a fresh outcome and no stop.
void TStateReader::Begin()
{
    fSnapshot.clear();
    fOutcome = ReadingOutcome();
    fStopped = false;
    fDone = 0;
    fStopChannel = -1;
    fStopPartly = false;
    fPartAsked = false;
}

bool TStateReader::Read()
{
    Begin();
    // Every item is forgotten first, so an item this reading never reaches cannot stay marked as
    // known from an earlier reading.
    if (fKnown != nullptr)
        fKnown->ForgetAll();
    fSnapshot.append(SnapshotDateLine(QDateTime::currentDateTime()));
    for (const QString& text : IdentityLines(fInfo, fPort.Port(), fPort.Baud()))
        fSnapshot.append(SnapshotComment(text));
    // Reset before the steps run, so a family without a shot-counter step ends the reading with it
    // at 0.
    fSettings.ShotCounterEnabled = 0;

    // The family and channel count must be derived before any step list is chosen, because both
    // lists depend on them.
    fInfo.DeriveFamilyAndChannels();
    const ModelFamily family = fInfo.Family;
    // Limited to 0..8 because the channel array has elements 1..8 only.
    const int channels = std::clamp(fInfo.ChannelCount, 0, 8);
    // Every M41 amplitude counted as asked; the ones not asked come off as the
    // reading meets them.
    fTotal = int(FullReadingQueries(family, channels, QList<bool>(channels, true)).size());
    if (fHost != nullptr)
        fHost->FamilyDerived();

    // The shot counter is read before the ranges are filled; the M41 has none.
    const QList<ReadStep> systemSteps = SystemReadingSteps(family);
    fPartAsked = false;
    qsizetype next = 0;
    // The shot counter runs before FillModelRanges only when it is the family's first system step;
    // otherwise next stays 0 and every system step runs after the ranges are filled.
    if (!systemSteps.isEmpty() && systemSteps.first().Item == ReadItem::ShotCounterState) {
        RunStep(systemSteps.first(), 0);
        next = 1;
    }
    FillModelRanges(fRanges, family);
    if (fHost != nullptr)
        fHost->RangesFilled();
    for (; next < systemSteps.size(); ++next)
        RunStep(systemSteps.at(next), 0);
    if (fHost != nullptr)
        fHost->SystemRead();

    for (int n = 1; n <= channels; ++n) {
        const QList<ReadStep> steps = ChannelReadingSteps(family, n);
        // A channel whose steps do not start with the output-type query gets OutputType 1 set
        // directly, because no reply will set it.
        if (steps.isEmpty() || steps.first().Item != ReadItem::ChOutputType)
            fChannels[std::size_t(n)].OutputType = 1;
        // fPartAsked tracks whether the current section (the system section or one channel) has
        // had any reply yet, so that a stop can report the section as read in part.
        fPartAsked = false;
        for (const ReadStep& step : steps)
            RunStep(step, n);
    }
    if (fHost != nullptr)
        fHost->ChannelsRead();

    // Stays empty unless the reading stopped.
    fOutcome.UnreadPart = DescribeUnread();
    fOutcome.QueriesDone = fDone;
    fOutcome.QueriesTotal = fTotal;
    return fOutcome.Complete();
}

bool TStateReader::ReadSteps(const QList<ReadStep>& steps, int channel)
{
    Begin();
    // Only steps with a query are counted, because steps without one never reach Ask or the
    // progress callback.
    fTotal = int(std::count_if(steps.begin(), steps.end(), [](const ReadStep& s) { return !s.Query.isEmpty(); }));
    for (const ReadStep& step : steps)
        RunStep(step, channel);
    fOutcome.QueriesDone = fDone;
    fOutcome.QueriesTotal = fTotal;
    return fOutcome.Complete();
}

void TStateReader::RunStep(const ReadStep& step, int channel)
{
    // Steps without a query only let the host apply their rule; they are never counted, marked or
    // stopped.
    if (step.Query.isEmpty()) {
        // Fitting a list and the mode rules depend on the unit, not on a reply.
        if (fHost != nullptr)
            fHost->StepRead(step, channel, QString());
        return;
    }
    // After a stop, each remaining queried step is only marked forgotten and is never asked.
    if (fStopped) {
        Mark(step, channel, Marking::Forget);
        return;
    }
    // A step flagged OnlyWhenAdjustable runs only when the channel's OutputMode is 1. Leaving it
    // out also takes it off fTotal, so the progress count still reaches its total.
    if (step.OnlyWhenAdjustable && fChannels[std::size_t(channel)].OutputMode != 1) {
        --fTotal;
        // Left out by the rule only when the output mode it follows is the
        // generator's; after a mode that was not read, nobody knows.
        const bool ruled = fKnown == nullptr || fKnown->Known(ReadItem::ChOutputMode, channel);
        Mark(step, channel, ruled ? Marking::Skip : Marking::Forget);
        return;
    }
    // The query is asked before the link checks, so the step whose query failed is the one marked
    // forgotten and the stop names its section.
    const Answer answer = Ask(step);
    // A generator lost during the reading would answer every remaining query
    // with a time-out and an empty reply: ask no more, keep nothing of it.
    if (fPort.IsShutDown() || fPort.DeviceGone()) {
        Mark(step, channel, Marking::Forget);
        // fPartAsked tells whether this section got any reply before the failure. Shutdown is
        // tested first, so an ending is reported as Ending even when the device is also gone.
        StopAt(channel, fPartAsked,
               fPort.IsShutDown() ? ReadingOutcome::Stop::Ending : ReadingOutcome::Stop::DeviceLost);
        return;
    }
    // A generator that stopped answering (switched off, cable pulled) has
    // cost the operator one prompt; every further query would cost a
    // time-out and bring nothing.
    if (fComm.LastReply() == ReplyStatus::NoReply) {
        Mark(step, channel, Marking::Forget);
        StopAt(channel, fPartAsked, ReadingOutcome::Stop::NoReply);
        return;
    }
    // fDone counts every query that got a reply, unreadable ones included, and the progress
    // callback sees the same count.
    ++fDone;
    if (fProgress)
        fProgress(fDone, fTotal);
    // Only an Answered status is classified; any other status is handled as no value.
    const ReplyKind kind = fComm.LastReply() == ReplyStatus::Answered ? Classify(step) : ReplyKind::NoValue;
    if (kind == ReplyKind::UnknownWord) {
        // A generator newer than this panel may name a setting in a word no
        // list here holds. The records and the window keep what they showed,
        // as for any keyword outside its list, but the word is the
        // generator's state: the snapshot carries it, so a file saved from
        // this reading sets it again.
        fOutcome.UnknownWords.append(
            {step.SnapshotHeader.isEmpty() ? step.Query : step.SnapshotHeader, fComm.LastReplyText()});
        // The snapshot keeps the reply as received, but neither StoreSystem nor StoreChannel runs,
        // so the record keeps its earlier index.
        Add(SnapshotReplyLine(step, answer.Text));
        fPartAsked = true;
        Mark(step, channel, Marking::LearnWord, fComm.LastReplyText());
        if (fHost != nullptr)
            fHost->WordRead(step, channel, fComm.LastReplyText());
        return;
    }
    // The record is not updated and the item is forgotten; the query is listed with its reply so
    // the outcome can name it.
    if (kind == ReplyKind::NoValue) {
        Mark(step, channel, Marking::Forget);
        fOutcome.Unreadable.append({step.Query + QLatin1Char('?'), fComm.LastReplyText()});
        // The setting keeps its value and the window shows it unchanged. A
        // keyword goes into the snapshot as the generator replied it; a
        // number that did not convert has no line.
        if (fComm.LastReply() == ReplyStatus::Answered && step.Form == SnapshotForm::Reply)
            Add(SnapshotReplyLine(step, answer.Text));
        fPartAsked = true;
        return;
    }
    // Channel 0 stands for the system section throughout the reader.
    if (channel == 0)
        StoreSystem(step, answer);
    else
        StoreChannel(step, channel, answer);
    fPartAsked = true;
    Mark(step, channel, Marking::Learn);
    if (fHost != nullptr)
        fHost->StepRead(step, channel, answer.Text);
}

TStateReader::Answer TStateReader::Ask(const ReadStep& step)
{
    // Queries go out as Latin-1 bytes. The result lands in Text, Whole or Real according to the
    // step's kind, and None asks nothing and leaves the answer at its default.
    const QByteArray query = step.Query.toLatin1();
    Answer answer;
    switch (step.Kind) {
    case QueryKind::Value:
        answer.Text = fComm.QueryValue(query);
        break;
    case QueryKind::Int:
        answer.Whole = fComm.QueryInt(query);
        break;
    case QueryKind::Int64:
        answer.Whole = fComm.QueryInt64(query);
        break;
    case QueryKind::Float:
        answer.Real = fComm.QueryFloat(query);
        break;
    case QueryKind::None:
        break;
    }
    return answer;
}

// Typed queries are converted by Communication, so an answered one is always a value; a keyword
// reply is checked against its list.
TStateReader::ReplyKind TStateReader::Classify(const ReadStep& step) const
{
    if (step.Kind != QueryKind::Value)
        return ReplyKind::Value; // a typed query that converted
    const QString& reply = fComm.LastReplyText();
    const auto known = [&reply](bool inList) {
        if (inList)
            return ReplyKind::Value;
        // A reply outside the list is an unknown word only when IsGeneratorWord accepts it;
        // anything else counts as no value.
        return IsGeneratorWord(reply) ? ReplyKind::UnknownWord : ReplyKind::NoValue;
    };
    switch (step.Item) {
    case ReadItem::ChOutputType:
        // Types the panel does not know are read as "other"; only an empty
        // or an error reply is no type.
        return !reply.isEmpty() && !reply.startsWith(QLatin1Char('?')) ? ReplyKind::Value : ReplyKind::NoValue;
    case ReadItem::ChSyncSource:
        // The sync source is checked by channel-number lookup, not by a token list.
        return known(FindChannelNumber(reply).has_value());
    case ReadItem::OutputClock:
        // On M43 the valid output-clock words depend on the input clock already stored, so the
        // input clock must be read before the output clock.
        if (fInfo.Family == ModelFamily::M43)
            return known(OutputClockTokens(fInfo.Family, fSettings.InputClock).Find(reply).has_value());
        break;
    default:
        break;
    }
    // Without a token list, any reply that is not empty is a value.
    if (!step.Tokens.has_value())
        return reply.isEmpty() ? ReplyKind::NoValue : ReplyKind::Value;
    return known(step.Tokens->Find(reply).has_value());
}

// Records where the reading stopped and whether that section had any reply yet; DescribeUnread
// builds its text from these.
void TStateReader::StopAt(int channel, bool partly, ReadingOutcome::Stop why)
{
    fOutcome.Stopped = why;
    fStopped = true;
    fStopChannel = channel;
    fStopPartly = partly;
}

// Items without limits, such as keywords, come back unchanged.
double TStateReader::Clamped(const ReadStep& step, double value) const
{
    const std::optional<ValueLimits> limits = ReadingLimits(step.Item, fRanges);
    return limits.has_value() ? ClampToLimits(value, *limits) : value;
}

// The numbers are stored as their control would show them and its handler
// would keep them: clamped, counts whole.
void TStateReader::StoreSystem(const ReadStep& step, const Answer& answer)
{
    SystemSettings& s = fSettings;
    const ModelFamily family = fInfo.Family;
    const QString& reply = answer.Text;
    switch (step.Item) {
    case ReadItem::ShotCounterState:
        s.ShotCounterEnabled = qint32(answer.Whole);
        Add(SnapshotCountLine(step, s.ShotCounterEnabled));
        break;
    case ReadItem::Period:
        s.Period = Clamped(step, answer.Real);
        Add(SnapshotNumberLine(step, s.Period));
        break;
    case ReadItem::BurstCount:
        // The 64-bit answer passes through Low32 and is clamped to the control's range, then
        // rounded into the unsigned count.
        s.BurstCount = RoundToUInt32(Clamped(step, double(Low32(answer.Whole))));
        Add(SnapshotCountLine(step, s.BurstCount));
        break;
    case ReadItem::DutyOnCount:
        s.DutyOnCount = RoundToUInt32(Clamped(step, double(Low32(answer.Whole))));
        Add(SnapshotCountLine(step, s.DutyOnCount));
        break;
    case ReadItem::DutyOffCount:
        s.DutyOffCount = RoundToUInt32(Clamped(step, double(Low32(answer.Whole))));
        Add(SnapshotCountLine(step, s.DutyOffCount));
        break;
    case ReadItem::PulseMode:
        s.PulseMode = Decode(step, reply, s.PulseMode);
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::TriggerMode:
        s.TriggerMode = Decode(step, reply, s.TriggerMode);
        // On M41 one list serves trigger and gate, so the gate mode mirrors the trigger mode here
        // as it does in the handler.
        if (family == ModelFamily::M41)
            s.GateMode = s.TriggerMode;
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::TriggerEdge:
        s.TriggerEdge = Decode(step, reply, s.TriggerEdge);
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::TriggerLevel:
        s.TriggerLevel = Clamped(step, answer.Real);
        Add(SnapshotNumberLine(step, s.TriggerLevel));
        break;
    case ReadItem::GateMode:
        s.GateMode = Decode(step, reply, s.GateMode);
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::GateLogic:
        s.GateLogic = Decode(step, reply, s.GateLogic);
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::GateLevel:
        s.GateLevel = Clamped(step, answer.Real);
        Add(SnapshotNumberLine(step, s.GateLevel));
        break;
    case ReadItem::AutoStart:
        s.AutoStart = qint32(answer.Whole);
        Add(SnapshotCountLine(step, s.AutoStart));
        break;
    case ReadItem::InputClock:
        s.InputClock = Decode(step, reply, s.InputClock);
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::InputClockRate:
        // The integer rate is clamped as a double and rounded back to an int in MHz.
        s.InputClockRate = RoundToInt32(Clamped(step, double(answer.Whole)));
        Add(SnapshotCountLine(step, s.InputClockRate));
        break;
    case ReadItem::InputClockLevel:
        s.InputClockLevel = Clamped(step, answer.Real);
        Add(SnapshotNumberLine(step, s.InputClockLevel));
        break;
    case ReadItem::InputClockOption:
        s.InputClockOption = Decode(step, reply, s.InputClockOption);
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::OutputClock:
        // The M43's output clock entries follow the input clock just read.
        if (family == ModelFamily::M43)
            s.OutputClock = OutputClockTokens(family, s.InputClock).Decode(reply, s.OutputClock);
        else
            s.OutputClock = Decode(step, reply, s.OutputClock);
        Add(SnapshotReplyLine(step, reply));
        break;
    default:
        break;
    }
}

void TStateReader::StoreChannel(const ReadStep& step, int n, const Answer& answer)
{
    TChannelState& c = fChannels[std::size_t(n)];
    const QString& reply = answer.Text;
    switch (step.Item) {
    case ReadItem::ChOutputType:
        // The output type gets no snapshot line; it is only informational.
        c.OutputType = OutputTypeOfReply(reply);
        break;
    case ReadItem::ChEnable:
        // Stored as received; the check box shows 1 as on and anything else as off.
        c.EnableState = qint32(answer.Whole);
        Add(SnapshotCountLine(step, c.EnableState));
        break;
    case ReadItem::ChDelay:
        c.Delay = Clamped(step, answer.Real);
        Add(SnapshotNumberLine(step, c.Delay));
        break;
    case ReadItem::ChWidth:
        c.Width = Clamped(step, answer.Real);
        Add(SnapshotNumberLine(step, c.Width));
        break;
    case ReadItem::ChMode:
        c.Mode = Decode(step, reply, c.Mode);
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::ChBurstCount:
        c.BurstCount = RoundToInt32(Clamped(step, double(answer.Whole)));
        Add(SnapshotCountLine(step, c.BurstCount));
        break;
    case ReadItem::ChDutyOnCount:
        c.DutyOnCount = RoundToInt32(Clamped(step, double(answer.Whole)));
        Add(SnapshotCountLine(step, c.DutyOnCount));
        break;
    case ReadItem::ChDutyOffCount:
        c.DutyOffCount = RoundToInt32(Clamped(step, double(answer.Whole)));
        Add(SnapshotCountLine(step, c.DutyOffCount));
        break;
    case ReadItem::ChSyncSource:
        // The channel number comes from GetChannelNumber, not from a token list; Classify has
        // already checked that the reply names a channel.
        c.SyncSource = GetChannelNumber(reply);
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::ChPolarity:
        c.Polarity = Decode(step, reply, c.Polarity);
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::ChWaitCount:
        c.WaitCount = RoundToInt32(Clamped(step, double(answer.Whole)));
        Add(SnapshotCountLine(step, c.WaitCount));
        break;
    case ReadItem::ChGateMode:
        c.GateMode = Decode(step, reply, c.GateMode);
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::ChOutputMode:
        // OutputMode changes only when the reply is in the step's list. It must be read before the
        // channel's OnlyWhenAdjustable steps, because RunStep tests it.
        if (step.Tokens.has_value()) {
            if (const std::optional<int> found = step.Tokens->Find(reply))
                c.OutputMode = *found;
        }
        Add(SnapshotReplyLine(step, reply));
        break;
    case ReadItem::ChAmplitude:
        // The line carries the value as read; the control then clamps it.
        Add(SnapshotNumberLine(step, answer.Real));
        c.Amplitude = Clamped(step, answer.Real);
        break;
    case ReadItem::ChMux:
        // The mask is stored as received, without clamping.
        c.MuxMask = qint32(answer.Whole);
        Add(SnapshotCountLine(step, c.MuxMask));
        break;
    default:
        break;
    }
}

// For example, with 4 channels and a stop in channel B after some replies, the text is "channel B
// in part, channels C to D". A stop at the start of channel D with no reply yet gives only
// "channel D".
QString TStateReader::DescribeUnread() const
{
    // Empty when nothing stopped the reading or no stop position was recorded.
    if (!fStopped || fStopChannel < 0)
        return QString();
    const int count = std::clamp(fInfo.ChannelCount, 0, 8);
    QStringList parts;
    int firstWhole = fStopChannel;
    if (fStopChannel == 0) {
        parts << (fStopPartly ? QStringLiteral("the system settings in part") : QStringLiteral("the system settings"));
        firstWhole = 1;
    } else if (fStopPartly) {
        parts << QStringLiteral("channel ") + ChannelLetter(fStopChannel) + QStringLiteral(" in part");
        firstWhole = fStopChannel + 1;
    }
    if (firstWhole == count)
        parts << QStringLiteral("channel ") + ChannelLetter(count);
    else if (firstWhole < count)
        parts << QStringLiteral("channels ") + ChannelLetter(firstWhole) + QStringLiteral(" to ") +
                     ChannelLetter(count);
    return parts.join(QStringLiteral(", "));
}

QString UnreadableReply::Shown() const
{
    // The reply is cut to 40 characters before CommLog formats it, and "..." marks that it was
    // cut.
    if (Reply.isEmpty())
        return Query + QStringLiteral(" (empty reply)");
    constexpr qsizetype kLongest = 40;
    QString shown = CommLog::ShownReply(Reply.left(kLongest));
    if (Reply.size() > kLongest)
        shown += QStringLiteral("...");
    return Query + QStringLiteral(" \"") + shown + QLatin1Char('"');
}

QString ReadingOutcome::Report() const
{
    const QString faults = FaultReport();
    const QString words = UnknownWordsNote();
    // The newline is added only when both parts have text, so an empty part adds no blank line.
    if (faults.isEmpty() || words.isEmpty())
        return faults + words;
    return faults + QLatin1Char('\n') + words;
}

QString ReadingOutcome::FaultReport() const
{
    QStringList lines;
    const QString unread =
        QStringLiteral(" Not read: ") + UnreadPart +
        QStringLiteral(". Settings cannot be saved to a file until the generator has been read again.");
    // A stop for Ending adds no line here; only a lost connection or a missing answer is reported.
    if (Stopped == Stop::DeviceLost)
        lines << QStringLiteral("The reading of the generator is incomplete: the connection was lost.") + unread;
    else if (Stopped == Stop::NoReply)
        lines << QStringLiteral("The reading of the generator is incomplete: the generator did not answer.") + unread;
    if (!Unreadable.isEmpty()) {
        // The first few by name, so the operator can look for the cause.
        constexpr qsizetype kNamed = 6;
        QStringList named;
        for (qsizetype i = 0; i < Unreadable.size() && i < kNamed; ++i)
            named << Unreadable.at(i).Shown();
        QString text = Unreadable.size() == 1
                           ? QStringLiteral("1 value could not be read: the generator's reply was not valid: ")
                           : QString::number(Unreadable.size()) +
                                 QStringLiteral(" values could not be read: the generator's replies were not valid: ");
        text += named.join(QStringLiteral(", "));
        if (Unreadable.size() > kNamed)
            text += QStringLiteral(" and ") + QString::number(Unreadable.size() - kNamed) + QStringLiteral(" more");
        text += QStringLiteral(". The window keeps the values shown before for them, and settings cannot be saved "
                               "to a file until the generator has been read again.");
        lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

QString ReadingOutcome::UnknownWordsNote() const
{
    if (UnknownWords.isEmpty())
        return QString();
    QStringList named;
    for (const UnknownWord& unknown : UnknownWords)
        named << unknown.Header + QLatin1Char(' ') + unknown.Word;
    // The wording switches between the singular and the plural by count, and every unknown word is
    // named with its header.
    return (UnknownWords.size() == 1
                ? QStringLiteral("The generator named 1 setting with a word this panel does not know: ")
                : QStringLiteral("The generator named ") + QString::number(UnknownWords.size()) +
                      QStringLiteral(" settings with words this panel does not know: ")) +
           named.join(QStringLiteral(", ")) +
           QStringLiteral(". The window shows the entry it showed before; a settings file saved now keeps the "
                          "generator's word.");
}
