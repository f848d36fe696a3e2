#pragma once

#include "model/UnitInfo.h"
#include "settings/ReadingPlan.h"

#include <QByteArray>
#include <QList>

// What the window reads back after the generator accepted a client's line, so
// that it shows every setting the generator took, whoever sent it.
struct FollowUp {
    // The steps of one part to read again, with their channel (0: the system).
    struct Part {
        int Channel = 0;
        QList<ReadStep> Steps;
    };
    // A recall or reset: every setting may have changed; a full reading.
    bool FullReading = false;
    QList<Part> Parts;

    bool Empty() const { return !FullReading && Parts.isEmpty(); }
};

// The reading steps whose query or settings-file header the line's header
// names, in either short or long form ("PULSE2:DELAY" is ":PULS2:DEL"), for
// every command of a line joined by ";". A query of a setting (IsSettingQuery)
// changes nothing and needs nothing, the commands beside it are followed all
// the same; "*RCL" and "*RST" need a full reading. A channel
// part ends with its mode rules, as in a reading.
FollowUp FollowUpFor(const QByteArray& line, ModelFamily family, int channelCount);

// Whether a header word of a line stands for a word of the plan: the same
// channel digits, and one word the start of the other (short and long form).
bool HeaderMatches(const QByteArray& lineHeader, const QString& planHeader);
