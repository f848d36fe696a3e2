#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "model/ModelRanges.h"
#include "model/UnitInfo.h"
#include "settings/KnownSettings.h"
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
    // A keyword step's reply was a word of the generator's outside the
    // step's list (UnknownWord): the records keep their value, the setting's
    // value is `word` all the same.
    virtual void WordRead(const ReadStep& step, int channel, const QString& word)
    {
        Q_UNUSED(step);
        Q_UNUSED(channel);
        Q_UNUSED(word);
    }
    // The system, trigger, gate and clock steps are over.
    virtual void SystemRead() {}
    // The last channel is over.
    virtual void ChannelsRead() {}
};

// A reply of a reading that is no value of the generator: the query as sent
// and what came back (empty when nothing did).
struct UnreadableReply {
    QString Query;
    QString Reply;
    bool operator==(const UnreadableReply&) const = default;
    // The query and its reply for the operator: control characters shown as
    // the log shows them, a long reply cut short.
    QString Shown() const;
};

// A keyword reply that is a word of the generator's (IsGeneratorWord) but in
// no list of this panel's: the header of the setting's snapshot line and the
// word as received. It is the generator's value all the same: the snapshot
// carries it and a file saved from the reading sets it again.
struct UnknownWord {
    QString Header;
    QString Word;
    bool operator==(const UnknownWord&) const = default;
};

// What a reading brought, as a value: whether it stopped before its last
// query and why, what it left unread, which replies were no values, and which
// were words the panel does not know. Only a complete reading is the
// generator's state; nothing else may be saved. Unknown words do not make a
// reading incomplete.
struct ReadingOutcome {
    enum class Stop : quint8 {
        None,       // every query was asked
        NoReply,    // the generator stopped answering; the reading asked no more
        DeviceLost, // the device hung up or could not be opened again
        Ending,     // the program is ending (restart or exit chosen)
    };
    Stop Stopped = Stop::None;
    // "channel B in part, channels C to D"; empty when nothing stopped.
    QString UnreadPart;
    QList<UnreadableReply> Unreadable;
    QList<UnknownWord> UnknownWords;
    int QueriesDone = 0;
    int QueriesTotal = 0;

    bool Complete() const { return Stopped == Stop::None && Unreadable.isEmpty(); }
    // The operator's note in plain words, a line per matter; empty for a
    // complete reading without unknown words.
    QString Report() const;
    // Report() without the line on unknown words: what went wrong only.
    QString FaultReport() const;
    // The line of Report() that names the unknown words; empty without any.
    QString UnknownWordsNote() const;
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
// a keyword reply outside its table keeps the previous index. When that reply
// is a word of the generator's, the snapshot still carries it as received and
// the outcome names it; the reading stays complete.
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
    // Which settings hold the generator's value, kept up to date by every
    // reading: a full reading starts from nothing known, a reading of some
    // steps changes only theirs. A step answered with a value or a word of
    // the generator's is learnt; one whose reply was no value, or that the
    // reading never asked because it stopped, is forgotten.
    void SetKnown(KnownSettings* known) { fKnown = known; }
    // Called after every query with the queries done and the queries of this
    // family's reading; the total drops by one where an M41 channel's
    // amplitude is not asked.
    void SetProgress(std::function<void(int done, int total)> progress) { fProgress = std::move(progress); }

    // Derives family and channel count, fills the ranges and reads every
    // setting. At the first query without a reply (the operator has been
    // asked once by the exchange), once the device is gone, or when the
    // program ends, it stops asking. A reply that did not come or is no value
    // (not a number, an error reply, a keyword reply that is no word) stores
    // nothing: the setting keeps its value. A word outside the step's list
    // stores nothing either, but is the generator's value: its snapshot line
    // carries it. True when the reading is complete: every query asked and
    // every reply a value.
    bool Read();
    // Reads the given steps of one part again (`channel` 0: the system), as
    // the full reading reads them, into the records and through the host:
    // for a setting that changed from elsewhere (a network client's line).
    // The family must be known from a full reading. True when every query
    // was answered with a value.
    bool ReadSteps(const QList<ReadStep>& steps, int channel);

    // The snapshot lines of the last reading: the date, the identity comments
    // and one set command per value read (a keyword as the generator replied
    // it); as far as it came when incomplete.
    const QStringList& Snapshot() const { return fSnapshot; }
    bool Complete() const { return fOutcome.Complete(); }
    const ReadingOutcome& Outcome() const { return fOutcome; }
    // The reading stopped because the device was gone, not because the
    // program is ending.
    bool DeviceLost() const { return fOutcome.Stopped == ReadingOutcome::Stop::DeviceLost; }
    // Replies of the last reading that were no values.
    int UnconvertedValues() const { return int(fOutcome.Unreadable.size()); }
    int QueriesDone() const { return fDone; }
    int QueriesTotal() const { return fTotal; }
    // What a reading that stopped could not read, for the operator:
    // "channel B in part, channels C to D"; empty when it did not stop.
    QString UnreadPart() const { return fOutcome.UnreadPart; }
    // The operator's note on the last reading; empty when it is complete and
    // met no unknown word.
    QString Report() const { return fOutcome.Report(); }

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
    // What a step's end says of its setting (SetKnown).
    enum class Marking : quint8 { Learn, LearnWord, Forget, Skip };
    void Mark(const ReadStep& step, int channel, Marking how, const QString& word = QString());
    // Nothing of an earlier reading is left.
    void Begin();
    void StopAt(int channel, bool partly, ReadingOutcome::Stop why);
    // What an answered reply is to its step: a value (a number that
    // converted, a keyword of its list), a word of the generator's outside
    // the list, or no value.
    enum class ReplyKind : quint8 { Value, UnknownWord, NoValue };
    ReplyKind Classify(const ReadStep& step) const;
    QString DescribeUnread() const;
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
    KnownSettings* fKnown = nullptr;
    std::function<void(int, int)> fProgress;

    QStringList fSnapshot;
    ReadingOutcome fOutcome;
    bool fStopped = false;
    int fDone = 0;
    int fTotal = 0;
    // Where the reading stopped: the channel (0 for the system steps), and
    // whether that part had been read in part; whether the part in progress
    // has stored a value yet.
    int fStopChannel = -1;
    bool fStopPartly = false;
    bool fPartAsked = false;
};
