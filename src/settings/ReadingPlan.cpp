/*
 * Builds, per model family, the ordered ReadStep lists a reading walks: the system steps, the
 * steps of one channel, and the flat list of queries of a full reading. Each step pairs a query
 * with the snapshot header its reply is written under, the value's form, and for keyword replies
 * the token table that decodes it. Families differ in which steps appear and in the headers they
 * use. The lists are built anew on each call. Steps without a query mark the points where the
 * reader acts on the window rather than asking the generator.
 */
#include "settings/ReadingPlan.h"

#include "settings/ChannelCommands.h"
#include "settings/TokenTables.h"

namespace {

// Query and snapshot header are passed separately because they can differ, as with the gate mode's
// short set header.
ReadStep Step(ReadItem item, QueryKind kind, const char* query, const char* snapshot, SnapshotForm form,
              std::optional<TokenTable> tokens = std::nullopt)
{
    return ReadStep{item, kind, QLatin1String(query), QLatin1String(snapshot), form, tokens, false};
}

// A channel step uses the same text from ChannelCommands::Header for the query and the snapshot
// line.
ReadStep ChannelStep(int n, ReadItem item, QueryKind kind, const char* suffix, SnapshotForm form,
                     std::optional<TokenTable> tokens = std::nullopt)
{
    const QString header = ChannelCommands::Header(n, suffix);
    return ReadStep{item, kind, header, header, form, tokens, false};
}

// No query, header or form: SnapshotLines writes no line for it, and KnownSettings never counts it
// as a setting.
ReadStep LocalStep(ReadItem item)
{
    return ReadStep{item, QueryKind::None, QString(), QString(), SnapshotForm::None, std::nullopt, false};
}

// Only these families ask each channel's output type.
bool ReadsOutputType(ModelFamily family)
{
    return family == ModelFamily::M42 || family == ModelFamily::V12 || family == ModelFamily::V11;
}

} // namespace

QList<ReadStep> SystemReadingSteps(ModelFamily family)
{
    using K = QueryKind;
    using F = SnapshotForm;
    using I = ReadItem;
    QList<ReadStep> steps;
    const bool m41 = family == ModelFamily::M41;

    // The M41 has no shot counter step.
    if (!m41)
        steps.append(Step(I::ShotCounterState, K::Int, ":PULS0:COUN:STAT", ":PULS0:COUN:STAT", F::Decimal));

    steps.append(Step(I::Period, K::Float, ":PULS0:PER", ":PULS0:PER", F::General));
    steps.append(Step(I::BurstCount, K::Int64, ":PULS0:BCO", ":PULS0:BCO", F::Decimal));
    steps.append(Step(I::PulseMode, K::Value, ":PULS0:MOD", ":PULS0:MOD", F::Reply, PulseModeTokens()));
    steps.append(Step(I::DutyOnCount, K::Int64, ":PULS0:PCO", ":PULS0:PCO", F::Decimal));
    steps.append(Step(I::DutyOffCount, K::Int64, ":PULS0:OCO", ":PULS0:OCO", F::Decimal));

    // The M41 reads trigger mode and gate polarity under its EXT headers and has no edge, trigger
    // level, gate mode or gate level steps.
    if (m41) {
        steps.append(
            Step(I::TriggerMode, K::Value, ":PULS0:EXT:MODE", ":PULS0:EXT:MODE", F::Reply, TriggerModeTokens(family)));
        steps.append(Step(I::GateLogic, K::Value, ":PULS0:EXT:POL", ":PULS0:EXT:POL", F::Reply, GateLogicTokens()));
    } else {
        steps.append(Step(I::TriggerMode, K::Value, ":PULS0:TRIG:MODE", ":PULS0:TRIG:MODE", F::Reply,
                          TriggerModeTokens(family)));
        steps.append(
            Step(I::TriggerEdge, K::Value, ":PULS0:TRIG:EDG", ":PULS0:TRIG:EDG", F::Reply, TriggerEdgeTokens()));
        steps.append(Step(I::TriggerLevel, K::Float, ":PULS0:TRIG:LEV", ":PULS0:TRIG:LEV", F::General));
        // The snapshot line uses the short header, as the set command does.
        steps.append(Step(I::GateMode, K::Value, ":PULS0:GATE:MODE", ":PULS0:GATE:MOD", F::Reply, GateModeTokens()));
        steps.append(Step(I::GateLogic, K::Value, ":PULS0:GATE:LOG", ":PULS0:GATE:LOG", F::Reply, GateLogicTokens()));
        steps.append(Step(I::GateLevel, K::Float, ":PULS0:GATE:LEV", ":PULS0:GATE:LEV", F::General));
    }

    steps.append(Step(I::AutoStart, K::Int, ":SYST:AUT", ":SYST:AUT", F::Decimal));

    // Only M42, V12, V11 and M43 read clocks; M43 adds its rate, level and option between the
    // input and output clock.
    switch (family) {
    case ModelFamily::M42:
    case ModelFamily::V12:
    case ModelFamily::V11:
        steps.append(Step(I::InputClock, K::Value, ":PULS0:ICL", ":PULS0:ICL", F::Reply, InputClockTokens(family)));
        steps.append(
            Step(I::OutputClock, K::Value, ":PULS0:OCL", ":PULS0:OCL", F::Reply, OutputClockTokens(family, 0)));
        break;
    case ModelFamily::M43:
        steps.append(
            Step(I::InputClock, K::Value, ":PULS0:ICL:MOD", ":PULS0:ICL:MOD", F::Reply, InputClockTokens(family)));
        // An Int query written in General form; SnapshotCountLine picks the general number text
        // for it.
        steps.append(Step(I::InputClockRate, K::Int, ":PULS0:ICL:RAT", ":PULS0:ICL:RAT", F::General));
        steps.append(Step(I::InputClockLevel, K::Float, ":PULS0:ICL:LEV", ":PULS0:ICL:LEV", F::General));
        steps.append(Step(I::InputClockOption, K::Value, ":PULS0:ICL:OPT", ":PULS0:ICL:OPT", F::Reply,
                          InputClockOptionTokens()));
        steps.append(
            Step(I::OutputClock, K::Value, ":PULS0:OCL", ":PULS0:OCL", F::Reply, OutputClockTokens(family, 0)));
        break;
    case ModelFamily::M32:
    case ModelFamily::M41:
    case ModelFamily::None:
        break;
    }
    return steps;
}

