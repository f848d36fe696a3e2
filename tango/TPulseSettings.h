#pragma once

#include "model/ModelRanges.h"
#include "model/UnitInfo.h"
#include "settings/HandlerResult.h"
#include "settings/ReadingPlan.h"
#include "settings/SystemSettings.h"
#include "settings/TChannelState.h"
#include "settings/TStateReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a setting's value is to a control system: a number in its unit, a
// whole count, a switch, one entry of a list, or the multiplexer's mask.
enum class TSettingKind { Real, Count, Flag, Choice, Mask };

// One setting of the generator as the device server shows it. The list is
// made from the family's reading plan, so every setting the reading brings
// has an attribute and no other does.
struct TSettingAttribute {
    ReadItem Item = ReadItem::Period;
    int Channel = 0; // 0: the system; 1..8: channels A..H
    QString Name;    // "Period", "ChannelB_Delay"
    TSettingKind Kind = TSettingKind::Real;
    QString Unit;     // "s", "V", "MHz"; empty for counts, switches and lists
    int Decimals = 0; // of a Real, as the window's control shows it
    std::optional<ValueLimits> Limits;
    QStringList Labels; // of a Choice, in the order of its indices
};

// The records every face keeps of the generator: identity, system, channels
// and the family's ranges.
struct TPulseRecords {
    UnitInfo Info;
    SystemSettings Settings;
    TChannelStateArray Channels{};
    ModelRanges Ranges;

    bool operator==(const TPulseRecords& other) const;
};

// The attributes of a generator whose family is known, system first, then
// channel by channel. The ranges are the family's; `settings` gives the
// input clock that M43's output clock labels follow.
QList<TSettingAttribute> SettingAttributes(const UnitInfo& info, const ModelRanges& ranges,
                                           const SystemSettings& settings);

// The setting's value in the records: a number, a count, 0 or 1, a list
// index (-1: no selection) or the mask.
double SettingValue(const TSettingAttribute& setting, const TPulseRecords& records);

// A written number as the window's control makes it of a typed value: held
// to the limits and rounded to the control's finest step (the family's grid
// for periods, delays and widths). Counts are left to their handler, which
// rounds halves to even.
double RoundedAsTheWindow(const TSettingAttribute& setting, const ModelRanges& ranges, double value);

// The window's handler of the setting for the written value: the line to
// send, and the records changed as that handler changes them.
HandlerResult ApplyWrite(const TSettingAttribute& setting, TPulseRecords& records, double value);
