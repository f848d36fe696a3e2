/*
 * Builds the JSON document of a reading for `read --json`: an identity object, a system object and
 * one object per channel. Only the items named by the read steps are written, so a setting the
 * reading skipped is absent rather than given a default. A choice value becomes its token text
 * when the step has a token table, and its index otherwise. Channels are numbered from 1 in both
 * the JSON and the state array.
 */
#include "CtlJson.h"

#include "settings/ChannelNaming.h"
#include "settings/TokenTables.h"

#include <QJsonArray>

namespace {

// Without tokens, index 2 is written as the number 2.
QJsonValue Entry(const ReadStep& step, int index)
{
    return step.Tokens.has_value() ? QJsonValue(step.Tokens->EntryAt(index)) : QJsonValue(index);
}

void AddSystem(QJsonObject& o, const ReadStep& step, const SystemSettings& s, ModelFamily family)
{
    switch (step.Item) {
    case ReadItem::ShotCounterState:
        // Flags become booleans that are true only for the value 1.
        o.insert(QStringLiteral("shotCounter"), s.ShotCounterEnabled == 1);
        break;
    case ReadItem::Period:
        o.insert(QStringLiteral("period"), s.Period);
        break;
    case ReadItem::BurstCount:
        o.insert(QStringLiteral("burstCount"), qint64(s.BurstCount));
        break;
    case ReadItem::PulseMode:
        o.insert(QStringLiteral("pulseMode"), Entry(step, s.PulseMode));
        break;
    case ReadItem::DutyOnCount:
        o.insert(QStringLiteral("dutyOnCount"), qint64(s.DutyOnCount));
        break;
    case ReadItem::DutyOffCount:
        o.insert(QStringLiteral("dutyOffCount"), qint64(s.DutyOffCount));
        break;
    case ReadItem::TriggerMode:
        o.insert(QStringLiteral("triggerMode"), Entry(step, s.TriggerMode));
        break;
    case ReadItem::TriggerEdge:
        o.insert(QStringLiteral("triggerEdge"), Entry(step, s.TriggerEdge));
        break;
    case ReadItem::TriggerLevel:
        o.insert(QStringLiteral("triggerLevel"), s.TriggerLevel);
        break;
    case ReadItem::GateMode:
        o.insert(QStringLiteral("gateMode"), Entry(step, s.GateMode));
        break;
    case ReadItem::GateLogic:
        o.insert(QStringLiteral("gateLogic"), Entry(step, s.GateLogic));
        break;
    case ReadItem::GateLevel:
        o.insert(QStringLiteral("gateLevel"), s.GateLevel);
        break;
    case ReadItem::AutoStart:
        o.insert(QStringLiteral("autoStart"), s.AutoStart == 1);
        break;
    case ReadItem::InputClock:
        o.insert(QStringLiteral("inputClock"), Entry(step, s.InputClock));
        break;
    case ReadItem::InputClockRate:
        o.insert(QStringLiteral("inputClockRate"), s.InputClockRate);
        break;
    case ReadItem::InputClockLevel:
        o.insert(QStringLiteral("inputClockLevel"), s.InputClockLevel);
        break;
    case ReadItem::InputClockOption:
        o.insert(QStringLiteral("inputClockOption"), Entry(step, s.InputClockOption));
        break;
    case ReadItem::OutputClock:
        // The M43's entries follow the input clock, as the window rebuilds them.
        o.insert(QStringLiteral("outputClock"), OutputClockTokens(family, s.InputClock).EntryAt(s.OutputClock));
        break;
    // Items that are not system settings add nothing here.
    default:
        break;
    }
}

// Returns the letters A to H for the set bits that apply to the channel count; mask 0x05, with
// both bits applying, gives ["A","C"].
QJsonArray MuxLetters(qint32 mask, int channelCount)
{
    QJsonArray letters;
    // Only the low eight bits of the mask are examined.
    for (int item = 0; item < 8; ++item) {
        if (MuxBitApplies(item, channelCount) && (mask & (1 << item)) != 0)
            letters.append(QString(QChar(u'A' + item)));
    }
    return letters;
}

void AddChannel(QJsonObject& o, const ReadStep& step, const TChannelState& c, int channelCount)
{
    switch (step.Item) {
    case ReadItem::ChEnable:
        o.insert(QStringLiteral("enabled"), c.EnableState == 1);
        break;
    case ReadItem::ChDelay:
        o.insert(QStringLiteral("delay"), c.Delay);
        break;
    case ReadItem::ChWidth:
        o.insert(QStringLiteral("width"), c.Width);
        break;
    case ReadItem::ChMode:
        o.insert(QStringLiteral("mode"), Entry(step, c.Mode));
        break;
    case ReadItem::ChBurstCount:
        o.insert(QStringLiteral("burstCount"), c.BurstCount);
        break;
    case ReadItem::ChDutyOnCount:
        o.insert(QStringLiteral("dutyOnCount"), c.DutyOnCount);
        break;
    case ReadItem::ChDutyOffCount:
        o.insert(QStringLiteral("dutyOffCount"), c.DutyOffCount);
        break;
    case ReadItem::ChSyncSource:
        // The sync source is named by GetChSyncName, not by the step's tokens.
        o.insert(QStringLiteral("syncSource"), GetChSyncName(c.SyncSource));
        break;
    case ReadItem::ChPolarity:
        o.insert(QStringLiteral("polarity"), Entry(step, c.Polarity));
        break;
    case ReadItem::ChWaitCount:
        o.insert(QStringLiteral("waitCount"), c.WaitCount);
        break;
    case ReadItem::ChGateMode:
        o.insert(QStringLiteral("gateMode"), Entry(step, c.GateMode));
        break;
    case ReadItem::ChOutputMode:
        o.insert(QStringLiteral("outputMode"), Entry(step, c.OutputMode));
        break;
    case ReadItem::ChAmplitude:
        o.insert(QStringLiteral("amplitude"), c.Amplitude);
        break;
    case ReadItem::ChMux:
        o.insert(QStringLiteral("multiplexer"), MuxLetters(c.MuxMask, channelCount));
        break;
    // Items that are not channel settings add nothing here.
    default:
        break;
    }
}

} // namespace