QList<ReadStep> ChannelReadingSteps(ModelFamily family, int channel)
{
    using K = QueryKind;
    using F = SnapshotForm;
    using I = ReadItem;
    const int n = channel;
    QList<ReadStep> steps;
    // Built by hand because this query is not made from the channel's header, and its empty
    // snapshot header means no snapshot line.
    if (ReadsOutputType(family))
        steps.append(ReadStep{I::ChOutputType, K::Value, QStringLiteral(":PULS1:CAL:TYPE"), QString(), F::None,
                              std::nullopt, false});
    steps.append(ChannelStep(n, I::ChEnable, K::Int, ":STAT", F::Decimal));
    steps.append(ChannelStep(n, I::ChDelay, K::Float, ":DEL", F::General));
    steps.append(ChannelStep(n, I::ChWidth, K::Float, ":WIDT", F::General));
    steps.append(ChannelStep(n, I::ChMode, K::Value, ":CMOD", F::Reply, ChannelModeTokens()));
    steps.append(ChannelStep(n, I::ChBurstCount, K::Int, ":BCO", F::Decimal));
    steps.append(ChannelStep(n, I::ChDutyOnCount, K::Int, ":PCO", F::Decimal));
    steps.append(ChannelStep(n, I::ChDutyOffCount, K::Int, ":OCO", F::Decimal));
    // Placed right before the sync source: UnknownSteps keeps the fitting step by looking at the
    // step that follows it.
    steps.append(LocalStep(I::ChFitSyncList));
    steps.append(ChannelStep(n, I::ChSyncSource, K::Value, ":SYNC", F::Reply));
    steps.append(ChannelStep(n, I::ChPolarity, K::Value, ":POL", F::Reply, PolarityTokens()));
    steps.append(ChannelStep(n, I::ChWaitCount, K::Int, ":WCO", F::Decimal));
    steps.append(ChannelStep(n, I::ChGateMode, K::Value, ":CGAT", F::Reply, ChannelGateModeTokens()));
    steps.append(ChannelStep(n, I::ChOutputMode, K::Value, ":OUTP:MOD", F::Reply, OutputModeTokens()));
    ReadStep amplitude = ChannelStep(n, I::ChAmplitude, K::Float, ":OUTP:AMPL", F::General);
    // Flagged only for the M41; FullReadingQueries then drops the amplitude query for a channel
    // that is not adjustable.
    amplitude.OnlyWhenAdjustable = family == ModelFamily::M41;
    steps.append(amplitude);
    steps.append(ChannelStep(n, I::ChMux, K::Int, ":MUX", F::Decimal));
    // Last on purpose, so UnknownSteps adds the mode rules after any step that asked.
    steps.append(LocalStep(I::ChModesEnable));
    return steps;
}

QStringList FullReadingQueries(ModelFamily family, int channelCount, const QList<bool>& adjustable)
{
    QStringList out;
    for (const ReadStep& step : SystemReadingSteps(family))
        out.append(step.Query);
    // Channels stop at 8; adjustable[n - 1] answers for channel n, so on an M41 with two channels
    // and adjustable {true}, only channel 1 asks the amplitude.
    for (int n = 1; n <= channelCount && n <= 8; ++n) {
        const bool isAdjustable = n - 1 < adjustable.size() && adjustable.at(n - 1);
        for (const ReadStep& step : ChannelReadingSteps(family, n)) {
            // Local steps have no query to send; a flagged amplitude is skipped only when its
            // channel is not adjustable, so other families always ask it.
            if (step.Query.isEmpty() || (step.OnlyWhenAdjustable && !isAdjustable))
                continue;
            out.append(step.Query);
        }
    }
    return out;
}
