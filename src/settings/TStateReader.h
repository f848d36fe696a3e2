#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "model/ModelRanges.h"
#include "model/UnitInfo.h"
#include "settings/ReadingPlan.h"
#include "settings/SystemSettings.h"
#include "settings/TChannelState.h"

class Communication;
class TLKComPort;

// What a reading tells the one who shows it while it goes on. Every call has
// an empty default, so a program without a window implements none of them.
class StateReaderHost {
public:
    virtual ~StateReaderHost() = default;
    // Family and channel count are known; no query has been sent yet.
    virtual void FamilyDerived() {}
    // The family's ranges are in the records, after the shot counter's step.
    virtual void RangesFilled() {}
    // One step is done and its value is in the records. `channel` is 0 for a
    // system step; `reply` is the reply text of a keyword step, else empty.
    // Steps without a query (fitting a list, the mode rules) come here as
    // well, also after the reading has stopped asking.
    virtual void StepRead(const ReadStep& step, int channel, const QString& reply)
    {
        Q_UNUSED(step);
        Q_UNUSED(channel);
        Q_UNUSED(reply);
    }
    // The system, trigger, gate and clock steps are over.
    virtual void SystemRead() {}
    // The last channel is over.
    virtual void ChannelsRead() {}
};

// The limits of the control a numeric value of the reading goes into. When
// Min equals Max the control does not clamp, as the spin edit does.
struct ValueLimits {
    double Min = 0.0;
    double Max = 0.0;
};

// The limits of the spin edit that shows `item`, with `ranges` applied; none
// for a value that goes into no spin edit (check boxes, lists, the mask).
std::optional<ValueLimits> ReadingLimits(ReadItem item, const ModelRanges& ranges);
// `value` clamped as the spin edit clamps it.
double ClampToLimits(double value, const ValueLimits& limits);

// The full reading of the generator's state, without a window: every query of
// the family's plan through the exchange, in order, each reply decoded into
// the cached records, clamped by the limits of the control it belongs to, and
// written as its settings snapshot line. The window shows the values through
// StateReaderHost; a console program just takes the records and the lines.
//
// The records belong to the caller and keep their values between readings:
// a keyword reply outside its table keeps the previous index.
//
//   UnitInfo info = ...;           // from discovery
//   SystemSettings settings;
//   TChannelStateArray channels{};
//   ModelRanges ranges;
//   TStateReader reader(comm, port, info, settings, channels, ranges);
//   reader.SetProgress([](int done, int total) { ... });
//   const bool complete = reader.Read();
//   reader.Snapshot();             // the settings file's lines
class TStateReader {
public:
    TStateReader(Communication& comm, TLKComPort& port, UnitInfo& info, SystemSettings& settings,
                 TChannelStateArray& channels, ModelRanges& ranges);

    void SetHost(StateReaderHost* host) { fHost = host; }
    // Called after every query with the queries done and the queries of this
    // family's reading; the total drops by one where an M41 channel's
    // amplitude is not asked.
    void SetProgress(std::function<void(int done, int total)> progress) { fProgress = std::move(progress); }

    // Derives family and channel count, fills the ranges and reads every
    // setting. Once the device is gone (or the program ends) it stops asking;
    // the steps not read keep their values. True when every query was asked.
    bool Read();

    // The snapshot lines of the last reading: the date, the identity comments
    // and one set command per value read; as far as it came when incomplete.
    const QStringList& Snapshot() const { return fSnapshot; }
    bool Complete() const { return fComplete; }
    // The reading stopped because the device was gone, not because the
    // program is ending.
    bool DeviceLost() const { return fDeviceLost; }
    // Numeric replies of the last reading that did not convert (read as 0).
    int UnconvertedValues() const { return fUnconverted; }
    int QueriesDone() const { return fDone; }
    int QueriesTotal() const { return fTotal; }
    // What an incomplete reading could not read, for the operator:
    // "channel B in part, channels C to D"; empty when complete.
    QString UnreadPart() const;
    // The operator's note on the last reading, in plain words: what a lost
    // generator left unread and how many values did not convert. Empty when
    // there is nothing to tell.
    QString Report() const;

    // The caption and label texts of the identity that the snapshot's comment
    // lines carry, in that order: caption, serial, firmware, FPGA.
    static QStringList IdentityLines(const UnitInfo& info, int portNumber, qint32 baud);

private:
    // One reply as its step's query kind reads it.
    struct Answer {
        QString Text;     // Value queries
        qint64 Whole = 0; // Int and Int64 queries
        double Real = 0;  // Float queries
    };

    // Runs one step: asks when it has a query, stores the answer and tells
    // the host. A query whose device went away meanwhile stores nothing: its
    // empty answer is no value of the generator.
    void RunStep(const ReadStep& step, int channel);
    Answer Ask(const ReadStep& step);
    void StoreSystem(const ReadStep& step, const Answer& answer);
    void StoreChannel(const ReadStep& step, int n, const Answer& answer);
    void StopAt(int channel, bool partly);
    double Clamped(const ReadStep& step, double value) const;
    int Decode(const ReadStep& step, const QString& reply, int previous) const
    {
        return step.Tokens.has_value() ? step.Tokens->Decode(reply, previous) : previous;
    }
    void Add(const QString& line)
    {
        if (!line.isEmpty())
            fSnapshot.append(line);
    }

    Communication& fComm;
    TLKComPort& fPort;
    UnitInfo& fInfo;
    SystemSettings& fSettings;
    TChannelStateArray& fChannels;
    ModelRanges& fRanges;
    StateReaderHost* fHost = nullptr;
    std::function<void(int, int)> fProgress;

    QStringList fSnapshot;
    bool fStopped = false;
    bool fComplete = false;
    bool fDeviceLost = false;
    int fUnconverted = 0;
    int fDone = 0;
    int fTotal = 0;
    // Where the reading stopped: the channel (0 for the system steps), and
    // whether that part had been read in part; whether the part in progress
    // has stored a value yet.
    int fStopChannel = -1;
    bool fStopPartly = false;
    bool fPartAsked = false;
};
