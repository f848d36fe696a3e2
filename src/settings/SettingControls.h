#pragma once

#include <QList>
#include <QString>

#include "model/UnitInfo.h"
#include "settings/ReadingPlan.h"

// Which control of the main window shows each setting a reading brings, as
// data: a system setting's control by its name, a channel setting's by the
// stem its page appends the channel's number to ("ChDelayAdj" -> "ChDelayAdj3").
// Steps without a control of their own (the output type, fitting a list, the
// mode rules) are not listed. The window marks a control whose setting is not
// known by this table, so a setting added to the reading gets its mark here.

struct SettingControl {
    ReadItem Item;
    const char* Name; // the control's objectName, or its stem for a channel setting
    bool PerChannel;
};

const QList<SettingControl>& SettingControls();

// The objectName of the control that shows `item` of part `channel` (0: the
// system, 1..8: a channel); empty when no control shows it there.
QString SettingControlName(ReadItem item, int channel);

// The settings of part `channel` that the family's reading asks for, in
// reading order, without the steps that ask nothing.
QList<ReadItem> AskedSettings(ModelFamily family, int channel);

// What every face shows and says for a setting whose value was not read (or
// whose reply was no value): the short text a field shows in place of a value,
// and the sentence of its tooltip and accessible description.
QString NotReadShown();
QString NotReadNote();