// Collects the identity, then routes each read step to the system object or to its channel's
// object, and wraps all three into one object.
QJsonObject ReadingDocument(const UnitInfo& info, const CtlPortInfo& port, const SystemSettings& settings,
                            const TChannelStateArray& channels, const QList<CtlReadStep>& steps)
{
    QJsonObject identity{
        {QStringLiteral("brand"), BrandName(info.BrandCode)},
        {QStringLiteral("brandCode"), info.BrandCode},
        {QStringLiteral("model"), info.Model},
        {QStringLiteral("serialNumber"), info.SerialNumber},
        {QStringLiteral("firmwareVersion"), info.FirmwareVersion},
        {QStringLiteral("fpgaVersion"), info.FpgaVersion},
        {QStringLiteral("family"), FamilyName(info.Family)},
        {QStringLiteral("channelCount"), info.ChannelCount},
        {QStringLiteral("port"), port.Name},
        {QStringLiteral("device"), port.Device},
        {QStringLiteral("baud"), port.Baud},
    };

    QJsonObject system;
    // Keeps the channel list between 0 and 8 objects; a count of 12 gives 8.
    const int count = qBound(0, info.ChannelCount, 8);
    QList<QJsonObject> perChannel(count);
    for (qsizetype i = 0; i < perChannel.size(); ++i) {
        const int n = int(i) + 1;
        perChannel[i].insert(QStringLiteral("channel"), n);
        perChannel[i].insert(QStringLiteral("name"), GetChSyncName(n));
    }
    // Channel 0 steps fill the system object. A step for channel n from 1 to count fills the n-th
    // object; steps for higher channels are dropped.
    for (const CtlReadStep& read : steps) {
        if (read.Channel == 0)
            AddSystem(system, read.Step, settings, info.Family);
        else if (read.Channel <= count)
            AddChannel(perChannel[read.Channel - 1], read.Step, channels[std::size_t(read.Channel)], count);
    }
    QJsonArray channelArray;
    for (const QJsonObject& channel : perChannel)
        channelArray.append(channel);
    // The document always has these three keys, even when the system object or the channel array
    // is empty.
    return QJsonObject{{QStringLiteral("identity"), identity},
                       {QStringLiteral("system"), system},
                       {QStringLiteral("channels"), channelArray}};
}
