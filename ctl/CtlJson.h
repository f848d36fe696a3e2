#pragma once

#include "model/UnitInfo.h"
#include "settings/ReadingPlan.h"
#include "settings/SystemSettings.h"
#include "settings/TChannelState.h"

#include <QJsonObject>
#include <QList>

// One step the reading asked, with the channel it belongs to (0: system).
struct CtlReadStep {
    ReadStep Step;
    int Channel = 0;
};

// Where the generator was found.
struct CtlPortInfo {
    QString Name; // "COM5", or the device's path where it has no COM number
    QString Device;
    qint32 Baud = 0;
};

// `pulsectl read --json`: the identity, the system settings and one object
// per channel, each value under the name of its control in the window and as
// the window shows it (list entries as their text, check boxes as true or
// false, the multiplexer as its checked letters). Only the values the reading
// asked for are present, so every family shows exactly what it has.
QJsonObject ReadingDocument(const UnitInfo& info, const CtlPortInfo& port, const SystemSettings& settings,
                            const TChannelStateArray& channels, const QList<CtlReadStep>& steps);
