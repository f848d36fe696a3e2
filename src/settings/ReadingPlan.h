#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "model/UnitInfo.h"
#include "settings/TokenTable.h"

// The queries a reading of the unit's state makes, in order, per family, with
// what each reply becomes in the settings snapshot. The reading code walks
// these steps; what a step does with the window is named by its Item.

enum class QueryKind { None, Value, Int, Int64, Float };

// How the snapshot line carries the value: the reply text as received, a
// decimal number text, or a general number text (WireFormat.h).
enum class SnapshotForm { None, Reply, Decimal, General };

enum class ReadItem {
    // system timer, trigger, gate and clocks
    ShotCounterState,
    Period,
    BurstCount, // 64-bit reply, low 32 bits kept
    PulseMode,
    DutyOnCount,
    DutyOffCount,
    TriggerMode, // M41: GateMode := TriggerMode as well
    TriggerEdge,
    TriggerLevel,
    GateMode,
    GateLogic,
    GateLevel,
    AutoStart,
    InputClock,
    InputClockRate,
    InputClockLevel,
    InputClockOption,
    OutputClock, // M43: rebuild the list (UpdateM430OutputClock) before decoding
    // one channel
    ChOutputType, // decoded with OutputTypeOfReply
    ChEnable,
    ChDelay,
    ChWidth,
    ChMode,
    ChBurstCount,
    ChDutyOnCount,
    ChDutyOffCount,
    ChFitSyncList, // no query: fit the sync list to the channel count
    ChSyncSource,  // decoded with GetChannelNumber, selected with GetChannelIndex
    ChPolarity,
    ChWaitCount,
    ChGateMode,
    ChOutputMode,
    ChAmplitude, // the snapshot line comes before the value goes into the control
    ChMux,
    ChModesEnable, // no query: apply ChModesEnable for the channel
};

struct ReadStep {
    ReadItem Item;
    QueryKind Kind = QueryKind::None;
    QString Query;          // sent with "?" appended; empty for a step without a query
    QString SnapshotHeader; // the line is header, one blank, value; empty: no line
    SnapshotForm Form = SnapshotForm::None;
    std::optional<TokenTable> Tokens; // keyword replies: the table that decodes them
    bool OnlyWhenAdjustable = false;  // M41 amplitude: asked only when OutputMode is 1
};

// The system steps of a reading, from the shot counter to the clocks.
QList<ReadStep> SystemReadingSteps(ModelFamily family);

// The steps of channel `channel` (1..8). The output-type query names channel 1
// whatever the channel; the families without it store OutputType 1.
QList<ReadStep> ChannelReadingSteps(ModelFamily family, int channel);

// Every query of a full reading, without the "?", in order. `adjustable`
// tells, for the M41 amplitude condition, whether channel n (index n - 1)
// reads back as Adjustable; missing entries count as not.
QStringList FullReadingQueries(ModelFamily family, int channelCount, const QList<bool>& adjustable = {});
